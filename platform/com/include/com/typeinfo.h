// Type information without compiled type libraries: a library is described by tables in C++, and the layer
// serves ITypeLib/ITypeInfo from them and implements IDispatch for dual interfaces generically.
//
//   const zelora::com::TypeLibrary& OrvDaxTypeLib() {
//     using namespace zelora::com::tlb;
//     static const TypeLibrary lib(
//         Library(LIBID_OrvDaxLib, "OrvDaxLib", 1, 0).Lcid(0x0409).Help("...")
//             .Add(Coclass(CLSID_CoDaxPacket, "CoDaxPacket").Help("CoDaxPacket Class").Default("IDaxPacket"))
//             .Add(Dual<IDaxPacket>("IDaxPacket").Help("IDaxPacket Interface").Members({
//                 Prop(1, "Lang", &IDaxPacket::get_Lang, &IDaxPacket::put_Lang).Help("property Lang"),
//                 Method(7, "GetNodeProxy", &IDaxPacket::GetNodeProxy, {"[out,retval] punkProxy"}).Hidden(),
//                 PropGet(46, "BoolSetting", &IDaxBrowser::get_BoolSetting, {"[in] bSetting"}),  // indexed
//             }))
//             .Add(Enum<ELTCLASS>("ELTCLASS", {{"ELTCLASS_DEFAULT", 0}, {"ELTCLASS_AREA", 1}}))
//             .Add(Dispinterface(DIID_DDaxBrowserEvents, "DDaxBrowserEvents").Members({
//                 DispMethod(1, "Error", {Arg<DAXERR>("[in] DAXERR")}) })));
//     return lib;
//   }
//   class CoDaxPacket : public Implements<Dispatch<IDaxPacket, OrvDaxTypeLib>> { ... };
//
// Rules of the tables:
// - Types are listed in library order. Members of a dual or custom interface are listed in virtual-table
//   order; the builder reads each method's slot from its member pointer and refuses a table whose order
//   differs from the compiled interface. A member pointer must name a method of the described interface.
// - Parameter types come from the C++ signature: 32-bit integers are long (VT_I4), unsigned ones VT_UI4,
//   short is VARIANT_BOOL, double VT_R8, float VT_R4, BSTR, VARIANT, IDispatch*, IUnknown*, other interface
//   pointers (VT_USERDEFINED when the interface is in the library), enumerations (VT_USERDEFINED when in the
//   library, else long), and pointers to all of these for [out] parameters.
// - Parameter specs are "[attributes] name". Without attributes an interface pointer or a value is [in] and
//   any other pointer [out]; the last parameter of a property get is [out,retval] unless said otherwise.
//   "[out,retval]" must be the last parameter. A property with index parameters is an indexed property.
// - Flags: Hidden() and Restricted() on members, enumerators and types; a listing (ListTypeLibrary) leaves
//   out what is hidden or restricted, while binding by DISPID, by name and by slot is unaffected.
// A table that breaks these rules makes the TypeLibrary constructor throw std::logic_error naming the member,
// so a wrong table fails the first test that loads it.
//
// Invoke (generic, for dual interfaces):
// - DISPATCH_METHOD calls a method; DISPATCH_PROPERTYGET a property get (a combined METHOD|PROPERTYGET, as
//   script hosts send, takes the method when there is one, else the get); DISPATCH_PROPERTYPUT(REF) a
//   put (or putref; each falls back to the other). DISPID_VALUE, DISPID_NEWENUM and any other DISPID are
//   whatever the table gives them.
// - Arguments: positional ones in reverse order as DISPPARAMS requires; named ones by DISPID_PROPERTYPUT (the
//   value of a put) or by parameter index (from GetIDsOfNames). Each [in] argument is converted with
//   VariantChangeType (VT_EMPTY and VT_NULL give a null interface pointer); [out] and [in,out] arguments
//   must be VT_BYREF of the parameter's type or of VT_VARIANT. Wrong count: DISP_E_BADPARAMCOUNT; a missing
//   one: DISP_E_PARAMNOTOPTIONAL; a wrong type: DISP_E_TYPEMISMATCH with *puArgErr set to the argument's
//   index in rgvarg.
// - A failure HRESULT of the member is returned as DISP_E_EXCEPTION with EXCEPINFO.scode set when the caller
//   passed an EXCEPINFO, else as it is. The riid argument must be IID_NULL (DISP_E_UNKNOWNINTERFACE).
//
// Registration (com/typelibreg.h has RegisterTypeLib and friends).
#pragma once

#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <typeindex>
#include <utility>
#include <vector>

#include "com/dispatch.h"
#include "com/ptr.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::com {

// ---- Descriptions ----------------------------------------------------------------------------------------

struct TypeRef {
  VARTYPE vt = VT_EMPTY;  // VT_I4, VT_BSTR ..., or VT_USERDEFINED
  BYTE pointers = 0;      // pointer levels on top of vt (IDispatch* is VT_DISPATCH with 0; LONG* is VT_I4 with 1)
  std::optional<std::type_index> cppType;  // the enumeration or interface type, resolved against the library
  std::string userName;                    // VT_USERDEFINED: the type's name in the library
};

struct ParamDesc {
  std::string name;
  USHORT flags = 0;  // PARAMFLAG_*
  TypeRef type;
};

// The argument slots of one call, one per C++ parameter (see DispatchInvoke).
struct InvokeArgs {
  static constexpr size_t kMaxParams = 16;
  VARIANT* slots[kMaxParams] = {};  // [in]: the argument; [out]/[in,out]: a VT_BYREF argument; retval: null
  UINT argIndex[kMaxParams] = {};   // each slot's index in rgvarg, for puArgErr
  USHORT flags[kMaxParams] = {};    // PARAMFLAG_* of each parameter
  VARIANT* result = nullptr;        // receives the [out,retval] value; never null during a call
  UINT* argErr = nullptr;
  bool memberCalled = false;  // set once every argument was converted and the member is called
};
using Invoker = std::function<HRESULT(void* itf, InvokeArgs& args)>;

struct MemberDesc {
  DISPID id = DISPID_UNKNOWN;
  std::string name;
  INVOKEKIND kind = INVOKE_FUNC;
  WORD flags = 0;  // FUNCFLAG_*
  std::string help;
  std::vector<ParamDesc> params;  // in C++ order, the [out,retval] one last
  TypeRef result;                 // for members without an implementation (dispinterfaces): the result type
  int slot = -1;                  // virtual-table slot (dual and custom interfaces)
  std::type_index owner = typeid(void);
  Invoker invoke;
};

struct EnumValueDesc {
  EnumValueDesc(std::string n, LONG v, std::string h = {}) : name(std::move(n)), value(v), help(std::move(h)) {}
  std::string name;
  LONG value = 0;
  WORD flags = 0;  // VARFLAG_*
  std::string help;
};

struct ImplTypeDesc {
  std::string name;  // an interface of the library, or "IDispatch"/"IUnknown"
  INT flags = 0;     // IMPLTYPEFLAG_*
};

struct TypeDesc {
  TYPEKIND kind = TKIND_INTERFACE;
  GUID guid = GUID_NULL;
  std::string name;
  std::string help;
  WORD flags = 0;  // TYPEFLAG_*
  std::optional<std::type_index> cppType;
  std::vector<MemberDesc> members;       // interfaces
  std::vector<EnumValueDesc> values;     // enumerations
  std::vector<ImplTypeDesc> implTypes;   // coclasses
};

struct LibraryDesc {
  GUID guid = GUID_NULL;
  std::string name;
  WORD major = 1, minor = 0;
  LCID lcid = 0;
  std::string help;
  WORD flags = 0;  // LIBFLAG_*
  std::vector<TypeDesc> types;
};

// ---- Marshalling between VARIANT arguments and C++ parameters --------------------------------------------

namespace [[gnu::visibility("hidden")]] detail {

template <class T>
constexpr bool kIsInterface = std::is_class_v<T> && std::is_base_of_v<IUnknown, T>;

template <class T>
constexpr bool IsScalar() {
  return std::is_enum_v<T> || std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t> ||
         std::is_same_v<T, int16_t> || std::is_same_v<T, double> || std::is_same_v<T, float> ||
         std::is_same_v<T, int64_t>;
}

template <class T>
constexpr VARTYPE ScalarVt() {
  if constexpr (std::is_enum_v<T> || std::is_same_v<T, int32_t>)
    return VT_I4;
  else if constexpr (std::is_same_v<T, uint32_t>)
    return VT_UI4;
  else if constexpr (std::is_same_v<T, int16_t>)
    return VT_BOOL;
  else if constexpr (std::is_same_v<T, double>)
    return VT_R8;
  else if constexpr (std::is_same_v<T, float>)
    return VT_R4;
  else
    return VT_I8;
}

template <class T>
T ReadScalar(const VARIANT& v) {
  if constexpr (std::is_enum_v<T>)
    return static_cast<T>(v.lVal);
  else if constexpr (std::is_same_v<T, int32_t>)
    return v.lVal;
  else if constexpr (std::is_same_v<T, uint32_t>)
    return v.ulVal;
  else if constexpr (std::is_same_v<T, int16_t>)
    return v.boolVal;
  else if constexpr (std::is_same_v<T, double>)
    return v.dblVal;
  else if constexpr (std::is_same_v<T, float>)
    return v.fltVal;
  else
    return v.llVal;
}

template <class T>
void WriteScalar(VARIANT* v, T value) {
  v->vt = ScalarVt<T>();
  if constexpr (std::is_enum_v<T>)
    v->lVal = static_cast<LONG>(value);
  else if constexpr (std::is_same_v<T, int32_t>)
    v->lVal = value;
  else if constexpr (std::is_same_v<T, uint32_t>)
    v->ulVal = value;
  else if constexpr (std::is_same_v<T, int16_t>)
    v->boolVal = value;
  else if constexpr (std::is_same_v<T, double>)
    v->dblVal = value;
  else if constexpr (std::is_same_v<T, float>)
    v->fltVal = value;
  else
    v->llVal = value;
}

// The type description of a C++ parameter type.
template <class T>
TypeRef TypeOf() {
  TypeRef r;
  if constexpr (IsScalar<T>()) {
    r.vt = ScalarVt<T>();
    if constexpr (std::is_enum_v<T>) r.cppType = std::type_index(typeid(T));
  } else if constexpr (std::is_same_v<T, BSTR>) {
    r.vt = VT_BSTR;
  } else if constexpr (std::is_same_v<T, VARIANT>) {
    r.vt = VT_VARIANT;
  } else if constexpr (std::is_pointer_v<T> && kIsInterface<std::remove_pointer_t<T>>) {
    using I = std::remove_pointer_t<T>;
    if constexpr (std::is_same_v<I, IDispatch>) {
      r.vt = VT_DISPATCH;
    } else if constexpr (std::is_same_v<I, IUnknown>) {
      r.vt = VT_UNKNOWN;
    } else {
      r.vt = std::is_base_of_v<IDispatch, I> ? VT_DISPATCH : VT_UNKNOWN;
      r.cppType = std::type_index(typeid(I));
    }
  } else if constexpr (std::is_pointer_v<T>) {
    r = TypeOf<std::remove_pointer_t<T>>();
    r.pointers++;
  } else {
    static_assert(sizeof(T) == 0, "this parameter type cannot be described or marshalled");
  }
  return r;
}

// True for the C++ types passed out through a pointer (not BSTR, not an interface pointer).
template <class T>
constexpr bool IsOutPointer() {
  if constexpr (!std::is_pointer_v<T> || std::is_same_v<T, BSTR>)
    return false;
  else
    return !kIsInterface<std::remove_pointer_t<T>>;
}

// Reports a conversion failure of slot n.
inline HRESULT ArgFailure(InvokeArgs& a, size_t n, HRESULT hr) {
  if (a.argErr) *a.argErr = a.argIndex[n];
  return hr;
}

// The VARIANT a byref slot points to when it is VT_BYREF|VT_VARIANT, else null.
inline VARIANT* ByrefVariant(VARIANT* slot) {
  return slot && slot->vt == (VT_BYREF | VT_VARIANT) && slot->pvarVal ? slot->pvarVal : nullptr;
}

// Checks that an [out] slot can take a value of type vt.
inline bool WritableOut(VARIANT* slot, VARTYPE vt) {
  if (!slot) return false;
  if (ByrefVariant(slot)) return true;
  return slot->vt == (VT_BYREF | vt) && slot->byref != nullptr;
}

// Gets an interface of type I from an [in] argument.
template <class I>
HRESULT InterfaceFromArg(const VARIANT* arg, ComPtr<I>* out) {
  VARIANT v;
  VariantInit(&v);
  HRESULT hr = VariantCopyInd(&v, arg);
  if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
  IUnknown* p = nullptr;
  if (v.vt == VT_DISPATCH)
    p = v.pdispVal;
  else if (v.vt == VT_UNKNOWN)
    p = v.punkVal;
  else if (v.vt != VT_EMPTY && v.vt != VT_NULL)
    hr = DISP_E_TYPEMISMATCH;
  if (SUCCEEDED(hr) && p) {
    if constexpr (std::is_same_v<I, IUnknown>) {
      *out = p;
    } else if constexpr (std::is_same_v<I, IDispatch>) {
      if (v.vt == VT_DISPATCH)
        *out = v.pdispVal;
      else if (FAILED(p->QueryInterface(IID_IDispatch, out->OutVoid())))
        hr = DISP_E_TYPEMISMATCH;
    } else {
      if (FAILED(p->QueryInterface(IidOf<I>(), out->OutVoid()))) hr = DISP_E_TYPEMISMATCH;
    }
  }
  VariantClear(&v);
  return hr;
}

// Moves an owned value into the result or an [out] slot.
inline void PutOut(VARIANT* slot, bool retval, VARIANT* result, VARIANT&& value) {
  VARIANT* target = retval ? result : ByrefVariant(slot);
  if (target) {
    VariantClear(target);
    *target = value;
    return;
  }
  // A typed reference.
  switch (value.vt) {
    case VT_BSTR: *slot->pbstrVal = value.bstrVal; break;
    case VT_DISPATCH: *slot->ppdispVal = value.pdispVal; break;
    case VT_UNKNOWN: *slot->ppunkVal = value.punkVal; break;
    case VT_I4: *slot->plVal = value.lVal; break;
    case VT_UI4: *slot->pulVal = value.ulVal; break;
    case VT_BOOL: *slot->pboolVal = value.boolVal; break;
    case VT_R8: *slot->pdblVal = value.dblVal; break;
    case VT_R4: *slot->pfltVal = value.fltVal; break;
    case VT_I8: *slot->pllVal = value.llVal; break;
    default: VariantClear(&value); break;
  }
}

// One C++ parameter of a call: loads it from its slot, passes it, stores [out] values back.
template <class T>
struct Param;

template <class T>
  requires(IsScalar<T>())
struct Param<T> {
  T value{};
  HRESULT Load(InvokeArgs& a, size_t n) {
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = VariantChangeType(&v, a.slots[n], 0, ScalarVt<T>());
    if (FAILED(hr)) return ArgFailure(a, n, hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH);
    value = ReadScalar<T>(v);
    return S_OK;
  }
  T Arg() { return value; }
  HRESULT Store(InvokeArgs&, size_t) { return S_OK; }
};

template <>
struct Param<BSTR> {
  ComVariant text;
  HRESULT Load(InvokeArgs& a, size_t n) {
    HRESULT hr = VariantChangeType(&text, a.slots[n], 0, VT_BSTR);
    return FAILED(hr) ? ArgFailure(a, n, hr == E_OUTOFMEMORY ? hr : DISP_E_TYPEMISMATCH) : S_OK;
  }
  BSTR Arg() { return text.bstrVal; }
  HRESULT Store(InvokeArgs&, size_t) { return S_OK; }
};

template <>
struct Param<VARIANT> {
  VARIANT value{};
  HRESULT Load(InvokeArgs& a, size_t n) {
    value = *a.slots[n];  // passed as the caller gave it; the callee does not own [in] arguments
    return S_OK;
  }
  VARIANT Arg() { return value; }
  HRESULT Store(InvokeArgs&, size_t) { return S_OK; }
};

template <class I>
  requires kIsInterface<I>
struct Param<I*> {
  ComPtr<I> p;
  HRESULT Load(InvokeArgs& a, size_t n) {
    HRESULT hr = InterfaceFromArg(a.slots[n], &p);
    return FAILED(hr) ? ArgFailure(a, n, hr) : S_OK;
  }
  I* Arg() { return p.Get(); }
  HRESULT Store(InvokeArgs&, size_t) { return S_OK; }
};

// [out] and [in,out] scalars.
template <class T>
  requires(IsScalar<T>())
struct Param<T*> {
  T value{};
  HRESULT Load(InvokeArgs& a, size_t n) {
    if (a.flags[n] & PARAMFLAG_FRETVAL) return S_OK;
    if (!WritableOut(a.slots[n], ScalarVt<T>())) return ArgFailure(a, n, DISP_E_TYPEMISMATCH);
    if (a.flags[n] & PARAMFLAG_FIN) {
      VARIANT v;
      VariantInit(&v);
      HRESULT hr = VariantChangeType(&v, a.slots[n], 0, ScalarVt<T>());
      if (FAILED(hr)) return ArgFailure(a, n, DISP_E_TYPEMISMATCH);
      value = ReadScalar<T>(v);
    }
    return S_OK;
  }
  T* Arg() { return &value; }
  HRESULT Store(InvokeArgs& a, size_t n) {
    VARIANT v;
    VariantInit(&v);
    WriteScalar(&v, value);
    PutOut(a.slots[n], a.flags[n] & PARAMFLAG_FRETVAL, a.result, std::move(v));
    return S_OK;
  }
};

template <>
struct Param<BSTR*> {
  BSTR value = nullptr;
  ~Param() { SysFreeString(value); }
  HRESULT Load(InvokeArgs& a, size_t n) {
    if (a.flags[n] & PARAMFLAG_FRETVAL) return S_OK;
    if (!WritableOut(a.slots[n], VT_BSTR)) return ArgFailure(a, n, DISP_E_TYPEMISMATCH);
    if (a.flags[n] & PARAMFLAG_FIN) {
      ComVariant v;
      if (FAILED(VariantChangeType(&v, a.slots[n], 0, VT_BSTR))) return ArgFailure(a, n, DISP_E_TYPEMISMATCH);
      value = v.bstrVal;
      v.vt = VT_EMPTY;
    }
    return S_OK;
  }
  BSTR* Arg() { return &value; }
  HRESULT Store(InvokeArgs& a, size_t n) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = std::exchange(value, nullptr);
    if (a.flags[n] & PARAMFLAG_FIN && !(a.flags[n] & PARAMFLAG_FRETVAL) && !ByrefVariant(a.slots[n]))
      SysFreeString(*a.slots[n]->pbstrVal);  // the caller's old string was handed to the callee as a copy
    PutOut(a.slots[n], a.flags[n] & PARAMFLAG_FRETVAL, a.result, std::move(v));
    return S_OK;
  }
};

template <>
struct Param<VARIANT*> {
  VARIANT value;
  Param() { VariantInit(&value); }
  ~Param() { VariantClear(&value); }
  HRESULT Load(InvokeArgs& a, size_t n) {
    if (a.flags[n] & PARAMFLAG_FRETVAL) return S_OK;
    if (!ByrefVariant(a.slots[n])) return ArgFailure(a, n, DISP_E_TYPEMISMATCH);
    if (a.flags[n] & PARAMFLAG_FIN) return VariantCopy(&value, ByrefVariant(a.slots[n]));
    return S_OK;
  }
  VARIANT* Arg() { return &value; }
  HRESULT Store(InvokeArgs& a, size_t n) {
    VARIANT v = value;
    VariantInit(&value);
    PutOut(a.slots[n], a.flags[n] & PARAMFLAG_FRETVAL, a.result, std::move(v));
    return S_OK;
  }
};

template <class I>
  requires kIsInterface<I>
struct Param<I**> {
  I* value = nullptr;
  ~Param() {
    if (value) value->Release();
  }
  static constexpr VARTYPE Vt() { return std::is_base_of_v<IDispatch, I> ? VT_DISPATCH : VT_UNKNOWN; }
  HRESULT Load(InvokeArgs& a, size_t n) {
    if (a.flags[n] & PARAMFLAG_FRETVAL) return S_OK;
    if (!WritableOut(a.slots[n], Vt())) return ArgFailure(a, n, DISP_E_TYPEMISMATCH);
    return S_OK;
  }
  I** Arg() { return &value; }
  HRESULT Store(InvokeArgs& a, size_t n) {
    VARIANT v;
    VariantInit(&v);
    v.vt = Vt();
    if constexpr (std::is_base_of_v<IDispatch, I>)
      v.pdispVal = std::exchange(value, nullptr);
    else
      v.punkVal = std::exchange(value, nullptr);
    PutOut(a.slots[n], a.flags[n] & PARAMFLAG_FRETVAL, a.result, std::move(v));
    return S_OK;
  }
};

template <class I, class... Args, size_t... N>
HRESULT CallMember(I* self, HRESULT (I::*fn)(Args...), InvokeArgs& a, std::index_sequence<N...>) {
  std::tuple<Param<Args>...> params;
  HRESULT hr = S_OK;
  ((hr = SUCCEEDED(hr) ? std::get<N>(params).Load(a, N) : hr), ...);
  if (FAILED(hr)) return hr;
  a.memberCalled = true;
  hr = (self->*fn)(std::get<N>(params).Arg()...);
  if (FAILED(hr)) return hr;  // [out] values the member may have left are freed with the parameters
  ((std::get<N>(params).Store(a, N)), ...);
  return hr;
}

template <class I, class... Args>
Invoker MakeInvoker(HRESULT (I::*fn)(Args...)) {
  static_assert(sizeof...(Args) <= InvokeArgs::kMaxParams, "too many parameters");
  return [fn](void* itf, InvokeArgs& a) -> HRESULT {
    return CallMember(static_cast<I*>(itf), fn, a, std::index_sequence_for<Args...>{});
  };
}

// The virtual-table slot of a member function pointer (-1 when it cannot be read on this platform).
template <class F>
int SlotOf(F fn) {
#if defined(__x86_64__) || defined(__i386__)
  static_assert(sizeof(F) == 2 * sizeof(uintptr_t));
  uintptr_t rep[2];
  std::memcpy(rep, &fn, sizeof rep);
  if ((rep[0] & 1) == 0) return -1;  // not virtual
  return static_cast<int>((rep[0] - 1) / sizeof(void*));
#else
  (void)fn;
  return -1;
#endif
}

template <class... Args>
std::vector<bool> OutPointers() {
  return {IsOutPointer<Args>()...};
}

}  // namespace detail

// Fills parameter descriptions from specs ("[in,out] name") and C++ types (for the table builders below).
// Specs may be fewer than the parameters (the rest get names "arg1", "arg2" ...).
std::vector<ParamDesc> MakeParams(const std::string& member, std::vector<TypeRef> types,
                                  const std::vector<std::string>& specs, std::vector<bool> outPointer,
                                  bool lastIsRetval);

// ---- Building a library ------------------------------------------------------------------------------------

namespace tlb {

// One member, or the get/put pair of a property; modifiers apply to every row.
class Member {
 public:
  Member& Hidden() { return AddFlags(FUNCFLAG_FHIDDEN); }
  Member& Restricted() { return AddFlags(FUNCFLAG_FRESTRICTED); }
  Member& AddFlags(WORD f) {
    for (auto& r : rows) r.flags |= f;
    return *this;
  }
  Member& Help(std::string text) {
    for (auto& r : rows) r.help = text;
    return *this;
  }
  std::vector<MemberDesc> rows;
};

template <class I, class... Args>
MemberDesc Row(DISPID id, const std::string& name, INVOKEKIND kind, HRESULT (I::*fn)(Args...),
               const std::vector<std::string>& specs, bool lastIsRetval) {
  MemberDesc m;
  m.id = id;
  m.name = name;
  m.kind = kind;
  m.params = MakeParams(name, {detail::TypeOf<Args>()...}, specs, detail::OutPointers<Args...>(), lastIsRetval);
  m.slot = detail::SlotOf(fn);
  m.owner = typeid(I);
  m.invoke = detail::MakeInvoker(fn);
  return m;
}

template <class I, class... Args>
Member Method(DISPID id, const std::string& name, HRESULT (I::*fn)(Args...),
              std::initializer_list<const char*> params = {}) {
  return Member{{Row(id, name, INVOKE_FUNC, fn, {params.begin(), params.end()}, false)}};
}
template <class I, class... Args>
Member PropGet(DISPID id, const std::string& name, HRESULT (I::*get)(Args...),
               std::initializer_list<const char*> params = {}) {
  return Member{{Row(id, name, INVOKE_PROPERTYGET, get, {params.begin(), params.end()}, true)}};
}
template <class I, class... Args>
Member PropPut(DISPID id, const std::string& name, HRESULT (I::*put)(Args...),
               std::initializer_list<const char*> params = {}) {
  return Member{{Row(id, name, INVOKE_PROPERTYPUT, put, {params.begin(), params.end()}, false)}};
}
template <class I, class... Args>
Member PropPutRef(DISPID id, const std::string& name, HRESULT (I::*put)(Args...),
                  std::initializer_list<const char*> params = {}) {
  return Member{{Row(id, name, INVOKE_PROPERTYPUTREF, put, {params.begin(), params.end()}, false)}};
}
// A property with get and put (two consecutive slots, the get first). `index` gives the index parameters of
// an indexed property (the same for both); the value is "pVal" for the get and "newVal" for the put.
template <class I, class... G, class... P>
Member Prop(DISPID id, const std::string& name, HRESULT (I::*get)(G...), HRESULT (I::*put)(P...),
            std::initializer_list<const char*> index = {}) {
  std::vector<std::string> g(index.begin(), index.end()), p(index.begin(), index.end());
  g.push_back("[out,retval] pVal");
  p.push_back("[in] newVal");
  return Member{{Row(id, name, INVOKE_PROPERTYGET, get, g, true), Row(id, name, INVOKE_PROPERTYPUT, put, p, false)}};
}

// An argument of a dispinterface member, typed by a C++ type: Arg<LONG>("[in] milliseconds").
struct ArgSpec {
  std::string decl;
  TypeRef type;
  bool outPointer;
};
template <class T>
ArgSpec Arg(std::string decl) {
  return {std::move(decl), detail::TypeOf<T>(), detail::IsOutPointer<T>()};
}
// A member of a dispinterface (no implementation; sinks implement Invoke themselves).
Member DispMethod(DISPID id, const std::string& name, std::initializer_list<ArgSpec> args = {});

class Interface {
 public:
  Interface& Help(std::string text) {
    desc.help = std::move(text);
    return *this;
  }
  Interface& Hidden() { return AddFlags(TYPEFLAG_FHIDDEN); }
  Interface& Restricted() { return AddFlags(TYPEFLAG_FRESTRICTED); }
  Interface& AddFlags(WORD f) {
    desc.flags |= f;
    return *this;
  }
  Interface& Members(std::initializer_list<Member> members) {
    for (const auto& m : members)
      for (const auto& r : m.rows) desc.members.push_back(r);
    return *this;
  }
  TypeDesc desc;
};

// A dual interface (derived from IDispatch, bound by slot and by DISPID).
template <class Itf>
Interface Dual(std::string name) {
  static_assert(std::is_base_of_v<IDispatch, Itf>, "a dual interface derives from IDispatch");
  Interface i;
  i.desc.kind = TKIND_DISPATCH;
  i.desc.guid = IidOf<Itf>();
  i.desc.name = std::move(name);
  i.desc.flags = TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE;
  i.desc.cppType = std::type_index(typeid(Itf));
  return i;
}
// A custom (virtual-table only) interface derived from IUnknown.
template <class Itf>
Interface Custom(std::string name) {
  Interface i;
  i.desc.kind = TKIND_INTERFACE;
  i.desc.guid = IidOf<Itf>();
  i.desc.name = std::move(name);
  i.desc.flags = TYPEFLAG_FOLEAUTOMATION;
  i.desc.cppType = std::type_index(typeid(Itf));
  return i;
}
// A pure dispinterface, such as an outgoing event interface.
Interface Dispinterface(REFIID iid, std::string name);

class Enumeration {
 public:
  Enumeration& Help(std::string text) {
    desc.help = std::move(text);
    return *this;
  }
  Enumeration& Hidden() {
    desc.flags |= TYPEFLAG_FHIDDEN;
    return *this;
  }
  // Marks one enumerator hidden.
  Enumeration& HideValue(const std::string& name);
  TypeDesc desc;
};
Enumeration Enum(std::string name, std::initializer_list<EnumValueDesc> values);
template <class E>
Enumeration Enum(std::string name, std::initializer_list<EnumValueDesc> values) {
  static_assert(std::is_enum_v<E>);
  Enumeration e = Enum(std::move(name), values);
  e.desc.cppType = std::type_index(typeid(E));
  return e;
}

class Coclass {
 public:
  Coclass(REFCLSID clsid, std::string name);
  Coclass& Help(std::string text) {
    desc.help = std::move(text);
    return *this;
  }
  Coclass& Hidden() {
    desc.flags |= TYPEFLAG_FHIDDEN;
    return *this;
  }
  Coclass& NotCreatable() {
    desc.flags &= static_cast<WORD>(~TYPEFLAG_FCANCREATE);
    return *this;
  }
  Coclass& Default(std::string itf) { return Implements(std::move(itf), IMPLTYPEFLAG_FDEFAULT); }
  Coclass& DefaultSource(std::string itf) {
    return Implements(std::move(itf), IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
  }
  Coclass& Implements(std::string itf, INT flags = 0) {
    desc.implTypes.push_back({std::move(itf), flags});
    return *this;
  }
  TypeDesc desc;
};

class Library {
 public:
  Library(REFGUID libid, std::string name, WORD major, WORD minor);
  Library& Lcid(LCID lcid) {
    desc.lcid = lcid;
    return *this;
  }
  Library& Help(std::string text) {
    desc.help = std::move(text);
    return *this;
  }
  Library& Add(Interface i) { return AddType(std::move(i.desc)); }
  Library& Add(Enumeration e) { return AddType(std::move(e.desc)); }
  Library& Add(Coclass c) { return AddType(std::move(c.desc)); }
  LibraryDesc desc;

 private:
  Library& AddType(TypeDesc t) {
    desc.types.push_back(std::move(t));
    return *this;
  }
};

}  // namespace tlb

// ---- The library at run time ------------------------------------------------------------------------------

// Builds the ITypeLib of a description (checking it; see the header comment) and holds one reference on it.
class TypeLibrary {
 public:
  explicit TypeLibrary(const tlb::Library& library);
  explicit TypeLibrary(LibraryDesc desc);
  ~TypeLibrary();
  TypeLibrary(const TypeLibrary&) = delete;
  TypeLibrary& operator=(const TypeLibrary&) = delete;

  ITypeLib* Get() const { return lib_; }
  // The type information of an interface or coclass by GUID (the dispatch view of a dual interface);
  // borrowed (null when the library has no such type).
  ITypeInfo* InfoOf(REFGUID guid) const;
  const LibraryDesc& Description() const;

 private:
  ITypeLib* lib_ = nullptr;
};

// Creates an ITypeLib from a checked description (throws std::logic_error on a broken table).
HRESULT CreateTypeLib(LibraryDesc desc, ITypeLib** out);

// The generic IDispatch of a dual interface: GetIDsOfNames and Invoke through its type information.
HRESULT DispatchGetIDsOfNames(ITypeInfo* info, REFIID riid, LPOLESTR* names, UINT count, DISPID* ids);
HRESULT DispatchInvoke(ITypeInfo* info, void* itf, DISPID id, REFIID riid, WORD flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO* excep, UINT* argErr);

// Implements IDispatch of dual interface Itf from the type library that Lib() returns.
template <class Itf, const TypeLibrary& (*Lib)()>
class Dispatch : public Itf {
 public:
  using ZeloraInterface = Itf;

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    ITypeInfo* info = Lib().InfoOf(IidOf<Itf>());
    if (!info) return TYPE_E_ELEMENTNOTFOUND;
    info->AddRef();
    *out = info;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    return DispatchGetIDsOfNames(Lib().InfoOf(IidOf<Itf>()), riid, names, count, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* excep, UINT* argErr) override {
    return DispatchInvoke(Lib().InfoOf(IidOf<Itf>()), static_cast<Itf*>(this), id, riid, flags, params, result,
                          excep, argErr);
  }
};

// A text listing of a type library, as a type-library browser shows it: every type and member except
// those marked hidden or restricted, with DISPIDs, kinds, parameters and help strings.
std::string ListTypeLibrary(ITypeLib* lib);

}  // namespace zelora::com

ZELORA_API_END
