#include "dax/com/CoDaxDocumentSummary.h"

using zelora::com::ComPtr;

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
  return E_NOTIMPL;
}
