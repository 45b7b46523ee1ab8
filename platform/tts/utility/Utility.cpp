// The runtime's utility library: set-up of the runtime's registry value and the runtime's INI file.
#include <dlfcn.h>

#include <cstring>
#include <string>

#include "tts/utility.h"
#include "win/files.h"
#include "win/registry.h"

namespace zelora::tts {

std::string RuntimeFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&tsuRegisterRuntime), &info) || !info.dli_fname) return {};
  std::string path = info.dli_fname;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string RuntimeIniFile() { return RuntimeFolder() + TSU_RUNTIME_INI; }

IniWriter::IniWriter(const char* fileName) : file_(fileName && *fileName ? fileName : RuntimeIniFile()) {}

int IniWriter::WriteString(const char* section, const char* key, const char* value) {
  if (!section || !key) return 0;
  return WritePrivateProfileStringA(section, key, value ? value : "", file_.c_str()) ? 1 : 0;
}

int IniWriter::DeleteSection(const char* section) {
  if (!section) return 0;
  return WritePrivateProfileStringA(section, nullptr, nullptr, file_.c_str()) ? 1 : 0;
}

}  // namespace zelora::tts

extern "C" {

int tsuRegisterRuntime(const char* folder) {
  std::string path = folder ? folder : zelora::tts::RuntimeFolder();
  if (path.empty() || path[0] != '/') return 0;
  if (path.back() != '/') path.push_back('/');
  if (path.size() + 1 > TSU_MAX_PATH_VALUE) return 0;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, TSU_RUNTIME_KEY, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return 0;
  }
  LONG rc = RegSetValueExA(key, TSU_RUNTIME_VALUE, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                           static_cast<DWORD>(path.size() + 1));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? 1 : 0;
}

int tsuUnregisterRuntime(void) {
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, TSU_RUNTIME_KEY, 0, KEY_ALL_ACCESS, &key);
  if (rc == ERROR_FILE_NOT_FOUND) return 1;
  if (rc != ERROR_SUCCESS) return 0;
  rc = RegDeleteValueA(key, TSU_RUNTIME_VALUE);
  DWORD subKeys = 0, values = 0;
  bool empty = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                                nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
               subKeys == 0 && values == 0;
  RegCloseKey(key);
  if (empty) RegDeleteKeyA(HKEY_LOCAL_MACHINE, TSU_RUNTIME_KEY);
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? 1 : 0;
}

}  // extern "C"
