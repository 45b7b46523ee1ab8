#include "dax/model/nodes/NodeObjectElement.h"

#include "dax/model/DaxSettings.h"
#include "dax/model/nodes/NodeAPPLET.h"

CNodeObjectElement::CNodeObjectElement(CNodeSelector* selector) : CNodeObject(selector) {
  hasAlt_ = CNodeAPPLET::ReadAlternative(*selector_, alt_);
  if (alt_.HasText()) {
    alt_ = WithoutMarkup(alt_);
    alt_.TrimLeft(CDaxString::kBlankSet);
    alt_.TrimRight(CDaxString::kBlankSet);
  }
  if (!hasAlt_ || !alt_.HasText()) {
    if (!selector_->GetAttributeString(CDaxString(u"title"), name_) &&
        !selector_->GetAttributeString(CDaxString(u"type"), name_) &&
        !selector_->GetAttributeString(CDaxString(u"codetype"), name_))
      name_ = CDaxString();
    name_.TrimLeft(CDaxString::kBlankSet);
    name_.TrimRight(CDaxString::kBlankSet);
  }
  if (!name_.HasText()) name_ = CDaxString(alt_.View());
}

CDaxString CNodeObjectElement::WithoutMarkup(const CDaxString& text) {
  std::u16string kept(text.View());
  for (size_t open = kept.find(u'<'); open != std::u16string::npos; open = kept.find(u'<', open)) {
    const size_t close = kept.find(u'>', open);
    kept.erase(open, close == std::u16string::npos ? std::u16string::npos : close - open + 1);
  }
  return CDaxString(kept);
}

CDaxString CNodeObjectElement::RenderName(const CNodeObject& node, const CDaxString& name) {
  CDaxString text;
  text.Format(node.Message(name.HasText() ? DaxMessage::OBJECT_RENDER : DaxMessage::OBJECT_EMPTY_RENDER).CStr(), name);
  return text;
}

long CNodeObjectElement::IsActivateable(DAXKEY_COMBO) { return CNodeAPPLET::ActivationStyle(*this); }

CNodeAttributes CNodeObjectElement::GetAttributes() {
  CNodeAttributes record = CNodeObject::GetAttributes();
  record.Set(CNodeAttributes::kLink, CNodeAPPLET::ActivationStyle(*this) == 1);
  return record;
}

long CNodeObjectElement::GetRenderableCount(DAXCTX) { return IsRenderable() ? 1 : 0; }

bool CNodeObjectElement::IsRenderable() { return selector_->IsVisible() && selector_->IsAtEnd(); }

CDaxString CNodeObjectElement::Render() { return RenderName(*this, name_); }

void CNodeObjectElement::Activate(DAXKEY_COMBO) {
  if (IsActivateable(DAXKEY_COMBO{}) == 0) return;
  CNodeAPPLET::HandOverFocus(*this);
}
