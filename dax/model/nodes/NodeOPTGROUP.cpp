#include "dax/model/nodes/NodeOPTGROUP.h"

#include "dax/model/DaxSettings.h"

CNodeOPTGROUP::CNodeOPTGROUP(CNodeSelector* selector) : CNodeObject(selector) {
  if (!selector_->GetAttributeString(CDaxString(u"label"), label_)) label_ = CDaxString();
}

CDaxString CNodeOPTGROUP::GetLabel() {
  return (IsDisabled() ? Message(DaxMessage::DISABLED_RENDER) : CDaxString()) + label_;
}
