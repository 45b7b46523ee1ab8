#include "dax/model/nodes/NodeIMG.h"

#include "dax/document/ZelDom.h"
#include "html/elements.h"
#include "dax/model/DomException.h"
#include "dax/model/nodes/NodeANCHOR.h"
#include "dax/model/ZelTreeWalker.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;

CNodeIMG::CNodeIMG(CNodeSelector* selector) : CNodeObject(selector) {
  ComPtr<IHTMLImgElement> image;
  if (!node_ || FAILED(node_->QueryInterface(image.Out())) || !image) DAX_THROW_HERE();
  VARIANT_BOOL map = VARIANT_FALSE;
  if (SUCCEEDED(image->get_isMap(&map)) && map == VARIANT_TRUE) isMap_ = true;
  ComBstr src;
  if (SUCCEEDED(image->get_src(src.Out())) && src.Get()) srcName_ = CNodeANCHOR::NameFromHref(CDaxString(src.View()));
  ComBstr alt;
  if (FAILED(image->get_alt(alt.Out()))) DAX_THROW_HERE();
  if (alt.Get()) {
    alt_ = CDaxString(alt.View());
    hasAlt_ = true;
  }
  if (!alt_.HasText()) title_ = TitleOf(node_);
  if (GetAttributes().Has(CNodeAttributes::kLink) && selector_->IsAncestorTag(DAX_A)) {
    CZelTreeWalker walker(*selector_);
    while (walker.MoveParent(/*atEnd=*/false))
      if (walker.GetTagEnum() == DAX_A) {
        if (!walker.GetAttributeString(CDaxString(u"href"), linkHref_)) linkHref_ = CDaxString();
        break;
      }
  }
}

CDaxString CNodeIMG::TitleOf(IHTMLDOMNode* node) {
  ComPtr<IHTMLElement> element;
  ComBstr title;
  if (!node || FAILED(node->QueryInterface(element.Out())) || !element || FAILED(element->get_title(title.Out())))
    DAX_THROW_HERE();
  return title.Get() ? CDaxString(title.View()) : CDaxString();
}

bool CNodeIMG::Setting(long setting) const {
  CZelDom* dom = GetDom();
  return dom && dom->GetSettings() && dom->GetSettings()->GetBool(setting);
}

CNodeAttributes CNodeIMG::GetAttributes() {
  CNodeAttributes record = CNodeObject::GetAttributes();
  if (record.activateableEvents != 0) record.Set(CNodeAttributes::kLink, /*on=*/true);
  return record;
}

long CNodeIMG::IsActivateable(DAXKEY_COMBO) { return GetAttributes().Has(CNodeAttributes::kLink) ? 1 : 0; }

bool CNodeIMG::IsRenderable() {
  if (!selector_->IsVisible()) return false;
  if (alt_.HasText()) return true;
  if ((Setting(ALT_NULL_ANNOUNCEMENT) && !hasAlt_) || (Setting(ALT_EMPTY_ANNOUNCEMENT) && hasAlt_)) return true;
  if (hasAlt_) return false;
  if (title_.HasText() || linkHref_.HasText()) return true;
  return HasEventHandlers();
}

CDaxString CNodeIMG::Render() {
  const CDaxString form = Message(isMap_ ? DaxMessage::IMGSSMAP : DaxMessage::IMG_RENDER);
  CDaxString text;
  if (alt_.HasText()) {
    text.Format(form.CStr(), alt_);
  } else {
    CDaxString name(srcName_);
    if (title_.HasText()) {
      name = title_;
    } else if (linkHref_.HasText()) {
      CDaxString link = CNodeANCHOR::NameFromHref(linkHref_);
      if (link == u"javascript:") link = srcName_;
      if (link.HasText()) name = link;
    } else {
      CDaxString source = CNodeANCHOR::NameFromHref(srcName_);
      if (source.HasText()) name = source;
    }
    const bool announceNull = Setting(ALT_NULL_ANNOUNCEMENT);
    const bool announceEmpty = Setting(ALT_EMPTY_ANNOUNCEMENT);
    if (!hasAlt_ && announceNull)
      text.Format(Message(DaxMessage::NOALTMSG).CStr(), name);
    else if (hasAlt_ && announceEmpty)
      text.Format(Message(DaxMessage::EMPTY_ALT_IMAGE).CStr(), name);
    else if (!(hasAlt_ && !announceNull && !announceEmpty))
      text.Format(form.CStr(), name);
  }
  return WithEventAnnouncement(text);
}
