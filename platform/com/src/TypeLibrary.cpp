// The holder of a table-described type library, and the generic IDispatch entry points.
#include "TypeLibraryInternal.h"

namespace zelora::com {

TypeLibrary::TypeLibrary(const tlb::Library& library) : TypeLibrary(library.desc) {}

TypeLibrary::TypeLibrary(LibraryDesc desc) {
  HRESULT hr = CreateTypeLib(std::move(desc), &lib_);
  if (FAILED(hr)) throw std::bad_alloc();
}

TypeLibrary::~TypeLibrary() {
  if (lib_) lib_->Release();
}

ITypeInfo* TypeLibrary::InfoOf(REFGUID guid) const {
  ITypeInfo* info = nullptr;
  if (FAILED(lib_->GetTypeInfoOfGuid(guid, &info))) return nullptr;
  info->Release();  // shares the library's count, which this holder keeps above zero
  return info;
}

const LibraryDesc& TypeLibrary::Description() const {
  return static_cast<typelib::TypeLibraryObject*>(lib_)->Desc();
}

HRESULT DispatchGetIDsOfNames(ITypeInfo* info, REFIID riid, LPOLESTR* names, UINT count, DISPID* ids) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (!info) return E_UNEXPECTED;
  return info->GetIDsOfNames(names, count, ids);
}

HRESULT DispatchInvoke(ITypeInfo* info, void* itf, DISPID id, REFIID riid, WORD flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO* excep, UINT* argErr) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (!info) return E_UNEXPECTED;
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  return info->Invoke(itf, id, flags, params ? params : &none, result, excep, argErr);
}

}  // namespace zelora::com
