// Page preparation, script injection and the page summary of CZelDom: what the model changes in and runs on a
// page before anything is read from it.
#include <algorithm>
#include <string>

#include "dax/document/ZelDom.h"
#include "html/elements.h"
#include "dax/model/DaxCollection.h"
#include "dax/model/DomException.h"
#include "dax/model/nodes/NodeANCHOR.h"
#include "dax/model/ZelTreeJumper.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::ComVariant;

namespace {

constexpr char16_t kMarkName[] = u"mosquila";
constexpr char16_t kMarkValue[] = u"Beta_Pi_182";
constexpr long kMaxRefreshSeconds = 24 * 60 * 60;
constexpr long kSelfRefreshSeconds = 2;  // a page that reloads itself at once, and the user keeps its period
// The page global that tells the page's refresh was carried out.
constexpr char16_t kRefreshDoneName[] = u"ORVZEL_MetaRefreshDone";

std::u16string LowerAsciiText(std::u16string_view text) {
  std::u16string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; });
  return lower;
}

// The text as an attribute value: the characters that could end the value or start markup as references.
std::u16string HtmlAttributeText(std::u16string_view text) {
  std::u16string out;
  for (char16_t c : text) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'"': out += u"&quot;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

// The text as the inside of a double-quoted script string: quotes, backslashes and line breaks escaped, and
// "</" broken so that it cannot end a SCRIPT element.
std::u16string ScriptStringText(std::u16string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    switch (c) {
      case u'\\': out += u"\\\\"; break;
      case u'"': out += u"\\\""; break;
      case u'\'': out += u"\\'"; break;
      case u'\n': out += u"\\n"; break;
      case u'\r': out += u"\\r"; break;
      case u'\u2028': out += u"\\u2028"; break;
      case u'\u2029': out += u"\\u2029"; break;
      case u'/':
        out += (i > 0 && text[i - 1] == u'<') ? u"\\/" : u"/";
        break;
      default: out += c;
    }
  }
  return out;
}

// Runs one step of preparation for one element; an element that cannot be prepared is left as it is.
template <class F>
void Guarded(F&& step) {
  try {
    step();
  } catch (const CDomException&) {
  }
}

// The next sibling of a node that is not a blank text node; null when none.
ComPtr<IHTMLDOMNode> NextElementSibling(IHTMLDOMNode* node) {
  ComPtr<IHTMLDOMNode> next;
  node->get_nextSibling(next.Out());
  while (next && CNodeSelector::IsTextNode(next)) {
    ComVariant value;
    if (FAILED(next->get_nodeValue(value.Out())) || value.vt != VT_BSTR ||
        CDaxString(zelora::com::BstrView(value.bstrVal)).HasText())
      return nullptr;
    ComPtr<IHTMLDOMNode> after;
    next->get_nextSibling(after.Out());
    next = after;
  }
  return next;
}

bool SameDomNode(IUnknown* a, IUnknown* b) {
  ComPtr<IUnknown> x, y;
  return a && b && SUCCEEDED(a->QueryInterface(IID_IUnknown, x.OutVoid())) &&
         SUCCEEDED(b->QueryInterface(IID_IUnknown, y.OutVoid())) && x.Get() == y.Get();
}

}  // namespace

// ---- Page preparation ----------------------------------------------------------------------------------------

void CZelDom::PreparePage() {
  if (frameLongdesc_.HasText() && bodyPosition_.SetAttribute(CDaxString(u"frame_longdesc"), frameLongdesc_))
    Guarded([&] {
      InsertDescriptionLink(bodyPosition_.GetNode(), CDaxString(u"frame_longdesc"),
                            settings_->GetMessage(DaxMessage::FRAME_LONGDESC), CDaxString(u"afterBegin"),
                            /*imageRule=*/false);
    });

  // The collections are live: walk a snapshot so that inserted links and maps are not walked again.
  auto snapshot = [this](const char16_t* tag) {
    std::vector<ComPtr<IHTMLDOMNode>> nodes;
    CDaxCollection items(document3_, CDaxString(tag));
    for (long i = 0; i < items.GetLength(); ++i, items.MoveNext()) {
      ComPtr<IHTMLDOMNode> node;
      try {
        node.Attach(items.GetItemNode());
      } catch (const CDomException&) {
        continue;
      }
      if (node) nodes.push_back(node);
    }
    return nodes;
  };
  for (const ComPtr<IHTMLDOMNode>& image : snapshot(u"IMG")) {
    Guarded([&] {
      ComPtr<IHTMLDOMNode> map;
      map.Attach(FindUsemapMap(image));
      if (map) RelocateMap(map, image);
    });
    Guarded([&] {
      InsertDescriptionLink(image, CDaxString(u"longdesc"), settings_->GetMessage(DaxMessage::ImageLongdesc),
                            CDaxString(u"afterEnd"), /*imageRule=*/true);
    });
  }
  for (const ComPtr<IHTMLDOMNode>& quote : snapshot(u"BLOCKQUOTE"))
    Guarded([&] {
      InsertDescriptionLink(quote, CDaxString(u"cite"), settings_->GetMessage(DaxMessage::CITE_RENDER),
                            CDaxString(u"afterEnd"), /*imageRule=*/false);
    });

  for (const ComPtr<IHTMLDOMNode>& meta : snapshot(u"META")) {
    ComPtr<IHTMLMetaElement> element;
    ComBstr equiv;
    if (FAILED(meta->QueryInterface(element.Out())) || !element) continue;
    if (FAILED(element->get_httpEquiv(equiv.Out())) || LowerAsciiText(equiv.View()) != u"refresh") continue;
    metaRefreshPosition_ = CNodeSelector(this, meta);
    hasMetaRefresh_ = true;
    if (metaRefreshTimer_ == 0) {
      const long setting = settings_->GetInt(AUTO_META_REFRESH_VAL);
      const long own = GetMetaRefreshDelay();
      if (setting < 0) metaRefreshPeriod_ = own;  // the user reads without refreshes: nothing is installed
      // Due: the page asks for its refresh sooner than the period the user allows.
      if (HandleMetaRefresh(setting) && metaRefreshPeriod_ > 0 && own < metaRefreshPeriod_ && collector_)
        collector_->SetRefreshDue();
    }
    break;
  }
}

void CZelDom::InsertDescriptionLink(IHTMLDOMNode* element, const CDaxString& attribute, const CDaxString& text,
                                    const CDaxString& place, bool imageRule) {
  ComPtr<IHTMLElement> target;
  if (!element || FAILED(element->QueryInterface(target.Out())) || !target) DAX_THROW_HERE();
  CNodeSelector position(this, element);
  CDaxString url;
  if (!position.GetAttributeString(attribute, url) || url.GetLength() == 0) return;
  std::u16string html = u"<A href=\"" + HtmlAttributeText(url.View()) + u"\">";
  html += text.View();
  html += u"</A>";

  CZelTreeJumper cursor(position);
  if (imageRule && cursor.IsActivateableNode()) {
    const CNodeSelector link = cursor.FindAncestor(&CNodeSelector::IsInteractiveTag);
    cursor = CZelTreeJumper(link);
    target = nullptr;
    if (FAILED(link.GetElement(target.Out())) || !target) DAX_THROW_HERE();
  }
  // A link inserted after the element is looked for after the element's end.
  if (place == u"afterEnd" && cursor.HasChildren()) cursor.SetAtEnd(/*atEnd=*/true);
  bool present = false;
  try {
    if (cursor.MoveNext()) {
      cursor.ForwardToRenderable();
      CNodeProxy proxy(cursor);
      CDaxString spoken = proxy.Render();
      spoken.TrimLeft(CDaxString::kBlankSet);
      spoken.TrimRight(CDaxString::kBlankSet);
      present = spoken.GetLength() > 0 && text.View().find(spoken.View()) != std::u16string_view::npos;
    }
  } catch (const CDomException&) {
    present = false;
  }
  if (!present) target->insertAdjacentHTML(ComBstr(place.View()), ComBstr(html));
}

CDaxString CZelDom::GetUsemapName(IHTMLDOMNode* image) {
  ComPtr<IHTMLImgElement> img;
  ComBstr usemap;
  if (!image || FAILED(image->QueryInterface(img.Out())) || !img || FAILED(img->get_useMap(usemap.Out())))
    return CDaxString();
  std::u16string_view name = usemap.View();
  if (!name.empty() && name.front() == u'#') name.remove_prefix(1);
  return CDaxString(name);
}

IHTMLDOMNode* CZelDom::FindUsemapMap(IHTMLDOMNode* image) {
  ComPtr<IHTMLImgElement> img;
  ComBstr usemap;
  if (!image || FAILED(image->QueryInterface(img.Out())) || !img || FAILED(img->get_useMap(usemap.Out())) ||
      usemap.View().empty() || usemap.View().front() != u'#')
    return nullptr;
  ComPtr<IHTMLElement> found;
  ComPtr<IHTMLDOMNode> node;
  ComBstr name;
  if (FAILED(document3_->getElementById(ComBstr(usemap.View().substr(1)), found.Out())) || !found ||
      FAILED(found->QueryInterface(node.Out())) || !node || FAILED(node->get_nodeName(name.Out())) ||
      name.View() != u"MAP")
    return nullptr;
  return node.Detach();
}

void CZelDom::RelocateMap(ComPtr<IHTMLDOMNode>& map, IHTMLDOMNode* image) {
  const CNodeSelector mapPosition(this, map);
  CZelTreeWalker up(CNodeSelector(this, image));
  while (up.MoveParent(/*atEnd=*/false))
    if (up.IsEqual(mapPosition)) return;
  ComPtr<IHTMLElement> mapElement, imageElement;
  if (FAILED(map->QueryInterface(mapElement.Out())) || !mapElement ||
      FAILED(image->QueryInterface(imageElement.Out())) || !imageElement)
    DAX_THROW_HERE();
  // An image whose map was placed already (the model is rebuilt on a live page) is left alone, and a map that
  // already stands right after its image stays there, so that preparing a page again changes nothing.
  const CNodeSelector imagePosition(this, image);
  CDaxString mark;
  if (imagePosition.GetAttributeString(CDaxString(kMarkName), mark) && mark == kMarkValue) return;
  imagePosition.SetAttribute(CDaxString(kMarkName), CDaxString(kMarkValue));
  ComPtr<IHTMLDOMNode> next = NextElementSibling(image);
  if (next && SameDomNode(next, map)) {
    mapPosition.SetAttribute(CDaxString(kMarkName), CDaxString(kMarkValue));
    porProxy_.BuildAncestorStack();
    return;
  }
  const CDaxString search = CDaxString(u"name=") + GetUsemapName(image);
  ComBstr outer;
  if (FAILED(mapElement->get_outerHTML(outer.Out()))) DAX_THROW_HERE();
  CDaxString html(outer.View());
  const size_t at = html.View().find(search.View());
  if (at != std::u16string_view::npos && html.View().find(kMarkName) != std::u16string_view::npos &&
      html.View().find(kMarkValue) != std::u16string_view::npos) {
    html.Delete(static_cast<long>(at), search.GetLength());
    if (FAILED(imageElement->insertAdjacentHTML(ComBstr(u"afterEnd"), ComBstr(html.View())))) DAX_THROW_HERE();
  } else {
    MoveMapAfterImage(map, image);
  }
  porProxy_.BuildAncestorStack();
}

void CZelDom::MoveMapAfterImage(ComPtr<IHTMLDOMNode>& map, IHTMLDOMNode* image) {
  ComPtr<IHTMLDOMNode> removed;
  if (FAILED(map->removeNode(VARIANT_TRUE, removed.Out())) || !removed) DAX_THROW_HERE();
  map = removed;
  ComPtr<IHTMLElement2> imageElement;
  ComPtr<IHTMLElement> mapElement, inserted;
  ComPtr<IHTMLDOMNode> insertedNode;
  if (FAILED(image->QueryInterface(imageElement.Out())) || !imageElement ||
      FAILED(map->QueryInterface(mapElement.Out())) || !mapElement ||
      FAILED(imageElement->insertAdjacentElement(ComBstr(u"afterEnd"), mapElement, inserted.Out())) || !inserted ||
      FAILED(inserted->QueryInterface(insertedNode.Out())) || !insertedNode)
    DAX_THROW_HERE();
  map = insertedNode;
  CNodeSelector(this, map).SetAttribute(CDaxString(kMarkName), CDaxString(kMarkValue));
  porProxy_.BuildAncestorStack();
}

// ---- META refresh --------------------------------------------------------------------------------------------

long CZelDom::GetMetaRefreshDelay() {
  if (!hasMetaRefresh_) return 0;
  CDaxString content;
  if (!metaRefreshPosition_.GetAttributeString(CDaxString(u"content"), content) || !content.HasText()) return 0;
  std::u16string_view text = content.View();
  text = text.substr(0, text.find(u';'));
  const size_t digits = text.find_first_not_of(CDaxString::kBlankSet);
  if (digits == std::u16string_view::npos) return 0;
  long seconds = 0;
  for (size_t i = digits; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    seconds = std::min(seconds * 10 + (text[i] - u'0'), kMaxRefreshSeconds);
  return seconds;
}

std::u16string CZelDom::GetMetaRefreshTarget() {
  // The target after "url" (in any letter case) and the "=" that follows, as the page wrote it, but for the
  // blanks around it and the quotes a page may put it in ("5; URL='next.html'"), which are no part of the
  // address: an opening quote ends the address at its closing one, as browsers read it.
  std::u16string_view target;
  CDaxString content;
  if (metaRefreshPosition_.GetAttributeString(CDaxString(u"content"), content) && content.HasText()) {
    const std::u16string lower = LowerAsciiText(content.View());
    const size_t url = lower.find(u"url");
    if (url != std::u16string::npos) {
      const size_t equals = lower.find(u'=', url);
      if (equals != std::u16string::npos) target = content.View().substr(equals + 1);
    }
  }
  const size_t first = target.find_first_not_of(CDaxString::kBlankSet);
  target = first == std::u16string_view::npos ? std::u16string_view() : target.substr(first);
  if (!target.empty() && (target.front() == u'\'' || target.front() == u'"')) {
    const char16_t quote = target.front();
    target.remove_prefix(1);
    target = target.substr(0, target.find(quote));
  }
  target = target.substr(0, target.find_last_not_of(CDaxString::kBlankSet) + 1);
  return std::u16string(target);
}

long CZelDom::GetMetaRefreshEffectivePeriod(long seconds) {
  if (seconds < 0) return -1;
  if (seconds > 0) return std::min(seconds, kMaxRefreshSeconds);
  const long own = GetMetaRefreshDelay();
  if (own > 0) return own;
  // A page that goes elsewhere at once goes at once; one that reloads itself at once does so every 2 seconds.
  return GetMetaRefreshTarget().empty() ? kSelfRefreshSeconds : 0;
}

bool CZelDom::HandleMetaRefresh(long seconds) {
  if (!hasMetaRefresh_ || refreshStopped_) return false;
  seconds = GetMetaRefreshEffectivePeriod(seconds);
  if (seconds < 0 || (metaRefreshTimer_ != 0 && seconds == metaRefreshPeriod_)) return false;
  ComPtr<IHTMLWindow2> window;
  if (FAILED(document_->get_parentWindow(window.Out())) || !window) return false;
  window->clearInterval(metaRefreshTimer_);
  metaRefreshTimer_ = 0;

  std::u16string target = GetMetaRefreshTarget();
  if (target.empty()) {
    ComPtr<IHTMLLocation> location;
    ComBstr href;
    if (FAILED(document_->get_location(location.Out())) || !location || FAILED(location->get_href(href.Out())))
      DAX_THROW_HERE();
    target = std::u16string(href.View());
  }
  // Acted on once per load: the interval keeps firing until the page goes, and a second navigation would
  // supersede the first one on its way (at 0 seconds it would never arrive).
  const std::u16string script = std::u16string(u"if (!window.") + kRefreshDoneName + u") { window." +
                                kRefreshDoneName + u" = true; location = \"" + ScriptStringText(target) + u"\" }";
  ComVariant language;
  LONG id = 0;
  const bool installed =
      SUCCEEDED(window->setInterval(ComBstr(script), static_cast<LONG>(seconds * 1000), &language, &id));
  metaRefreshTimer_ = installed ? id : 0;
  metaRefreshPeriod_ = seconds;
  return installed;
}

void CZelDom::ClearMetaRefresh() {
  if (metaRefreshTimer_ == 0 || !document_) return;
  ComPtr<IHTMLWindow2> window;
  if (SUCCEEDED(document_->get_parentWindow(window.Out())) && window) window->clearInterval(metaRefreshTimer_);
  metaRefreshTimer_ = 0;
}

// ---- Scripts and the page summary ----------------------------------------------------------------------------

bool CZelDom::ExecScript(const CDaxString& script) {
  ComPtr<IHTMLWindow2> window;
  if (FAILED(document_->get_parentWindow(window.Out())) || !window) DAX_THROW_HERE();
  ComVariant result;
  return SUCCEEDED(window->execScript(ComBstr(script.View()), ComBstr(u"JavaScript"), result.Out()));
}

CQuickSummary CZelDom::InjectScript() {
  CQuickSummary summary;
  CZelTreeWalker walker(bodyPosition_);
  const long tag = walker.GetTagEnum();
  if (tag != DAX_FRAMESET && tag != DAX_BODY) DAX_THROW_HERE();
  CZelTreeWalker root(walker);
  while (root.MoveParent(/*atEnd=*/false)) {
  }
  ComPtr<IHTMLElement> rootElement;
  if (collector_ && SUCCEEDED(root.GetElement(rootElement.Out())) && rootElement)
    rootElementEvents_.reset(collector_->ConnectElementEvents(rootElement, this));

  if (tag == DAX_BODY) {
    static const char16_t* const kTags[] = {u"H1",      u"H2",   u"H3",       u"H4",  u"H5",   u"H6",
                                            u"TABLE",   u"FORM", u"ABBR",     u"ACRONYM", u"RUBY", u"TEXTAREA",
                                            u"A",       u"AREA", u"BUTTON",   u"INPUT", u"OPTION", u"OBJECT"};
    auto& v = summary.values;
    for (const char16_t* name : kTags) {
      const std::u16string_view n(name);
      const bool heading = n.size() == 2 && n[0] == u'H';
      if (heading && v[CQuickSummary::kHeaders]) continue;
      const bool afterTextArea = n == u"A" || n == u"AREA" || n == u"BUTTON" || n == u"INPUT" || n == u"OPTION" ||
                                 n == u"OBJECT";
      if (afterTextArea && v[CQuickSummary::kLinks]) break;
      CDaxCollection items(document3_, CDaxString(name));
      if (items.GetLength() == 0) continue;
      if (heading) v[CQuickSummary::kHeaders] = 1;
      else if (n == u"TABLE") v[CQuickSummary::kTables] = 1;
      else if (n == u"FORM") v[CQuickSummary::kForms] = 1;
      else if (n == u"ABBR" || n == u"ACRONYM") v[CQuickSummary::kHasAbbr] = 1;
      else if (n == u"RUBY") v[CQuickSummary::kHasRuby] = 1;
      else if (n == u"TEXTAREA") v[CQuickSummary::kHasTextArea] = v[CQuickSummary::kLinks] = 1;
      else v[CQuickSummary::kLinks] = 1;
    }
    CZelTreeWalker text(bodyPosition_);
    do {
      if (text.IsRenderable(0)) {
        v[CQuickSummary::kHasText] = v[CQuickSummary::kHasTextCopy] = 1;
        break;
      }
    } while (text.MoveNext());
  }
  if (parentDom_) summary.values[CQuickSummary::kParentFrame] = parentDom_->GetFrameIndex();
  ComBstr title;
  if (SUCCEEDED(document_->get_title(title.Out()))) summary.title = CDaxString(title.View());

  if (settings_->GetBool(BROWSER_SUPPRESS_JSERRORS))
    // Installed once per window: a second run would make the handler its own old handler.
    ExecScript(CDaxString(
        u"if (typeof ORVZELOldErrorHandler == \"undefined\") {\n"
        u"ORVZELOldErrorHandler=window.onerror;\n"
        u"ORVZELNewErrorHandler = function (message, url, line) {\n"
        u"  if (ORVZELOldErrorHandler == null) return true;\n"
        u"  else return ORVZELOldErrorHandler(message,url,line); };\n"
        u"window.onerror = ORVZELNewErrorHandler; }"));
  ExecScript(CDaxString(u"navigator.ORV_ZEL=true"));
  ExecScript(CDaxString(u"navigator.ORV_DAX_Version='1.0'"));
  return summary;
}

void CZelDom::PrepareSummaryAndKeys() {
  quickSummary_ = InjectScript();
  if (frameTitle_.GetLength() > 0) quickSummary_.title = frameTitle_;
  if (quickSummary_.title.GetLength() == 0) {
    CDaxString url;
    try {
      url = GetUrl();
    } catch (const CDomException&) {
    }
    quickSummary_.title = settings_->GetMessage(DaxMessage::FRAME_NOTITLE) + u":  " + CNodeANCHOR::NameFromHref(url);
  }
  accesskeysDue_ = true;
}
