// Modules: the executable, shared libraries loaded by name, exports by name and by ordinal, and a hook for
// other layers that stand in modules of their own (resource bundles).
//
// Where Linux differs, this layer decides:
// - Names. LoadLibrary and GetModuleHandle take the system's module names and map them (files.h:
//   MapModuleName): '\' becomes '/', "X.dll" is "X.so", "X.exe" is "X", a name without an extension gets
//   ".so". A name with a folder is taken relative to the program folder (or as given when absolute); a bare
//   name is looked up in the program folder, then in the folder of the executable, then by the dynamic
//   linker's own search. Names match case-insensitively where the exact file does not exist. Modules are
//   never taken from the data folder.
// - HMODULE values are opaque numbers of the layer's module table (never reused), one per loaded module. The
//   executable has one too (GetModuleHandle(NULL)). Libraries that the dynamic linker loaded (linked ones)
//   get theirs on first use by GetModuleHandle or GetModuleHandleEx, and stay loaded from then on.
// - Reference counting: every LoadLibrary adds one reference (and one dlopen reference), every FreeLibrary
//   drops one; the library is closed (dlclose) with its last reference. FreeLibrary of the executable or of a
//   module the layer did not load does nothing and succeeds.
// - DllMain. A library that exports `extern "C" BOOL DllMain(HINSTANCE, DWORD reason, LPVOID reserved)`
//   gets DLL_PROCESS_ATTACH (reserved null) when LoadLibrary brings it into the process, and
//   DLL_PROCESS_DETACH (reserved null) when its last FreeLibrary takes it out; ExitProcess sends
//   DLL_PROCESS_DETACH (reserved non-null) to the libraries still attached, latest first. DLL_THREAD_ATTACH
//   and DLL_THREAD_DETACH are never sent. A DllMain that answers FALSE to DLL_PROCESS_ATTACH gets
//   DLL_PROCESS_DETACH at once and LoadLibrary fails with ERROR_DLL_INIT_FAILED. A library that was already
//   in the process when LoadLibrary came (linked to the executable) initialised itself with its constructors
//   and gets no DllMain calls. LoadLibraryEx with LOAD_LIBRARY_AS_DATAFILE(_EXCLUSIVE),
//   LOAD_LIBRARY_AS_IMAGE_RESOURCE or DONT_RESOLVE_DLL_REFERENCES calls no DllMain. DllMain runs under the
//   layer's loader lock, which is re-entrant (a DllMain may call LoadLibrary).
// - Exports. GetProcAddress finds only what the module itself defines: a symbol that dlsym finds in a
//   library the module depends on is not an export of the module (ERROR_PROC_NOT_FOUND).
// - Ordinals. A library that exports by ordinal defines a table, ended by {0, nullptr}:
//
//       ZELORA_ORDINAL_TABLE = {
//           {1, ZELORA_ORDINAL_ENTRY(Initialise)},
//           {7, ZELORA_ORDINAL_ENTRY(Speak)},
//           {0, nullptr},
//       };
//
//   which declares `extern "C" const ZeloraOrdinal zelora_ordinals[]`. GetProcAddress(h,
//   MAKEINTRESOURCE(n)) answers the function of ordinal n from the module's own table.
// - GetModuleFileName answers the real Linux path: for the executable /proc/self/exe resolved (its name
//   stays as built, "zel", never "zel.exe"); for a library the path it was loaded from, resolved; for a
//   module of a provider (below) the path the provider was asked for, without the module extension.
//   A path that does not fit is cut to size - 1 characters with ERROR_INSUFFICIENT_BUFFER; the answer is
//   then `size`, as on the platform.
// - Providers. Another layer can stand in for modules that are not shared libraries: RegisterModuleProvider
//   adds a callback that LoadLibrary asks first, before it looks for a library file. A provider that takes
//   the name answers a ModuleExtension (any object of its own); LoadLibrary then makes an HMODULE for it
//   (one per path, reference-counted like a library), and GetModuleExtension gives the object back to the
//   layer when the system hands it that HMODULE. SetModuleExtension attaches an object to any module (the
//   executable, a library). GetProcAddress on a provider's module finds nothing; FreeLibrary drops the
//   object with the last reference.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

#ifndef ERROR_DLL_INIT_FAILED
#define ERROR_DLL_INIT_FAILED 1114L
#endif

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008
#define LOAD_LIBRARY_AS_IMAGE_RESOURCE 0x00000020
#define LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE 0x00000040

#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004

// The generic function pointer of GetProcAddress. It has no parameters and returns nothing so that a cast to
// the real function type is allowed without warnings; always cast before calling.
typedef void (*FARPROC)();
typedef BOOL(WINAPI* DllEntryProc)(HINSTANCE instance, DWORD reason, LPVOID reserved);

// One entry of a library's ordinal table (see above).
struct ZeloraOrdinal {
  WORD ordinal;
  FARPROC function;
};
#define ZELORA_ORDINAL_TABLE extern "C" ZELORA_API const ZeloraOrdinal zelora_ordinals[]
#define ZELORA_ORDINAL_ENTRY(fn) reinterpret_cast<FARPROC>(&fn)

namespace zelora::win {

// Data that another layer attaches to a module.
class ModuleExtension {
 public:
  virtual ~ModuleExtension();
};

struct ModuleRequest {
  std::string name;  // as the system gave it, UTF-8
  std::string path;  // the mapped absolute path of the library it would load (".../zelres.so")
  std::string stem;  // the same without the module extension (".../zelres")
};

// Answers an extension to take the module, or null to leave it to the next provider and the library search.
using ModuleProvider = std::function<std::shared_ptr<ModuleExtension>(const ModuleRequest& request)>;

// Returns an id for UnregisterModuleProvider.
int RegisterModuleProvider(ModuleProvider provider);
void UnregisterModuleProvider(int id);

// The extension of a module (null when none, or for an invalid handle).
std::shared_ptr<ModuleExtension> GetModuleExtension(HMODULE module);
// Attaches (or, with null, removes) an extension; false for an invalid handle.
bool SetModuleExtension(HMODULE module, std::shared_ptr<ModuleExtension> extension);

// The dynamic linker's message about the last failed LoadLibrary of the calling thread ("" when none).
std::string LastModuleError();

// A process that stands in for another program (a bridge that mirrors an application) names that program's
// file: GetModuleFileName(NULL) answers `path` from then on. Finding modules by name is not changed.
void NameExecutable(const std::string& path);

// Sends DLL_PROCESS_DETACH to the libraries still attached (done by ExitProcess).
void DetachModulesAtExit();

}  // namespace zelora::win

HMODULE LoadLibraryA(LPCSTR name);
HMODULE LoadLibraryW(LPCWSTR name);
HMODULE LoadLibraryExA(LPCSTR name, HANDLE file, DWORD flags);
HMODULE LoadLibraryExW(LPCWSTR name, HANDLE file, DWORD flags);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
HMODULE GetModuleHandleA(LPCSTR name);
HMODULE GetModuleHandleW(LPCWSTR name);
// With GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, `name` is an address inside the module.
BOOL GetModuleHandleExA(DWORD flags, LPCSTR name, HMODULE* module);
BOOL GetModuleHandleExW(DWORD flags, LPCWSTR name, HMODULE* module);
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
// Accepted; the layer never sends thread notifications anyway.
BOOL DisableThreadLibraryCalls(HMODULE module);

inline HMODULE LoadLibrary(LPCSTR name) { return LoadLibraryA(name); }
template <class = void>
HMODULE LoadLibrary(LPCWSTR name) {
  return LoadLibraryW(name);
}
inline HMODULE LoadLibraryEx(LPCSTR name, HANDLE file, DWORD flags) { return LoadLibraryExA(name, file, flags); }
template <class = void>
HMODULE LoadLibraryEx(LPCWSTR name, HANDLE file, DWORD flags) {
  return LoadLibraryExW(name, file, flags);
}
inline HMODULE GetModuleHandle(LPCSTR name) { return GetModuleHandleA(name); }
template <class = void>
HMODULE GetModuleHandle(LPCWSTR name) {
  return GetModuleHandleW(name);
}
inline BOOL GetModuleHandleEx(DWORD flags, LPCSTR name, HMODULE* module) { return GetModuleHandleExA(flags, name, module); }
template <class = void>
BOOL GetModuleHandleEx(DWORD flags, LPCWSTR name, HMODULE* module) {
  return GetModuleHandleExW(flags, name, module);
}
inline DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size) { return GetModuleFileNameA(module, buffer, size); }
inline DWORD GetModuleFileName(HMODULE module, LPWSTR buffer, DWORD size) {
  return GetModuleFileNameW(module, buffer, size);
}

ZELORA_API_END
