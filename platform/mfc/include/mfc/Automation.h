// Automation of command targets: a dispatch map by DISPID with typed handlers, an interface map that answers
// given interface ids (an event dispinterface) with the target's IDispatch, and advising a target as the
// sink of an event source's connection point.
//
// Handlers are member functions; their parameters are converted from the Invoke arguments by type
// (long and int from VT_I4, short from VT_I2, bool from VT_BOOL, double from VT_R8, BSTR as it comes,
// CString from text, IDispatch* and IUnknown* as they come, not referenced beyond the call). A call with
// the wrong number of arguments answers DISP_E_BADPARAMCOUNT, one whose argument cannot be converted
// DISP_E_TYPEMISMATCH, an unknown DISPID DISP_E_MEMBERNOTFOUND; the handler is then not called.
#pragma once

#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "com/ptr.h"
#include "mfc/CmdTarget.h"
#include "mfc/String.h"

namespace zelora::mfc {

using DispThunk = HRESULT (*)(CCmdTarget* target, DISPPARAMS* params, VARIANT* result);
struct DispatchEntry {
  const char* name;
  DISPID id;
  DispThunk thunk;  // null ends the table
};
struct DispatchMap {
  const DispatchMap* (*base)();
  const DispatchEntry* entries;
};
struct InterfaceMap {
  const InterfaceMap* (*base)();
  const IID* const* iids;  // null ends the list
};

template <class F>
struct MemberTraits;
template <class C, class R, class... A>
struct MemberTraits<R (C::*)(A...)> {
  using Class = C;
  using Args = std::tuple<std::decay_t<A>...>;
};

// One argument from a VARIANT; the holder keeps converted values alive for the call.
ZELMFC_API bool FromVariant(const VARIANT& v, com::ComVariant& holder, long& out);
ZELMFC_API bool FromVariant(const VARIANT& v, com::ComVariant& holder, int& out);
ZELMFC_API bool FromVariant(const VARIANT& v, com::ComVariant& holder, short& out);
ZELMFC_API bool FromVariant(const VARIANT& v, com::ComVariant& holder, bool& out);
ZELMFC_API bool FromVariant(const VARIANT& v, com::ComVariant& holder, double& out);
ZELMFC_API bool FromVariant(const VARIANT& v, com::ComVariant& holder, BSTR& out);
ZELMFC_API bool FromVariant(const VARIANT& v, com::ComVariant& holder, CString& out);
ZELMFC_API bool FromVariant(const VARIANT& v, com::ComVariant& holder, IDispatch*& out);
ZELMFC_API bool FromVariant(const VARIANT& v, com::ComVariant& holder, IUnknown*& out);

template <auto Fn>
HRESULT CallDispatch(CCmdTarget* target, DISPPARAMS* params, VARIANT* result) {
  using T = MemberTraits<decltype(Fn)>;
  constexpr size_t n = std::tuple_size_v<typename T::Args>;
  const UINT given = params ? params->cArgs : 0;
  if (given != n || (params && params->cNamedArgs)) return DISP_E_BADPARAMCOUNT;
  typename T::Args args;
  std::vector<com::ComVariant> holders(n);
  bool ok = true;
  [&]<size_t... I>(std::index_sequence<I...>) {
    ((ok = ok && FromVariant(params->rgvarg[n - 1 - I], holders[I], std::get<I>(args))), ...);
  }(std::make_index_sequence<n>{});
  if (!ok) return DISP_E_TYPEMISMATCH;
  std::apply([&](auto&... a) { (static_cast<typename T::Class*>(target)->*Fn)(a...); }, args);
  if (result) VariantInit(result);
  return S_OK;
}

}  // namespace zelora::mfc

// Connects `sink` to the connection point for `iid` of `source`. With refCount FALSE the source holds no
// reference of its own on the sink. The cookie comes back in *cookie.
ZELMFC_API BOOL AfxConnectionAdvise(IUnknown* source, REFIID iid, IUnknown* sink, BOOL refCount, DWORD* cookie);
ZELMFC_API BOOL AfxConnectionUnadvise(IUnknown* source, REFIID iid, IUnknown* sink, BOOL refCount, DWORD cookie);

#define DECLARE_DISPATCH_MAP()                                                 \
 protected:                                                                    \
  static const zelora::mfc::DispatchMap* GetThisDispatchMap();                 \
  const zelora::mfc::DispatchMap* GetDispatchMap() const override;

#define BEGIN_DISPATCH_MAP(theClass, baseClass)                                                          \
  const zelora::mfc::DispatchMap* theClass::GetDispatchMap() const { return GetThisDispatchMap(); }      \
  const zelora::mfc::DispatchMap* theClass::GetThisDispatchMap() {                                       \
    using TheBaseClass = baseClass;                                                                      \
    static const zelora::mfc::DispatchEntry entries[] = {

#define DISP_FUNCTION_ID(theClass, name, id, fn, vtResult, vtsParams) \
  {name, id, &zelora::mfc::CallDispatch<&theClass::fn>},

#define END_DISPATCH_MAP()                                                                      \
    {nullptr, 0, nullptr}};                                                                     \
    static const zelora::mfc::DispatchMap map = {&TheBaseClass::GetThisDispatchMap, entries};   \
    return &map;                                                                                \
  }

#define DECLARE_INTERFACE_MAP()                                                \
 protected:                                                                    \
  static const zelora::mfc::InterfaceMap* GetThisInterfaceMap();               \
  const zelora::mfc::InterfaceMap* GetInterfaceMap() const override;

#define BEGIN_INTERFACE_MAP(theClass, baseClass)                                                          \
  const zelora::mfc::InterfaceMap* theClass::GetInterfaceMap() const { return GetThisInterfaceMap(); }    \
  const zelora::mfc::InterfaceMap* theClass::GetThisInterfaceMap() {                                      \
    using TheBaseClass = baseClass;                                                                       \
    static const IID* const iids[] = {

// The interface id answered with the target's IDispatch (the dispatch map's events).
#define INTERFACE_PART(theClass, iid, localClass) &(iid),

#define END_INTERFACE_MAP()                                                                   \
    nullptr};                                                                                 \
    static const zelora::mfc::InterfaceMap map = {&TheBaseClass::GetThisInterfaceMap, iids}; \
    return &map;                                                                              \
  }

// The parameter descriptions of the familiar spelling; types come from the handler itself.
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R8 "\x05"
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_BOOL "\x0B"
#define VTS_UNKNOWN "\x0D"
