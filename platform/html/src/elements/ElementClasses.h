// Makers of the node object classes (each class is in the file of its name).
#pragma once

#include "Tree.h"

namespace zelora::html {

class Document;
class NodeObject;

NodeObject* MakeTextNode(Document* document, NodeId id);  // #text and #comment
NodeObject* MakeElement(Document* document, NodeId id);   // elements without an interface of their own
NodeObject* MakeAnchorElement(Document* document, NodeId id);
NodeObject* MakeAreaElement(Document* document, NodeId id);
NodeObject* MakeMapElement(Document* document, NodeId id);
NodeObject* MakeImgElement(Document* document, NodeId id);
NodeObject* MakeEmbedElement(Document* document, NodeId id);
NodeObject* MakeObjectElement(Document* document, NodeId id);
NodeObject* MakeInputElement(Document* document, NodeId id);
NodeObject* MakeButtonElement(Document* document, NodeId id);
NodeObject* MakeSummaryElement(Document* document, NodeId id);
NodeObject* MakeTextAreaElement(Document* document, NodeId id);
NodeObject* MakeLabelElement(Document* document, NodeId id);
NodeObject* MakeSelectElement(Document* document, NodeId id);
NodeObject* MakeOptionElement(Document* document, NodeId id);
NodeObject* MakeFormElement(Document* document, NodeId id);
NodeObject* MakeOListElement(Document* document, NodeId id);
NodeObject* MakeLIElement(Document* document, NodeId id);
NodeObject* MakeTableElement(Document* document, NodeId id);
NodeObject* MakeTableRowElement(Document* document, NodeId id);
NodeObject* MakeTableCellElement(Document* document, NodeId id);
// A TD's or TH's row span (rows true) or column span as IHTMLTableCell reads it, without its object.
LONG TableCellSpan(const Tree& tree, NodeId cell, bool rows);
NodeObject* MakeCaptionElement(Document* document, NodeId id);
NodeObject* MakeMetaElement(Document* document, NodeId id);
NodeObject* MakeBaseElement(Document* document, NodeId id);
NodeObject* MakeFrameElement(Document* document, NodeId id);
NodeObject* MakeBodyElement(Document* document, NodeId id);

}  // namespace zelora::html
