#include "dax/model/nodes/NodeAPPLET.h"

#include "com/interfaces.h"
#include "dax/document/ZelDom.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;

CNodeAPPLET::CNodeAPPLET(CNodeSelector* selector) : CNodeObject(selector) {
  hasAlt_ = ReadAlternative(*selector_, alt_);
  if (alt_.HasText()) return;
  if (!selector_->GetAttributeString(CDaxString(u"title"), name_) &&
      !selector_->GetAttributeString(CDaxString(u"code"), name_))
    name_ = CDaxString();
}

bool CNodeAPPLET::ReadAlternative(const CNodeSelector& selector, CDaxString& alt) {
  if (selector.GetAttributeString(CDaxString(u"alt"), alt)) return true;
  ComPtr<IHTMLElement> element;
  ComBstr inner;
  // Inner markup counts when there is some: an element without content has no alternative text.
  if (SUCCEEDED(selector.GetElement(element.Out())) && element && SUCCEEDED(element->get_innerHTML(inner.Out())) &&
      inner.Length() > 0) {
    alt = CDaxString(inner.View());
    return true;
  }
  alt = CDaxString();
  return false;
}

bool CNodeAPPLET::Setting(long setting) const {
  CZelDom* dom = GetDom();
  return dom && dom->GetSettings() && dom->GetSettings()->GetBool(setting);
}

long CNodeAPPLET::ActivationStyle(const CNodeObject& node) {
  CZelDom* dom = node.GetDom();
  return dom && dom->GetSettings() ? dom->GetSettings()->GetInt(OBJECT_ACTIVATION_STYLE) : 0;
}

long CNodeAPPLET::IsActivateable(DAXKEY_COMBO) { return ActivationStyle(*this); }

CNodeAttributes CNodeAPPLET::GetAttributes() {
  CNodeAttributes record = CNodeObject::GetAttributes();
  record.Set(CNodeAttributes::kLink, ActivationStyle(*this) == 1);
  return record;
}

bool CNodeAPPLET::IsRenderable() {
  if (!selector_->IsVisible() || selector_->IsAtEnd()) return false;
  if (alt_.HasText()) return true;
  return (Setting(ALT_NULL_ANNOUNCEMENT) && !hasAlt_) || (Setting(ALT_EMPTY_ANNOUNCEMENT) && hasAlt_);
}

CDaxString CNodeAPPLET::Render() {
  long message = DaxMessage::APPLET_RENDER;
  const CDaxString* text = &name_;
  if (alt_.HasText())
    text = &alt_;
  else if (!hasAlt_ && Setting(ALT_NULL_ANNOUNCEMENT))
    message = DaxMessage::NOALTMSG_APPLET;
  else if (hasAlt_ && Setting(ALT_EMPTY_ANNOUNCEMENT))
    message = DaxMessage::EMPTY_ALT_APPLET;
  CDaxString result;
  result.Format(Message(message).CStr(), *text);
  return result;
}

void CNodeAPPLET::Activate(DAXKEY_COMBO) {
  if (IsActivateable(DAXKEY_COMBO{}) == 0) return;
  HandOverFocus(*this);
}

void CNodeAPPLET::HandOverFocus(CNodeObject& node) {
  ComPtr<IServiceProvider> services;
  if (!node.GetNode() || FAILED(node.GetNode()->QueryInterface(services.Out())) || !services) return;
  // The page's elements offer no accessible object of the embedded program here, so no window is found to
  // take the focus; the host is still told, so that the desktop reader can look for the object itself.
  CZelDom* dom = node.GetDom();
  if (dom && dom->GetCollector()) dom->GetCollector()->FireSpeakEmbedded(nullptr);
}
