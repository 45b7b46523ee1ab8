// What a drawing view reads of its document and gives it (html/view.h).
#include "Document.h"
#include "html/view.h"

namespace zelora::html {

PageGeometry::~PageGeometry() = default;
PageObserver::~PageObserver() = default;

namespace {

bool IsElementKey(Document* d, ElementKey key) { return d && d->tree().Valid(key) && d->tree().IsElement(key); }

bool ReadsAsOne(const AttrValue& v) {
  if (!v.variant) return v.text == u"1";
  com::ComVariant n;
  return SUCCEEDED(VariantChangeType(&n, const_cast<VARIANT*>(v.variant), 0, VT_I4)) && n.lVal == 1;
}

}  // namespace

uint64_t RenderGeneration(IHTMLDocument2* document) {
  Document* d = Document::From(document);
  return d ? d->tree().RenderVersion() : 0;
}

uint64_t ChangeGeneration(IHTMLDocument2* document) {
  Document* d = Document::From(document);
  return d ? d->tree().Version() : 0;
}

uint64_t ReaderGeneration(IHTMLDocument2* document) {
  Document* d = Document::From(document);
  return d ? d->tree().ReaderVersion() : 0;
}

ElementKey KeyOf(IHTMLDocument2* document, IHTMLElement* element) {
  Document* d = Document::From(document);
  if (!d || !element) return kNoElement;
  NodeId id = d->NodeOf(element);
  return id == kNoNode ? kNoElement : id;
}

HRESULT ElementOfKey(IHTMLDocument2* document, ElementKey key, IHTMLElement** element) {
  if (!element) return E_POINTER;
  *element = nullptr;
  Document* d = Document::From(document);
  if (!IsElementKey(d, key)) return E_INVALIDARG;
  return d->Out(key, element);
}

bool ElementSpan(IHTMLDocument2* document, ElementKey element, uint32_t* start, uint32_t* end) {
  Document* d = Document::From(document);
  if (!d || !d->tree().Valid(element) || !start || !end) return false;
  if (!d->BodyText().SpanOf(element, start, end)) return false;
  if (*start != *end) return true;
  // An empty span is a place in the text (an empty anchor) unless the node is hidden.
  Tree& t = d->tree();
  for (NodeId x = element; x != kNoNode && x != d->BodyText().Root(); x = t[x].parent) {
    if (!t.IsElement(x)) continue;
    const uint16_t tag = t.Tag(x);
    if (tag == kTagSCRIPT || tag == kTagSTYLE || tag == kTagNOSCRIPT || d->styles().Value(x, u"display") == u"none")
      return false;
  }
  return true;
}

bool SelectionSpan(IHTMLDocument2* document, uint32_t* start, uint32_t* end) {
  Document* d = Document::From(document);
  RangeEnds ends;
  if (!d || !start || !end || !d->SelectedRange(&ends)) return false;
  const RenderedText& text = d->BodyText();
  if (ends.container != text.Root()) return false;
  *start = text.Resolve(ends.start);
  *end = text.Resolve(ends.end);
  if (*start > *end) std::swap(*start, *end);
  return *start < *end;
}

ElementKey ElementWithFlag(IHTMLDocument2* document, std::u16string_view attribute) {
  Document* d = Document::From(document);
  if (!d) return kNoElement;
  Tree& t = d->tree();
  int id = t.FindAttrId(attribute);
  if (id < 0) return kNoElement;
  for (NodeId e : t.AllElements()) {
    auto v = t.Attr(e, static_cast<uint32_t>(id));
    if (v && ReadsAsOne(*v)) return e;
  }
  return kNoElement;
}

std::u16string AttributeText(IHTMLDocument2* document, ElementKey element, std::u16string_view attribute) {
  Document* d = Document::From(document);
  if (!IsElementKey(d, element)) return {};
  int id = d->tree().FindAttrId(attribute);
  if (id < 0) return {};
  return d->tree().AttrText(element, static_cast<uint32_t>(id)).value_or(std::u16string());
}

std::u16string StyleValue(IHTMLDocument2* document, ElementKey element, std::u16string_view property) {
  Document* d = Document::From(document);
  if (!IsElementKey(d, element)) return {};
  return d->styles().Value(element, property);
}

HRESULT SetPageGeometry(IHTMLDocument2* document, std::shared_ptr<PageGeometry> geometry) {
  Document* d = Document::From(document);
  if (!d) return E_INVALIDARG;
  d->SetLayout(std::move(geometry));
  return S_OK;
}

HRESULT SetPageObserver(IHTMLDocument2* document, std::shared_ptr<PageObserver> observer) {
  Document* d = Document::From(document);
  if (!d) return E_INVALIDARG;
  d->SetObserver(std::move(observer));
  return S_OK;
}

}  // namespace zelora::html
