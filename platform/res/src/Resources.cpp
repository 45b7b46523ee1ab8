// The resource functions over bundles, and the module provider that makes bundles loadable by name.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "res/resources.h"
#include "win/text.h"
#include "zelora/log.h"

namespace zelora::res {
namespace {

thread_local std::string tLastError;

bool IsBundleFolder(const std::string& path) {
  struct stat st;
  return stat((path + "/bundle.txt").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The bundle folder for a requested module stem: the folder itself, or one whose name differs only in case.
std::string FindBundleFolder(const std::string& stem) {
  if (IsBundleFolder(stem)) return stem;
  size_t slash = stem.rfind('/');
  if (slash == std::string::npos) return {};
  const std::string parent = stem.substr(0, slash), want = stem.substr(slash + 1);
  std::string found;
  if (DIR* d = opendir(parent.empty() ? "/" : parent.c_str())) {
    while (dirent* e = readdir(d)) {
      if (strcasecmp(e->d_name, want.c_str()) == 0 && IsBundleFolder(parent + "/" + e->d_name) &&
          (found.empty() || found > e->d_name))
        found = e->d_name;  // among several case variants, the first in byte order
    }
    closedir(d);
  }
  return found.empty() ? std::string() : parent + "/" + found;
}

std::shared_ptr<win::ModuleExtension> Provide(const win::ModuleRequest& request) {
  const std::string folder = FindBundleFolder(request.stem);
  if (folder.empty()) return nullptr;
  std::string error;
  auto bundle = Bundle::Load(folder, &error);
  if (!bundle) {
    tLastError = error;
    zelora::log::Write("resource bundle refused: " + error);
    return nullptr;
  }
  tLastError.clear();
  return bundle;
}

// Holds the module's extension while a call uses it.
std::shared_ptr<const Bundle> Hold(HMODULE module) {
  if (!module) module = GetModuleHandleA(nullptr);
  return std::dynamic_pointer_cast<const Bundle>(win::GetModuleExtension(module));
}

// The provider this library registered (-1: none). It goes when the library is unloaded (a hook library that
// needs it and refuses to attach takes it along): the loads after that must not call into code that is gone.
int gProviderId = -1;

struct Installer {
  Installer() { Install(); }
  ~Installer() {
    if (gProviderId >= 0) win::UnregisterModuleProvider(gProviderId);
    gProviderId = -1;
  }
};
const Installer gInstaller;

}  // namespace

void Install() {
  static std::once_flag once;
  std::call_once(once, [] { gProviderId = win::RegisterModuleProvider(&Provide); });
}

std::string LastBundleError() { return tLastError; }

bool AttachBundle(HMODULE module, const std::string& folder, std::string* error) {
  auto bundle = Bundle::Load(folder, error);
  if (!bundle) return false;
  if (!win::SetModuleExtension(module, bundle)) {
    if (error) *error = "invalid module handle";
    return false;
  }
  return true;
}

std::shared_ptr<const Bundle> BundleOf(HMODULE module) { return Hold(module); }

}  // namespace zelora::res

using zelora::res::Bundle;
using zelora::res::Resource;

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int cchBufferMax) {
  if (!buffer || cchBufferMax < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto bundle = zelora::res::BundleOf(instance);
  const std::u16string* text = bundle ? bundle->String(id) : nullptr;
  if (!text) {
    if (cchBufferMax > 0) buffer[0] = 0;
    SetLastError(bundle ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_DATA_NOT_FOUND);
    return 0;
  }
  if (cchBufferMax == 0) {
    // A read-only pointer to the text itself; it lives as long as the module.
    *reinterpret_cast<const char16_t**>(buffer) = text->data();
    return static_cast<int>(text->size());
  }
  size_t n = std::min(text->size(), static_cast<size_t>(cchBufferMax - 1));
  std::memcpy(buffer, text->data(), n * sizeof(char16_t));
  buffer[n] = 0;
  return static_cast<int>(n);
}

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int cchBufferMax) {
  if (!buffer || cchBufferMax <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto bundle = zelora::res::BundleOf(instance);
  const std::u16string* text = bundle ? bundle->String(id) : nullptr;
  if (!text) {
    buffer[0] = 0;
    SetLastError(bundle ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_DATA_NOT_FOUND);
    return 0;
  }
  const std::string ansi = zelora::win::WideToAnsi(*text, CP_ACP);
  const size_t room = static_cast<size_t>(cchBufferMax - 1);
  // Cut at a character boundary: never keep a lead byte without its trail byte.
  size_t n = 0;
  while (n < ansi.size()) {
    size_t step = (IsDBCSLeadByte(static_cast<BYTE>(ansi[n])) && n + 1 < ansi.size()) ? 2 : 1;
    if (n + step > room) break;
    n += step;
  }
  std::memcpy(buffer, ansi.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

namespace {
HRSRC Find(HMODULE module, const void* type, const void* name, bool wide) {
  auto bundle = zelora::res::BundleOf(module);
  if (!bundle) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  const Resource* r = bundle->Find(type, name, wide);
  if (!r) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HRSRC>(const_cast<Resource*>(r));
}

const Resource* Check(HMODULE module, HRSRC resource, std::shared_ptr<const Bundle>* holder) {
  *holder = zelora::res::BundleOf(module);
  const auto* r = reinterpret_cast<const Resource*>(resource);
  if (!*holder || !r || !(*holder)->Owns(r)) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return r;
}
}  // namespace

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) { return Find(module, type, name, false); }
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) { return Find(module, type, name, true); }
HRSRC FindResourceExA(HMODULE module, LPCSTR type, LPCSTR name, WORD) { return Find(module, type, name, false); }
HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD) { return Find(module, type, name, true); }

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  static const BYTE kEmpty = 0;
  std::shared_ptr<const Bundle> holder;
  const Resource* r = Check(module, resource, &holder);
  if (!r) return nullptr;
  return const_cast<BYTE*>(r->data.empty() ? &kEmpty : r->data.data());
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  std::shared_ptr<const Bundle> holder;
  const Resource* r = Check(module, resource, &holder);
  return r ? static_cast<DWORD>(r->data.size()) : 0;
}

BOOL FreeResource(HGLOBAL) { return FALSE; }
