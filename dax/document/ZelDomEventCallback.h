// CZelDomEventCallback: the handler object a document model hands to the page for the change of a SELECT's
// option list (kind 2). The page calls it as a function (Invoke with DISPID_VALUE) and the model raises
// SelectChange. The page may keep the object longer than the model lives, so it is reference counted: the
// model holds one reference and detaches it when it goes, after which calls do nothing.
#pragma once

#include "com/com.h"

class CZelDom;

class CZelDomEventCallback : public IDispatch {
 public:
  static constexpr long kSelectChange = 2;

  CZelDomEventCallback(CZelDom* dom, long kind) : dom_(dom), kind_(kind) {}
  CZelDomEventCallback(const CZelDomEventCallback&) = delete;
  CZelDomEventCallback& operator=(const CZelDomEventCallback&) = delete;
  virtual ~CZelDomEventCallback() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refCount_; }
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override;

  long GetKind() const { return kind_; }
  // The model is going: later calls do nothing.
  void Detach() { dom_ = nullptr; }

 private:
  CZelDom* dom_;
  long kind_;
  ULONG refCount_ = 1;
};

// How a model holds its callback: on release the callback is detached, then the model's reference dropped.
struct CZelDomEventCallbackRelease {
  void operator()(CZelDomEventCallback* callback) const {
    callback->Detach();
    callback->Release();
  }
};
