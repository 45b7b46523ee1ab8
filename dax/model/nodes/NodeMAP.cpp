#include "dax/model/nodes/NodeMAP.h"

#include <algorithm>

#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/nodes/NodeANCHOR.h"
#include "dax/model/nodes/NodeIMG.h"
#include "dax/model/ZelTreeWalker.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;

// ---- MAP --------------------------------------------------------------------------------------------------------

CNodeMAP::CNodeMAP(CNodeSelector* selector) : CNodeObject(selector) {
  ComPtr<IHTMLElement> element;
  ComBstr title;
  if (!node_ || FAILED(node_->QueryInterface(&mapElement_)) || !mapElement_ ||
      FAILED(node_->QueryInterface(element.Out())) || !element || FAILED(element->get_title(title.Out())))
    DAX_THROW_HERE();
  if (title.Get()) title_ = CDaxString(title.View());
}

CNodeMAP::~CNodeMAP() {
  if (mapElement_) mapElement_->Release();
}

CNodeAttributes CNodeMAP::GetPhraseAttributes(DAXCTX, long phrase) {
  if (phrase != 0) DAX_THROW_HERE();
  return CNodeObject::GetAttributes();
}

long CNodeMAP::GetRenderableCount(DAXCTX) { return selector_->IsVisible() ? 1 : 0; }

CDaxString CNodeMAP::RenderPhrase(DAXCTX context, long phrase) {
  if (phrase != 0) DAX_THROW_HERE();
  if (!selector_->IsAtEnd() && (context == DAXCTX_JUMPF || context == DAXCTX_JUMPB))
    return Message(DaxMessage::MAP_JUMP_TOP);
  return Render();
}

CDaxString CNodeMAP::Render() {
  if (selector_->IsAtEnd()) return Message(DaxMessage::MAP_END);
  ComPtr<IHTMLAreasCollection> areas;
  LONG length = 0;
  if (FAILED(mapElement_->get_areas(areas.Out())) || !areas || FAILED(areas->get_length(&length))) DAX_THROW_HERE();
  CDaxString count;
  count.Format(u"%d", length);
  CDaxString text;
  if (title_.GetLength() > 0)
    text.FormatMessage(Message(DaxMessage::MAP_TOP_NAMED).CStr(), title_, count);
  else
    text.FormatMessage(Message(DaxMessage::MAP_TOP).CStr(), count);
  return WithEventAnnouncement(text);
}

CDaxString CNodeMAP::WhereAmIPart(long terse, long first) {
  long number;
  if (first == 0)
    number = terse ? DaxMessage::WAIMAP : DaxMessage::WAIMAP_V;
  else
    number = selector_->IsAtEnd() ? DaxMessage::WAIMAP_END : DaxMessage::WAIMAP_START;
  CDaxString piece = Message(number);
  piece += HandlersSuffix();
  return piece;
}

// ---- AREA -------------------------------------------------------------------------------------------------------

CNodeAREA::CNodeAREA(CNodeSelector* selector) : CNodeObject(selector) {
  ComPtr<IHTMLAreaElement> area;
  if (!node_ || FAILED(node_->QueryInterface(area.Out())) || !area) DAX_THROW_HERE();
  ComBstr alt;
  if (FAILED(area->get_alt(alt.Out()))) DAX_THROW_HERE();
  if (alt.Get()) {
    hasAlt_ = true;
    alt_ = CDaxString(alt.View());
  }
  if (!alt_.HasText()) title_ = CNodeIMG::TitleOf(node_);
  ComBstr href;
  if (FAILED(area->get_href(href.Out()))) DAX_THROW_HERE();
  if (href.Get()) {
    hrefName_ = CNodeANCHOR::NameFromHref(CDaxString(href.View()));
    if (hrefName_ == u"javascript:") {
      hrefName_ = CDaxString();
      CZelTreeWalker map;
      if (FindMap(map)) {
        long index = 0, count = 0;
        GetTagIndexIn(map, *selector_, index, count);
        hrefName_.Format(Message(DaxMessage::MAPAREAJSCRIPT).CStr(), index);
      }
    }
  }
  if (!selector_->GetAttributeString(CDaxString(u"accesskey"), accessKey_)) accessKey_ = CDaxString();
}

bool CNodeAREA::FindMap(CZelTreeWalker& map) const {
  map = CZelTreeWalker(*selector_);
  while (map.MoveParent(/*atEnd=*/false))
    if (map.GetTagEnum() == DAX_MAP) return true;
  return false;
}

bool CNodeAREA::Setting(long setting) const {
  CZelDom* dom = GetDom();
  return dom && dom->GetSettings() && dom->GetSettings()->GetBool(setting);
}

long CNodeAREA::GetRenderableCount(DAXCTX context) {
  return selector_->IsVisible() && context != DAXCTX_PLAY && IsRenderable() ? 1 : 0;
}

long CNodeAREA::IsActivateable(DAXKEY_COMBO) {
  if (hrefName_.GetLength() > 0) return 1;
  return HasEventHandlers() ? 1 : 0;
}

bool CNodeAREA::IsRenderable() {
  if (!selector_->IsVisible()) return false;
  if (alt_.HasText()) return true;
  if (hasAlt_ && !Setting(ALT_EMPTY_ANNOUNCEMENT)) return false;
  return hrefName_.HasText() || title_.HasText();
}

CDaxString CNodeAREA::RenderPhrase(DAXCTX context, long) {
  if (context == DAXCTX_PLAY) DAX_THROW_HERE();
  return Render();
}

CDaxString CNodeAREA::Render() {
  const CDaxString key = CNodeANCHOR::AccesskeyText(*this, accessKey_);
  CDaxString text;
  if (alt_.HasText()) {
    text = CDaxString(u"[") + alt_ + u"]";
  } else {
    const CDaxString name = title_.HasText() ? title_ : hrefName_.HasText() ? hrefName_ : CDaxString();
    long form = DaxMessage::AREA_RENDER;
    if (!hasAlt_ && Setting(ALT_NULL_ANNOUNCEMENT)) form = DaxMessage::NOALTMSG_AREA;
    if (hasAlt_ && Setting(ALT_EMPTY_ANNOUNCEMENT)) form = DaxMessage::EMPTY_ALT_AREA;
    text.Format(Message(form).CStr(), name);
  }
  CDaxString result = WithEventAnnouncement(text);
  const USHORT start = result.renderStart, end = result.renderEnd;
  result += key;
  result.renderStart = start;
  result.renderEnd = end;
  return result;
}

void CNodeAREA::Activate(DAXKEY_COMBO keys) {
  CZelDom* dom = GetDom();
  ICollectorServices* core = dom ? dom->GetCollector() : nullptr;
  ComPtr<IHTMLAreaElement> area;
  if (!node_ || FAILED(node_->QueryInterface(area.Out())) || !area) DAX_THROW_HERE();
  if (Setting(CONVERT_PDF_TO_HTML)) {
    ComBstr href;
    if (FAILED(area->get_href(href.Out()))) DAX_THROW_HERE();
    std::u16string tail(href.View().substr(href.View().size() >= 4 ? href.View().size() - 4 : 0));
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; });
    // Converted only when a conversion service is defined and takes the address; otherwise the area is
    // followed like any other.
    const bool defined = dom && dom->GetSettings() && dom->GetSettings()->GetString(PDF_CONVERT_STRING).HasText();
    if (tail == u".PDF" && defined && core && core->RunPdfSubmission(CDaxString(href.View())) == 0) return;
  }
  ComBstr hash;
  if (SUCCEEDED(area->get_hash(hash.Out())) && hash.Get()) {
    CDaxString fragment(hash.View());
    fragment.TrimLeft(u"#");
    if (fragment.GetLength() > 0 && core) core->FireLocalNavigation();
  }
  CNodeObject::Activate(keys);
}

CDaxString CNodeAREA::WhereAmIPart(long terse, long) {
  CDaxString piece;
  CZelTreeWalker map;
  if (FindMap(map)) {
    long index = 0, count = 0;
    GetTagIndexIn(map, *selector_, index, count);
    CDaxString i, c;
    i.Format(u"%d", index);
    c.Format(u"%d", count);
    piece.FormatMessage(Message(terse ? DaxMessage::WAIAREA : DaxMessage::WAIAREA_V).CStr(), i, c);
  }
  piece += HandlersSuffix();
  piece += CNodeANCHOR::AccesskeyWhereAmI(*this, accessKey_);
  piece.renderStart = 0;
  piece.renderEnd = 0;
  return piece;
}
