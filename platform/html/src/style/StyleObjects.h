// The style objects of an element: its inline style (IHTMLStyle) and its cascaded style (IHTMLCurrentStyle).
#pragma once

#include "Document.h"

namespace zelora::html {

HRESULT MakeInlineStyle(Document* document, NodeId element, IHTMLStyle** out);
HRESULT MakeCurrentStyle(Document* document, NodeId element, IHTMLCurrentStyle** out);

}  // namespace zelora::html
