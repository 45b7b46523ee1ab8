// The client side of connection points.
#include "com/connection.h"

namespace zelora::com {

namespace {
HRESULT FindPoint(IUnknown* source, REFIID iid, ComPtr<IConnectionPoint>* point) {
  if (!source) return E_POINTER;
  ComPtr<IConnectionPointContainer> container;
  HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, container.OutVoid());
  if (FAILED(hr)) return hr;
  return container->FindConnectionPoint(iid, point->Out());
}
}  // namespace

HRESULT Advise(IUnknown* source, REFIID iid, IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  ComPtr<IConnectionPoint> point;
  HRESULT hr = FindPoint(source, iid, &point);
  return FAILED(hr) ? hr : point->Advise(sink, cookie);
}

HRESULT Unadvise(IUnknown* source, REFIID iid, DWORD cookie) {
  ComPtr<IConnectionPoint> point;
  HRESULT hr = FindPoint(source, iid, &point);
  return FAILED(hr) ? hr : point->Unadvise(cookie);
}

HRESULT Connection::Connect(IUnknown* source, REFIID iid, IUnknown* sink) {
  Disconnect();
  ComPtr<IConnectionPoint> point;
  HRESULT hr = FindPoint(source, iid, &point);
  if (FAILED(hr)) return hr;
  DWORD cookie = 0;
  hr = point->Advise(sink, &cookie);
  if (FAILED(hr)) return hr;
  point_ = std::move(point);
  cookie_ = cookie;
  return S_OK;
}

void Connection::Disconnect() {
  if (point_ && cookie_) point_->Unadvise(cookie_);
  point_ = nullptr;
  cookie_ = 0;
}

HRESULT DispatchSink::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT DispatchSink::GetTypeInfo(UINT, LCID, ITypeInfo** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT DispatchSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT DispatchSink::Invoke(DISPID id, REFIID riid, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                             UINT*) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  return handler_ ? handler_(id, params ? params : &none, result) : DISP_E_MEMBERNOTFOUND;
}

HRESULT DispatchSink::QueryExtraInterface(REFIID iid, void** ppv) {
  if (iid == eventIid_) {
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  return Implements::QueryExtraInterface(iid, ppv);
}

}  // namespace zelora::com
