// Interfaces and a live-object counter shared by the COM layer's tests.
#pragma once

#include <atomic>

#include "com/com.h"

ZELORA_DEFINE_GUID(IID_ITestA, "6F1D2A10-1B2C-4D3E-8F40-5A6B7C8D9E01");
ZELORA_DEFINE_GUID(IID_ITestB, "6F1D2A10-1B2C-4D3E-8F40-5A6B7C8D9E02");
ZELORA_DEFINE_GUID(IID_ITestB2, "6F1D2A10-1B2C-4D3E-8F40-5A6B7C8D9E03");

struct ITestA : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetA(LONG* value) = 0;
};
ZELORA_INTERFACE_ID(ITestA, IUnknown, IID_ITestA);

struct ITestB : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE GetB(LONG* value) = 0;
};
ZELORA_INTERFACE_ID(ITestB, IDispatch, IID_ITestB);

struct ITestB2 : public ITestB {
  virtual HRESULT STDMETHODCALLTYPE GetB2(LONG* value) = 0;
};
ZELORA_INTERFACE_ID(ITestB2, ITestB, IID_ITestB2);

namespace zelora::test {

// Counts the live objects of a test, so that a test can check that everything it made was destroyed.
inline std::atomic<int>& LiveObjects() {
  static std::atomic<int> n{0};
  return n;
}
struct Counted {
  Counted() { ++LiveObjects(); }
  Counted(const Counted&) { ++LiveObjects(); }
  ~Counted() { --LiveObjects(); }
};

// A dispatch-less stub of the IDispatch methods for test objects that do not need them.
template <class Base>
struct NoDispatch : Base {
  using ZeloraInterface = Base;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
};

}  // namespace zelora::test
