// The module table: the executable, libraries loaded with LoadLibrary or by the dynamic linker, and modules
// of providers; DllMain notifications, exports by name and by ordinal (see module.h).
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "FileSupport.h"
#include "win/files.h"
#include "win/module.h"
#include "win/station.h"

namespace zelora::win {

ModuleExtension::~ModuleExtension() = default;

namespace {

struct Module {
  uintptr_t id = 0;
  struct link_map* lm = nullptr;  // null for a provider's module
  void* dl = nullptr;             // a dlopen handle of the library (null for a provider's module)
  std::string path;
  std::vector<std::u16string> names;  // folded file names it answers to in GetModuleHandle
  int loads = 0;                      // LoadLibrary references, each holding one dlopen reference
  bool pinned = false;                // never unloaded: the executable, linked libraries, pinned modules
  bool attached = false;
  uint64_t attachOrder = 0;
  DllEntryProc dllMain = nullptr;
  std::shared_ptr<ModuleExtension> extension;
};

struct ModuleTable {
  static ModuleTable& The();

  std::recursive_mutex mutex;  // the loader lock: DllMain and providers may call back in
  std::map<uintptr_t, std::shared_ptr<Module>> modules;
  uintptr_t next = 0x10000;
  std::vector<std::pair<int, ModuleProvider>> providers;
  int nextProvider = 1;
  uint64_t attachCounter = 0;
  std::shared_ptr<Module> exe;
  // Libraries the layer has brought into the process before: one that the dynamic linker kept loaded after
  // its last FreeLibrary is attached again when it is loaded again.
  std::set<std::string> loadedBefore;
};

ModuleTable& ModuleTable::The() {
  static ModuleTable* table = new ModuleTable;  // never destroyed: modules may be freed from static destructors
  return *table;
}

thread_local std::string tModuleLastError;

HMODULE HandleOf(const Module& m) { return reinterpret_cast<HMODULE>(m.id); }

std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string out(real);
  free(real);
  return out;
}

std::shared_ptr<Module> Insert(ModuleTable& t, std::shared_ptr<Module> m) {
  m->id = t.next;
  t.next += 0x10;
  t.modules.emplace(m->id, m);
  return m;
}

// Called with the lock held.
std::shared_ptr<Module> Executable(ModuleTable& t) {
  if (t.exe) return t.exe;
  auto m = std::make_shared<Module>();
  m->dl = dlopen(nullptr, RTLD_NOW);
  if (m->dl) dlinfo(m->dl, RTLD_DI_LINKMAP, &m->lm);
  m->path = filekit::ExecutablePath();
  m->names.push_back(filekit::FoldName(filekit::BaseName(m->path)));
  m->pinned = true;
  t.exe = Insert(t, m);
  return t.exe;
}

std::shared_ptr<Module> ById(ModuleTable& t, HMODULE h) {
  if (!h) return Executable(t);
  auto it = t.modules.find(reinterpret_cast<uintptr_t>(h));
  return it == t.modules.end() ? nullptr : it->second;
}

std::shared_ptr<Module> ByLinkMap(ModuleTable& t, struct link_map* lm) {
  for (auto& [id, m] : t.modules)
    if (m->lm == lm) return m;
  return nullptr;
}

// The record of a library that is in the process (created, pinned, when the layer has none).
std::shared_ptr<Module> ForLinkMap(ModuleTable& t, struct link_map* lm) {
  auto exe = Executable(t);
  if (lm == exe->lm) return exe;
  if (auto m = ByLinkMap(t, lm)) return m;
  if (!lm->l_name || !*lm->l_name) return nullptr;
  void* dl = dlopen(lm->l_name, RTLD_LAZY | RTLD_NOLOAD);
  if (!dl) return nullptr;
  auto m = std::make_shared<Module>();
  m->lm = lm;
  m->dl = dl;
  m->path = RealPath(lm->l_name);
  m->names.push_back(filekit::FoldName(filekit::BaseName(lm->l_name)));
  m->names.push_back(filekit::FoldName(filekit::BaseName(m->path)));
  m->pinned = true;
  return Insert(t, m);
}

// Whether `address` lies in the object `lm`.
bool Owns(struct link_map* lm, const void* address) {
  Dl_info info;
  struct link_map* owner = nullptr;
  return address && dladdr1(address, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) && owner == lm;
}

// The candidate files for a mapped module name, in search order.
std::vector<std::string> Candidates(const std::string& mapped) {
  if (mapped.find('/') != std::string::npos) {
    return {mapped[0] == '/' ? FullPath(mapped) : FullPath(station::ProgramDir() + "/" + mapped)};
  }
  std::vector<std::string> out{station::ProgramDir() + "/" + mapped};
  std::string exeDir = filekit::ParentOf(filekit::ExecutablePath());
  if (exeDir != station::ProgramDir()) out.push_back(exeDir + "/" + mapped);
  return out;
}

std::string WithoutSo(const std::string& path) {
  return path.size() > 3 && path.compare(path.size() - 3, 3, ".so") == 0 ? path.substr(0, path.size() - 3) : path;
}

void Release(ModuleTable& t, const std::shared_ptr<Module>& m) {
  if (m->loads == 1 && m->attached && m->dllMain) {
    m->attached = false;
    m->dllMain(HandleOf(*m), DLL_PROCESS_DETACH, nullptr);
  }
  --m->loads;
  void* dl = m->dl;
  if (m->loads == 0 && !m->pinned) t.modules.erase(m->id);
  if (dl) dlclose(dl);
}

HMODULE Load(const std::string& name, DWORD flags) {
  ModuleTable& t = ModuleTable::The();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  tModuleLastError.clear();
  if (name.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  const std::string mapped = MapModuleName(name);
  const std::vector<std::string> candidates = Candidates(mapped);
  const bool asData = flags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE |
                               LOAD_LIBRARY_AS_IMAGE_RESOURCE | DONT_RESOLVE_DLL_REFERENCES);

  // Providers first.
  ModuleRequest request{name, candidates.front(), WithoutSo(candidates.front())};
  const std::u16string stemFolded = filekit::FoldName(request.stem);
  for (auto& [id, m] : t.modules) {
    if (!m->lm && filekit::FoldName(m->path) == stemFolded) {
      ++m->loads;
      return HandleOf(*m);
    }
  }
  for (size_t i = 0; i < t.providers.size(); ++i) {
    ModuleProvider provider = t.providers[i].second;  // a copy: a provider may register others
    if (auto ext = provider(request)) {
      auto m = std::make_shared<Module>();
      m->path = request.stem;
      m->names.push_back(filekit::FoldName(filekit::BaseName(request.path)));
      m->loads = 1;
      m->extension = std::move(ext);
      return HandleOf(*Insert(t, m));
    }
  }

  // The library file.
  std::string file;
  for (const auto& c : candidates) {
    std::string p = filekit::MatchCase(c);
    struct stat st;
    if (stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      file = p;
      break;
    }
  }
  if (!file.empty() && RealPath(file) == RealPath(filekit::ExecutablePath())) return HandleOf(*Executable(t));
  const std::string what = file.empty() ? mapped : file;
  if (file.empty() && mapped.find('/') != std::string::npos) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  void* probe = dlopen(what.c_str(), RTLD_NOW | RTLD_NOLOAD);
  const bool wasLoaded = probe != nullptr;
  if (probe) dlclose(probe);
  void* dl = dlopen(what.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    const char* e = dlerror();
    tModuleLastError = e ? e : "";
    DWORD error = ERROR_MOD_NOT_FOUND;
    if (!file.empty()) {
      if (tModuleLastError.find("undefined symbol") != std::string::npos) error = ERROR_PROC_NOT_FOUND;
      else if (tModuleLastError.find("cannot open shared object file") == std::string::npos) error = ERROR_BAD_EXE_FORMAT;
    }
    SetLastError(error);  // a library it needs is missing: ERROR_MOD_NOT_FOUND, as on the platform
    return nullptr;
  }
  struct link_map* lm = nullptr;
  dlinfo(dl, RTLD_DI_LINKMAP, &lm);
  auto m = ByLinkMap(t, lm);
  const bool fresh = !m;
  if (fresh) {
    m = std::make_shared<Module>();
    m->lm = lm;
    m->dl = dl;
    m->path = file.empty() ? RealPath(lm->l_name) : file;
    m->names.push_back(filekit::FoldName(filekit::BaseName(what)));
    m->names.push_back(filekit::FoldName(filekit::BaseName(m->path)));
    Insert(t, m);
  } else if (!m->dl) {
    m->dl = dl;
  }
  ++m->loads;
  const std::string real = RealPath(m->path);
  const bool ours = !wasLoaded || t.loadedBefore.count(real);
  if (fresh && !wasLoaded) t.loadedBefore.insert(real);
  if (fresh && ours && !asData) {
    void* entry = dlsym(dl, "DllMain");
    if (entry && Owns(lm, entry)) {
      m->dllMain = reinterpret_cast<DllEntryProc>(entry);
      m->attached = true;
      m->attachOrder = ++t.attachCounter;
      if (!m->dllMain(HandleOf(*m), DLL_PROCESS_ATTACH, nullptr)) {
        Release(t, m);  // sends DLL_PROCESS_DETACH, as the platform does after a failed attach
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
      }
    }
  }
  return HandleOf(*m);
}

// A module in the process by (mapped) name, or null.
std::shared_ptr<Module> FindByName(ModuleTable& t, const std::string& name) {
  const std::string mapped = MapModuleName(name);
  if (mapped.find('/') != std::string::npos) {
    const std::string full = Candidates(mapped).front();
    const std::string real = RealPath(filekit::MatchCase(full));
    for (auto& [id, m] : t.modules)
      if (m->lm ? RealPath(m->path) == real : filekit::FoldName(m->path) == filekit::FoldName(WithoutSo(full))) return m;
    for (struct link_map* lm = Executable(t)->lm; lm; lm = lm->l_next)
      if (lm->l_name && *lm->l_name && RealPath(lm->l_name) == real) return ForLinkMap(t, lm);
    return nullptr;
  }
  const std::u16string want = filekit::FoldName(mapped);
  for (auto& [id, m] : t.modules)
    if (std::find(m->names.begin(), m->names.end(), want) != m->names.end()) return m;
  for (struct link_map* lm = Executable(t)->lm; lm; lm = lm->l_next) {
    if (!lm->l_name || !*lm->l_name) continue;
    if (filekit::FoldName(filekit::BaseName(lm->l_name)) == want) return ForLinkMap(t, lm);
  }
  return nullptr;
}

HMODULE ModuleHandle(const char* name, bool given) {
  ModuleTable& t = ModuleTable::The();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  if (!given) return HandleOf(*Executable(t));
  auto m = FindByName(t, name);
  if (!m) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return HandleOf(*m);
}

BOOL ModuleHandleEx(DWORD flags, const void* name, bool wide, HMODULE* out) {
  if (!out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *out = nullptr;
  ModuleTable& t = ModuleTable::The();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  std::shared_ptr<Module> m;
  if (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
    Dl_info info;
    struct link_map* lm = nullptr;
    if (name && dladdr1(name, &info, reinterpret_cast<void**>(&lm), RTLD_DL_LINKMAP) && lm) m = ForLinkMap(t, lm);
  } else if (!name) {
    m = Executable(t);
  } else {
    m = FindByName(t, wide ? filekit::ToUtf8(static_cast<const char16_t*>(name))
                           : filekit::ToUtf8(static_cast<const char*>(name)));
  }
  if (!m) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  if (flags & GET_MODULE_HANDLE_EX_FLAG_PIN) {
    m->pinned = true;
  } else if (!(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) && m->loads > 0) {
    if (m->dl) dlopen(m->path.c_str(), RTLD_NOW | RTLD_NOLOAD);  // the reference FreeLibrary will drop
    ++m->loads;
  }
  *out = HandleOf(*m);
  return TRUE;
}

template <class C>
DWORD FileNameOf(HMODULE module, C* buffer, DWORD size) {
  std::string path;
  {
    ModuleTable& t = ModuleTable::The();
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    auto m = ById(t, module);
    if (!m) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    path = m->path;
  }
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::basic_string<C> text = filekit::FromUtf8<C>(path);
  DWORD n = filekit::CopyTruncated<C>(text, buffer, size);
  if (n < text.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  SetLastError(ERROR_SUCCESS);
  return n;
}

}  // namespace

int RegisterModuleProvider(ModuleProvider provider) {
  ModuleTable& t = ModuleTable::The();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  int id = t.nextProvider++;
  t.providers.emplace_back(id, std::move(provider));
  return id;
}

void UnregisterModuleProvider(int id) {
  ModuleTable& t = ModuleTable::The();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  t.providers.erase(std::remove_if(t.providers.begin(), t.providers.end(), [&](const auto& p) { return p.first == id; }),
                    t.providers.end());
}

std::shared_ptr<ModuleExtension> GetModuleExtension(HMODULE module) {
  ModuleTable& t = ModuleTable::The();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  auto m = ById(t, module);
  return m ? m->extension : nullptr;
}

bool SetModuleExtension(HMODULE module, std::shared_ptr<ModuleExtension> extension) {
  ModuleTable& t = ModuleTable::The();
  std::shared_ptr<ModuleExtension> old;  // released outside the lock
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  auto m = ById(t, module);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  old = std::move(m->extension);
  m->extension = std::move(extension);
  return true;
}

std::string LastModuleError() { return tModuleLastError; }

void DetachModulesAtExit() {
  ModuleTable& t = ModuleTable::The();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  std::vector<std::shared_ptr<Module>> attached;
  for (auto& [id, m] : t.modules)
    if (m->attached && m->dllMain) attached.push_back(m);
  std::sort(attached.begin(), attached.end(), [](const auto& a, const auto& b) { return a->attachOrder > b->attachOrder; });
  for (auto& m : attached) {
    m->attached = false;
    m->dllMain(HandleOf(*m), DLL_PROCESS_DETACH, reinterpret_cast<LPVOID>(1));
  }
}

}  // namespace zelora::win

using namespace zelora::win;

HMODULE LoadLibraryA(LPCSTR name) { return Load(filekit::ToUtf8(name), 0); }
HMODULE LoadLibraryW(LPCWSTR name) { return Load(filekit::ToUtf8(name), 0); }
HMODULE LoadLibraryExA(LPCSTR name, HANDLE, DWORD flags) { return Load(filekit::ToUtf8(name), flags); }
HMODULE LoadLibraryExW(LPCWSTR name, HANDLE, DWORD flags) { return Load(filekit::ToUtf8(name), flags); }

BOOL FreeLibrary(HMODULE module) {
  ModuleTable& t = ModuleTable::The();
  std::shared_ptr<Module> m;
  {
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    m = module ? ById(t, module) : nullptr;
    if (!m) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (m->loads == 0) return TRUE;  // the executable or a module the layer did not load
    Release(t, m);
  }
  return TRUE;  // a provider's extension goes with `m` here, outside the lock
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  ModuleTable& t = ModuleTable::The();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  auto m = ById(t, module);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!name || !m->dl || !m->lm) {
    SetLastError(name ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (IS_INTRESOURCE(name)) {
    const WORD ordinal = LOWORD(reinterpret_cast<ULONG_PTR>(name));
    void* table = dlsym(m->dl, "zelora_ordinals");
    if (ordinal && table && Owns(m->lm, table)) {
      for (const ZeloraOrdinal* e = static_cast<const ZeloraOrdinal*>(table); e->ordinal || e->function; ++e)
        if (e->ordinal == ordinal && e->function) return e->function;
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* symbol = dlsym(m->dl, name);
  if (!symbol || !Owns(m->lm, symbol)) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

HMODULE GetModuleHandleA(LPCSTR name) { return ModuleHandle(filekit::ToUtf8(name).c_str(), name != nullptr); }
HMODULE GetModuleHandleW(LPCWSTR name) { return ModuleHandle(filekit::ToUtf8(name).c_str(), name != nullptr); }

BOOL GetModuleHandleExA(DWORD flags, LPCSTR name, HMODULE* module) { return ModuleHandleEx(flags, name, false, module); }
BOOL GetModuleHandleExW(DWORD flags, LPCWSTR name, HMODULE* module) {
  return ModuleHandleEx(flags, name, !(flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS), module);
}

namespace zelora::win {

void NameExecutable(const std::string& path) {
  ModuleTable& t = ModuleTable::The();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  Executable(t)->path = path;
}

}  // namespace zelora::win

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) { return FileNameOf(module, buffer, size); }
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) { return FileNameOf(module, buffer, size); }

BOOL DisableThreadLibraryCalls(HMODULE) { return TRUE; }
