#include "browser/shell/search/SearchEngineRegistry.h"

#include <vector>

#include "browser/shell/search/SearchEngineDefinition.h"
#include "speech_services/settings/ResourceStrings.h"
#include "win/display.h"
#include "win/registry.h"
#include "zelres/StringIds.h"

namespace {

std::string ReadEngineText(HKEY key, const char* name, size_t limit) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ || size == 0)
    return {};
  std::vector<char> data(size + 1, '\0');
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
    return {};
  std::string text(data.data());  // up to the terminator
  if (text.size() > limit) text.resize(limit);
  return text;
}

bool SetEngineText(HKEY key, const char* name, const std::string& text) {
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

std::string SubkeyPath(const std::string& sub) { return std::string(CSearchEngineRegistry::kKey) + "\\" + sub; }

}  // namespace

bool CSearchEngineRegistry::ReadEntry(const std::string& sub, std::string* name, std::string* definition) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, SubkeyPath(sub).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  if (name) *name = ReadEngineText(key, nullptr, CSearchEngineDefinition::kMaxNameBytes);
  if (definition) *definition = ReadEngineText(key, "String", CSearchEngineDefinition::kMaxBytes);
  RegCloseKey(key);
  return true;
}

bool CSearchEngineRegistry::WriteEntry(const std::string& sub, const std::string& name, const std::string& definition) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, SubkeyPath(sub).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  const bool written = SetEngineText(key, nullptr, name) && SetEngineText(key, "String", definition);
  RegCloseKey(key);
  return written;
}

bool CSearchEngineRegistry::WriteCount(int count) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const bool written = SetEngineText(key, nullptr, std::to_string(count));
  RegCloseKey(key);
  return written;
}

bool CSearchEngineRegistry::DeleteFrom(int first) {
  HKEY engines = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &engines) != ERROR_SUCCESS) return true;
  bool deleted = true;
  for (int n = first;; ++n) {
    const std::string sub = std::to_string(n);
    HKEY key = nullptr;
    if (RegOpenKeyExA(engines, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) break;
    RegCloseKey(key);
    if (RegDeleteTreeA(engines, sub.c_str()) != ERROR_SUCCESS) {
      deleted = false;
      break;
    }
  }
  RegCloseKey(engines);
  return deleted;
}

void CSearchEngineRegistry::ReportUnusable(HWND owner, const std::string& name) {
  const std::string text = FormatResText(LoadResString(StringId::kEngineRefused), {name});
  MessageBoxA(owner, text.c_str(), LoadResString(StringId::kProgramName).c_str(), MB_OK | MB_ICONEXCLAMATION);
}
