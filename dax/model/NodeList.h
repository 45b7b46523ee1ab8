// CNodeList: DL, OL and UL. A list speaks only when the reader jumps onto its start or its end (the kind of
// list, and at its end whether the reader leaves it or arrives from below). An OL numbers its own items when
// its node object is made: each LI whose nearest list is the OL gets its number in the "OrvZelNumber" expando
// and, when lettered, "OrvZelLIType" 1.
#pragma once

#include <vector>

#include "dax/model/NodeObject.h"

class CNodeList : public CNodeObject {
 public:
  // Numbers the items of an OL; throws CDomException (file and line) when the list cannot be read.
  explicit CNodeList(CNodeSelector* selector);

  CNodeAttributes GetPhraseAttributes(DAXCTX context, long phrase) override;
  long GetRenderableCount(DAXCTX context) override;
  CDaxString RenderPhrase(DAXCTX context, long phrase) override;
  CDaxString WhereAmIPart(long terse, long first) override;

  // Numbers the items of the OL element.
  static void NumberItems(IHTMLDOMNode* list);
  // The LI elements whose nearest enclosing OL or UL is `list`, in document order.
  static std::vector<zelora::com::ComPtr<IHTMLDOMNode>> OwnItems(IHTMLDOMNode* list);
};
