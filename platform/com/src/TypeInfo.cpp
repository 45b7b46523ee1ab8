// ITypeInfo over one type of a table-described library, and the generic Invoke.
#include <algorithm>
#include <cstring>

#include "TypeLibraryInternal.h"
#include "win/text.h"

namespace zelora::com::typelib {

namespace {
constexpr WORD kPtr = sizeof(void*);

BSTR Str(const std::string& s) { return AllocBstrUtf8(s); }
}  // namespace

TypeInfo::TypeInfo(TypeLibraryObject* lib, int index, View view) : lib_(lib), index_(index), view_(view) {}

TypeInfo::TypeInfo(TypeLibraryObject* lib, const GUID& guid, const char* name, HREFTYPE base)
    : lib_(lib), index_(-1), view_(View::kBuiltin), builtinGuid_(guid), builtinName_(name), builtinBase_(base) {}

const TypeDesc* TypeInfo::Desc() const {
  return index_ >= 0 ? &lib_->Desc().types[static_cast<size_t>(index_)] : nullptr;
}

HRESULT TypeInfo::QueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (iid != IID_IUnknown && iid != IID_ITypeInfo) return E_NOINTERFACE;
  *ppv = static_cast<ITypeInfo*>(this);
  AddRef();
  return S_OK;
}

ULONG TypeInfo::AddRef() { return lib_->AddRef(); }
ULONG TypeInfo::Release() { return lib_->Release(); }

void TypeInfo::FillTypeDesc(const TypeRef& ref, int extraPointers, TYPEDESC* out) {
  int pointers = ref.pointers + extraPointers;
  TYPEDESC base{};
  base.vt = ref.vt;
  if (ref.vt == VT_USERDEFINED) base.hreftype = static_cast<HREFTYPE>(lib_->IndexOfName(ref.userName));
  if (pointers <= 0) {
    *out = base;
    return;
  }
  TYPEDESC* inner = &typeStore_.emplace_back(base);
  for (int i = 1; i < pointers; ++i) {
    TYPEDESC level{};
    level.vt = VT_PTR;
    level.lptdesc = inner;
    inner = &typeStore_.emplace_back(level);
  }
  *out = TYPEDESC{};
  out->vt = VT_PTR;
  out->lptdesc = inner;
}

void TypeInfo::Prepare() {
  const LibraryDesc& lib = lib_->Desc();
  attr_.lcid = lib.lcid;
  attr_.memidConstructor = MEMBERID_NIL;
  attr_.memidDestructor = MEMBERID_NIL;
  attr_.cbAlignment = kPtr;
  if (view_ == View::kBuiltin) {
    attr_.guid = builtinGuid_;
    attr_.typekind = TKIND_INTERFACE;
    attr_.cImplTypes = builtinBase_ ? 1 : 0;
    attr_.cbSizeVft = static_cast<WORD>((builtinBase_ ? 7 : 3) * kPtr);
    attr_.cbSizeInstance = kPtr;
    return;
  }
  const TypeDesc& t = *Desc();
  attr_.guid = t.guid;
  attr_.wTypeFlags = t.flags;
  attr_.wMajorVerNum = lib.major;
  attr_.wMinorVerNum = lib.minor;
  const bool dual = (t.flags & TYPEFLAG_FDUAL) != 0;
  switch (t.kind) {
    case TKIND_ENUM: {
      attr_.typekind = TKIND_ENUM;
      attr_.cVars = static_cast<WORD>(t.values.size());
      attr_.cbSizeInstance = 4;
      attr_.cbAlignment = 4;
      for (size_t i = 0; i < t.values.size(); ++i) {
        VARIANT& value = valueStore_.emplace_back();
        VariantInit(&value);
        value.vt = VT_I4;
        value.lVal = t.values[i].value;
        VARDESC v{};
        v.memid = static_cast<MEMBERID>(0x40000000 + i);
        v.lpvarValue = &value;
        v.elemdescVar.tdesc.vt = VT_I4;
        v.wVarFlags = t.values[i].flags;
        v.varkind = VAR_CONST;
        vars_.push_back(v);
        byId_.emplace(v.memid, static_cast<int>(i));
        byName_.emplace(FoldName(t.values[i].name), v.memid);
      }
      return;
    }
    case TKIND_COCLASS:
      attr_.typekind = TKIND_COCLASS;
      attr_.cImplTypes = static_cast<WORD>(t.implTypes.size());
      return;
    default:
      break;
  }
  // Interfaces: the dispatch view (of a dual interface or a dispinterface) lists members as FUNC_DISPATCH,
  // with a dual interface's [out,retval] parameter as the result; the virtual-table view (of a dual or custom
  // interface) lists them as FUNC_PUREVIRTUAL with their slots, every parameter, and an HRESULT result.
  const bool vtableView = view_ == View::kVtable || t.kind == TKIND_INTERFACE;
  attr_.typekind = vtableView ? TKIND_INTERFACE : TKIND_DISPATCH;
  attr_.cImplTypes = 1;
  attr_.cbSizeInstance = kPtr;
  int maxSlot = t.kind == TKIND_INTERFACE ? 2 : 6;
  for (size_t i = 0; i < t.members.size(); ++i) {
    const MemberDesc& m = t.members[i];
    FUNCDESC f{};
    f.memid = m.id;
    f.invkind = m.kind;
    f.callconv = CC_STDCALL;
    f.wFuncFlags = m.flags;
    std::vector<ELEMDESC>& params = elemStore_.emplace_back();
    const ParamDesc* retval = nullptr;
    for (const auto& p : m.params) {
      if ((p.flags & PARAMFLAG_FRETVAL) && !vtableView && dual) {
        retval = &p;
        continue;
      }
      ELEMDESC e{};
      FillTypeDesc(p.type, 0, &e.tdesc);
      e.paramdesc.wParamFlags = p.flags;
      params.push_back(e);
    }
    f.lprgelemdescParam = params.empty() ? nullptr : params.data();
    f.cParams = static_cast<SHORT>(params.size());
    if (vtableView) {
      f.funckind = FUNC_PUREVIRTUAL;
      int slot = m.slot >= 0 ? m.slot : maxSlot + 1;
      maxSlot = std::max(maxSlot, slot);
      f.oVft = static_cast<SHORT>(slot * kPtr);
      f.elemdescFunc.tdesc.vt = VT_HRESULT;
    } else {
      f.funckind = FUNC_DISPATCH;
      if (retval)
        FillTypeDesc(retval->type, -1, &f.elemdescFunc.tdesc);
      else if (dual)
        f.elemdescFunc.tdesc.vt = VT_VOID;
      else
        FillTypeDesc(m.result, 0, &f.elemdescFunc.tdesc);
      if (f.elemdescFunc.tdesc.vt == VT_EMPTY) f.elemdescFunc.tdesc.vt = VT_VOID;
    }
    funcs_.push_back(f);
    funcMember_.push_back(static_cast<int>(i));
    byId_.emplace(m.id, static_cast<int>(i));
    byName_.emplace(FoldName(m.name), m.id);
  }
  attr_.cFuncs = static_cast<WORD>(funcs_.size());
  attr_.cbSizeVft = static_cast<WORD>(vtableView ? (maxSlot + 1) * kPtr : 7 * kPtr);
}

HRESULT TypeInfo::GetTypeAttr(TYPEATTR** out) {
  if (!out) return E_INVALIDARG;
  *out = &attr_;
  return S_OK;
}

HRESULT TypeInfo::GetTypeComp(ITypeComp** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT TypeInfo::GetFuncDesc(UINT index, FUNCDESC** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (index >= funcs_.size()) return TYPE_E_ELEMENTNOTFOUND;
  *out = &funcs_[index];
  return S_OK;
}

HRESULT TypeInfo::GetVarDesc(UINT index, VARDESC** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (index >= vars_.size()) return TYPE_E_ELEMENTNOTFOUND;
  *out = &vars_[index];
  return S_OK;
}

HRESULT TypeInfo::GetNames(MEMBERID memid, BSTR* names, UINT maxNames, UINT* count) {
  if (!names || !count) return E_INVALIDARG;
  *count = 0;
  const TypeDesc* t = Desc();
  auto it = byId_.find(memid);
  if (!t || it == byId_.end()) return TYPE_E_ELEMENTNOTFOUND;
  if (t->kind == TKIND_ENUM) {
    if (maxNames > 0) names[(*count)++] = Str(t->values[static_cast<size_t>(it->second)].name);
    return S_OK;
  }
  // A DISPID may name a get and a put: the names are those of the get (or of the method), as the put's
  // value has no name of its own in a type library.
  const MemberDesc* best = nullptr;
  auto rank = [](INVOKEKIND k) { return k == INVOKE_PROPERTYGET || k == INVOKE_FUNC ? 0 : 1; };
  for (auto r = byId_.equal_range(memid); r.first != r.second; ++r.first) {
    const MemberDesc& m = t->members[static_cast<size_t>(r.first->second)];
    if (!best || rank(m.kind) < rank(best->kind)) best = &m;
  }
  if (maxNames > 0) names[(*count)++] = Str(best->name);
  const bool dropRetval = view_ == View::kMain && (t->flags & TYPEFLAG_FDUAL);
  for (const auto& p : best->params) {
    if (*count >= maxNames) break;
    if (dropRetval && (p.flags & PARAMFLAG_FRETVAL)) continue;
    names[(*count)++] = Str(p.name);
  }
  return S_OK;
}

HRESULT TypeInfo::GetRefTypeOfImplType(UINT index, HREFTYPE* out) {
  if (!out) return E_INVALIDARG;
  const TypeDesc* t = Desc();
  if (!t) {
    if (index == 0 && builtinBase_) {
      *out = builtinBase_;
      return S_OK;
    }
    return TYPE_E_ELEMENTNOTFOUND;
  }
  if (t->kind == TKIND_COCLASS) {
    if (index >= t->implTypes.size()) return TYPE_E_ELEMENTNOTFOUND;
    const std::string& name = t->implTypes[index].name;
    if (name == "IDispatch")
      *out = kHrefIDispatch;
    else if (name == "IUnknown")
      *out = kHrefIUnknown;
    else
      *out = static_cast<HREFTYPE>(lib_->IndexOfName(name));
    return S_OK;
  }
  if (t->kind == TKIND_ENUM) return TYPE_E_ELEMENTNOTFOUND;
  if (index == static_cast<UINT>(-1)) {
    if (view_ == View::kMain && (t->flags & TYPEFLAG_FDUAL)) {
      *out = kHrefVtableView | static_cast<HREFTYPE>(index_);
      return S_OK;
    }
    return TYPE_E_ELEMENTNOTFOUND;
  }
  if (index != 0) return TYPE_E_ELEMENTNOTFOUND;
  *out = t->kind == TKIND_INTERFACE ? kHrefIUnknown : kHrefIDispatch;
  return S_OK;
}

HRESULT TypeInfo::GetImplTypeFlags(UINT index, INT* out) {
  if (!out) return E_INVALIDARG;
  const TypeDesc* t = Desc();
  if (t && t->kind == TKIND_COCLASS) {
    if (index >= t->implTypes.size()) return TYPE_E_ELEMENTNOTFOUND;
    *out = t->implTypes[index].flags;
    return S_OK;
  }
  if (index >= attr_.cImplTypes) return TYPE_E_ELEMENTNOTFOUND;
  *out = 0;
  return S_OK;
}

HRESULT TypeInfo::GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) {
  if (!names || !ids) return E_INVALIDARG;
  if (count == 0) return S_OK;
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  const TypeDesc* t = Desc();
  if (!t || !names[0]) return DISP_E_UNKNOWNNAME;
  auto hit = byName_.find(FoldName(std::u16string_view(names[0])));
  if (hit == byName_.end()) return DISP_E_UNKNOWNNAME;
  ids[0] = hit->second;
  HRESULT hr = S_OK;
  // Parameter names: the index among the arguments a caller passes (the [out,retval] one is not passed).
  for (UINT i = 1; i < count; ++i) {
    std::string want = names[i] ? FoldName(std::u16string_view(names[i])) : std::string();
    for (auto r = byId_.equal_range(hit->second); r.first != r.second && ids[i] == DISPID_UNKNOWN; ++r.first) {
      if (t->kind == TKIND_ENUM) break;
      const MemberDesc& m = t->members[static_cast<size_t>(r.first->second)];
      DISPID position = 0;
      for (const auto& p : m.params) {
        if (p.flags & PARAMFLAG_FRETVAL) continue;
        if (FoldName(p.name) == want) {
          ids[i] = position;
          break;
        }
        ++position;
      }
    }
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT TypeInfo::InvokeMember(const MemberDesc& m, void* instance, DISPPARAMS* params, VARIANT* result,
                               UINT* argErr, bool* memberCalled) {
  *memberCalled = false;
  std::vector<size_t> inputs;
  for (size_t i = 0; i < m.params.size(); ++i)
    if (!(m.params[i].flags & PARAMFLAG_FRETVAL)) inputs.push_back(i);
  const UINT cArgs = params->cArgs, cNamed = params->cNamedArgs;
  if (cNamed > cArgs || (cArgs && !params->rgvarg) || (cNamed && !params->rgdispidNamedArgs)) return E_INVALIDARG;
  if (cArgs > inputs.size()) return DISP_E_BADPARAMCOUNT;

  InvokeArgs a;
  a.argErr = argErr;
  const bool put = m.kind == INVOKE_PROPERTYPUT || m.kind == INVOKE_PROPERTYPUTREF;
  for (UINT j = 0; j < cNamed; ++j) {
    DISPID id = params->rgdispidNamedArgs[j];
    size_t target;
    if (id == DISPID_PROPERTYPUT && put)
      target = inputs.back();
    else if (id >= 0 && static_cast<size_t>(id) < inputs.size())
      target = inputs[static_cast<size_t>(id)];
    else {
      if (argErr) *argErr = j;
      return DISP_E_PARAMNOTFOUND;
    }
    if (a.slots[target]) {
      if (argErr) *argErr = j;
      return DISP_E_PARAMNOTFOUND;
    }
    a.slots[target] = &params->rgvarg[j];
    a.argIndex[target] = j;
  }
  size_t k = 0;
  for (UINT i = 0; i < cArgs - cNamed; ++i) {
    while (k < inputs.size() && a.slots[inputs[k]]) ++k;
    if (k == inputs.size()) return DISP_E_BADPARAMCOUNT;
    UINT at = cArgs - 1 - i;
    a.slots[inputs[k]] = &params->rgvarg[at];
    a.argIndex[inputs[k]] = at;
    ++k;
  }
  for (size_t i : inputs) {
    VARIANT* slot = a.slots[i];
    if (!slot) return cArgs < inputs.size() ? DISP_E_BADPARAMCOUNT : DISP_E_PARAMNOTOPTIONAL;
    if (slot->vt == VT_ERROR && slot->scode == DISP_E_PARAMNOTFOUND) {
      if (argErr) *argErr = a.argIndex[i];
      return DISP_E_PARAMNOTOPTIONAL;
    }
  }
  for (size_t i = 0; i < m.params.size(); ++i) a.flags[i] = m.params[i].flags;
  ComVariant discarded;
  a.result = result ? result : &discarded;
  if (!m.invoke) return DISP_E_MEMBERNOTFOUND;
  HRESULT hr;
  try {
    hr = m.invoke(instance, a);
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  *memberCalled = a.memberCalled;
  return hr;
}

HRESULT TypeInfo::Invoke(PVOID instance, MEMBERID memid, WORD flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO* excep, UINT* argErr) {
  const TypeDesc* t = Desc();
  if (!instance || !params) return E_INVALIDARG;
  if (!t || (t->kind != TKIND_DISPATCH && t->kind != TKIND_INTERFACE)) return DISP_E_MEMBERNOTFOUND;
  const MemberDesc* func = nullptr;
  const MemberDesc* get = nullptr;
  const MemberDesc* putv = nullptr;
  const MemberDesc* putref = nullptr;
  for (auto r = byId_.equal_range(memid); r.first != r.second; ++r.first) {
    const MemberDesc& m = t->members[static_cast<size_t>(r.first->second)];
    switch (m.kind) {
      case INVOKE_FUNC: func = &m; break;
      case INVOKE_PROPERTYGET: get = &m; break;
      case INVOKE_PROPERTYPUT: putv = &m; break;
      case INVOKE_PROPERTYPUTREF: putref = &m; break;
    }
  }
  const MemberDesc* chosen = nullptr;
  if (flags & DISPATCH_PROPERTYPUT)
    chosen = putv ? putv : putref;
  else if (flags & DISPATCH_PROPERTYPUTREF)
    chosen = putref ? putref : putv;
  else if ((flags & DISPATCH_METHOD) && func)
    chosen = func;
  else if (flags & DISPATCH_PROPERTYGET)
    chosen = get;
  if (!chosen) return DISP_E_MEMBERNOTFOUND;
  if (result) VariantInit(result);

  bool memberCalled = false;
  HRESULT hr = InvokeMember(*chosen, instance, params, result, argErr, &memberCalled);
  // The member's own failure travels as an exception when the caller can take one.
  if (FAILED(hr) && memberCalled && excep) {
    std::memset(excep, 0, sizeof *excep);
    excep->scode = hr;
    excep->bstrSource = Str(lib_->Desc().name + "." + t->name);
    return DISP_E_EXCEPTION;
  }
  return hr;
}

HRESULT TypeInfo::GetDocumentation(MEMBERID memid, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile) {
  if (helpContext) *helpContext = 0;
  if (helpFile) *helpFile = nullptr;
  const TypeDesc* t = Desc();
  const std::string* n = nullptr;
  const std::string* h = nullptr;
  static const std::string none;
  if (memid == MEMBERID_NIL) {
    n = t ? &t->name : &builtinName_;
    h = t ? &t->help : &none;
  } else {
    auto it = byId_.find(memid);
    if (!t || it == byId_.end()) return TYPE_E_ELEMENTNOTFOUND;
    if (t->kind == TKIND_ENUM) {
      n = &t->values[static_cast<size_t>(it->second)].name;
      h = &t->values[static_cast<size_t>(it->second)].help;
    } else {
      n = &t->members[static_cast<size_t>(it->second)].name;
      h = &t->members[static_cast<size_t>(it->second)].help;
    }
  }
  if (name) *name = Str(*n);
  if (doc) *doc = h->empty() ? nullptr : Str(*h);
  return S_OK;
}

HRESULT TypeInfo::GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) { return E_NOTIMPL; }

HRESULT TypeInfo::GetRefTypeInfo(HREFTYPE href, ITypeInfo** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  TypeInfo* info = lib_->Resolve(href);
  if (!info) return TYPE_E_ELEMENTNOTFOUND;
  info->AddRef();
  *out = info;
  return S_OK;
}

HRESULT TypeInfo::AddressOfMember(MEMBERID, INVOKEKIND, PVOID* out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT TypeInfo::CreateInstance(IUnknown*, REFIID, PVOID* out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT TypeInfo::GetMops(MEMBERID, BSTR* out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT TypeInfo::GetContainingTypeLib(ITypeLib** lib, UINT* index) {
  if (!lib) return E_INVALIDARG;
  *lib = lib_;
  lib_->AddRef();
  if (index) *index = index_ >= 0 ? static_cast<UINT>(index_) : 0;
  return S_OK;
}

}  // namespace zelora::com::typelib
