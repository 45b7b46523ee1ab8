#include "dax/model/NodeSelector.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

#include "dax/com/CoDaxNodeSelector.h"
#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/ElementAttributes.h"
#include "dax/model/StringPtrMap.h"
#include "dax/model/WalkCache.h"
#include "dax/model/ZelTreeWalker.h"
#include "html/elements.h"
#include "html/page.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;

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

// The tag of a node of our pages: every page numbers its names alike, so the name of each number is looked up
// once, without a string made for it.
long TagOfPageNode(IHTMLDOMNode* node, uint16_t number) {
  static std::atomic<int16_t> byNumber[zelora::html::kNodeNameNumbers];  // the tag + 1; 0 when not looked up
  if (number < zelora::html::kNodeNameNumbers) {
    const int16_t known = byNumber[number].load(std::memory_order_relaxed);
    if (known > 0) return known - 1;
  }
  std::u16string_view name;
  if (FAILED(zelora::html::NodeNameView(node, &name))) DAX_THROW_HERE();
  const long tag = CNodeSelector::TagEnumOfName(name);
  if (number < zelora::html::kNodeNameNumbers)
    byNumber[number].store(static_cast<int16_t>(tag + 1), std::memory_order_relaxed);
  return tag;
}

// `ofPage`, when given, says whether the node is a node of one of our pages.
long TagOfNode(IHTMLDOMNode* node, bool* ofPage = nullptr) {
  uint16_t number = zelora::html::kNodeNameNumbers;
  const bool page = node && SUCCEEDED(zelora::html::NodeNameView(node, nullptr, &number));
  if (ofPage) *ofPage = page;
  if (page) return TagOfPageNode(node, number);
  if (CNodeSelector::IsTextNode(node)) return DAX_TEXT;
  ComBstr name;
  if (!node || FAILED(node->get_nodeName(name.Out()))) DAX_THROW_HERE();
  return CNodeSelector::TagEnumOfName(name.View());
}

CDaxString LangOfNode(IHTMLDOMNode* node) {
  if (!node) return CDaxString();
  // Asked of every element a walk enters, of which few carry the attribute: the page's own view of it makes
  // no string for the others.
  std::u16string_view view;
  const HRESULT read = zelora::html::LangView(node, &view);
  if (read == S_OK && view.empty()) return CDaxString();
  ComBstr lang;
  if (read != S_OK) {
    ComPtr<IHTMLElement> element;
    if (FAILED(node->QueryInterface(element.Out())) || !element) return CDaxString();
    if (FAILED(element->get_lang(lang.Out()))) DAX_THROW_HERE();
    view = lang.View();
  }
  std::u16string text(view);
  for (auto& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return CDaxString(text);
}

}  // namespace

// ---- Construction and identity ----------------------------------------------------------------------------

ComPtr<IHTMLDOMNode> CNodeSelector::ParentOf(IHTMLDOMNode* node) {
  ComPtr<IHTMLDOMNode> parent;
  if (node) node->get_parentNode(parent.Out());
  return parent;
}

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
      tag_(other.tag_),
      ofPage_(other.ofPage_) {
  if (node_) node_->AddRef();
}

CNodeSelector& CNodeSelector::operator=(const CNodeSelector& other) {
  if (this == &other) return *this;
  SetNode(other.node_);
  tag_ = other.tag_;
  ofPage_ = other.ofPage_;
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

long CNodeSelector::ReadTagEnum() const {
  // A node's name never changes, so its tag is read once per node.
  bool page = false;
  tag_ = TagOfNode(node_, &page);
  ofPage_ = page;
  return tag_;
}

bool CNodeSelector::IsTextNode(IHTMLDOMNode* node) {
  LONG type = 0;
  return node && SUCCEEDED(node->get_nodeType(&type)) && type == 3;
}

long CNodeSelector::TagEnumOfName(std::u16string_view name) {
  // Asked several times for every position a walk passes, so the tag map's entries are looked up without a
  // string hash: by the name's first character, then its length, then its characters.
  struct Entry {
    std::u16string_view name;
    long tag;
  };
  static const std::array<std::vector<Entry>, 128> byFirst = [] {
    std::array<std::vector<Entry>, 128> table;
    const CStringPtrMap& map = TagMap();
    for (long tag = 1; tag < DAX_TAG_COUNT; ++tag) {
      void* value = nullptr;
      const std::u16string_view tagName(kTagNames[tag]);
      if (map.Lookup(CDaxString(kTagNames[tag]), value) && tagName.front() < 128)
        table[tagName.front()].push_back({tagName, *static_cast<long*>(value)});
    }
    return table;
  }();
  if (name.empty() || name.front() >= 128) return DAX_UNKNOWN;
  // The SUMMARY of a DETAILS is the push button that opens and closes it, and is read and used as one.
  if (name == u"SUMMARY") return DAX_BUTTON;
  for (const Entry& entry : byFirst[name.front()])
    if (entry.name == name) return entry.tag;
  return DAX_UNKNOWN;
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
  // Every walk over the page enters the same elements: a walk's cache keeps what each one's attribute says.
  CWalkCache* cache = document_ && node_ ? document_->GetWalkCache() : nullptr;
  long own = cache ? cache->OwnLanguage(node_) : CWalkCache::kLanguageNotKnown;
  if (own == CWalkCache::kLanguageNotKnown) {
    const CDaxString code = GetLangAttribute();
    own = code.GetLength() > 0 ? GetLanguageId(code) : CWalkCache::kNoOwnLanguage;
    // The walk going into the element has its tag too: coming back out, it takes it from the cache.
    if (cache) cache->SetEntered(node_, own, tag_, ofPage_);
  }
  return own == CWalkCache::kNoOwnLanguage ? parentLanguage : own;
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

bool CNodeSelector::IsSameNode(const CNodeSelector& other) const {
  if (!node_ || !other.node_) return false;
  const long tag = GetTagEnum();
  // A page has one object per node, so two of its nodes are the same only as the same pointer (and a walk
  // compares its positions often).
  if (ofPage_ && other.GetTagEnum() >= 0 && other.ofPage_) return false;
  if (SameDispatch(node_, other.node_)) return true;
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

namespace {

// Whether the page may hold a disabled element: during a walk, when the page holds still, the page's answer,
// which the walk keeps; outside one, always.
bool PageMayHoldDisabled(CZelDom* document) {
  CWalkCache* cache = document ? document->GetWalkCache() : nullptr;
  if (!cache) return true;
  if (cache->AnyDisabled() < 0) cache->SetAnyDisabled(document->AnyElementDisabled());
  return cache->AnyDisabled() == 1;
}

}  // namespace

bool CNodeSelector::IsDisabled() const { return PageMayHoldDisabled(document_) && ElementDisabled(node_); }

bool CNodeSelector::IsInsideDisabled(long tag) const {
  if (!IsAncestorTag(tag)) return false;
  // The answer from an element up is the same for every position below it: a walk keeps it per element.
  CWalkCache* cache = document_ ? document_->GetWalkCache() : nullptr;
  if (!PageMayHoldDisabled(document_)) return false;
  long asked = 0;  // how many elements from the parent up this call answers for
  bool disabled = false;
  for (ComPtr<IHTMLDOMNode> parent = ParentOf(node_); parent; parent = ParentOf(parent)) {
    if (cache) {
      const int known = cache->InsideDisabled(parent, tag);
      if (known >= 0) {
        disabled = known == 1;
        break;
      }
      ++asked;
    }
    if (ElementDisabled(parent)) {
      disabled = true;
      break;
    }
    if (TagOfNode(parent) == tag) break;
  }
  // Walked up again rather than kept in a list: a parent costs less to ask for than a list to make.
  for (ComPtr<IHTMLDOMNode> node = asked > 0 ? ParentOf(node_) : nullptr; node; node = ParentOf(node)) {
    cache->SetInsideDisabled(node, tag, disabled);
    if (--asked == 0) break;
  }
  return disabled;
}

bool CNodeSelector::AncestorAllowsChildren(long tag) const {
  if (!IsAncestorTag(tag)) return true;
  CZelTreeWalker walker(*this);
  while (walker.MoveParent(/*atEnd=*/false)) {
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

ComPtr<IHTMLDOMNode> CNodeSelector::AncestorInStack(long found, long* tag) const {
  if (found < 0 || found >= ancestors_.Size() || !node_) return nullptr;
  ComPtr<IHTMLDOMNode> node(node_);
  for (long level = ancestors_.Size() - 1; level >= found; --level) {
    node = ParentOf(node);
    if (!node) return nullptr;
  }
  if (TagOfNode(node) != ancestors_[found].tag) return nullptr;
  *tag = ancestors_[found].tag;
  return node;
}

bool CNodeSelector::GetAccessKey(CDaxString& key, long tag) const {
  static const CDaxString kAccessKey(u"accesskey");
  if (!IsTextNode(node_)) return GetAttributeString(kAccessKey, key);
  if (tag == DAX_HTML || !IsAncestorTag(tag)) return false;
  // Most elements have no access key: the element's own attribute answers without a walk.
  long foundTag = tag;
  if (ComPtr<IHTMLDOMNode> found = AncestorByStack([tag](long t) { return t == tag; }, &foundTag))
    if (!GetNodeAttributeString(found.Get(), kAccessKey, key) || !key.HasText()) return false;
  CZelTreeWalker ancestor(*this);
  do {
    if (!ancestor.MoveParent(/*atEnd=*/false)) return false;
  } while (ancestor.GetTagEnum() != tag);
  if (!ancestor.GetAttributeString(kAccessKey, key) || !key.HasText()) return false;
  CZelTreeWalker walker(ancestor);
  if (!walker.MoveLastChild(/*atEnd=*/false)) return false;
  while (!IsTextNode(walker.GetNode())) {
    if (!walker.MovePrev() || walker.IsEqual(ancestor)) return false;
  }
  return walker.IsEqual(*this);
}
