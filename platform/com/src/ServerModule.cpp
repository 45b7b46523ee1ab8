// The class-object table, lock count and self-registration of an in-process server.
#include <climits>
#include <cstdlib>
#include <dlfcn.h>

#include "com/server.h"
#include "com/typelibreg.h"
#include "win/module.h"
#include "win/text.h"

namespace zelora::com {
namespace {

class ClassFactory : public Implements<IClassFactory> {
 public:
  ClassFactory(ServerModule* module, HRESULT (*create)(IUnknown*, REFIID, void**)) : module_(module), create_(create) {}
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    return create_ ? create_(outer, iid, ppv) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock)
      module_->Lock();
    else
      module_->Unlock();
    return S_OK;
  }

 private:
  ServerModule* module_;
  HRESULT (*create_)(IUnknown*, REFIID, void**);
};

}  // namespace

ServerModule::ServerModule(std::vector<ClassEntry> classes, const TypeLibrary& (*typeLibrary)(),
                           Substitutions substitutions)
    : classes_(std::move(classes)),
      factories_(classes_.size(), nullptr),
      typeLibrary_(typeLibrary),
      substitutions_(std::move(substitutions)) {}

ServerModule::~ServerModule() {
  for (IClassFactory*& f : factories_) {
    if (f) f->Release();
    f = nullptr;
  }
}

HRESULT ServerModule::GetClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  for (size_t i = 0; i < classes_.size(); ++i) {
    if (classes_[i].clsid != clsid) continue;
    {
      std::lock_guard<std::mutex> lock(factoryLock_);
      if (!factories_[i]) {
        ComPtr<ClassFactory> f = Make<ClassFactory>(this, classes_[i].create);
        if (!f) return E_OUTOFMEMORY;
        factories_[i] = f.Detach();
      }
    }
    return factories_[i]->QueryInterface(iid, ppv);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ServerModule::CanUnloadNow() {
  if (locks_.load() != 0) return S_FALSE;
  if (typeLibrary_) {
    // The library's code answers the calls of its type information: it stays while others hold any of it.
    ITypeLib* lib = typeLibrary_().Get();
    lib->AddRef();
    if (lib->Release() > 1) return S_FALSE;
  }
  return S_OK;
}

HRESULT ServerModule::GetTypeLib(ITypeLib** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!typeLibrary_) return TYPE_E_CANTLOADLIBRARY;
  *out = typeLibrary_().Get();
  (*out)->AddRef();
  return S_OK;
}

std::string ServerModule::ModulePath() const {
  Dl_info info{};
  if (!dladdr(this, &info) || !info.dli_fname) return {};
  char resolved[PATH_MAX];
  if (realpath(info.dli_fname, resolved)) return resolved;
  return info.dli_fname;
}

HMODULE ServerModule::Instance() const {
  HMODULE h = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(this), &h);
  return h;
}

Substitutions ServerModule::SubstitutionsFor(const ClassEntry& entry) const {
  Substitutions subs = substitutions_;
  subs["MODULE"] = ModulePath();
  subs["CLSID"] = GuidToString(entry.clsid);
  if (typeLibrary_) subs["LIBID"] = GuidToString(typeLibrary_().Description().guid);
  return subs;
}

HRESULT ServerModule::RegisterServer() {
  const std::string path = ModulePath();
  if (path.empty()) return E_UNEXPECTED;
  ComPtr<ICatRegister> categories;
  for (const ClassEntry& entry : classes_) {
    if (!entry.script.empty()) {
      HRESULT hr = RunRegistrationScript(entry.script, true, SubstitutionsFor(entry));
      if (FAILED(hr)) return hr;
    }
    if (!entry.categories.empty()) {
      if (!categories) {
        HRESULT hr = CreateCategoryManager(IID_ICatRegister, categories.OutVoid());
        if (FAILED(hr)) return hr;
      }
      std::vector<CATID> ids = entry.categories;
      HRESULT hr = categories->RegisterClassImplCategories(entry.clsid, static_cast<ULONG>(ids.size()), ids.data());
      if (FAILED(hr)) return hr;
    }
  }
  if (!typeLibrary_) return S_OK;
  std::u16string widePath = win::Utf8ToWide(path);
  std::u16string folder = widePath.substr(0, widePath.rfind(u'/'));
  return RegisterTypeLib(typeLibrary_().Get(), widePath.c_str(), folder.c_str());
}

HRESULT ServerModule::UnregisterServer() {
  ComPtr<ICatRegister> categories;
  CreateCategoryManager(IID_ICatRegister, categories.OutVoid());
  for (const ClassEntry& entry : classes_) {
    if (!entry.script.empty()) RunRegistrationScript(entry.script, false, SubstitutionsFor(entry));
    if (!entry.categories.empty() && categories) {
      std::vector<CATID> ids = entry.categories;
      categories->UnRegisterClassImplCategories(entry.clsid, static_cast<ULONG>(ids.size()), ids.data());
    }
  }
  if (typeLibrary_) {
    const LibraryDesc& d = typeLibrary_().Description();
    UnRegisterTypeLib(d.guid, d.major, d.minor, d.lcid, SYS_WIN32);
  }
  return S_OK;
}

}  // namespace zelora::com
