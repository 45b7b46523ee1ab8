// Text ranges (see IHTMLTxtRange in html/dom.h) and the document's selection object.
#pragma once

#include "Document.h"

namespace zelora::html {

// A range over a container's text: the BODY, a BUTTON's content, or an INPUT's or TEXTAREA's value.
HRESULT MakeTextRange(Document* document, NodeId container, IHTMLTxtRange** out);
// A range with the given ends.
HRESULT MakeTextRange(Document* document, const RangeEnds& ends, IHTMLTxtRange** out);
// The ends of one of our ranges; false for another object.
bool EndsOfRange(IHTMLTxtRange* range, RangeEnds* ends);

HRESULT MakeSelectionObject(Document* document, IHTMLSelectionObject** out);

}  // namespace zelora::html
