#include "dax/model/nodes/NodeLEGEND.h"

#include "dax/document/ZelDom.h"
#include "dax/model/DaxSettings.h"
#include "dax/model/nodes/NodeINPUT.h"
#include "dax/model/ZelTreeWalker.h"

CNodeLEGEND::CNodeLEGEND(CNodeSelector* selector) : CNodeObject(selector) {
  accessKey_ = CNodeINPUT::AccessKeyOf(*selector_);
}

CDaxString CNodeLEGEND::WhereAmIPart(long, long) {
  CZelTreeWalker inside(*selector_);
  inside.MoveNext();
  const CDaxString first = CNodeINPUT::Trimmed(GetDom()->RenderText(inside, inside));
  CDaxString text;
  text.Format(Message(DaxMessage::WAI_LABEL).CStr(), first);
  CNodeINPUT::AppendKeyLines(text, *this, accessKey_);
  return text;
}
