#include "dax/model/nodes/NodeANCHOR.h"

#include <algorithm>
#include <array>
#include <memory>

#include "dax/document/ZelDom.h"
#include "html/elements.h"
#include "html/page.h"
#include "dax/model/DomException.h"
#include "dax/model/ElementAttributes.h"
#include "dax/model/NodeOrdinal.h"
#include "dax/model/WalkCache.h"
#include "dax/model/ZelTreeWalker.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::ComVariant;

CNodeANCHOR::CNodeANCHOR(CNodeSelector* selector) : CNodeObject(selector) {
  // The link's title, address and access key as the markup (or a page's script) gave them, in one look over
  // its attributes: a text attribute counts, a typed expando of the same name does not.
  ComPtr<IHTMLElement> element;
  if (node_ && SUCCEEDED(node_->QueryInterface(element.Out())) && element)
    zelora::html::ForEachAttribute(element, [&](const zelora::html::AttributeView& attribute) {
      if (attribute.typed) return;
      if (IsAttributeNamed(attribute.name, u"title"))
        title_ = CDaxString(attribute.text);
      else if (IsAttributeNamed(attribute.name, u"href"))
        hrefHasText_ = CDaxString::HasText(attribute.text);
      else if (IsAttributeNamed(attribute.name, u"accesskey"))
        accessKey_ = CDaxString(attribute.text);
    });
}

void CNodeANCHOR::LearnLinkFlags() {
  if (flagsKnown_) return;
  flagsKnown_ = true;
  // Both positions of a link speak by what the element is: at its end position the element itself is no
  // longer among the interactive positions, so its flags are taken at its start.
  // At the start the element's own record serves (and is kept for the packet made from this object).
  // A walk that met the start keeps what it found there for the end.
  CWalkCache* cache = GetDom() ? GetDom()->GetWalkCache() : nullptr;
  int known = cache && node_ ? cache->LinkFlags(node_) : -1;
  if (known < 0 || !selector_->IsAtEnd()) {
    CNodeAttributes flags;
    if (!selector_->IsAtEnd()) {
      flags = CNodeObject::GetAttributes();
    } else {
      CNodeSelector start(*selector_);
      start.SetAtEnd(/*atEnd=*/false);
      flags = CNodeObject(&start).GetAttributes();
    }
    known = (flags.Has(CNodeAttributes::kLink) ? 1 : 0) | (flags.Has(CNodeAttributes::kVisitedLink) ? 2 : 0);
    if (cache && node_) cache->SetLinkFlags(node_, known);
  }
  const bool visited = (known & 2) != 0;
  isLink_ = visited || (known & 1) != 0;
  linkText_ = LinkText(visited);
}

CDaxString CNodeANCHOR::LinkText(bool visited) const {
  CZelDom* dom = GetDom();
  if (!dom || !dom->GetSettings()) return CDaxString();
  const bool atEnd = selector_->IsAtEnd();
  const long setting = visited ? (atEnd ? VLINK_TEXT_AFTER : VLINK_TEXT_BEFORE)
                               : (atEnd ? LINK_TEXT_AFTER : LINK_TEXT_BEFORE);
  return dom->GetSettings()->GetString(setting);
}

CNodeAttributes CNodeANCHOR::GetAttributes() {
  CNodeAttributes record = CNodeObject::GetAttributes();
  if (IsActivateable(DAXKEY_NONE) == 0) {
    record.Set(CNodeAttributes::kVisitedLink, /*on=*/false);
    record.Set(CNodeAttributes::kLink, /*on=*/false);
    record.Set(CNodeAttributes::kListItem, /*on=*/false);
    record.Set(CNodeAttributes::kHeader, /*on=*/false);
  }
  return record;
}

long CNodeANCHOR::IsActivateable(DAXKEY_COMBO) {
  if (hrefHasText_) return 1;
  return HasEventHandlers() ? 1 : 0;
}

bool CNodeANCHOR::IsRenderable() {
  // A link with no announcement for this side (visited or not), no access key to say and no title says
  // nothing, whatever it is and however it is shown: neither need be worked out (its address resolved, its
  // handlers gathered, its styles read).
  if (!title_.HasText() && !(accessKey_.HasText() && !selector_->IsAtEnd()) && !LinkText(false).HasText() &&
      !LinkText(true).HasText())
    return false;
  if (!selector_->IsVisible()) return false;
  LearnLinkFlags();
  if (!isLink_) return false;
  bool speaks = linkText_.HasText() || (accessKey_.HasText() && !selector_->IsAtEnd());
  // A title speaks only for a link whose content says nothing (none, blanks, an image without text): a link
  // with content is spoken by its content. The end of a link says its closing text alone, so its content
  // need not be looked at there.
  if (!speaks && title_.HasText() && !selector_->IsAtEnd()) speaks = !HasRenderableContent();
  return speaks && Render().HasText();
}

bool CNodeANCHOR::HasRenderableContent() const {
  CZelTreeWalker walker(*selector_);
  walker.SetAtEnd(/*atEnd=*/false);
  if (!walker.HasChildren()) return false;
  CNodeSelector end(walker);
  end.SetAtEnd(/*atEnd=*/true);
  while (walker.MoveNext() && !walker.IsEqual(end))
    if (walker.IsRenderable(1)) return true;
  return false;
}

CDaxString CNodeANCHOR::RenderPhrase(DAXCTX, long phrase) {
  if (phrase != 0) DAX_THROW_HERE();
  return Render();
}

CDaxString CNodeANCHOR::AccesskeyText(CNodeObject& node, const CDaxString& key) {
  CZelDom* dom = node.GetDom();
  if (!key.HasText() || !dom || !dom->GetSettings() || !dom->GetSettings()->GetBool(ACCESSKEY_ANNOUNCEMENT))
    return CDaxString();
  CDaxString text;
  text.Format(node.Message(DaxMessage::ACCESSKEY_RENDER).CStr(), key);
  return text;
}

CDaxString CNodeANCHOR::AccesskeyWhereAmI(CNodeObject& node, const CDaxString& key) {
  const CDaxString text = AccesskeyText(node, key);
  if (text.GetLength() == 0) return CDaxString();
  return CDaxString(u"\n") + node.Message(DaxMessage::WAIACCESSKEY) + text;
}

CDaxString CNodeANCHOR::Render() {
  LearnLinkFlags();
  if (selector_->IsAtEnd()) return linkText_;
  CDaxString link(linkText_);
  if (title_.HasText()) {
    link += title_;
    CDaxString key = AccesskeyText(*this, accessKey_);
    if (key.GetLength() > 0) {
      key.renderEnd = RenderBound(key.GetLength());
      link += key;
    }
  }
  CDaxString result(link);
  if (HasEventHandlers()) {
    CZelDom* dom = GetDom();
    const long mode = dom && dom->GetSettings() ? dom->GetSettings()->GetInt(EVENT_ANNOUNCEMENT) : 0;
    if (mode == 1) {
      result += Message(DaxMessage::EVENT_RENDER);
      result.renderEnd = RenderBound(link.GetLength());
    } else if (mode == 2) {
      result = Message(DaxMessage::EVENT_RENDER);
      result.renderStart = RenderBound(result.GetLength());
      result += link;
      result.renderEnd = RenderBound(result.GetLength());
    }
  }
  return result;
}

void CNodeANCHOR::Activate(DAXKEY_COMBO keys) {
  ComPtr<IHTMLAnchorElement> anchor;
  if (!node_ || FAILED(node_->QueryInterface(anchor.Out())) || !anchor) DAX_THROW_HERE();
  ComBstr hash;
  CDaxString fragment;
  if (SUCCEEDED(anchor->get_hash(hash.Out())) && hash.Get()) fragment = CDaxString(hash.View());
  fragment.TrimLeft(u"#");
  if (fragment.GetLength() > 0) {
    CZelDom* dom = GetDom();
    ICollectorServices* core = dom ? dom->GetCollector() : nullptr;
    ComPtr<IHTMLElement> element;
    ComVariant target;
    if (core && SUCCEEDED(node_->QueryInterface(element.Out())) && element &&
        SUCCEEDED(element->getAttribute(ComBstr(u"target"), 0, target.Out())) && target.vt == VT_BSTR) {
      const CDaxString name(zelora::com::BstrView(target.bstrVal));
      if (name.HasText()) core->SetCurrentFrameByName(name);
    }
    if (core) core->FireLocalNavigation();
  }
  CNodeObject::Activate(keys);
}

CDaxString CNodeANCHOR::WhereAmIPart(long terse, long) {
  CDaxString piece;
  const CNodeSelector copy(*selector_);
  if (copy.IsInteractiveTag()) {
    long position = 0, count = 0;
    LinkPosition(copy, position, count);
    CDaxString p, c;
    p.Format(u"%d", position);
    c.Format(u"%d", count);
    piece.FormatMessage(Message(terse ? DaxMessage::WAILINK : DaxMessage::WAILINK_V).CStr(), p, c);
  }
  piece += HandlersSuffix();
  piece += AccesskeyWhereAmI(*this, accessKey_);
  piece.renderStart = 0;
  piece.renderEnd = 0;
  return piece;
}

void CNodeANCHOR::LinkPosition(const CNodeSelector& selector, long& position, long& count) {
  static const std::array<const char16_t*, 7> kTags = {u"A", u"AREA", u"BUTTON", u"INPUT", u"ISINDEX", u"OPTION",
                                                       u"TEXTAREA"};
  CZelDom* dom = selector.GetDocument();
  if (!dom) DAX_THROW_HERE();
  struct Source {
    ComPtr<IHTMLElementCollection> items;
    LONG length = 0;
    LONG next = 0;
    CNodeOrdinal head{/*last=*/true};
    bool exhausted = false;
  };
  std::array<Source, kTags.size()> sources;
  count = 0;
  CZelTreeWalker cursor(selector);
  // Reads the next interactive element of a collection into its head; false when the collection ran out.
  // An element that is not interactive leaves the count.
  auto advance = [&](Source& s, bool& isTarget) {
    isTarget = false;
    while (s.next < s.length) {
      ComPtr<IDispatch> item;
      ComPtr<IHTMLDOMNode> node;
      if (FAILED(s.items->item(ComVariant(s.next++), ComVariant(), item.Out())) || !item ||
          FAILED(item->QueryInterface(node.Out())) || !node)
        DAX_THROW_HERE();
      cursor.SetNode(node);
      cursor.SetAtEnd(/*atEnd=*/false);
      if (!cursor.IsInteractiveTag()) {
        --count;
        continue;
      }
      s.head = CNodeOrdinal(cursor);
      isTarget = cursor.IsEqual(selector);
      return true;
    }
    s.exhausted = true;
    s.head = CNodeOrdinal(/*last=*/true);
    return false;
  };
  for (size_t i = 0; i < kTags.size(); ++i) {
    if (FAILED(dom->GetHTMLDocument3()->getElementsByTagName(ComBstr(kTags[i]), sources[i].items.Out())) ||
        !sources[i].items || FAILED(sources[i].items->get_length(&sources[i].length)))
      DAX_THROW_HERE();
    count += sources[i].length;
  }
  size_t holder = kTags.size();
  for (size_t i = 0; i < kTags.size(); ++i) {
    bool isTarget = false;
    advance(sources[i], isTarget);
    if (isTarget) holder = i;
  }
  long passed = 0;
  for (;;) {
    size_t smallest = 0;
    for (size_t i = 1; i < kTags.size(); ++i)
      if (sources[i].head.Compare(sources[smallest].head) < 0) smallest = i;
    if (sources[smallest].exhausted) DAX_THROW_HERE();
    if (smallest == holder) break;
    ++passed;
    bool isTarget = false;
    advance(sources[smallest], isTarget);
    if (isTarget) holder = smallest;
  }
  position = passed + 1;
  for (Source& s : sources) {
    bool isTarget = false;
    while (!s.exhausted) advance(s, isTarget);
  }
}

CDaxString CNodeANCHOR::NameFromHref(const CDaxString& address) {
  if (address.GetLength() > 0 && address.Find(u',') >= 0) return address;
  const long colon = address.Find(u':');
  CDaxString scheme = colon >= 0 ? address.Left(colon + 1) : CDaxString();
  std::u16string rest(address.Mid(colon + 1).View());
  const size_t cut = rest.find_first_of(u"?;");
  if (cut != std::u16string::npos) rest.resize(cut);
  if (rest.compare(0, 2, u"//") == 0) {
    // A user name and password before the host ("//www.bank.example@other.example/") are not said: the host
    // heard is the one the link goes to.
    const size_t hostEnd = std::min(rest.find_first_of(u"/\\#", 2), rest.size());
    const size_t at = rest.rfind(u'@', hostEnd - 1);
    if (at != std::u16string::npos && at >= 2) rest.erase(2, at - 1);
  }
  if (rest.find(u'/') != std::u16string::npos) {
    const size_t last = rest.rfind(u'/');
    const size_t before = last == 0 ? std::u16string::npos : rest.rfind(u'/', last - 1);
    rest = before == std::u16string::npos ? std::u16string() : rest.substr(before + 1);
  }
  std::u16string lower(scheme.View());
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; });
  if (lower == u"javascript:") return CDaxString(u"javascript:");
  return CDaxString(rest);
}
