#include "TovSettings.h"

#include <cstring>

#include "win/registry.h"
#include "win/text.h"

namespace {

constexpr std::size_t kStringBytes = 256;

bool QuerySetting(const char16_t* section, const char* name, DWORD wantedType, BYTE* data, DWORD* size) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, section, 0, KEY_QUERY_VALUE, &key) != 0) return false;
  std::u16string value = zelora::win::Utf8ToWide(name);
  DWORD type = 0;
  const bool ok = RegQueryValueExW(key, value.c_str(), nullptr, &type, data, size) == 0 && type == wantedType;
  RegCloseKey(key);
  return ok;
}

bool ReadDword(const char16_t* section, const char* name, DWORD* out) {
  BYTE data[4] = {};
  DWORD size = sizeof data;
  if (!QuerySetting(section, name, REG_DWORD, data, &size) || size != 4) return false;
  std::memcpy(out, data, 4);
  return true;
}

}  // namespace

int ReadIntSetting(const char* name, int defaultValue) {
  DWORD value = 0;
  if (!ReadDword(u"Software\\Orv\\Zelora 3.04\\Settings\\INT", name, &value)) return defaultValue;
  return static_cast<int>(value);
}

bool ReadBoolSetting(const char* name, bool defaultValue) {
  DWORD value = 0;
  if (!ReadDword(u"Software\\Orv\\Zelora 3.04\\Settings\\BOOL", name, &value)) return defaultValue;
  return value != 0;
}

std::string ReadStringSetting(const char* name, const std::string& defaultValue) {
  char16_t data[kStringBytes] = {};
  DWORD size = sizeof data - sizeof(char16_t);
  if (!QuerySetting(u"Software\\Orv\\Zelora 3.04\\Settings\\STRING", name, REG_SZ, reinterpret_cast<BYTE*>(data),
                    &size))
    return defaultValue;
  std::u16string text(data);
  std::string ansi = zelora::win::WideToAnsi(text);
  if (ansi.size() >= kStringBytes) ansi.resize(kStringBytes - 1);
  return ansi;
}

int ReadIntSetting(IntSetting id, int defaultValue) {
  return ReadIntSetting(std::to_string(Number(id)).c_str(), defaultValue);
}

bool ReadBoolSetting(BoolSetting id, bool defaultValue) {
  return ReadBoolSetting(std::to_string(Number(id)).c_str(), defaultValue);
}

std::string ReadStringSetting(StringSetting id, const std::string& defaultValue) {
  return ReadStringSetting(std::to_string(Number(id)).c_str(), defaultValue);
}

bool IsExcludedApplication(const std::string& title) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Orv\\Zelora 3.04\\ExcludedApps", 0, KEY_ENUMERATE_SUB_KEYS,
                    &key) != 0)
    return false;
  const std::u16string wanted = zelora::win::Utf8ToWide(title);
  bool found = false;
  for (DWORD index = 0; !found; ++index) {
    char16_t name[260] = {};
    DWORD length = 260;
    const LONG status = RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_MORE_DATA) continue;
    if (status != 0) break;
    found = wanted == std::u16string(name, length);
  }
  RegCloseKey(key);
  return found;
}
