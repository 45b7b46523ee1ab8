#include "dax/document/ZelDomEventCallback.h"

#include "dax/document/ZelDom.h"

HRESULT CZelDomEventCallback::QueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IDispatch) {
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG CZelDomEventCallback::Release() {
  const ULONG left = --refCount_;
  if (left == 0) delete this;
  return left;
}

HRESULT CZelDomEventCallback::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) {
  if (id != DISPID_VALUE) return S_OK;
  if (!params) return E_INVALIDARG;
  if (!dom_) return E_FAIL;
  dom_->OnEventCallback(kind_);
  return S_OK;
}
