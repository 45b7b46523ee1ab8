#include "dax/com/CoDaxDocumentSummary.h"

#include <initializer_list>

#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/ZelTreeWalker.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::ComVariant;

namespace {

// The document's elements with the tag name ("*": all of them) and their number.
ComPtr<IHTMLElementCollection> TagCollection(CZelDom* dom, const char16_t* tag, LONG& count) {
  ComPtr<IHTMLElementCollection> items;
  count = 0;
  if (!dom->GetHTMLDocument3() ||
      FAILED(dom->GetHTMLDocument3()->getElementsByTagName(ComBstr(tag), items.Out())) || !items ||
      FAILED(items->get_length(&count)))
    DAX_THROW_HERE();
  return items;
}

long CountTags(CZelDom* dom, std::initializer_list<const char16_t*> tags) {
  long sum = 0;
  for (const char16_t* tag : tags) {
    LONG count = 0;
    TagCollection(dom, tag, count);
    sum += count;
  }
  return sum;
}

// The A elements the user can activate (an anchor without an address is no link).
long CountActivatableAnchors(CZelDom* dom) {
  LONG count = 0;
  ComPtr<IHTMLElementCollection> items = TagCollection(dom, u"A", count);
  long activatable = 0;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IDispatch> item;
    ComPtr<IHTMLDOMNode> node;
    if (FAILED(items->item(ComVariant(static_cast<LONG>(i)), ComVariant(), item.Out())) || !item ||
        FAILED(item->QueryInterface(node.Out())) || !node)
      DAX_THROW_HERE();
    if (CNodeSelector(dom, node).IsActivateableNode()) ++activatable;
  }
  return activatable;
}

// The number cut to its two leading digits (1234 gives 1200).
long TwoLeadingDigits(long n) {
  long scale = 1;
  while (n / scale >= 100) scale *= 10;
  return n / scale * scale;
}

// The blocks that hold something to read, in reading order from the document's start.
long CountItems(CZelDom* dom) {
  CZelTreeWalker walker(dom->RootPosition());
  long items = 0;
  bool armed = false;
  do {
    if (walker.IsBlockBoundary()) armed = true;
    if (armed && walker.IsRenderable(1)) {
      ++items;
      armed = false;
    }
  } while (walker.MoveNext());
  return items;
}

}  // namespace

IDispatch* CoDaxDocumentSummary::FromQuickSummary(const CQuickSummary& quick) {
  ComPtr<CoDaxDocumentSummary> made;
  if (FAILED(zelora::com::MakeObject(&made))) return nullptr;
  made->title_ = quick.title;
  made->controls_ = quick.values[CQuickSummary::kControls];
  made->forms_ = quick.values[CQuickSummary::kForms];
  made->frames_ = quick.values[CQuickSummary::kFrames];
  made->headers_ = quick.values[CQuickSummary::kHeaders];
  made->links_ = quick.values[CQuickSummary::kLinks];
  made->parentFrame_ = quick.values[CQuickSummary::kParentFrame];
  made->tables_ = quick.values[CQuickSummary::kTables];
  return static_cast<IDaxDocumentSummary*>(made.Detach());
}

STDMETHODIMP CoDaxDocumentSummary::get_Title(BSTR* v) {
  if (!v) return E_POINTER;
  *v = zelora::com::AllocBstr(title_.View());
  return *v ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CoDaxDocumentSummary::put_Title(BSTR v) {
  title_ = CDaxString(zelora::com::BstrView(v));
  return S_OK;
}

STDMETHODIMP CoDaxDocumentSummary::Combine(IDispatch* other) {
  ComPtr<IDaxDocumentSummary> summary;
  if (!other || FAILED(other->QueryInterface(summary.Out())) || !summary) return E_FAIL;
  LONG frames = 0, links = 0, controls = 0, items = 0, forms = 0, tables = 0, headers = 0;
  if (FAILED(summary->get_Frames(&frames)) || FAILED(summary->get_Links(&links)) ||
      FAILED(summary->get_Controls(&controls)) || FAILED(summary->get_Items(&items)) ||
      FAILED(summary->get_Forms(&forms)) || FAILED(summary->get_Tables(&tables)) ||
      FAILED(summary->get_Headers(&headers)))
    return E_FAIL;
  frames_ += frames;
  links_ += links;
  controls_ += controls;
  items_ += items;
  forms_ += forms;
  tables_ += tables;
  headers_ += headers;
  return S_OK;
}

STDMETHODIMP CoDaxDocumentSummary::MakeSummary(IDispatch* document) {
  if (!document) return E_INVALIDARG;
  ComPtr<IDaxDocument> face;
  HRESULT hr = document->QueryInterface(face.Out());
  if (FAILED(hr)) return hr;
  if (!face) return E_NOINTERFACE;
  title_ = CDaxString();
  tables_ = links_ = headers_ = frames_ = forms_ = items_ = controls_ = parentFrame_ = 0;
  ComPtr<IUnknown> adaptee;
  if (FAILED(face->get_Adaptee(adaptee.Out()))) return E_FAIL;
  CZelDom* dom = zelora::com::ImplementationOf<CZelDom>(adaptee, IID_ZelDomPrivate);
  if (!dom) return E_FAIL;
  // Each count is kept as soon as it is known: a failure leaves those reached so far.
  try {
    controls_ = CountTags(dom, {u"BUTTON", u"INPUT", u"SELECT", u"TEXTAREA", u"OBJECT"});
    forms_ = CountTags(dom, {u"FORM"});
    frames_ = CountTags(dom, {u"FRAME"});
    headers_ = CountTags(dom, {u"H1", u"H2", u"H3", u"H4", u"H5", u"H6"});
    links_ = CountTags(dom, {u"AREA", u"BUTTON", u"INPUT", u"ISINDEX", u"OPTION", u"TEXTAREA", u"OBJECT"}) +
             CountActivatableAnchors(dom);
    tables_ = CountTags(dom, {u"TABLE"});
    ComBstr title;
    if (!dom->GetHTMLDocument() || FAILED(dom->GetHTMLDocument()->get_title(title.Out()))) DAX_THROW_HERE();
    title_ = CDaxString(title.View());
    // A large page is not walked: a quarter of its elements, cut to two leading digits, stands for its items.
    const long quarter = CountTags(dom, {u"*"}) / 4;
    items_ = quarter >= 100 ? TwoLeadingDigits(quarter) : CountItems(dom);
  } catch (const CDomException&) {
    return E_FAIL;
  }
  return S_OK;
}
