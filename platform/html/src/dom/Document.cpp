#include "Document.h"

#include "Decoder.h"
#include "EditCommands.h"
#include "ElementCollection.h"
#include "HtmlParser.h"
#include "NodeObject.h"
#include "RestOfPage.h"
#include "Out.h"
#include "Serializer.h"
#include "LineLayout.h"
#include "TextRange.h"
#include "Url.h"

namespace zelora::html {

Document::Document() : objects_(this), window_(this), location_(this) {}

Document::~Document() {
  // A dying page tells no one of its last changes.
  SetObserver(nullptr);
  RelayTree(/*on=*/false);
  DetachAllFrames();
}

Document* Document::From(IUnknown* p) { return com::ImplementationOf<Document>(p, IID_ZeloraDocumentImpl); }

void Document::DetachAllFrames() {
  for (NodeId e = 0; e < tree_.NodeCount(); ++e) {
    ElementState* s = tree_.FindState(e);
    if (!s || !s->ExtrasOrNone().frameDocument) continue;
    if (Document* child = From(s->ExtrasOrNone().frameDocument))
      if (child->parent_ == this) child->SetParent(nullptr, kNoNode);
  }
}

void Document::MakeStyleEngine() {
  StyleEngine::SheetLoader load;
  if (loader_) {
    load = [this](const std::u16string& url) -> std::optional<std::u16string> {
      std::optional<StyleSheetBytes> sheet = loader_(url);
      if (!sheet) return std::nullopt;
      std::string charset = sheet->charset;
      if (charset.empty()) {
        std::string repaired;
        charset = Decoder::RepairUtf8(sheet->bytes, &repaired) ? charset_ : "utf-8";
      }
      Decoder::Result decoded;
      Decoder::Decode(sheet->bytes, charset, &decoded);
      std::u16string text;
      AppendUtf8AsUtf16(decoded.utf8, &text);
      return text;
    };
  }
  styles_ = std::make_unique<StyleEngine>(&tree_, std::move(load),
                                          [this](std::u16string_view ref) { return Resolve(ref); });
}

void Document::LoadBytes(const PageSource& source) {
  url_ = source.url;
  inheritedBase_ = source.base;
  loader_ = source.styleSheets;
  HtmlParser::ParseDocument(source.bytes, source.charset, &tree_, &charset_);
  MakeStyleEngine();
  if (loader_) styles_->LoadSheets();
}

void Document::AddRestOfPage(std::string_view bytes) {
  Tree whole;
  std::string charset;
  HtmlParser::ParseDocument(bytes, charset_, &whole, &charset);
  html::AddRestOfPage(tree_, whole, &writtenScripts_);
}

void Document::LoadText(std::u16string_view html, std::u16string_view url) {
  url_ = std::u16string(url);
  std::string utf8 = Utf16ToUtf8(html);
  HtmlParser::ParseDocument(utf8, "utf-8", &tree_, &charset_);
  MakeStyleEngine();
}

// ---- IUnknown, IDispatch ----

HRESULT Document::QueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // Our own identifier first: the page layer finds the document behind a pointer on every read.
  if (iid == IID_ZeloraDocumentImpl)
    *ppv = this;
  else if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLDocument2)
    *ppv = static_cast<IHTMLDocument2*>(this);
  else if (iid == IID_IHTMLDocument3)
    *ppv = static_cast<IHTMLDocument3*>(this);
  else if (iid == IID_IHTMLDocument4)
    *ppv = static_cast<IHTMLDocument4*>(this);
  else
    return host_ ? host_->QueryPageObject(Identity(), iid, ppv) : E_NOINTERFACE;
  AddRef();
  return S_OK;
}

void Document::LastRelease() {
  refs_.store(1, std::memory_order_relaxed);  // node objects touched while tearing down must not delete again
  delete this;
}

// ---- Nodes ----

NodeObject* Document::Object(NodeId id) {
  if (id >= tree_.NodeCount()) return nullptr;
  NodeObject* o = objects_.Find(id);
  if (!o && (o = MakeNodeObject(this, id))) objects_.Keep(id, o);
  return o;
}

NodeId Document::NodeOf(IUnknown* p) const {
  NodeObject* o = NodeObject::From(p);
  return o && o->document() == this ? o->id() : kNoNode;
}

NodeId Document::Body() {
  NodeId root = tree_.Root();
  if (root == kNoNode) return kNoNode;
  for (NodeId c = tree_[root].first; c != kNoNode; c = tree_[c].next)
    if (tree_.IsElement(c) && (tree_.Tag(c) == kTagBODY || tree_.Tag(c) == kTagFRAMESET)) return c;
  return kNoNode;
}

const RenderedText& Document::BodyTextTo(uint32_t length) {
  NodeId body = Body();
  if (bodyTextVersion_ != tree_.RenderVersion() || bodyTextRoot_ != body) {
    bodyText_.Start(this, body, true);
    bodyTextRoot_ = body;
  }
  bodyText_.Reach(length);
  bodyTextVersion_ = tree_.RenderVersion();
  return bodyText_;
}

HRESULT Document::get_selection(IHTMLSelectionObject** p) { return MakeSelectionObject(this, p); }

HRESULT Document::execCommand(BSTR cmdID, VARIANT_BOOL showUI, VARIANT value, VARIANT_BOOL* pfRet) {
  if (pfRet) *pfRet = VARIANT_FALSE;
  const std::u16string_view command = In(cmdID);
  bool done = false;
  HRESULT hr = S_OK;
  if (EqualsNoCase(command, u"SelectAll")) {
    const NodeId body = Body();
    if (body == kNoNode) return S_OK;  // nothing to select
    com::ComPtr<IHTMLTxtRange> range;
    hr = MakeTextRange(this, body, range.Out());
    if (SUCCEEDED(hr)) hr = range->select();
    done = SUCCEEDED(hr);
  } else if (EditCommand edit; ParseEditCommand(command, &edit)) {
    hr = ExecEditCommand(this, edit, &done);
  } else {
    // The browser's commands (a document without a host knows none).
    hr = host_ ? host_->ExecCommand(command, showUI != VARIANT_FALSE, value, &done) : E_INVALIDARG;
  }
  if (pfRet) *pfRet = done ? VARIANT_TRUE : VARIANT_FALSE;
  return hr;
}

void Document::SetObserver(std::shared_ptr<PageObserver> observer) {
  observer_ = std::move(observer);
  RelayTree(/*on=*/true);
}

void Document::SetHost(std::shared_ptr<PageHost> host) {
  host_ = std::move(host);
  RelayTree(/*on=*/true);
}

void Document::TreeRelay::TreeChanged(NodeId element, bool structure, bool render) {
  if (to) {
    if (render) to->PageChanged(structure);
    else if (element != kNoNode) to->AttributeChanged(element);
  }
  const bool frame = element != kNoNode && (tree->Tag(element) == kTagFRAME || tree->Tag(element) == kTagIFRAME);
  if (host && (structure || frame)) host->FramesChanged();
}

void Document::RelayTree(bool on) {
  relay_.to = on ? observer_.get() : nullptr;
  relay_.host = on ? host_.get() : nullptr;
  relay_.tree = &tree_;
  tree_.SetObserver(relay_.to || relay_.host ? &relay_ : nullptr);
}

PageLayout& Document::layout() {
  if (!layout_) layout_ = std::make_unique<LineLayout>(this);
  return *layout_;
}

HRESULT Document::elementFromPoint(LONG x, LONG y, IHTMLElement** elementHit) {
  if (!elementHit) return E_POINTER;
  return Out(layout().ElementAtPoint(x, y), elementHit);
}

NodeId Document::Head() {
  NodeId root = tree_.Root();
  return root == kNoNode ? kNoNode : tree_.FirstChildElement(root, kTagHEAD);
}

NodeId Document::FindById(std::u16string_view id) {
  if (id.empty()) return kNoNode;
  const auto& all = tree_.AllElements();
  for (NodeId e : all)
    if (tree_.AttrView(e, kAttrId) == id) return e;
  for (NodeId e : all)
    if (tree_.Tag(e) == kTagMAP && tree_.AttrView(e, kAttrName) == id) return e;
  return kNoNode;
}

NodeId Document::FormOwnerOf(NodeId control) {
  auto formId = tree_.AttrText(control, kAttrForm);
  if (formId && !formId->empty()) {
    NodeId f = FindById(*formId);
    if (f != kNoNode && tree_.Tag(f) == kTagFORM) return f;
  }
  return tree_.Ancestor(control, kTagFORM);
}

const std::u16string& Document::BaseAddress() {
  // Most pages have no BASE element: each link's address is read against the page's own, with no look over
  // all elements after each change.
  const std::u16string& own = inheritedBase_.empty() ? url_ : inheritedBase_;
  if (!tree_.MadeBase()) return own;
  // Writes of attributes the layer does not know leave the BASE elements' addresses as they were.
  if (baseVersion_ == tree_.RenderVersion()) return base_;
  base_ = own;
  for (NodeId e : tree_.AllElements()) {
    if (tree_.Tag(e) != kTagBASE) continue;
    auto href = tree_.AttrText(e, kAttrHref);
    if (!href) continue;
    base_ = Url::Resolve(own, *href);
    break;
  }
  baseVersion_ = tree_.RenderVersion();
  return base_;
}

std::u16string Document::Resolve(std::u16string_view ref) { return Url::Resolve(BaseAddress(), ref); }

void Document::SetMemoryBudget(std::shared_ptr<PageBudget> budget) {
  memoryBudget_ = std::move(budget);
  memoryCharged_ = tree_.MemoryBytes();
  overBudget_ = false;
}

bool Document::ChargeGrowth() {
  if (overBudget_) return false;
  const size_t now = tree_.MemoryBytes();
  if (now <= memoryCharged_ || !memoryBudget_) return true;
  if (!memoryBudget_->Take(now - memoryCharged_)) {
    overBudget_ = true;
    return false;
  }
  memoryCharged_ = now;
  return true;
}

std::vector<Document*> Document::FrameDocuments() {
  std::vector<Document*> out;
  for (NodeId e : tree_.AllElements()) {
    uint16_t tag = tree_.Tag(e);
    if (tag != kTagFRAME && tag != kTagIFRAME) continue;
    ElementState* s = tree_.FindState(e);
    if (s && s->ExtrasOrNone().frameDocument)
      if (Document* d = From(s->ExtrasOrNone().frameDocument)) out.push_back(d);
  }
  return out;
}

Document* Document::Top() {
  Document* d = this;
  for (int guard = 0; d->parent_ && guard < 64; ++guard) d = d->parent_;
  return d;
}

void Document::Insert(NodeId parent, NodeId child, NodeId ref) {
  if (tree_[child].parent != kNoNode) tree_.Detach(child);
  tree_.InsertBefore(parent, child, ref);
}

std::vector<NodeId> Document::ParseFragment(std::u16string_view markup, NodeId parent, NodeId ref) {
  auto boundary = [&](NodeId n) {
    if (!tree_.IsElement(n)) return false;
    uint16_t tag = tree_.Tag(n);
    return tag < Names::TagCount() && Names::Tag(tag).whitespaceBoundary;
  };
  NodeId before = ref != kNoNode ? tree_.PrevSibling(ref) : tree_.LastChild(parent);
  bool left = before != kNoNode ? boundary(before) : boundary(parent);
  bool right = ref != kNoNode ? boundary(ref) : boundary(parent);
  bool pre = false;
  for (NodeId x = parent; x != kNoNode && !pre; x = tree_[x].parent) {
    uint16_t tag = tree_.Tag(x);
    pre = tag < Names::TagCount() && Names::Tag(tag).preformatted;
  }
  const NodeId first = static_cast<NodeId>(tree_.NodeCount());
  std::vector<NodeId> made = HtmlParser::ParseFragment(markup, tree_.Tag(parent), &tree_, left, right, pre);
  for (NodeId n = first; n < tree_.NodeCount(); ++n)
    if (tree_.IsElement(n) && tree_.Tag(n) == kTagSCRIPT) writtenScripts_.push_back(n);
  return made;
}

// ---- IHTMLDocument2 ----

HRESULT Document::get_all(IHTMLElementCollection** p) {
  ElementCollection::Query q;
  q.kind = ElementCollection::Kind::kDocument;
  return ElementCollection::Create(this, q, p);
}

HRESULT Document::get_body(IHTMLElement** p) { return Out(Body(), p); }

HRESULT Document::get_activeElement(IHTMLElement** p) {
  NodeId a = active_;
  if (a == kNoNode || !tree_.InDocument(a)) a = Body();
  return Out(a, p);
}

namespace {
NodeId FirstTitle(Tree& t) {
  for (NodeId e : t.AllElements())
    if (t.Tag(e) == kTagTITLE) return e;
  return kNoNode;
}
}  // namespace

HRESULT Document::put_title(BSTR v) {
  NodeId title = FirstTitle(tree_);
  if (title == kNoNode) {
    NodeId head = Head();
    if (head == kNoNode) return E_FAIL;
    title = tree_.NewElement(kTagTITLE);
    tree_.Append(head, title);
  }
  while (tree_[title].first != kNoNode) tree_.Detach(tree_[title].first);
  if (SysStringLen(v)) tree_.Append(title, tree_.NewText(In(v)));
  return S_OK;
}

HRESULT Document::get_title(BSTR* p) {
  NodeId title = FirstTitle(tree_);
  if (title == kNoNode) return OutBstr(u"", p);
  std::u16string text = Serializer::TextContent(tree_, title);
  std::u16string out;
  bool space = false;
  for (char16_t c : text) {
    if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f') {
      space = !out.empty();
      continue;
    }
    if (space) out.push_back(u' ');
    space = false;
    out.push_back(c);
  }
  return OutBstr(out, p);
}

HRESULT Document::get_URL(BSTR* p) { return OutBstr(url_, p); }

HRESULT Document::get_location(IHTMLLocation** p) {
  if (!p) return E_POINTER;
  *p = &location_;
  AddRef();
  return S_OK;
}

HRESULT Document::get_parentWindow(IHTMLWindow2** p) {
  if (!p) return E_POINTER;
  *p = &window_;
  AddRef();
  return S_OK;
}

HRESULT Document::get_frames(IHTMLFramesCollection2** p) {
  if (!p) return E_POINTER;
  *p = static_cast<IHTMLFramesCollection2*>(&window_);
  AddRef();
  return S_OK;
}

HRESULT Document::get_charset(BSTR* p) {
  std::u16string c(charset_.begin(), charset_.end());
  return OutBstr(c, p);
}

HRESULT Document::createElement(BSTR eTag, IHTMLElement** newElem) {
  if (!newElem) return E_POINTER;
  *newElem = nullptr;
  std::u16string_view name = In(eTag);
  if (name.empty() || name.size() > 256) return E_INVALIDARG;
  for (char16_t c : name)
    if (c <= u' ' || c == u'<' || c == u'>' || c == u'/' || c == u'"' || c == u'\'' || c == u'=')
      return E_INVALIDARG;
  NodeId e = tree_.NewElement(tree_.TagIdFor(name));
  return Out(e, newElem);
}

// ---- IHTMLDocument3 ----

HRESULT Document::get_documentElement(IHTMLElement** p) { return Out(tree_.Root(), p); }

HRESULT Document::getElementsByTagName(BSTR v, IHTMLElementCollection** pelColl) {
  ElementCollection::Query q;
  q.kind = ElementCollection::Kind::kDocument;
  q.tag = TagFilterFor(tree_, In(v));
  return ElementCollection::Create(this, q, pelColl);
}

HRESULT Document::getElementById(BSTR v, IHTMLElement** pel) { return Out(FindById(In(v)), pel); }

HRESULT Document::createTextNode(BSTR text, IHTMLDOMNode** newTextNode) {
  if (!newTextNode) return E_POINTER;
  *newTextNode = nullptr;
  return Out(tree_.NewText(In(text)), newTextNode);
}

// ---- IHTMLDocument4 ----

HRESULT Document::fireEvent(BSTR bstrEventName, VARIANT* pvarEventObject, VARIANT_BOOL* pfCancelled) {
  if (host_) return host_->FireEvent(static_cast<IHTMLDocument2*>(this), bstrEventName, pvarEventObject, pfCancelled);
  if (pfCancelled) *pfCancelled = VARIANT_FALSE;
  return S_OK;
}

HRESULT Document::createEventObject(VARIANT* pvarEventObject, IHTMLEventObj** ppEventObj) {
  if (ppEventObj) *ppEventObj = nullptr;
  if (host_) return host_->CreateEventObject(pvarEventObject, ppEventObj);
  return E_NOTIMPL;
}

}  // namespace zelora::html
