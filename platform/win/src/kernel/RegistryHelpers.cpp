// Registry helpers for the rest of the layer: values by hive and path, in one call each.
#include <cstdio>
#include <cstring>

#include "RegistryStore.h"
#include "win/registry.h"
#include "win/registrybatch.h"

namespace zelora::win {
namespace {

using reg::KeyId;
using reg::RegistryStore;

struct Hive {
  std::u16string_view name;
  std::u16string_view shortName;
  HKEY key;
};

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (reg::UpperCaseUnit(a[i]) != reg::UpperCaseUnit(b[i])) return false;
  return true;
}

// The value of `valueName` in the key at `subKey` below `root`.
LONG ReadValue(HKEY root, std::u16string_view subKey, std::u16string_view valueName, DWORD* type, std::string* data) {
  KeyId base = 0, key = 0;
  DWORD access = 0;
  LONG e = reg::ResolveKeyHandle(root, &base, &access);
  if (e != ERROR_SUCCESS) return e;
  if (subKey.empty() && !(access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  if ((e = RegistryStore::The().Open(base, subKey, &key)) != ERROR_SUCCESS) return e;
  return RegistryStore::The().GetValue(key, valueName, type, data);
}

LONG WriteValue(HKEY root, std::u16string_view subKey, std::u16string_view valueName, DWORD type,
                std::string_view data) {
  KeyId base = 0;
  DWORD access = 0;
  LONG e = reg::ResolveKeyHandle(root, &base, &access);
  if (e != ERROR_SUCCESS) return e;
  if (subKey.empty() && !(access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  return RegistryStore::The().SetValueAt(base, subKey, (access & KEY_CREATE_SUB_KEY) != 0, valueName, type,
                                         data);
}

}  // namespace

bool SplitRegistryPath(std::u16string_view fullPath, HKEY* root, std::u16string* subKey) {
  static const Hive kHives[] = {
      {u"HKEY_CLASSES_ROOT", u"HKCR", HKEY_CLASSES_ROOT},
      {u"HKEY_CURRENT_USER", u"HKCU", HKEY_CURRENT_USER},
      {u"HKEY_LOCAL_MACHINE", u"HKLM", HKEY_LOCAL_MACHINE},
      {u"HKEY_USERS", u"HKU", HKEY_USERS},
  };
  size_t slash = fullPath.find(u'\\');
  std::u16string_view first = fullPath.substr(0, slash);
  for (const Hive& hive : kHives) {
    if (SameName(first, hive.name) || SameName(first, hive.shortName)) {
      *root = hive.key;
      subKey->assign(slash == std::u16string_view::npos ? std::u16string_view() : fullPath.substr(slash + 1));
      return true;
    }
  }
  return false;
}

LONG RegistryReadString(HKEY root, std::u16string_view subKey, std::u16string_view valueName, std::u16string* text) {
  DWORD type = REG_NONE;
  std::string data;
  LONG e = ReadValue(root, subKey, valueName, &type, &data);
  if (e != ERROR_SUCCESS) return e;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
  text->assign(data.size() / 2, u'\0');
  if (!text->empty()) memcpy(text->data(), data.data(), text->size() * sizeof(char16_t));
  if (size_t nul = text->find(u'\0'); nul != std::u16string::npos) text->resize(nul);
  return ERROR_SUCCESS;
}

LONG RegistryReadDword(HKEY root, std::u16string_view subKey, std::u16string_view valueName, DWORD* value) {
  DWORD type = REG_NONE;
  std::string data;
  LONG e = ReadValue(root, subKey, valueName, &type, &data);
  if (e != ERROR_SUCCESS) return e;
  if (type != REG_DWORD || data.size() != sizeof(DWORD)) return ERROR_INVALID_DATA;
  memcpy(value, data.data(), sizeof(DWORD));
  return ERROR_SUCCESS;
}

LONG RegistryWriteString(HKEY root, std::u16string_view subKey, std::u16string_view valueName,
                         std::u16string_view text, DWORD type) {
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_PARAMETER;
  std::u16string data(text);
  data.push_back(u'\0');
  return WriteValue(root, subKey, valueName, type,
                    std::string_view(reinterpret_cast<const char*>(data.data()), data.size() * sizeof(char16_t)));
}

LONG RegistryWriteDword(HKEY root, std::u16string_view subKey, std::u16string_view valueName, DWORD value) {
  char bytes[sizeof value];
  memcpy(bytes, &value, sizeof value);
  return WriteValue(root, subKey, valueName, REG_DWORD, std::string_view(bytes, sizeof bytes));
}

LONG RegistryReadString(std::u16string_view fullPath, std::u16string_view valueName, std::u16string* text) {
  HKEY root;
  std::u16string subKey;
  if (!SplitRegistryPath(fullPath, &root, &subKey)) return ERROR_BAD_PATHNAME;
  return RegistryReadString(root, subKey, valueName, text);
}

LONG RegistryReadDword(std::u16string_view fullPath, std::u16string_view valueName, DWORD* value) {
  HKEY root;
  std::u16string subKey;
  if (!SplitRegistryPath(fullPath, &root, &subKey)) return ERROR_BAD_PATHNAME;
  return RegistryReadDword(root, subKey, valueName, value);
}

LONG RegistryWriteString(std::u16string_view fullPath, std::u16string_view valueName, std::u16string_view text,
                         DWORD type) {
  HKEY root;
  std::u16string subKey;
  if (!SplitRegistryPath(fullPath, &root, &subKey)) return ERROR_BAD_PATHNAME;
  return RegistryWriteString(root, subKey, valueName, text, type);
}

LONG RegistryWriteDword(std::u16string_view fullPath, std::u16string_view valueName, DWORD value) {
  HKEY root;
  std::u16string subKey;
  if (!SplitRegistryPath(fullPath, &root, &subKey)) return ERROR_BAD_PATHNAME;
  return RegistryWriteDword(root, subKey, valueName, value);
}

LONG RegistryDeleteTree(std::u16string_view fullPath) {
  HKEY root;
  std::u16string subKey;
  if (!SplitRegistryPath(fullPath, &root, &subKey)) return ERROR_BAD_PATHNAME;
  KeyId base = 0;
  reg::IsPredefinedKey(root, &base);
  return RegistryStore::The().DeleteTree(base, subKey, false);
}

LONG RegistryWriteBatch(HKEY root, const std::vector<RegistryBatchWrite>& writes) {
  KeyId base = 0;
  DWORD access = 0;
  LONG e = reg::ResolveKeyHandle(root, &base, &access);
  if (e != ERROR_SUCCESS) return e;
  for (const RegistryBatchWrite& w : writes) {
    if (w.subKey.empty() && w.setValue && !(access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  }
  return RegistryStore::The().SetValuesAt(base, writes, (access & KEY_CREATE_SUB_KEY) != 0);
}

std::string RegistryDatabasePath() { return RegistryStore::The().Path(); }

void CloseRegistryConnection() { RegistryStore::The().Close(); }

void SetRegistryBusyTimeout(DWORD ms) { RegistryStore::The().SetBusyTimeout(ms); }

namespace {
// Where the new registry keeps the name the damaged one was set aside under, until a program tells the user.
constexpr char kNoticeKey[] = "Software\\Zelora\\Station";
constexpr char kNoticeValue[] = "RegistrySetAside";
}  // namespace

LONG SetDamagedRegistryAside(std::string* aside) {
  const LONG e = RegistryStore::The().SetAsideIfDamaged(aside);
  if (e != ERROR_SUCCESS || aside->empty()) return e;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kNoticeKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) ==
      ERROR_SUCCESS) {
    RegSetValueExA(key, kNoticeValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(aside->c_str()),
                   static_cast<DWORD>(aside->size() + 1));
    RegCloseKey(key);
  }
  return e;
}

bool MakeRegistryReadyForSetUp(const char* program) {
  std::string aside;
  if (SetDamagedRegistryAside(&aside) == ERROR_SUCCESS) {
    if (!aside.empty()) std::fprintf(stderr, "%s: the damaged settings store is kept as %s\n", program, aside.c_str());
    return true;
  }
  std::fprintf(stderr, "%s: the settings store %s cannot be read; it is left as it is\n", program,
               RegistryDatabasePath().c_str());
  return false;
}

std::string TakeRegistrySetAsideNotice() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kNoticeKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
    return "";
  std::string name(4096, '\0');
  DWORD size = static_cast<DWORD>(name.size()), type = 0;
  if (RegQueryValueExA(key, kNoticeValue, nullptr, &type, reinterpret_cast<BYTE*>(name.data()), &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ)
    size = 0;
  name.resize(strnlen(name.c_str(), size));
  if (size > 0) RegDeleteValueA(key, kNoticeValue);
  RegCloseKey(key);
  return name;
}

}  // namespace zelora::win
