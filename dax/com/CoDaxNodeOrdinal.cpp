#include "dax/com/CoDaxNodeOrdinal.h"

using zelora::com::ComPtr;

void CoDaxNodeOrdinal::Drop() {
  if (ordinal_) ordinal_->ForgetDispatch(static_cast<IDaxNodeOrdinal*>(this));
  ordinal_ = nullptr;
  adaptee_ = nullptr;  // the face's reference: the ordinal goes with the last one
}

void CoDaxNodeOrdinal::FinalRelease() { Drop(); }

STDMETHODIMP CoDaxNodeOrdinal::put_Adaptee(IUnknown* adaptee) {
  ComPtr<IUnknown> keep(adaptee);  // held before the old one goes: it may be the same object
  CNodeOrdinal* ordinal = zelora::com::ImplementationOf<CNodeOrdinal>(adaptee, IID_NodeOrdinalPrivate);
  Drop();
  adaptee_ = keep;
  ordinal_ = ordinal;
  return S_OK;
}

STDMETHODIMP CoDaxNodeOrdinal::get_Adaptee(IUnknown** adaptee) {
  if (!adaptee) return E_POINTER;
  return adaptee_.CopyTo(adaptee);
}

STDMETHODIMP CoDaxNodeOrdinal::get_index(LONG option, LONG* value) {
  if (!value) return E_POINTER;
  *value = 0;
  if (option != 1 && option != 2) return E_INVALIDARG;
  if (!ordinal_) return E_FAIL;
  *value = option == 1 ? ordinal_->GetIndex() : ordinal_->GetCount();
  return S_OK;
}

STDMETHODIMP CoDaxNodeOrdinal::Compare(IDispatch* other, LONG* result) {
  if (!result) return E_POINTER;
  *result = 0;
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
