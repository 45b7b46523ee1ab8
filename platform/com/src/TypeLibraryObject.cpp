// ITypeLib over a checked table description.
#include <algorithm>
#include <cstring>
#include <set>

#include "TypeLibraryInternal.h"
#include "win/text.h"

namespace zelora::com::typelib {

std::string FoldName(const std::string& name) {
  std::string r(name);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string FoldName(std::u16string_view name) { return FoldName(win::WideToUtf8(name)); }

namespace {

[[noreturn]] void Broken(const LibraryDesc& lib, const std::string& where, const std::string& why) {
  throw std::logic_error("type library " + lib.name + ": " + where + ": " + why);
}

bool IsInterfaceKind(const TypeDesc& t) { return t.kind == TKIND_DISPATCH || t.kind == TKIND_INTERFACE; }

}  // namespace

void CheckAndResolve(LibraryDesc& lib) {
  std::map<std::string, int> byName;
  std::map<std::type_index, int> byType;
  for (size_t i = 0; i < lib.types.size(); ++i) {
    const TypeDesc& t = lib.types[i];
    if (t.name.empty()) Broken(lib, "type " + std::to_string(i), "has no name");
    if (!byName.emplace(FoldName(t.name), static_cast<int>(i)).second) Broken(lib, t.name, "declared twice");
    if (t.cppType && !byType.emplace(*t.cppType, static_cast<int>(i)).second)
      Broken(lib, t.name, "its C++ type is described twice");
  }
  auto resolve = [&](TypeRef& ref) {
    if (!ref.cppType) return;
    auto it = byType.find(*ref.cppType);
    if (it == byType.end()) return;  // not in this library: long for enumerations, IDispatch*/IUnknown* else
    const TypeDesc& target = lib.types[static_cast<size_t>(it->second)];
    if (target.kind != TKIND_ENUM) ref.pointers++;
    ref.vt = VT_USERDEFINED;
    ref.userName = target.name;
  };

  for (TypeDesc& t : lib.types) {
    if (t.kind == TKIND_ENUM) {
      std::set<std::string> names;
      for (const auto& v : t.values)
        if (!names.insert(FoldName(v.name)).second) Broken(lib, t.name + "." + v.name, "enumerator declared twice");
      continue;
    }
    if (t.kind == TKIND_COCLASS) {
      for (const auto& impl : t.implTypes) {
        if (impl.name == "IDispatch" || impl.name == "IUnknown") continue;
        auto it = byName.find(FoldName(impl.name));
        if (it == byName.end() || !IsInterfaceKind(lib.types[static_cast<size_t>(it->second)]))
          Broken(lib, t.name, "implements unknown interface " + impl.name);
      }
      continue;
    }
    const bool dual = (t.flags & TYPEFLAG_FDUAL) != 0;
    const bool custom = t.kind == TKIND_INTERFACE;
    const bool vtable = dual || custom;
    int lastSlot = dual ? 6 : 2;
    std::map<DISPID, std::string> idName;
    std::map<std::string, DISPID> nameId;
    std::set<std::pair<DISPID, int>> seen;
    for (MemberDesc& m : t.members) {
      const std::string where = t.name + "." + m.name;
      if (vtable) {
        if (!m.invoke) Broken(lib, where, "has no member function");
        if (t.cppType && m.owner != *t.cppType) Broken(lib, where, "member function of another interface");
        if (m.slot >= 0) {
          if (m.slot <= lastSlot)
            Broken(lib, where, "listed out of virtual-table order (slot " + std::to_string(m.slot) + ")");
          lastSlot = m.slot;
        }
      }
      if (m.params.size() > InvokeArgs::kMaxParams) Broken(lib, where, "too many parameters");
      size_t inputs = 0;
      bool retval = false;
      for (const auto& p : m.params) {
        if (p.flags & PARAMFLAG_FRETVAL)
          retval = true;
        else
          ++inputs;
      }
      if (m.kind == INVOKE_PROPERTYGET && vtable && !retval) Broken(lib, where, "property get without [out,retval]");
      if ((m.kind == INVOKE_PROPERTYPUT || m.kind == INVOKE_PROPERTYPUTREF) && (inputs == 0 || retval))
        Broken(lib, where, "property put needs a value and no [out,retval]");
      const std::string folded = FoldName(m.name);
      if (auto it = idName.find(m.id); it != idName.end() && it->second != folded)
        Broken(lib, where, "DISPID " + std::to_string(m.id) + " is also used by " + it->second);
      if (auto it = nameId.find(folded); it != nameId.end() && it->second != m.id)
        Broken(lib, where, "the name has two DISPIDs");
      if (!seen.insert({m.id, m.kind}).second) Broken(lib, where, "declared twice");
      idName[m.id] = folded;
      nameId[folded] = m.id;
      for (auto& p : m.params) resolve(p.type);
      resolve(m.result);
    }
  }
}

// ---- TypeLibraryObject --------------------------------------------------------------------------------------------

TypeLibraryObject::TypeLibraryObject(std::shared_ptr<const LibraryDesc> desc) : desc_(std::move(desc)) {
  attr_.guid = desc_->guid;
  attr_.lcid = desc_->lcid;
  attr_.syskind = SYS_WIN32;  // the platform the libraries are declared for
  attr_.wMajorVerNum = desc_->major;
  attr_.wMinorVerNum = desc_->minor;
  attr_.wLibFlags = desc_->flags;
  unknownInfo_ = std::make_unique<TypeInfo>(this, IID_IUnknown, "IUnknown", 0);
  dispatchInfo_ = std::make_unique<TypeInfo>(this, IID_IDispatch, "IDispatch", kHrefIUnknown);
  for (size_t i = 0; i < desc_->types.size(); ++i) {
    const TypeDesc& t = desc_->types[i];
    infos_.push_back(std::make_unique<TypeInfo>(this, static_cast<int>(i), TypeInfo::View::kMain));
    vtableInfos_.push_back((t.flags & TYPEFLAG_FDUAL)
                               ? std::make_unique<TypeInfo>(this, static_cast<int>(i), TypeInfo::View::kVtable)
                               : nullptr);
  }
  unknownInfo_->Prepare();
  dispatchInfo_->Prepare();
  for (auto& i : infos_) i->Prepare();
  for (auto& i : vtableInfos_)
    if (i) i->Prepare();
}

TypeLibraryObject::~TypeLibraryObject() = default;

HRESULT TypeLibraryObject::QueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (iid != IID_IUnknown && iid != IID_ITypeLib) return E_NOINTERFACE;
  *ppv = static_cast<ITypeLib*>(this);
  AddRef();
  return S_OK;
}

ULONG TypeLibraryObject::AddRef() { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }

ULONG TypeLibraryObject::Release() {
  ULONG n = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (n == 0) delete this;
  return n;
}

UINT TypeLibraryObject::GetTypeInfoCount() { return static_cast<UINT>(desc_->types.size()); }

HRESULT TypeLibraryObject::GetTypeInfo(UINT index, ITypeInfo** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (index >= infos_.size()) return TYPE_E_ELEMENTNOTFOUND;
  *out = infos_[index].get();
  AddRef();
  return S_OK;
}

HRESULT TypeLibraryObject::GetTypeInfoType(UINT index, TYPEKIND* out) {
  if (!out) return E_INVALIDARG;
  if (index >= desc_->types.size()) return TYPE_E_ELEMENTNOTFOUND;
  *out = desc_->types[index].kind;
  return S_OK;
}

HRESULT TypeLibraryObject::GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (guid == GUID_NULL) return TYPE_E_ELEMENTNOTFOUND;
  for (size_t i = 0; i < desc_->types.size(); ++i)
    if (desc_->types[i].guid == guid) return GetTypeInfo(static_cast<UINT>(i), out);
  return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT TypeLibraryObject::GetLibAttr(TLIBATTR** out) {
  if (!out) return E_INVALIDARG;
  *out = &attr_;
  return S_OK;
}

HRESULT TypeLibraryObject::GetTypeComp(ITypeComp** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT TypeLibraryObject::GetDocumentation(INT index, BSTR* name, BSTR* doc, DWORD* helpContext,
                                            BSTR* helpFile) {
  const std::string* n = &desc_->name;
  const std::string* h = &desc_->help;
  if (index >= 0) {
    if (static_cast<size_t>(index) >= desc_->types.size()) return TYPE_E_ELEMENTNOTFOUND;
    n = &desc_->types[static_cast<size_t>(index)].name;
    h = &desc_->types[static_cast<size_t>(index)].help;
  }
  if (name) *name = AllocBstrUtf8(*n);
  if (doc) *doc = h->empty() ? nullptr : AllocBstrUtf8(*h);
  if (helpContext) *helpContext = 0;
  if (helpFile) *helpFile = nullptr;
  return S_OK;
}

HRESULT TypeLibraryObject::IsName(LPOLESTR name, ULONG, BOOL* found) {
  if (!name || !found) return E_INVALIDARG;
  *found = FALSE;
  std::string folded = FoldName(std::u16string_view(name));
  auto match = [&](const std::string& candidate) {
    if (FoldName(candidate) != folded) return false;
    std::u16string exact = win::Utf8ToWide(candidate);
    if (exact.size() == std::char_traits<char16_t>::length(name))
      std::memcpy(name, exact.data(), exact.size() * sizeof(char16_t));  // the library's own spelling
    *found = TRUE;
    return true;
  };
  for (const auto& t : desc_->types) {
    if (match(t.name)) return S_OK;
    for (const auto& m : t.members)
      if (match(m.name)) return S_OK;
    for (const auto& v : t.values)
      if (match(v.name)) return S_OK;
  }
  return S_OK;
}

HRESULT TypeLibraryObject::FindName(LPOLESTR name, ULONG, ITypeInfo** infos, MEMBERID* ids, USHORT* count) {
  if (!name || !infos || !ids || !count) return E_INVALIDARG;
  std::string folded = FoldName(std::u16string_view(name));
  USHORT n = 0;
  for (size_t i = 0; i < desc_->types.size() && n < *count; ++i) {
    const TypeDesc& t = desc_->types[i];
    MEMBERID id = DISPID_UNKNOWN;
    bool hit = FoldName(t.name) == folded;
    if (hit) id = MEMBERID_NIL;
    for (const auto& m : t.members)
      if (!hit && FoldName(m.name) == folded) {
        hit = true;
        id = m.id;
      }
    if (!hit) continue;
    GetTypeInfo(static_cast<UINT>(i), &infos[n]);
    ids[n++] = id;
  }
  *count = n;
  return S_OK;
}

TypeInfo* TypeLibraryObject::Resolve(HREFTYPE href) {
  if (href == kHrefIUnknown) return unknownInfo_.get();
  if (href == kHrefIDispatch) return dispatchInfo_.get();
  if (href & kHrefVtableView) {
    size_t i = href & ~kHrefVtableView;
    return i < vtableInfos_.size() ? vtableInfos_[i].get() : nullptr;
  }
  return href < infos_.size() ? infos_[href].get() : nullptr;
}

int TypeLibraryObject::IndexOfName(const std::string& name) const {
  std::string folded = FoldName(name);
  for (size_t i = 0; i < desc_->types.size(); ++i)
    if (FoldName(desc_->types[i].name) == folded) return static_cast<int>(i);
  return -1;
}

}  // namespace zelora::com::typelib

namespace zelora::com {

HRESULT CreateTypeLib(LibraryDesc desc, ITypeLib** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  typelib::CheckAndResolve(desc);
  auto shared = std::make_shared<const LibraryDesc>(std::move(desc));
  auto* lib = new typelib::TypeLibraryObject(std::move(shared));
  lib->AddRef();
  *out = lib;
  return S_OK;
}

}  // namespace zelora::com
