#include "dax/com/CoDaxDocument.h"

#include "dax/com/CoDaxDocumentSummary.h"
#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"

using zelora::com::BstrView;
using zelora::com::ComPtr;

STDMETHODIMP CoDaxDocument::get_Adaptee(IUnknown** adaptee) {
  if (!adaptee) return E_POINTER;
  *adaptee = nullptr;
  if (!dom_) return S_OK;
  if (!Reachable()) return E_FAIL;
  *adaptee = static_cast<IUnknown*>(dom_);
  return S_OK;  // the model counts no references
}

STDMETHODIMP CoDaxDocument::put_Adaptee(IUnknown* adaptee) {
  if (dom_) return E_FAIL;
  if (!adaptee) return E_POINTER;
  void* found = nullptr;
  HRESULT hr = adaptee->QueryInterface(IID_ZelDomPrivate, &found);
  if (SUCCEEDED(hr) && found) {
    dom_ = static_cast<CZelDom*>(static_cast<IUnknown*>(found));
    liveness_ = dom_->GetLiveness();
  }
  return hr;
}

STDMETHODIMP CoDaxDocument::get_DocumentSummary(IDispatch** summary) {
  if (!summary) return E_POINTER;
  *summary = nullptr;
  if (!Reachable()) return E_FAIL;
  ComPtr<CoDaxDocumentSummary> made;
  HRESULT hr = zelora::com::MakeObject(&made);
  if (FAILED(hr)) return hr;
  if (FAILED(made->MakeSummary(static_cast<IDaxDocument*>(this)))) return E_FAIL;
  *summary = static_cast<IDaxDocumentSummary*>(made.Detach());
  return S_OK;
}

STDMETHODIMP CoDaxDocument::get_QuickSummary(IDispatch** summary) {
  if (!summary) return E_POINTER;
  *summary = nullptr;
  if (!Reachable()) return E_FAIL;
  // Read from the model itself: no frame of the core is made current for it.
  *summary = CoDaxDocumentSummary::FromQuickSummary(dom_->GetQuickSummary());
  return *summary ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CoDaxDocument::get_HTMLDocument2(IDispatch** document) {
  if (!document) return E_POINTER;
  *document = nullptr;
  if (!Reachable() || !dom_->GetHTMLDocument()) return E_FAIL;
  return dom_->GetHTMLDocument()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(document));
}

// Without a BODY style (or when reading it throws) the body-style members answer E_FAIL and raise nothing.
STDMETHODIMP CoDaxDocument::get_BodyStyleAttribute(BSTR name, BSTR* value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  if (!Reachable()) return E_FAIL;
  try {
    CDaxString text;
    if (!dom_->BodyPosition().GetStyleAttribute(CDaxString(BstrView(name)), text)) return E_FAIL;
    *value = zelora::com::AllocBstr(text.View());
    return *value ? S_OK : E_OUTOFMEMORY;
  } catch (const CDomException&) {
    return E_FAIL;
  }
}

STDMETHODIMP CoDaxDocument::put_BodyStyleAttribute(BSTR name, BSTR value) {
  if (!Reachable()) return E_FAIL;
  try {
    return dom_->BodyPosition().SetStyleAttribute(CDaxString(BstrView(name)), CDaxString(BstrView(value))) ? S_OK
                                                                                                          : E_FAIL;
  } catch (const CDomException&) {
    return E_FAIL;
  }
}
