// The functions of html/page.h and the page host's defaults.
#include "Document.h"
#include "ElementClasses.h"
#include "ElementCollection.h"
#include "HtmlParser.h"
#include "NodeObject.h"
#include "html/page.h"

namespace zelora::html {

PageHost::~PageHost() = default;
HRESULT PageHost::Click(IHTMLElement*) { return S_OK; }
HRESULT PageHost::FireEvent(IDispatch*, BSTR, VARIANT*, VARIANT_BOOL* cancelled) {
  if (cancelled) *cancelled = VARIANT_FALSE;
  return S_OK;
}
HRESULT PageHost::CreateEventObject(VARIANT*, IHTMLEventObj** eventObject) {
  if (eventObject) *eventObject = nullptr;
  return E_NOTIMPL;
}
HRESULT PageHost::GetEvent(IHTMLEventObj** eventObject) {
  if (eventObject) *eventObject = nullptr;
  return S_OK;
}
HRESULT PageHost::Submit(IHTMLFormElement*) { return S_OK; }
void PageHost::Focus(IHTMLElement*) {}
void PageHost::Blur(IHTMLElement*) {}
void PageHost::ScrollIntoView(IHTMLElement*, bool) {}
HRESULT PageHost::InvokeHandler(IHTMLElement*, std::u16string_view, std::u16string_view) { return S_OK; }
HRESULT PageHost::ForUser(const std::function<HRESULT()>& run) { return run(); }
HRESULT PageHost::Navigate(std::u16string_view) { return E_NOTIMPL; }
HRESULT PageHost::OpenWindow(std::u16string_view, std::u16string_view, bool* opened) {
  if (opened) *opened = false;
  return E_NOTIMPL;
}
HRESULT PageHost::Replace(std::u16string_view) { return E_NOTIMPL; }
HRESULT PageHost::GoHistory(LONG) { return E_NOTIMPL; }
HRESULT PageHost::SetInterval(BSTR, LONG, VARIANT*, LONG* timerID) {
  if (timerID) *timerID = 0;
  return E_NOTIMPL;
}
HRESULT PageHost::ClearInterval(LONG) { return E_NOTIMPL; }
HRESULT PageHost::ExecScript(BSTR, BSTR, VARIANT*) { return E_NOTIMPL; }
bool PageHost::ViewportSize(LONG*, LONG*) { return false; }
HRESULT PageHost::CompileHandler(IHTMLElement*, std::u16string_view, std::u16string_view, IDispatch** function) {
  if (function) *function = nullptr;
  return E_NOTIMPL;
}
LONG PageHost::ZoomPercent() { return 100; }
void PageHost::Activate(IHTMLElement*) {}
HRESULT PageHost::QueryPageObject(IUnknown*, REFIID, void** ppv) {
  if (ppv) *ppv = nullptr;
  return E_NOINTERFACE;
}

HRESULT PageHost::ExecCommand(std::u16string_view, bool, const VARIANT&, bool* done) {
  if (done) *done = false;
  return E_INVALIDARG;
}

void PageHost::FramesChanged() {}

namespace {

HRESULT Finish(Document* d, IHTMLDocument2** document) {
  d->AddRef();
  HRESULT hr = d->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(document));
  d->Release();
  return hr;
}

}  // namespace

HRESULT CreateDocument(const PageSource& source, IHTMLDocument2** document) {
  if (!document) return E_POINTER;
  *document = nullptr;
  auto* d = new (std::nothrow) Document();
  if (!d) return E_OUTOFMEMORY;
  try {
    d->LoadBytes(source);
  } catch (const std::bad_alloc&) {
    d->AddRef();
    d->Release();
    return E_OUTOFMEMORY;
  }
  return Finish(d, document);
}

HRESULT CreateDocumentFromText(std::u16string_view html, std::u16string_view url, IHTMLDocument2** document) {
  if (!document) return E_POINTER;
  *document = nullptr;
  auto* d = new (std::nothrow) Document();
  if (!d) return E_OUTOFMEMORY;
  try {
    d->LoadText(html, url);
  } catch (const std::bad_alloc&) {
    d->AddRef();
    d->Release();
    return E_OUTOFMEMORY;
  }
  return Finish(d, document);
}

namespace {

AttributeView AttributeViewOf(std::u16string_view name, const AttrValue& value) {
  AttributeView view;
  view.name = name;
  view.text = value.text;
  view.typed = value.variant;
  return view;
}

}  // namespace

HRESULT ForEachAttribute(IHTMLElement* element, const std::function<void(const AttributeView& attribute)>& visit) {
  NodeObject* o = element ? NodeObject::From(element) : nullptr;
  if (!o || !o->document()->tree().IsElement(o->id())) return E_INVALIDARG;
  o->document()->tree().ForEachAttr(
      o->id(), [&](std::u16string_view name, const AttrValue& value) { visit(AttributeViewOf(name, value)); });
  return S_OK;
}

HRESULT NodeNameView(IHTMLDOMNode* node, std::u16string_view* name, uint16_t* number) {
  if (!name && !number) return E_POINTER;
  NodeObject* o = node ? NodeObject::From(node) : nullptr;
  if (!o) return E_INVALIDARG;
  if (name)
    *name = o->Name(number);
  else
    *number = o->NameNumber();
  return S_OK;
}

HRESULT TextView(IHTMLDOMNode* node, std::u16string_view* text) {
  if (!text) return E_POINTER;
  *text = {};
  NodeObject* o = node ? NodeObject::From(node) : nullptr;
  if (!o || o->tree()[o->id()].kind != NodeKind::kText) return E_INVALIDARG;
  *text = o->tree().Text(o->id());
  return S_OK;
}

HRESULT LangView(IUnknown* element, std::u16string_view* lang) {
  if (!lang) return E_POINTER;
  *lang = {};
  NodeObject* o = element ? NodeObject::From(element) : nullptr;
  if (!o || !o->document()->tree().IsElement(o->id())) return E_INVALIDARG;
  const std::optional<AttrValue> value = o->document()->tree().Attr(o->id(), kAttrLang);
  if (!value) return S_OK;
  if (value->variant) return S_FALSE;
  *lang = value->text;
  return S_OK;
}

HRESULT ShowingOf(IUnknown* element, ElementShowing* showing) {
  if (!showing) return E_POINTER;
  *showing = {};
  NodeObject* o = element ? NodeObject::From(element) : nullptr;
  if (!o || !o->document()->tree().IsElement(o->id())) return E_INVALIDARG;
  const StyleEngine::Showing answer = o->document()->styles().ShowingOf(o->id());
  showing->displayNone = answer.displayNone;
  showing->visibilityHidden = answer.visibilityHidden;
  return S_OK;
}

HRESULT ShowsFromHereUp(IUnknown* element, bool* shows) {
  if (!shows) return E_POINTER;
  *shows = false;
  NodeObject* o = element ? NodeObject::From(element) : nullptr;
  if (!o) return E_INVALIDARG;
  const Tree& tree = o->document()->tree();
  NodeId id = o->id();
  StyleEngine& styles = o->document()->styles();
  if (tree[id].kind == NodeKind::kText) {
    // A text shows as the element it is in, unless it stands folded away in a closed DETAILS.
    if (styles.FoldedAway(id)) return S_OK;
    id = tree[id].parent;
  }
  if (id == kNoNode || !tree.IsElement(id)) return E_INVALIDARG;
  *shows = styles.ShowsFromHereUp(id);
  return S_OK;
}

bool HasStyleExpandos(IUnknown* documentOrNode) {
  if (!documentOrNode) return true;
  // Asked mostly of nodes: a node is tried first.
  NodeObject* o = NodeObject::From(documentOrNode);
  Document* d = o ? o->document() : Document::From(documentOrNode);
  return !d || d->tree().StyleExpandosWritten();
}

HRESULT ForEachElementWithAttribute(IUnknown* document, const std::function<bool(const AttributeView& attribute)>& wanted,
                                    const std::function<void(IHTMLElement* element)>& take) {
  Document* d = document ? Document::From(document) : nullptr;
  if (!d) return E_INVALIDARG;
  Tree& tree = d->tree();
  std::vector<NodeId> found;
  for (NodeId e : tree.AllElements()) {
    bool want = false;
    tree.ForEachAttr(e, [&](std::u16string_view name, const AttrValue& value) {
      if (!want) want = wanted(AttributeViewOf(name, value));
    });
    if (want) found.push_back(e);
  }
  for (NodeId e : found) {
    com::ComPtr<IHTMLElement> element;
    if (SUCCEEDED(d->Out(e, element.Out())) && element) take(element.Get());
  }
  return S_OK;
}

namespace {

// Whether an attribute's name is one of those a cell's facts read (spans, scope, headers), in any case.
bool ReadsAsCellFact(std::u16string_view name) {
  static constexpr std::u16string_view kNames[] = {u"rowspan", u"colspan", u"scope", u"headers"};
  for (std::u16string_view wanted : kNames) {
    if (name.size() != wanted.size()) continue;
    size_t i = 0;
    while (i < name.size() && (name[i] | 0x20) == wanted[i]) ++i;
    if (i == name.size()) return true;
  }
  return false;
}

}  // namespace

HRESULT ForEachTableCell(IUnknown* table, const std::function<bool(const TableCellFacts& cell)>& visit) {
  NodeObject* o = table ? NodeObject::From(table) : nullptr;
  if (!o) return E_INVALIDARG;
  Tree& tree = o->document()->tree();
  if (!tree.IsElement(o->id()) || tree.Tag(o->id()) != kTagTABLE) return E_INVALIDARG;
  // The rows and cells as the rows and cells collections list them.
  std::vector<NodeId> rows, cells;
  ElementCollection::Collect(o->document(), ElementCollection::Kind::kRows, o->id(), &rows);
  for (size_t r = 0; r < rows.size(); ++r) {
    ElementCollection::Collect(o->document(), ElementCollection::Kind::kCells, rows[r], &cells);
    for (size_t c = 0; c < cells.size(); ++c) {
      const NodeId e = cells[c];
      TableCellFacts facts;
      facts.row = static_cast<LONG>(r);
      facts.cell = static_cast<LONG>(c);
      facts.th = tree.Tag(e) == kTagTH;
      // Most cells carry none of the attributes the facts read: one look at their names rather than four.
      bool read = false;
      tree.ForEachAttr(e, [&](std::u16string_view name, const AttrValue&) { read = read || ReadsAsCellFact(name); });
      if (read) {
        facts.rowSpan = TableCellSpan(tree, e, /*rows=*/true);
        facts.colSpan = TableCellSpan(tree, e, /*rows=*/false);
        const auto scope = tree.Attr(e, kAttrScope), headers = tree.Attr(e, kAttrHeaders);
        facts.labelled = (scope && !scope->variant) || (headers && !headers->variant);
      }
      if (!visit(facts)) return S_OK;
    }
  }
  return S_OK;
}

HRESULT TableRowNumbers(IUnknown* table, std::vector<uint32_t>* rows) {
  if (!rows) return E_POINTER;
  rows->clear();
  NodeObject* o = table ? NodeObject::From(table) : nullptr;
  if (!o) return E_INVALIDARG;
  Tree& tree = o->document()->tree();
  if (!tree.IsElement(o->id()) || tree.Tag(o->id()) != kTagTABLE) return E_INVALIDARG;
  std::vector<NodeId> found;
  ElementCollection::Collect(o->document(), ElementCollection::Kind::kRows, o->id(), &found);
  rows->assign(found.begin(), found.end());
  return S_OK;
}

bool PageNodeNumber(IUnknown* node, IUnknown* page, uint32_t* number) {
  NodeObject* o = node ? NodeObject::From(node) : nullptr;
  NodeObject* p = page ? NodeObject::From(page) : nullptr;
  if (!o || !p || o->document() != p->document() || !number) return false;
  *number = o->id();
  return true;
}

HRESULT PageNodeOfNumber(IUnknown* page, uint32_t number, IHTMLDOMNode** node) {
  if (!node) return E_POINTER;
  *node = nullptr;
  NodeObject* p = page ? NodeObject::From(page) : nullptr;
  if (!p || !p->document()->tree().Valid(number)) return E_INVALIDARG;
  return p->document()->Out(number, node);
}

void SetParsePeakProbe(void (*probe)(void* context), void* context) { HtmlParser::SetPeakProbe(probe, context); }

HRESULT SetPageHost(IHTMLDocument2* document, std::shared_ptr<PageHost> host) {
  Document* d = Document::From(document);
  if (!d) return E_INVALIDARG;
  d->SetHost(std::move(host));
  return S_OK;
}

namespace {

// The frame element behind an interface: its document and node, when it is a FRAME or IFRAME.
bool FrameElementOf(IHTMLElement* element, Document** document, NodeId* id) {
  NodeObject* o = NodeObject::From(element);
  if (!o) return false;
  Tree& t = o->document()->tree();
  if (!t.IsElement(o->id()) || (t.Tag(o->id()) != kTagFRAME && t.Tag(o->id()) != kTagIFRAME)) return false;
  *document = o->document();
  *id = o->id();
  return true;
}

void Unhook(Document* parent, NodeId element) {
  ElementState* s = parent->tree().FindState(element);
  if (!s || !s->ExtrasOrNone().frameDocument) return;
  if (Document* child = Document::From(s->extras->frameDocument))
    if (child->ParentDocument() == parent && child->FrameElement() == element) child->SetParent(nullptr, kNoNode);
  s->extras->frameDocument = nullptr;
  s->extras->frameBrowser = nullptr;
}

}  // namespace

HRESULT AttachFrame(IHTMLElement* frameElement, IHTMLDocument2* frameDocument, IUnknown* frameBrowser) {
  Document* parent = nullptr;
  NodeId element = kNoNode;
  if (!FrameElementOf(frameElement, &parent, &element)) return E_INVALIDARG;
  Document* child = Document::From(frameDocument);
  if (!child) return E_INVALIDARG;
  // A document cannot be a frame of itself or of one of its own frames.
  for (Document* d = parent; d; d = d->ParentDocument())
    if (d == child) return E_INVALIDARG;
  Unhook(parent, element);
  if (Document* old = child->ParentDocument()) Unhook(old, child->FrameElement());
  ElementExtras& s = parent->tree().State(element).Extras();
  s.frameDocument = frameDocument;
  s.frameBrowser = frameBrowser;
  child->SetParent(parent, element);
  child->window().SetName(parent->tree().AttrView(element, kAttrName));
  return S_OK;
}

HRESULT DetachFrame(IHTMLElement* frameElement) {
  Document* parent = nullptr;
  NodeId element = kNoNode;
  if (!FrameElementOf(frameElement, &parent, &element)) return E_INVALIDARG;
  Unhook(parent, element);
  return S_OK;
}

HRESULT GetFrameElement(IHTMLDocument2* document, IHTMLElement** frameElement) {
  if (!frameElement) return E_POINTER;
  *frameElement = nullptr;
  Document* d = Document::From(document);
  if (!d) return E_INVALIDARG;
  if (!d->ParentDocument()) return S_OK;
  return d->ParentDocument()->Out(d->FrameElement(), frameElement);
}

HRESULT SetDocumentUrl(IHTMLDocument2* document, std::u16string_view url) {
  Document* d = Document::From(document);
  if (!d) return E_INVALIDARG;
  d->SetAddress(url);
  d->tree().Touch();
  return S_OK;
}

HRESULT GetScrollRecord(IHTMLDocument2* document, ScrollRecord* record) {
  Document* d = Document::From(document);
  if (!d || !record) return E_INVALIDARG;
  record->element = nullptr;
  if (d->ScrolledElement() != kNoNode) d->Out(d->ScrolledElement(), record->element.Out());
  record->alignToTop = d->ScrollAlignToTop();
  record->count = d->ScrollCount();
  return S_OK;
}

HRESULT GetSelectionRecord(IHTMLDocument2* document, SelectionRecord* record) {
  Document* d = Document::From(document);
  if (!d || !record) return E_INVALIDARG;
  record->element = nullptr;
  if (d->SelectionElement() != kNoNode) d->Out(d->SelectionElement(), record->element.Out());
  record->start = d->SelectionStart();
  record->end = d->SelectionEnd();
  return S_OK;
}

}  // namespace zelora::html
