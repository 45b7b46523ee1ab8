// Apartments, creation by class identifier through the registry, and the in-process servers this process
// loaded for it.
#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "RegistryAccess.h"
#include "com/categories.h"
#include "com/object.h"
#include "com/runtime.h"
#include "win/module.h"
#include "win/text.h"

namespace zelora::com {
namespace {

struct ThreadApartment {
  int count = 0;
  bool multithreaded = false;
};
thread_local ThreadApartment tApartment;
std::atomic<int> gInitializedThreads{0};

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
using CanUnloadNowFn = HRESULT (*)();

struct Server {
  HMODULE module = nullptr;
  GetClassObjectFn getClassObject = nullptr;
  CanUnloadNowFn canUnloadNow = nullptr;
};

// The servers this process loaded, by the path they were registered with. The lock is held while a server is
// asked for a class object, so that it is not unloaded meanwhile; it is recursive because a server may create
// objects of other servers while it answers.
struct LoadedServers {
  std::recursive_mutex lock;
  std::map<std::u16string, Server> byPath;

  static LoadedServers& The() {
    static auto* servers = new LoadedServers;
    return *servers;
  }
};

// The class object of the built-in category manager.
class BuiltinFactory : public Implements<IClassFactory> {
 public:
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return CreateCategoryManager(iid, ppv);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

HRESULT LoadServer(const std::u16string& path, Server* out) {
  auto& servers = LoadedServers::The().byPath;
  if (auto it = servers.find(path); it != servers.end()) {
    *out = it->second;
    return S_OK;
  }
  HMODULE module = LoadLibraryW(path.c_str());
  if (!module) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
  Server s;
  s.module = module;
  s.getClassObject = reinterpret_cast<GetClassObjectFn>(GetProcAddress(module, "DllGetClassObject"));
  s.canUnloadNow = reinterpret_cast<CanUnloadNowFn>(GetProcAddress(module, "DllCanUnloadNow"));
  if (!s.getClassObject) {
    FreeLibrary(module);
    return CO_E_ERRORINDLL;
  }
  servers.emplace(path, s);
  *out = s;
  return S_OK;
}

std::u16string ClassKey(REFCLSID clsid) { return u"CLSID\\" + GuidToWide(clsid); }

}  // namespace

bool IsComInitialized() { return tApartment.count > 0; }

size_t LoadedServerCount() {
  std::lock_guard<std::recursive_mutex> lock(LoadedServers::The().lock);
  return LoadedServers::The().byPath.size();
}

}  // namespace zelora::com

using namespace zelora::com;

HRESULT CoInitializeEx(LPVOID, DWORD coinit) {
  const bool mta = (coinit & COINIT_APARTMENTTHREADED) == 0;
  if (tApartment.count > 0) {
    if (tApartment.multithreaded != mta) return RPC_E_CHANGED_MODE;
    ++tApartment.count;
    return S_FALSE;
  }
  tApartment.count = 1;
  tApartment.multithreaded = mta;
  ++gInitializedThreads;
  return S_OK;
}

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

HRESULT OleInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() {
  if (tApartment.count == 0) return;
  if (--tApartment.count > 0) return;
  if (--gInitializedThreads == 0) CoFreeUnusedLibraries();
}

void OleUninitialize() { CoUninitialize(); }

HRESULT CoGetClassObject(REFCLSID clsid, DWORD, LPVOID, REFIID iid, LPVOID* ppv) {
  if (!ppv) return E_INVALIDARG;
  *ppv = nullptr;
  if (!IsComInitialized()) return CO_E_NOTINITIALIZED;
  if (clsid == CLSID_StdComponentCategoriesMgr) {
    ComPtr<BuiltinFactory> f = Make<BuiltinFactory>();
    return f ? f->QueryInterface(iid, ppv) : E_OUTOFMEMORY;
  }
  std::u16string path;
  LONG r = zelora::win::RegistryReadString(HKEY_CLASSES_ROOT, ClassKey(clsid) + u"\\InprocServer32", u"", &path);
  if (r == ERROR_FILE_NOT_FOUND || (r == ERROR_SUCCESS && path.empty())) return REGDB_E_CLASSNOTREG;
  if (r != ERROR_SUCCESS) return REGDB_E_READREGDB;
  std::lock_guard<std::recursive_mutex> lock(LoadedServers::The().lock);
  Server server;
  HRESULT hr = LoadServer(path, &server);
  if (FAILED(hr)) return hr;
  return server.getClassObject(clsid, iid, ppv);
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  ComPtr<IClassFactory> factory;
  HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, factory.OutVoid());
  if (FAILED(hr)) return hr;
  return factory->CreateInstance(outer, iid, ppv);
}

void CoFreeUnusedLibraries() {
  std::lock_guard<std::recursive_mutex> lock(LoadedServers::The().lock);
  auto& servers = LoadedServers::The().byPath;
  for (auto it = servers.begin(); it != servers.end();) {
    if (it->second.canUnloadNow && it->second.canUnloadNow() == S_OK) {
      HMODULE module = it->second.module;
      it = servers.erase(it);
      FreeLibrary(module);
    } else {
      ++it;
    }
  }
}

void CoFreeUnusedLibrariesEx(DWORD, DWORD) { CoFreeUnusedLibraries(); }

HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid) {
  if (!progId || !clsid) return E_INVALIDARG;
  *clsid = CLSID_NULL;
  std::u16string name(progId);
  // A ProgID names one key under HKEY_CLASSES_ROOT; CurVer is followed a few levels at most.
  for (int depth = 0; depth < 4; ++depth) {
    if (name.empty() || name.size() > 255 || name.find(u'\\') != std::u16string::npos) return CO_E_CLASSSTRING;
    std::u16string text;
    if (zelora::win::RegistryReadString(HKEY_CLASSES_ROOT, name + u"\\CLSID", u"", &text) == ERROR_SUCCESS) {
      auto g = ParseGuid(std::u16string_view(text));
      if (!g) return REGDB_E_INVALIDVALUE;
      *clsid = *g;
      return S_OK;
    }
    std::u16string next;
    if (zelora::win::RegistryReadString(HKEY_CLASSES_ROOT, name + u"\\CurVer", u"", &next) != ERROR_SUCCESS)
      return CO_E_CLASSSTRING;
    name = next;
  }
  return CO_E_CLASSSTRING;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId) {
  if (!progId) return E_INVALIDARG;
  *progId = nullptr;
  std::u16string text;
  LONG r = zelora::win::RegistryReadString(HKEY_CLASSES_ROOT, ClassKey(clsid) + u"\\ProgID", u"", &text);
  if (r != ERROR_SUCCESS || text.empty()) return REGDB_E_CLASSNOTREG;
  auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
  if (!out) return E_OUTOFMEMORY;
  std::char_traits<char16_t>::copy(out, text.c_str(), text.size() + 1);
  *progId = out;
  return S_OK;
}
