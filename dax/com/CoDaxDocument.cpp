#include "dax/com/CoDaxDocument.h"

#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"

using zelora::com::BstrView;

STDMETHODIMP CoDaxDocument::get_Adaptee(IUnknown** adaptee) {
  if (!adaptee) return E_POINTER;
  if (!dom_) return S_OK;
  *adaptee = static_cast<IUnknown*>(dom_);
  return S_OK;  // the model counts no references
}

STDMETHODIMP CoDaxDocument::put_Adaptee(IUnknown* adaptee) {
  if (dom_) return E_FAIL;
  if (!adaptee) return E_POINTER;
  void* found = nullptr;
  HRESULT hr = adaptee->QueryInterface(IID_ZelDomPrivate, &found);
  if (SUCCEEDED(hr) && found) dom_ = static_cast<CZelDom*>(static_cast<IUnknown*>(found));
  return hr;
}

STDMETHODIMP CoDaxDocument::get_DocumentSummary(IDispatch** summary) {
  if (summary) *summary = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP CoDaxDocument::get_QuickSummary(IDispatch** summary) {
  if (summary) *summary = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP CoDaxDocument::get_HTMLDocument2(IDispatch** document) {
  if (!document) return E_POINTER;
  *document = nullptr;
  if (!dom_ || !dom_->GetHTMLDocument()) return E_FAIL;
  return dom_->GetHTMLDocument()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(document));
}

STDMETHODIMP CoDaxDocument::get_BodyStyleAttribute(BSTR name, BSTR* value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  if (!dom_) return E_FAIL;
  CDaxString text;
  if (!dom_->BodyPosition().GetStyleAttribute(CDaxString(BstrView(name)), text)) return E_FAIL;
  *value = text.AllocSysString();
  return S_OK;
}

STDMETHODIMP CoDaxDocument::put_BodyStyleAttribute(BSTR name, BSTR value) {
  if (!dom_) return E_FAIL;
  return dom_->BodyPosition().SetStyleAttribute(CDaxString(BstrView(name)), CDaxString(BstrView(value))) ? S_OK
                                                                                                        : E_FAIL;
}
