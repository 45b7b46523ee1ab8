// In-process servers: the class-object table of a server library, its lock count, self-registration and
// the four standard exports.
//
//   // In one source file of the server library:
//   struct OrvDaxModule {
//     static zelora::com::ServerModule& The();
//   };
//   zelora::com::ServerModule& OrvDaxModule::The() {
//     static zelora::com::ServerModule module({
//         zelora::com::ServerClass<CoDaxPacket>(CLSID_CoDaxPacket, kPacketScript),
//         zelora::com::ServerClass<CoDaxBrowser>(CLSID_CoDaxBrowser, kBrowserScript,
//                                                {CATID_SafeForScripting, CATID_SafeForInitializing}),
//     }, &OrvDaxTypeLib);
//     return module;
//   }
//   ZELORA_SERVER_EXPORTS(OrvDaxModule::The())
//
//   class CoDaxPacket : public Implements<Dispatch<IDaxPacket, OrvDaxTypeLib>> {
//     ModuleLock lock_{OrvDaxModule::The()};   // counts as a lock of the module while the object lives
//   };
//
// - DllGetClassObject: E_POINTER for a null result pointer; CLASS_E_CLASSNOTAVAILABLE (with a null result)
//   for a class that is not in the table; otherwise the class's factory, made on first request under a lock
//   and cached until the module goes, asked for the requested interface.
// - Factories create instances through the class's creator (CreateInstanceOf: plain, or aggregated when an
//   outer unknown is given), so FinalConstruct runs before the interface is handed out; LockServer adds and
//   removes one lock.
// - DllCanUnloadNow: S_OK when the lock count is 0 and nobody outside holds the module's type library (its
//   code serves that library's calls), else S_FALSE. Every object of the server must hold a ModuleLock for
//   its lifetime.
// - DllRegisterServer runs each class's registration script (com/registrar.h) in table order, then registers
//   its implemented categories, then the type library (with the module's path and folder); it answers the
//   first failure, or the result of the type-library registration. DllUnregisterServer undoes the same in the
//   same order, ignoring failures, and answers S_OK.
// - Substitutions in scripts: MODULE (the full path of the server library), CLSID (the entry's class
//   identifier, braced upper-case), LIBID (the type library's identifier, when there is one), plus any given
//   to the module.
// - The module's path is the file the server library was loaded from (found from the module object's own
//   address, so the library needs no entry point).
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "com/categories.h"
#include "com/object.h"
#include "com/registrar.h"
#include "com/typeinfo.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::com {

struct ClassEntry {
  CLSID clsid = CLSID_NULL;
  std::string script;             // registration script; empty for none
  std::vector<CATID> categories;  // implemented categories
  HRESULT (*create)(IUnknown* outer, REFIID iid, void** ppv) = nullptr;
};

template <class T>
ClassEntry ServerClass(REFCLSID clsid, std::string script = {}, std::vector<CATID> categories = {}) {
  ClassEntry e;
  e.clsid = clsid;
  e.script = std::move(script);
  e.categories = std::move(categories);
  e.create = [](IUnknown* outer, REFIID iid, void** ppv) { return CreateInstanceOf<T>(outer, iid, ppv); };
  return e;
}

class ServerModule {
 public:
  explicit ServerModule(std::vector<ClassEntry> classes, const TypeLibrary& (*typeLibrary)() = nullptr,
                        Substitutions substitutions = {});
  ~ServerModule();
  ServerModule(const ServerModule&) = delete;
  ServerModule& operator=(const ServerModule&) = delete;

  LONG Lock() { return ++locks_; }
  LONG Unlock() { return --locks_; }
  LONG LockCount() const { return locks_.load(); }

  HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** ppv);
  HRESULT CanUnloadNow();
  HRESULT RegisterServer();
  HRESULT UnregisterServer();
  HRESULT GetTypeLib(ITypeLib** out);

  // The full path (UTF-8) of the library this module object lives in, and its handle.
  std::string ModulePath() const;
  HMODULE Instance() const;
  Substitutions SubstitutionsFor(const ClassEntry& entry) const;
  const std::vector<ClassEntry>& Classes() const { return classes_; }

 private:
  std::vector<ClassEntry> classes_;
  std::vector<IClassFactory*> factories_;  // cached, one reference each
  const TypeLibrary& (*typeLibrary_)();
  Substitutions substitutions_;
  std::mutex factoryLock_;
  std::atomic<LONG> locks_{0};
};

// Holds one lock of a server module for its own lifetime (a member or base of every server object).
class ModuleLock {
 public:
  explicit ModuleLock(ServerModule& module) : module_(module) { module_.Lock(); }
  ModuleLock(const ModuleLock& other) : module_(other.module_) { module_.Lock(); }
  ModuleLock& operator=(const ModuleLock&) = delete;
  ~ModuleLock() { module_.Unlock(); }

 private:
  ServerModule& module_;
};

}  // namespace zelora::com

// The exports of a server library, forwarding to its module object.
#define ZELORA_SERVER_EXPORTS(module)                                                              \
  extern "C" ZELORA_API HRESULT DllGetClassObject(REFCLSID c, REFIID i, LPVOID* p) {               \
    return (module).GetClassObject(c, i, p);                                                       \
  }                                                                                                \
  extern "C" ZELORA_API HRESULT DllCanUnloadNow() {                                                \
    return (module).CanUnloadNow();                                                                \
  }                                                                                                \
  extern "C" ZELORA_API HRESULT DllRegisterServer() {                                              \
    return (module).RegisterServer();                                                              \
  }                                                                                                \
  extern "C" ZELORA_API HRESULT DllUnregisterServer() {                                            \
    return (module).UnregisterServer();                                                            \
  }                                                                                                \
  extern "C" ZELORA_API HRESULT ZeloraGetTypeLib(ITypeLib** out) {                                 \
    return (module).GetTypeLib(out);                                                               \
  }                                                                                                \
  static_assert(true, "")

ZELORA_API_END
