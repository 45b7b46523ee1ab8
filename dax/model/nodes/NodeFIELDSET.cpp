#include "dax/model/nodes/NodeFIELDSET.h"

#include "dax/document/ZelDom.h"
#include "dax/model/nodes/NodeINPUT.h"
#include "dax/model/ZelTreeWalker.h"

CDaxString CNodeFIELDSET::GetLabel() {
  CZelTreeWalker child(*selector_);
  child.SetAtEnd(false);
  if (!child.MoveFirstChild(false)) return CDaxString();
  while (child.GetTagEnum() != DAX_LEGEND)
    if (!child.MoveNextSibling(false)) return CDaxString();
  CNodeSelector end(child);
  end.SetAtEnd(true);
  return CNodeINPUT::Trimmed(GetDom()->RenderText(child, end));
}
