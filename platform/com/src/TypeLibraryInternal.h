// Internals of the table-driven type libraries: the ITypeLib object and the ITypeInfo objects it owns.
// The type-information objects share the library's reference count (each AddRef/Release goes to the
// library), so a type information keeps its library alive and there is no cycle between them.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "com/typeinfo.h"

namespace zelora::com::typelib {

class TypeLibraryObject;

// Reference types: a library type by index, the virtual-table view of a dual interface, and the two
// standard interfaces every library refers to.
constexpr HREFTYPE kHrefVtableView = 0x40000000u;
constexpr HREFTYPE kHrefIUnknown = 0x7FFF0001u;
constexpr HREFTYPE kHrefIDispatch = 0x7FFF0002u;

// Lower-case ASCII folding for name lookups.
std::string FoldName(std::u16string_view name);
std::string FoldName(const std::string& name);

class TypeInfo final : public ITypeInfo {
 public:
  enum class View { kMain, kVtable, kBuiltin };
  TypeInfo(TypeLibraryObject* lib, int index, View view);
  // A standard interface (IUnknown or IDispatch) known by name only.
  TypeInfo(TypeLibraryObject* lib, const GUID& guid, const char* name, HREFTYPE base);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE GetTypeAttr(TYPEATTR** out) override;
  HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** out) override;
  HRESULT STDMETHODCALLTYPE GetFuncDesc(UINT index, FUNCDESC** out) override;
  HRESULT STDMETHODCALLTYPE GetVarDesc(UINT index, VARDESC** out) override;
  HRESULT STDMETHODCALLTYPE GetNames(MEMBERID memid, BSTR* names, UINT maxNames, UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetRefTypeOfImplType(UINT index, HREFTYPE* out) override;
  HRESULT STDMETHODCALLTYPE GetImplTypeFlags(UINT index, INT* out) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(PVOID instance, MEMBERID memid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* excep, UINT* argErr) override;
  HRESULT STDMETHODCALLTYPE GetDocumentation(MEMBERID memid, BSTR* name, BSTR* doc, DWORD* helpContext,
                                             BSTR* helpFile) override;
  HRESULT STDMETHODCALLTYPE GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) override;
  HRESULT STDMETHODCALLTYPE GetRefTypeInfo(HREFTYPE href, ITypeInfo** out) override;
  HRESULT STDMETHODCALLTYPE AddressOfMember(MEMBERID, INVOKEKIND, PVOID*) override;
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, PVOID*) override;
  HRESULT STDMETHODCALLTYPE GetMops(MEMBERID, BSTR*) override;
  HRESULT STDMETHODCALLTYPE GetContainingTypeLib(ITypeLib** lib, UINT* index) override;
  void STDMETHODCALLTYPE ReleaseTypeAttr(TYPEATTR*) override {}
  void STDMETHODCALLTYPE ReleaseFuncDesc(FUNCDESC*) override {}
  void STDMETHODCALLTYPE ReleaseVarDesc(VARDESC*) override {}

  // Builds the descriptions (after every type of the library exists).
  void Prepare();

 private:
  const TypeDesc* Desc() const;
  void FillTypeDesc(const TypeRef& ref, int extraPointers, TYPEDESC* out);
  HRESULT InvokeMember(const MemberDesc& m, void* instance, DISPPARAMS* params, VARIANT* result, UINT* argErr,
                       bool* memberCalled);

  TypeLibraryObject* lib_;
  int index_;  // in the library, -1 for a standard interface
  View view_;
  GUID builtinGuid_{};
  std::string builtinName_;
  HREFTYPE builtinBase_ = 0;

  TYPEATTR attr_{};
  std::vector<FUNCDESC> funcs_;
  std::vector<int> funcMember_;  // the member behind each FUNCDESC
  std::vector<VARDESC> vars_;
  std::deque<std::vector<ELEMDESC>> elemStore_;
  std::deque<TYPEDESC> typeStore_;
  std::deque<VARIANT> valueStore_;
  std::multimap<DISPID, int> byId_;               // member indices by DISPID
  std::unordered_map<std::string, DISPID> byName_;  // folded member name -> DISPID
};

class TypeLibraryObject final : public ITypeLib {
 public:
  explicit TypeLibraryObject(std::shared_ptr<const LibraryDesc> desc);
  ~TypeLibraryObject();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  UINT STDMETHODCALLTYPE GetTypeInfoCount() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, ITypeInfo** out) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoType(UINT index, TYPEKIND* out) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** out) override;
  HRESULT STDMETHODCALLTYPE GetLibAttr(TLIBATTR** out) override;
  HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** out) override;
  HRESULT STDMETHODCALLTYPE GetDocumentation(INT index, BSTR* name, BSTR* doc, DWORD* helpContext,
                                             BSTR* helpFile) override;
  HRESULT STDMETHODCALLTYPE IsName(LPOLESTR name, ULONG hash, BOOL* found) override;
  HRESULT STDMETHODCALLTYPE FindName(LPOLESTR name, ULONG hash, ITypeInfo** infos, MEMBERID* ids,
                                     USHORT* count) override;
  void STDMETHODCALLTYPE ReleaseTLibAttr(TLIBATTR*) override {}

  const LibraryDesc& Desc() const { return *desc_; }
  TypeInfo* Info(int index) { return infos_[static_cast<size_t>(index)].get(); }
  TypeInfo* VtableInfo(int index) { return vtableInfos_[static_cast<size_t>(index)].get(); }
  TypeInfo* Resolve(HREFTYPE href);
  int IndexOfName(const std::string& name) const;

 private:
  std::atomic<ULONG> refs_{0};
  std::shared_ptr<const LibraryDesc> desc_;
  TLIBATTR attr_{};
  std::vector<std::unique_ptr<TypeInfo>> infos_;
  std::vector<std::unique_ptr<TypeInfo>> vtableInfos_;  // dual interfaces only (else null)
  std::unique_ptr<TypeInfo> unknownInfo_, dispatchInfo_;
};

// Checks a description and resolves its type references (throws std::logic_error on a broken table).
void CheckAndResolve(LibraryDesc& desc);

}  // namespace zelora::com::typelib
