#include "dax/model/nodes/NodeLABEL.h"

#include "dax/document/ZelDom.h"
#include "dax/model/DaxSettings.h"
#include "dax/model/nodes/NodeINPUT.h"
#include "dax/model/NodeProxy.h"
#include "html/elements.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;

namespace {
// Set while a LABEL's where-am-I describes the element its `for` names: a LABEL reached that way gives only
// its own piece, so LABELs that name each other cannot recurse.
bool followingFor = false;
}  // namespace

CNodeLABEL::CNodeLABEL(CNodeSelector* selector) : CNodeObject(selector) {
  accessKey_ = CNodeINPUT::AccessKeyOf(*selector_);
  ComPtr<IHTMLLabelElement> label;
  ComBstr htmlFor;
  if (node_ && SUCCEEDED(node_->QueryInterface(label.Out())) && label && SUCCEEDED(label->get_htmlFor(htmlFor.Out())) &&
      htmlFor.Get())
    htmlFor_ = CDaxString(htmlFor.View());
}

CDaxString CNodeLABEL::LabelText(const CNodeSelector& position) {
  return CNodeINPUT::Trimmed(CNodeINPUT::ControlCaption(position, /*first=*/false));
}

bool CNodeLABEL::IsRenderable() {
  if (selector_->IsAtEnd() || !selector_->IsVisible()) return false;
  return !htmlFor_.HasText();
}

CDaxString CNodeLABEL::Render() {
  if (htmlFor_.HasText()) return CDaxString();
  CDaxString text = LabelText(*selector_);
  const CDaxString key = CNodeINPUT::AccessKeyText(*this, accessKey_);
  if (key.GetLength() > 0) {
    text.renderEnd = RenderBound(text.GetLength());
    text += key;
  }
  return text;
}

CDaxString CNodeLABEL::WhereAmIPart(long terse, long) {
  CDaxString text;
  text.Format(Message(DaxMessage::WAI_LABEL).CStr(), LabelText(*selector_));
  if (htmlFor_.HasText() && !followingFor) {
    const CNodeSelector target = GetDom()->GetElementById(htmlFor_);
    if (!target.IsEqual(*selector_)) {
      CNodeProxy control(target);
      followingFor = true;
      try {
        text += control.WhereAmIPart(terse, 0);
      } catch (...) {
        followingFor = false;
        throw;
      }
      followingFor = false;
    }
  }
  return text;
}
