#include "dax/model/nodes/NodeFIELDSET.h"

#include "dax/document/ZelDom.h"
#include "dax/model/nodes/NodeINPUT.h"
#include "dax/model/ZelTreeWalker.h"

CDaxString CNodeFIELDSET::GetLabel() {
  CZelTreeWalker child(*selector_);
  child.SetAtEnd(/*atEnd=*/false);
  if (!child.MoveFirstChild(/*atEnd=*/false)) return CDaxString();
  while (child.GetTagEnum() != DAX_LEGEND)
    if (!child.MoveNextSibling(/*atEnd=*/false)) return CDaxString();
  CNodeSelector end(child);
  end.SetAtEnd(/*atEnd=*/true);
  return CNodeINPUT::Trimmed(GetDom()->RenderText(child, end));
}
