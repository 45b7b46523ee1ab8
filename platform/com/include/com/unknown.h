// IUnknown and IClassFactory.
//
// Reference counting follows the platform's rules: every interface pointer handed out (by QueryInterface, an
// [out] parameter or a creation function) carries one reference that its receiver releases; QueryInterface
// for IID_IUnknown returns the object's identity, the same pointer whichever interface it is asked through.
#pragma once

#include "com/guid.h"
#include "com/hresult.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

DEFINE_GUID(IID_IUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IClassFactory, 0x00000001, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

  // Typed form: QueryInterface(&pFoo) asks for IidOf<Foo>().
  template <class Q>
  HRESULT QueryInterface(Q** pp) {
    return QueryInterface(::zelora::com::IidOf<Q>(), reinterpret_cast<void**>(pp));
  }
};
ZELORA_INTERFACE_ID(IUnknown, void, IID_IUnknown);
typedef IUnknown* LPUNKNOWN;

struct IClassFactory : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
  virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) = 0;
};
ZELORA_INTERFACE_ID(IClassFactory, IUnknown, IID_IClassFactory);
typedef IClassFactory* LPCLASSFACTORY;

namespace zelora::com {
// The void** of an interface pointer's address, for IID_PPV_ARGS.
template <class T>
void** PpvArg(T** pp) {
  static_assert(std::is_base_of_v<IUnknown, T>, "IID_PPV_ARGS needs the address of an interface pointer");
  return reinterpret_cast<void**>(pp);
}
}  // namespace zelora::com

// IID_PPV_ARGS(&p): the identifier of p's interface type and p's address as void**.
#define IID_PPV_ARGS(pp) \
  ::zelora::com::IidOf<std::remove_pointer_t<std::remove_pointer_t<decltype(pp)>>>(), ::zelora::com::PpvArg(pp)

ZELORA_API_END
