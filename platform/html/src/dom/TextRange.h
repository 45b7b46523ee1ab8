// Text ranges over the text of one element (see IHTMLTxtRange in html/dom.h).
#pragma once

#include "Document.h"

namespace zelora::html {

// A range over the whole text of an element; for INPUT and TEXTAREA the text is the control's value.
HRESULT MakeTextRange(Document* document, NodeId element, IHTMLTxtRange** out);
// The text a range over the element covers.
std::u16string RangeText(Document* document, NodeId element);

}  // namespace zelora::html
