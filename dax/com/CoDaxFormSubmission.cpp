#include "dax/com/CoDaxFormSubmission.h"

#include <new>

#include "dax/document/FormSubmission.h"

HRESULT CoDaxFormSubmission::FinalConstruct() {
  submission_ = new (std::nothrow) CFormSubmission();
  if (!submission_) return E_OUTOFMEMORY;
  submission_->AddRef();
  return S_OK;
}

void CoDaxFormSubmission::FinalRelease() {
  if (submission_) submission_->Release();
  submission_ = nullptr;
}

STDMETHODIMP CoDaxFormSubmission::get_StringRepresentation(BSTR* v) {
  if (!v) return E_POINTER;
  *v = zelora::com::AllocBstr(submission_->GetStringRepresentation().View());
  return *v ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CoDaxFormSubmission::put_StringRepresentation(BSTR v) {
  submission_->SetStringRepresentation(CDaxString(zelora::com::BstrView(v)));
  return S_OK;
}

STDMETHODIMP CoDaxFormSubmission::get_Title(BSTR* v) {
  if (!v) return E_POINTER;
  *v = zelora::com::AllocBstr(submission_->GetTitle().View());
  return *v ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CoDaxFormSubmission::get_Adaptee(IUnknown** v) {
  if (!v) return E_POINTER;
  *v = static_cast<IUnknown*>(submission_);
  submission_->AddRef();
  return S_OK;
}

STDMETHODIMP CoDaxFormSubmission::put_Adaptee(IUnknown*) { return E_FAIL; }
