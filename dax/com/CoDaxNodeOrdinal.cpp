#include "dax/com/CoDaxNodeOrdinal.h"

using zelora::com::ComPtr;

void CoDaxNodeOrdinal::Drop() {
  adaptee_ = nullptr;  // the ordinal counts no references; it is deleted below
  if (ordinal_) {
    ordinal_->ForgetDispatch();
    delete ordinal_;
    ordinal_ = nullptr;
  }
}

void CoDaxNodeOrdinal::FinalRelease() { Drop(); }

STDMETHODIMP CoDaxNodeOrdinal::put_Adaptee(IUnknown* adaptee) {
  void* found = nullptr;
  if (adaptee && SUCCEEDED(adaptee->QueryInterface(IID_NodeOrdinalPrivate, &found)) &&
      static_cast<CNodeOrdinal*>(static_cast<IUnknown*>(found)) == ordinal_)
    return S_OK;
  Drop();
  adaptee_ = adaptee;
  if (found) ordinal_ = static_cast<CNodeOrdinal*>(static_cast<IUnknown*>(found));
  return S_OK;
}

STDMETHODIMP CoDaxNodeOrdinal::get_Adaptee(IUnknown** adaptee) {
  if (!adaptee) return E_POINTER;
  return adaptee_.CopyTo(adaptee);
}

STDMETHODIMP CoDaxNodeOrdinal::get_index(LONG option, LONG* value) {
  if (!value) return E_POINTER;
  if (option != 1 && option != 2) return E_INVALIDARG;
  if (!ordinal_) return E_FAIL;
  *value = option == 1 ? ordinal_->GetIndex() : ordinal_->GetCount();
  return S_OK;
}

STDMETHODIMP CoDaxNodeOrdinal::Compare(IDispatch* other, LONG* result) {
  if (!result) return E_POINTER;
  ComPtr<IDaxNodeOrdinal> face;
  if (!other || FAILED(other->QueryInterface(face.Out())) || !face) return E_INVALIDARG;
  LONG e1 = 0, s1 = 0, e2 = 0, s2 = 0;
  HRESULT hr;
  if (FAILED(hr = get_index(1, &e1)) || FAILED(hr = get_index(2, &s1)) || FAILED(hr = face->get_index(1, &e2)) ||
      FAILED(hr = face->get_index(2, &s2)))
    return hr;
  if (e2 == e1 && s2 == s1)
    *result = 0;
  else
    *result = (e2 < e1 || (e2 == e1 && s2 < s1)) ? 1 : -1;
  return S_OK;
}
