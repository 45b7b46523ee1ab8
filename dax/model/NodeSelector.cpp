#include "dax/model/NodeSelector.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "com/object.h"
#include "dax/com/CoDaxNodeSelector.h"
#include "dax/com/HighlightColor.h"
#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/ElementAttributes.h"
#include "dax/model/NodeObject.h"
#include "dax/model/NodeProxy.h"
#include "dax/model/StringPtrMap.h"
#include "dax/model/TagQuestions.h"
#include "dax/model/WalkCache.h"
#include "dax/model/ZelTreeWalker.h"
#include "html/document.h"
#include "html/elements.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::ComVariant;

namespace {

constexpr const char16_t* kTagNames[DAX_TAG_COUNT] = {
    u"UNKNOWN", u"A",        u"ABBR",     u"ACRONYM",  u"ADDRESS",  u"APPLET",   u"AREA",     u"B",
    u"BASE",    u"BASEFONT", u"BDO",      u"BIG",      u"BLOCKQUOTE", u"BODY",   u"BR",       u"BUTTON",
    u"CAPTION", u"CENTER",   u"CITE",     u"CODE",     u"COL",      u"COLGROUP", u"DD",       u"DEL",
    u"DFN",     u"DIR",      u"DIV",      u"DL",       u"DT",       u"EM",       u"EMBED",    u"FIELDSET",
    u"FONT",    u"FORM",     u"FRAME",    u"FRAMESET", u"H1",       u"H2",       u"H3",       u"H4",
    u"H5",      u"H6",       u"HEAD",     u"HR",       u"HTML",     u"I",        u"IFRAME",   u"IMG",
    u"INPUT",   u"INS",      u"ISINDEX",  u"KBD",      u"LABEL",    u"LEGEND",   u"LI",       u"LINK",
    u"MAP",     u"MENU",     u"META",     u"NOFRAMES", u"NOSCRIPT", u"OBJECT",   u"OL",       u"OPTGROUP",
    u"OPTION",  u"P",        u"PARAM",    u"PRE",      u"Q",        u"S",        u"SAMP",     u"SCRIPT",
    u"SELECT",  u"SMALL",    u"SPAN",     u"STRIKE",   u"STRONG",   u"STYLE",    u"SUB",      u"SUP",
    u"TABLE",   u"TBODY",    u"TD",       u"#text",    u"TEXTAREA", u"TFOOT",    u"TH",       u"THEAD",
    u"TITLE",   u"TR",       u"TT",       u"U",        u"UL",       u"VAR",      u"XMP",      u"ORVZELBR",
    u"RUBY",    u"RB",       u"RBC",      u"RT",       u"RTC",      u"RP",       u"/ABBR"};

// The tag map: every name of entries 1..102 to its value, filled once in table order.
const CStringPtrMap& TagMap() {
  // An ordinary static: the component's library may be unloaded, and its tables go with it.
  static CStringPtrMap map;
  [[maybe_unused]] static const bool filled = [] {
    for (long tag = 1; tag < DAX_TAG_COUNT; ++tag) map.SetAt(CDaxString(kTagNames[tag]), CStringPtrMap::NewValue(tag));
    return true;
  }();
  return map;
}

ComPtr<IHTMLDOMNode> ParentOf(IHTMLDOMNode* node) {
  ComPtr<IHTMLDOMNode> parent;
  if (node) node->get_parentNode(parent.Out());
  return parent;
}

bool SameDispatch(IUnknown* a, IUnknown* b) {
  if (!a || !b) return false;
  ComPtr<IUnknown> ua, ub;
  if (FAILED(a->QueryInterface(IID_IUnknown, ua.OutVoid())) || FAILED(b->QueryInterface(IID_IUnknown, ub.OutVoid())))
    DAX_THROW_HERE();
  return ua.Get() == ub.Get();
}

bool ElementDisabled(IHTMLDOMNode* node) {
  ComPtr<IHTMLElement3> e3;
  if (!node || FAILED(node->QueryInterface(e3.Out()))) return false;
  VARIANT_BOOL disabled = VARIANT_FALSE;
  return SUCCEEDED(e3->get_disabled(&disabled)) && disabled == VARIANT_TRUE;
}

long TagOfNode(IHTMLDOMNode* node) {
  if (CNodeSelector::IsTextNode(node)) return DAX_TEXT;
  ComBstr name;
  if (!node || FAILED(node->get_nodeName(name.Out()))) DAX_THROW_HERE();
  return CNodeSelector::TagEnumOfName(name.View());
}

CDaxString LangOfNode(IHTMLDOMNode* node) {
  ComPtr<IHTMLElement> element;
  if (!node || FAILED(node->QueryInterface(element.Out())) || !element) return CDaxString();
  ComBstr lang;
  if (FAILED(element->get_lang(lang.Out()))) DAX_THROW_HERE();
  std::u16string text(lang.View());
  for (auto& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return CDaxString(text);
}

bool StyleIs(IHTMLCurrentStyle* style, HRESULT (STDMETHODCALLTYPE IHTMLCurrentStyle::*get)(BSTR*),
             std::u16string_view value, bool* known = nullptr) {
  ComBstr text;
  if (FAILED((style->*get)(text.Out())) || !text.Get()) {
    if (known) *known = false;
    return false;
  }
  if (known) *known = true;
  return text.View() == value;
}

}  // namespace

// ---- Construction and identity ----------------------------------------------------------------------------

CNodeSelector::CNodeSelector() = default;

CNodeSelector::CNodeSelector(CZelDom* document, IHTMLDOMNode* node, bool atEnd, long offset)
    : document_(document), node_(node), atEnd_(atEnd), offset_(offset) {
  if (node_) node_->AddRef();
  BuildAncestorStack();
}

CNodeSelector::CNodeSelector(const CNodeSelector& other)
    : IUnknown(),
      ancestors_(other.ancestors_),
      document_(other.document_),
      node_(other.node_),
      atEnd_(other.atEnd_),
      offset_(other.offset_),
      tag_(other.tag_) {
  if (node_) node_->AddRef();
}

CNodeSelector& CNodeSelector::operator=(const CNodeSelector& other) {
  if (this == &other) return *this;
  SetNode(other.node_);
  tag_ = other.tag_;
  ancestors_ = other.ancestors_;
  document_ = other.document_;
  atEnd_ = other.atEnd_;
  offset_ = other.offset_;
  return *this;
}

CNodeSelector::~CNodeSelector() {
  if (node_) node_->Release();
}

HRESULT CNodeSelector::QueryInterface(REFIID iid, void** ppv) { return InternalQueryInterface(iid, ppv); }

ULONG CNodeSelector::AddRef() { return ++refCount_; }

ULONG CNodeSelector::Release() {
  ULONG n = --refCount_;
  if (n == 0) delete this;
  return n;
}

HRESULT CNodeSelector::InternalQueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (iid == IID_IUnknown || iid == IID_NodeSelectorPrivate) {
    *ppv = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

IDispatch* CNodeSelector::GetDispatch() {
  if (!dispatch_) {
    ComPtr<CoDaxNodeSelector> face;
    if (FAILED(zelora::com::MakeObject(&face)) || FAILED(face->put_Adaptee(this))) return nullptr;
    dispatch_ = static_cast<IDaxNodeSelector*>(face.Detach());  // the making reference is the caller's
    return dispatch_;
  }
  dispatch_->AddRef();
  return dispatch_;
}

// ---- Position -----------------------------------------------------------------------------------------------

HRESULT CNodeSelector::GetElement(IHTMLElement** element) const {
  if (!element) return E_POINTER;
  *element = nullptr;
  if (!node_) return E_NOINTERFACE;
  HRESULT hr = node_->QueryInterface(element);
  if (FAILED(hr)) *element = nullptr;
  return hr;
}

void CNodeSelector::SetNode(IHTMLDOMNode* node) {
  if (node == node_) return;
  if (node) node->AddRef();
  if (node_) node_->Release();
  node_ = node;
  tag_ = -1;
}

void CNodeSelector::BuildAncestorStack() {
  ancestors_.Clear();
  if (!node_) return;
  IHTMLDOMNode* root = document_ ? document_->GetRootNode() : nullptr;
  std::vector<ComPtr<IHTMLDOMNode>> chain;  // the ancestors, parent first
  ComPtr<IHTMLDOMNode> current(node_);
  if (current.Get() == root) {
    chain.push_back(current);
  } else {
    for (;;) {
      ComPtr<IHTMLDOMNode> parent = ParentOf(current);
      if (!parent) {
        if (root && current.Get() != root) throw CDomException(19);
        break;
      }
      chain.push_back(parent);
      if (parent.Get() == root) break;
      current = parent;
    }
  }
  long language = 0;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    CDaxString code = LangOfNode(*it);
    if (code.GetLength() > 0) language = GetLanguageId(code);
    ancestors_.PushBack({static_cast<int32_t>(TagOfNode(*it)), static_cast<int32_t>(language)});
  }
}

// ---- Tags and languages -------------------------------------------------------------------------------------

CDaxString CNodeSelector::GetTagName() const {
  ComBstr name;
  if (!node_ || FAILED(node_->get_nodeName(name.Out()))) DAX_THROW_HERE();
  return CDaxString(name.View());
}

long CNodeSelector::GetTagEnum() const {
  // A node's name never changes, so its tag is asked once per node.
  if (tag_ < 0) tag_ = TagOfNode(node_);
  return tag_;
}

bool CNodeSelector::IsTextNode(IHTMLDOMNode* node) {
  LONG type = 0;
  return node && SUCCEEDED(node->get_nodeType(&type)) && type == 3;
}

long CNodeSelector::TagEnumOfName(std::u16string_view name) {
  if (name == u"#text") return DAX_TEXT;
  // The tag map's entries by name, for lookups that make no string.
  static const std::unordered_map<std::u16string_view, long> byName = [] {
    std::unordered_map<std::u16string_view, long> m;
    const CStringPtrMap& map = TagMap();
    for (long tag = 1; tag < DAX_TAG_COUNT; ++tag) {
      void* value = nullptr;
      if (map.Lookup(CDaxString(kTagNames[tag]), value)) m[kTagNames[tag]] = *static_cast<long*>(value);
    }
    return m;
  }();
  auto it = byName.find(name);
  return it == byName.end() ? static_cast<long>(DAX_UNKNOWN) : it->second;
}

const char16_t* CNodeSelector::TagNameOf(long tag) {
  return tag >= 0 && tag < DAX_TAG_COUNT ? kTagNames[tag] : kTagNames[0];
}

CDaxString CNodeSelector::GetLangAttribute() const { return LangOfNode(node_); }

long CNodeSelector::GetLanguageId(const CDaxString& code) {
  if (code.GetLength() == 0) return -1;
  const std::u16string_view text = code.View();
  const std::u16string_view p = text.substr(0, 2);
  const std::u16string_view s = text.size() > 3 ? text.substr(3, 5) : std::u16string_view();
  if (p == u"en") return s == u"gb" || s == u"uk" ? 2057 : 1033;
  if (p == u"es") return s == u"me" || s == u"mx" ? 2058 : 1034;
  if (p == u"fr") return s == u"ca" ? 3084 : 1036;
  if (p == u"zh") return s == u"tw" || s == u"hk" ? 1028 : 2052;
  static constexpr struct {
    const char16_t* code;
    long id;
  } kByLanguage[] = {{u"pt", 1046}, {u"fi", 1035}, {u"de", 1031}, {u"it", 1040}, {u"no", 1044}, {u"se", 1053},
                     {u"dk", 1030}, {u"nl", 1043}, {u"jp", 1041}, {u"kr", 1042}, {u"cn", 1028}, {u"sv", 1053},
                     {u"da", 1030}, {u"ja", 1041}, {u"ko", 1042}};
  for (const auto& row : kByLanguage)
    if (p == row.code) return row.id;
  return 127;
}

long CNodeSelector::OwnLanguageFor(long parentLanguage) const {
  CDaxString code = GetLangAttribute();
  return code.GetLength() > 0 ? GetLanguageId(code) : parentLanguage;
}

long CNodeSelector::GetLanguage() const {
  CDaxString code = GetLangAttribute();
  if (code.GetLength() > 0) return GetLanguageId(code);
  return ancestors_.Empty() ? 0 : ancestors_.Back().language;
}

long CNodeSelector::GetTabIndex() const {
  ComPtr<IHTMLDOMNode> node(node_);
  if (IsTextNode(node)) {
    node = ParentOf(node);
    if (!node) return 0;
  }
  switch (TagOfNode(node)) {
    case DAX_APPLET:
    case DAX_DIV:
    case DAX_FRAMESET:
    case DAX_SPAN:
    case DAX_TABLE:
    case DAX_TD:
      return 0;
    default:
      break;
  }
  ComPtr<IHTMLElement2> e2;
  short index = 0;
  if (FAILED(node->QueryInterface(e2.Out())) || FAILED(e2->get_tabIndex(&index))) return 0;
  return index >= 0 ? index : 0;
}

bool CNodeSelector::IsEqual(const CNodeSelector& other) const {
  if (document_ != other.document_ || atEnd_ != other.atEnd_ || offset_ != other.offset_) return false;
  if (node_ == other.node_) return true;
  if (!node_ || !other.node_) return false;
  if (SameDispatch(node_, other.node_)) return true;
  const long tag = GetTagEnum();
  if (tag == DAX_TEXT || tag != other.GetTagEnum()) return false;
  ComPtr<IHTMLElement> a, b;
  LONG ia = 0, ib = 0;
  if (FAILED(GetElement(a.Out())) || FAILED(other.GetElement(b.Out())) || FAILED(a->get_sourceIndex(&ia)) ||
      FAILED(b->get_sourceIndex(&ib)))
    DAX_THROW_HERE();
  return ia == ib;
}

bool CNodeSelector::IsSelectOrLinkEnd() const {
  if (!atEnd_) return false;
  const long tag = GetTagEnum();
  return tag == DAX_SELECT || tag == DAX_A;
}

bool CNodeSelector::IsDisabled() const { return ElementDisabled(node_); }

bool CNodeSelector::IsInsideDisabled(long tag) const {
  if (!IsAncestorTag(tag)) return false;
  // The answer from an element up is the same for every position below it: a walk keeps it per element.
  CWalkCache* cache = document_ ? document_->GetWalkCache() : nullptr;
  std::vector<ComPtr<IHTMLDOMNode>> asked;  // the elements this call answers for
  bool disabled = false;
  for (ComPtr<IHTMLDOMNode> parent = ParentOf(node_); parent; parent = ParentOf(parent)) {
    if (cache) {
      const int known = cache->InsideDisabled(parent, tag);
      if (known >= 0) {
        disabled = known == 1;
        break;
      }
      asked.push_back(parent);
    }
    if (ElementDisabled(parent)) {
      disabled = true;
      break;
    }
    if (TagOfNode(parent) == tag) break;
  }
  for (const ComPtr<IHTMLDOMNode>& node : asked) cache->SetInsideDisabled(node, tag, disabled);
  return disabled;
}

bool CNodeSelector::AncestorAllowsChildren(long tag) const {
  if (!IsAncestorTag(tag)) return true;
  CZelTreeWalker walker(*this);
  while (walker.MoveParent(false)) {
    if (walker.GetTagEnum() != tag) continue;
    CNodeProxy proxy(walker);
    return tag == DAX_LABEL || proxy.IsRenderable() ? proxy.IsAllowShowChildren() : false;
  }
  return true;
}

bool CNodeSelector::IsInsideAbbr() const {
  // The DOM gives ABBR its children, so the ABBR ancestor answers; the separate "/ABBR" node of older
  // browsers never occurs.
  return IsAncestorTag(DAX_ABBR);
}

bool CNodeSelector::GetAccessKey(CDaxString& key, long tag) const {
  static const CDaxString kAccessKey(u"accesskey");
  if (!IsTextNode(node_)) return GetAttributeString(kAccessKey, key);
  if (tag == DAX_HTML || !IsAncestorTag(tag)) return false;
  CZelTreeWalker ancestor(*this);
  do {
    if (!ancestor.MoveParent(false)) return false;
  } while (ancestor.GetTagEnum() != tag);
  if (!ancestor.GetAttributeString(kAccessKey, key) || !key.HasText()) return false;
  CZelTreeWalker walker(ancestor);
  if (!walker.MoveLastChild(false)) return false;
  while (!IsTextNode(walker.GetNode())) {
    if (!walker.MovePrev() || walker.IsEqual(ancestor)) return false;
  }
  return walker.IsEqual(*this);
}

// ---- Reading questions ---------------------------------------------------------------------------------------

namespace {

// The expando in which an element keeps its answer.
const CDaxString& RenderableAttr() {
  static const CDaxString name(u"OrvZelRenderable");
  return name;
}

// One cached answer per element: not for text, nor for a link, whose start and end differ.
bool IsRenderableCacheable(long tag) { return tag != DAX_TEXT && tag != DAX_A; }

}  // namespace

bool CNodeSelector::IsRenderable(int flag) {
  const long tag = GetTagEnum();
  int renderClass = RenderClassOf(tag);
  if (renderClass == 0) return false;
  if (renderClass == 1) return IsVisible();
  if (renderClass == 2) {
    // A link position is renderable exactly when its node renders text (the anchor node decides).
    if (tag != DAX_A) return atEnd_ ? false : IsVisible();
  }
  long cached = 0;
  if (flag == 0 && IsRenderableCacheable(tag) && GetAttributeLong(RenderableAttr(), cached)) return cached == 1;
  CNodeProxy proxy(*this);
  return IsRenderableBy(proxy);
}

bool CNodeSelector::IsRenderableBy(CNodeProxy& proxy) const {
  const bool renderable = proxy.IsRenderable();
  if (IsRenderableCacheable(GetTagEnum())) SetAttributeBool(RenderableAttr(), renderable);
  return renderable;
}

namespace {

// What one element's own style says to the visibility test.
struct OwnVisibility {
  bool screen = false;       // its "media" style asks for the screen medium
  bool styled = false;       // its computed style could be read
  bool decides = false;      // its visibility is set (not "inherit")
  bool hiddenByVisibility = false;
  bool displayNone = false;
};

// Once an element below decided the visibility, an element's own visibility no longer counts: `decided` skips
// asking for it (an inherited property, resolved through every element above).
OwnVisibility OwnVisibilityOf(IHTMLDOMNode* node, bool mediaCheck, bool decided) {
  static const CDaxString kMedia(u"media");
  OwnVisibility own;
  CDaxString media;
  if (mediaCheck && GetNodeStyleAttribute(node, kMedia, media) && media == u"screen") {
    own.screen = true;
    return own;
  }
  ComPtr<IHTMLElement2> e2;
  ComPtr<IHTMLCurrentStyle> style;
  if (FAILED(node->QueryInterface(e2.Out())) || FAILED(e2->get_currentStyle(style.Out())) || !style) return own;
  own.styled = true;
  ComBstr visibility;
  if (!decided && SUCCEEDED(style->get_visibility(visibility.Out())) && visibility.Get() &&
      visibility.View() != u"inherit") {
    own.decides = true;
    own.hiddenByVisibility = visibility.View() == u"hidden";
  }
  own.displayNone = StyleIs(style, &IHTMLCurrentStyle::get_display, u"none");
  return own;
}

}  // namespace

bool CNodeSelector::IsNodeVisible(IHTMLDOMNode* start, bool mediaCheck, bool ancestors) const {
  // The nearest element whose visibility is set decides it; "display: none" anywhere hides; an element whose
  // style asks for the screen medium shows everything below it. The answer from an element up depends only
  // on whether an element below decided the visibility, so a walk's cache keeps it per element and that.
  CWalkCache* cache = ancestors && document_ ? document_->GetWalkCache() : nullptr;
  std::vector<std::pair<IHTMLDOMNode*, bool>> asked;  // (element, decided below) answered by this call
  bool decided = false;
  bool visible = true;
  for (ComPtr<IHTMLDOMNode> node(start); node; node = ancestors ? ParentOf(node) : nullptr) {
    if (cache) {
      const int known = cache->Visibility(node, mediaCheck, decided);
      if (known >= 0) {
        visible = known == 1;
        break;
      }
      asked.emplace_back(node.Get(), decided);
    }
    const OwnVisibility own = OwnVisibilityOf(node, mediaCheck, decided);
    if (own.screen) break;
    if (!own.styled) continue;
    if ((!decided && own.hiddenByVisibility) || own.displayNone) {
      visible = false;
      break;
    }
    decided = decided || own.decides;
  }
  for (const auto& [node, below] : asked) cache->SetVisibility(node, mediaCheck, below, visible);
  return visible;
}

bool CNodeSelector::VisibilityTest(bool mediaCheck) const {
  static const CDaxString kMedia(u"media");
  bool bodyScreen = false;
  if (mediaCheck && document_) {
    CWalkCache* cache = document_->GetWalkCache();
    if (cache && cache->BodyScreen() >= 0) {
      bodyScreen = cache->BodyScreen() == 1;
    } else {
      CDaxString media(u"all");
      document_->BodyPosition().GetStyleAttribute(kMedia, media);
      bodyScreen = media == u"screen";
      if (cache) cache->SetBodyScreen(bodyScreen);
    }
  }
  if (!bodyScreen && node_) {
    ComPtr<IHTMLDOMNode> start(node_);
    if (IsTextNode(start)) start = ParentOf(start);
    if (start && !IsNodeVisible(start, mediaCheck, true)) return false;
  }
  if (document_ && document_->GetParentDocument() && document_->GetFrameElement()) {
    ComPtr<IHTMLDOMNode> frameNode;
    if (SUCCEEDED(document_->GetFrameElement()->QueryInterface(frameNode.Out()))) {
      CNodeSelector frame(document_->GetParentDom(), frameNode);
      return frame.VisibilityTest(true);
    }
  }
  return true;
}

bool CNodeSelector::IsOwnNodeVisible() const {
  if (!node_) return true;
  ComPtr<IHTMLDOMNode> start(node_);
  if (IsTextNode(start)) start = ParentOf(start);
  return !start || IsNodeVisible(start, true, false);
}

bool CNodeSelector::IsBlockBoundary() const {
  const long tag = GetTagEnum();
  if (tag == DAX_TEXT) return IsInsidePreformatted();
  switch (tag) {
    // CODE is not among them: inline code is part of the sentence around it (documentation pages put every
    // name in it), so it neither starts an item nor breaks the line it stands in.
    case DAX_ADDRESS: case DAX_APPLET: case DAX_AREA: case DAX_BLOCKQUOTE: case DAX_BODY: case DAX_BR:
    case DAX_CAPTION: case DAX_CENTER: case DAX_DIV: case DAX_DL: case DAX_EMBED: case DAX_FORM:
    case DAX_FRAME: case DAX_FRAMESET: case DAX_HR: case DAX_ISINDEX: case DAX_LABEL: case DAX_LEGEND:
    case DAX_MAP: case DAX_NOFRAMES: case DAX_NOSCRIPT: case DAX_OBJECT: case DAX_OL: case DAX_P: case DAX_PRE:
    case DAX_SAMP: case DAX_SELECT: case DAX_TD: case DAX_TEXTAREA: case DAX_TH: case DAX_UL: case DAX_XMP:
    case DAX_ORVZELBR:
      return true;
    case DAX_BUTTON: case DAX_DD: case DAX_DT: case DAX_FIELDSET: case DAX_H1: case DAX_H2: case DAX_H3:
    case DAX_H4: case DAX_H5: case DAX_H6: case DAX_IFRAME: case DAX_LI: case DAX_OPTION:
      return !atEnd_;
    case DAX_INPUT: {
      if (atEnd_) return false;
      ComPtr<IHTMLInputElement> input;
      ComBstr type;
      if (FAILED(node_->QueryInterface(input.Out())) || FAILED(input->get_type(type.Out()))) DAX_THROW_HERE();
      const auto t = type.View();
      return t == u"button" || t == u"reset" || t == u"submit" || t == u"text" || t == u"image";
    }
    default:
      return false;
  }
}

bool CNodeSelector::IsFormElement() const {
  if (atEnd_) return false;
  switch (GetTagEnum()) {
    case DAX_BUTTON: case DAX_FORM: case DAX_INPUT: case DAX_OPTION: case DAX_SELECT: case DAX_TEXTAREA:
      return IsActivateableNode();
    case DAX_MAP:
      return true;
    default:
      return false;
  }
}

bool CNodeSelector::IsInteractiveTag() const {
  if (atEnd_) return false;
  switch (GetTagEnum()) {
    case DAX_A: case DAX_BUTTON: case DAX_EMBED: case DAX_FORM: case DAX_IMG: case DAX_INPUT: case DAX_OBJECT:
    case DAX_OPTION: case DAX_SELECT: case DAX_TEXTAREA:
      return IsActivateableNode();
    case DAX_TEXT: {
      long mask = 0;
      return CollectEventMask(mask);
    }
    case DAX_APPLET: case DAX_AREA: case DAX_ISINDEX:
      return true;
    default:
      return false;
  }
}

bool CNodeSelector::IsHeading() const { return !atEnd_ && IsHeadingTagEnum(GetTagEnum()); }

bool CNodeSelector::IsStructureBoundary() const {
  switch (GetTagEnum()) {
    case DAX_TABLE:
      return atEnd_;
    case DAX_TR:
      return !atEnd_;
    case DAX_BODY: case DAX_DL: case DAX_FIELDSET: case DAX_FORM: case DAX_LABEL: case DAX_MAP: case DAX_OL:
    case DAX_SELECT: case DAX_UL:
      return true;
    default:
      return false;
  }
}

bool CNodeSelector::IsActivateableNode() const {
  CNodeProxy proxy(*this);
  return proxy.IsActivateable(DAXKEY_NONE) == 1;
}

long CNodeSelector::HandlersOf(IHTMLDOMNode* node) const {
  CWalkCache* cache = document_ ? document_->GetWalkCache() : nullptr;
  if (cache) {
    const long known = cache->HandlerMask(node);
    if (known >= 0) return known;
  }
  const long mask = DaxEvent::HandlersOf(node);
  if (cache) cache->SetHandlerMask(node, mask);
  return mask;
}

bool CNodeSelector::CollectEventMask(long& mask) const {
  long gathered = 0;
  const bool text = IsTextNode(node_);
  if (!text) gathered = HandlersOf(node_);
  if (text || gathered == 0) {
    // The five levels above the node; a walk keeps their sum per parent, which the parent's other children
    // share.
    ComPtr<IHTMLDOMNode> parent = ParentOf(node_);
    CWalkCache* cache = document_ && parent ? document_->GetWalkCache() : nullptr;
    long above = cache ? cache->FiveLevelMask(parent) : -1;
    if (above < 0) {
      above = 0;
      ComPtr<IHTMLDOMNode> level(parent);
      for (int count = 0; count < 5 && level; ++count, level = ParentOf(level)) above |= HandlersOf(level);
      if (cache) cache->SetFiveLevelMask(parent, above);
    }
    gathered |= above;
  }
  mask |= gathered;
  return mask != 0;
}

bool CNodeSelector::HoldsWithoutTabIndex(bool (CNodeSelector::*predicate)() const, long levels) const {
  if (!(this->*predicate)()) return false;
  CZelTreeWalker walker(*this);
  for (long i = 0; i < levels; ++i) {
    if (walker.GetTabIndex() != 0) return false;
    walker.MoveParent(false);
  }
  return true;
}

bool CNodeSelector::InvokeByName(const CDaxString& member) const {
  if (!node_) DAX_THROW_HERE();
  LPOLESTR names[] = {const_cast<LPOLESTR>(member.CStr())};
  DISPID id = 0;
  if (FAILED(node_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) DAX_THROW_HERE();
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  return SUCCEEDED(node_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr));
}

bool CNodeSelector::InsertElement(long tag) const {
  if (!document_ || !node_) return false;
  ComPtr<IHTMLElement> created;
  ComPtr<IHTMLDOMNode> newNode;
  if (FAILED(document_->GetHTMLDocument()->createElement(ComBstr(TagNameOf(tag)), created.Out())) || !created ||
      FAILED(created->QueryInterface(newNode.Out())))
    return false;
  ComPtr<IHTMLDOMNode> parent, before, inserted;
  VARIANT_BOOL children = VARIANT_FALSE;
  if (!atEnd_ && SUCCEEDED(node_->hasChildNodes(&children)) && children == VARIANT_TRUE) {
    parent = node_;
    node_->get_firstChild(before.Out());
  } else {
    parent = ParentOf(node_);
    node_->get_nextSibling(before.Out());
  }
  if (!parent) return false;
  ComVariant ref;
  if (before) ref = ComVariant(static_cast<IDispatch*>(before.Get()));
  if (FAILED(parent->insertBefore(newNode, ref, inserted.Out())) || !inserted) return false;
  document_->ElementInserted(inserted);
  return true;
}

// ---- Attributes, style and highlight --------------------------------------------------------------------------

bool CNodeSelector::GetAttributeString(const CDaxString& name, CDaxString& value) const {
  return GetNodeAttributeString(node_, name, value);
}

bool CNodeSelector::SetAttribute(const CDaxString& name, const CDaxString& value) const {
  ComPtr<IHTMLElement> element;
  GetElement(element.Out());
  return SetElementAttributeString(element, name, value);
}

bool CNodeSelector::GetStyleAttribute(const CDaxString& name, CDaxString& value) const {
  return GetNodeStyleAttribute(node_, name, value);
}

bool CNodeSelector::SetStyleAttribute(const CDaxString& name, const CDaxString& value) const {
  return SetNodeStyleAttribute(node_, name, value);
}

bool CNodeSelector::GetAttributeLong(const CDaxString& name, long& value) const {
  return GetNodeAttributeLong(node_, name, value);
}

bool CNodeSelector::SetAttributeLong(const CDaxString& name, long value) const {
  ComPtr<IHTMLElement> element;
  GetElement(element.Out());
  return SetElementAttributeLong(element, name, value);
}

bool CNodeSelector::GetAttributeBool(const CDaxString& name, bool& value) const {
  long number = 0;
  if (!GetAttributeLong(name, number)) return false;
  value = number == 1;
  return true;
}

bool CNodeSelector::SetAttributeBool(const CDaxString& name, bool value) const {
  return SetAttributeLong(name, value ? 1 : 0);
}

namespace {
// The expandos that keep an element's own border while the highlight is drawn, by border property index.
const char16_t* SavedBorderName(int index) {
  static constexpr const char16_t* kNames[] = {
      u"ORVDAX_HLS_STYLE_LEFT",  u"ORVDAX_HLS_WIDTH_LEFT",  u"ORVDAX_HLS_COLOR_LEFT",
      u"ORVDAX_HLS_STYLE_RIGHT", u"ORVDAX_HLS_WIDTH_RIGHT", u"ORVDAX_HLS_COLOR_RIGHT",
      u"ORVDAX_HLS_STYLE_TOP",   u"ORVDAX_HLS_WIDTH_TOP",   u"ORVDAX_HLS_COLOR_TOP",
      u"ORVDAX_HLS_STYLE_BOTTOM", u"ORVDAX_HLS_WIDTH_BOTTOM", u"ORVDAX_HLS_COLOR_BOTTOM"};
  return kNames[index - 3];
}
}  // namespace

void CNodeSelector::HighlightElement(bool on) const {
  static const CDaxString kHighlight(u"highlight");
  bool current = false;
  if (GetAttributeBool(kHighlight, current) && current == on) return;
  ComPtr<IHTMLElement2> e2;
  ComPtr<IHTMLCurrentStyle> computed;
  ComPtr<IHTMLElement> element;
  ComPtr<IHTMLStyle> style;
  if (!node_ || FAILED(node_->QueryInterface(e2.Out())) || FAILED(e2->get_currentStyle(computed.Out())) || !computed ||
      FAILED(GetElement(element.Out())) || FAILED(element->get_style(style.Out())) || !style)
    return;
  if (on) {
    for (int side = 0; side < 4; ++side) {
      const int first = 3 + side * 3;
      CDaxString sideStyle, width, color;
      const bool haveStyle = GetCurrentBorderProperty(computed, first, sideStyle);
      if (haveStyle) SetElementAttributeString(element, CDaxString(SavedBorderName(first)), sideStyle);
      if (GetCurrentBorderProperty(computed, first + 1, width))
        SetElementAttributeString(element, CDaxString(SavedBorderName(first + 1)), width);
      if (GetCurrentBorderProperty(computed, first + 2, color) && !(sideStyle == u"inset") &&
          !(sideStyle == u"outset"))
        SetElementAttributeString(element, CDaxString(SavedBorderName(first + 2)), color);
    }
    SetBorderProperty(style, 1, CDaxString(u"2px"));
    SetBorderProperty(style, 0, CDaxString(u"dashed"));
    SetBorderProperty(style, 2, CHighlightColor::The());
  } else {
    SetBorderProperty(style, 2, CDaxString(u"buttonhighlight"));
    SetBorderProperty(style, 1, CDaxString(u"medium"));
    SetBorderProperty(style, 0, CDaxString(u"none"));
    for (int index = 3; index <= 14; ++index) {
      CDaxString saved;
      if (GetElementAttributeString(element, CDaxString(SavedBorderName(index)), saved))
        SetBorderProperty(style, index, saved);
    }
  }
  SetAttributeBool(kHighlight, on);
}

void CNodeSelector::UnhighlightElement(const CNodeSelector& highlighted) const {
  if (!IsEqual(highlighted) && !IsAncestorTag(highlighted.GetTagEnum())) {
    highlighted.HighlightElement(false);
    return;
  }
  CZelTreeWalker walker(*this);
  do {
    if (walker.IsEqual(highlighted)) return;
  } while (walker.MoveParent(false));
  highlighted.HighlightElement(false);
}

void CNodeSelector::RemoveHighlight() const {
  if (IsHighlighted()) HighlightElement(false);
}

bool CNodeSelector::IsHighlighted() const {
  bool on = false;
  return GetAttributeBool(CDaxString(u"highlight"), on) && on;
}
