// The Reg* functions: handles, rights, the A and W text forms and the buffer conventions, over RegistryStore.
#include "win/registry.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "RegistryStore.h"
#include "win/handles.h"
#include "win/text.h"

static_assert(std::endian::native == std::endian::little, "stored UTF-16 and DWORD data are little-endian");

namespace zelora::win::reg {
namespace {

// The object behind an HKEY in the handle table.
class KeyObject final : public KernelObject {
 public:
  KeyObject(KeyId id, REGSAM access) : id(id), access(access) {}
  const char* Kind() const override { return "registry key"; }
  const KeyId id;
  const REGSAM access;
};

struct Key {
  KeyId id = 0;
  REGSAM access = 0;
};

LONG Resolve(HKEY handle, Key* key) { return ResolveKeyHandle(handle, &key->id, &key->access); }

// Resolves a handle for a call that needs `right` on it (ERROR_ACCESS_DENIED when the handle lacks it).
LONG ResolveFor(HKEY handle, REGSAM right, Key* key) {
  LONG e = Resolve(handle, key);
  if (e != ERROR_SUCCESS) return e;
  return (key->access & right) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

HKEY NewHandle(KeyId id, REGSAM access) {
  return reinterpret_cast<HKEY>(InsertHandle(std::make_shared<KeyObject>(id, access)));
}

// The rights a handle gets for the rights asked for.
REGSAM GrantedAccess(REGSAM desired) {
  REGSAM granted = desired & (0xFFFFu | STANDARD_RIGHTS_ALL);
  if (desired & (GENERIC_ALL | MAXIMUM_ALLOWED)) granted |= KEY_ALL_ACCESS;
  if (desired & GENERIC_READ) granted |= KEY_READ;
  if (desired & GENERIC_WRITE) granted |= KEY_WRITE;
  if (desired & GENERIC_EXECUTE) granted |= KEY_EXECUTE;
  return granted;
}

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

bool IsAscii(std::u16string_view s) {
  for (char16_t c : s)
    if (c >= 0x80) return false;
  return true;
}

// Text of the process code page to UTF-16 and back. Every code page the layer supports keeps ASCII as it is,
// so plain ASCII (nearly every name) skips the converter.
std::u16string Widen(std::string_view s) { return AnsiToWide(s, CP_ACP); }

std::string Narrow(std::u16string_view s) {
  if (IsAscii(s)) return std::string(s.begin(), s.end());
  return WideToAnsi(s, CP_ACP);
}

// A name as given by the caller (null is the empty name).
std::u16string NameOf(const char* s) { return s ? Widen(s) : std::u16string(); }
std::u16string NameOf(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

template <class C>
std::basic_string<C> InForm(std::u16string_view s) {
  if constexpr (std::is_same_v<C, char>) {
    return Narrow(s);
  } else {
    return std::u16string(s);
  }
}

std::string_view Bytes(std::u16string_view s) {
  return {reinterpret_cast<const char*>(s.data()), s.size() * sizeof(char16_t)};
}

std::u16string Units(std::string_view bytes) {
  std::u16string s(bytes.size() / 2, u'\0');
  if (!s.empty()) memcpy(s.data(), bytes.data(), s.size() * sizeof(char16_t));
  return s;
}

// String data converted element by element with `convert`, so that the NULs between (and after) the
// elements stay where they are.
template <class To, class From>
std::basic_string<To> ConvertElements(std::basic_string_view<From> text,
                                      std::basic_string<To> (*convert)(std::basic_string_view<From>)) {
  std::basic_string<To> out;
  for (;;) {
    size_t nul = text.find(From(0));
    out += convert(text.substr(0, nul));
    if (nul == std::basic_string_view<From>::npos) break;
    out.push_back(To(0));
    text.remove_prefix(nul + 1);
  }
  return out;
}

// String data of the A functions to the stored UTF-16 form.
std::string AnsiDataToStored(std::string_view bytes) {
  return std::string(Bytes(ConvertElements<char16_t, char>(bytes, Widen)));
}

// Stored UTF-16 string data to the A functions' form (a stray odd byte is dropped).
std::string StoredToAnsiData(std::string_view bytes) {
  return ConvertElements<char, char16_t>(Units(bytes), Narrow);
}

// Stored data in the caller's form.
template <class C>
std::string DataInForm(DWORD type, std::string stored) {
  if constexpr (std::is_same_v<C, char>) {
    if (IsStringType(type)) return StoredToAnsiData(stored);
  }
  return stored;
}

// Copies data by the platform's conventions: null buffer = size only; too small = ERROR_MORE_DATA with the size.
LONG PutData(std::string_view bytes, LPBYTE data, LPDWORD size) {
  if (!size) return ERROR_SUCCESS;
  const DWORD need = static_cast<DWORD>(bytes.size());
  if (data && *size < need) {
    *size = need;
    return ERROR_MORE_DATA;
  }
  if (data && need) memcpy(data, bytes.data(), need);
  *size = need;
  return ERROR_SUCCESS;
}

// Copies a name: *size holds the buffer's characters (with the NUL) and receives the name's length (without).
template <class C>
LONG PutName(const std::basic_string<C>& name, C* buffer, LPDWORD size) {
  if (name.size() + 1 > *size) return ERROR_MORE_DATA;
  memcpy(buffer, name.data(), name.size() * sizeof(C));
  buffer[name.size()] = C(0);
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// Keys have no class: an empty one.
template <class C>
void PutNoClass(C* keyClass, LPDWORD classSize) {
  if (!classSize) return;
  if (keyClass && *classSize > 0) keyClass[0] = C(0);
  *classSize = 0;
}

// --- The functions, for both text forms -------------------------------------------------------------------

template <class C>
LONG OpenKeyEx(HKEY handle, const C* subKey, REGSAM desired, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Key base;
  LONG e = Resolve(handle, &base);
  if (e != ERROR_SUCCESS) return e;
  KeyId id = 0;
  if ((e = RegistryStore::The().Open(base.id, NameOf(subKey), &id)) != ERROR_SUCCESS) return e;
  *result = NewHandle(id, GrantedAccess(desired));
  return ERROR_SUCCESS;
}

// RegOpenKey and RegCreateKey: a null or empty sub-key gives back the handle itself (a valid one; no new
// handle is made), any other the Ex form's new handle with all the rights the key allows.
template <class C, class ExForm>
LONG SubKeyOrSame(HKEY handle, const C* subKey, PHKEY result, ExForm exForm) {
  if (!result) return ERROR_INVALID_PARAMETER;
  if (!subKey || !*subKey) {
    Key base;
    LONG e = Resolve(handle, &base);
    if (e != ERROR_SUCCESS) return e;
    *result = handle;
    return ERROR_SUCCESS;
  }
  return exForm();
}

template <class C>
LONG OpenKey(HKEY handle, const C* subKey, PHKEY result) {
  return SubKeyOrSame(handle, subKey, result, [&] { return OpenKeyEx(handle, subKey, MAXIMUM_ALLOWED, result); });
}

template <class C>
LONG CreateKeyEx(HKEY handle, const C* subKey, REGSAM desired, PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Key base;
  LONG e = Resolve(handle, &base);
  if (e != ERROR_SUCCESS) return e;
  KeyId id = 0;
  bool created = false;
  e = RegistryStore::The().Create(base.id, NameOf(subKey), (base.access & KEY_CREATE_SUB_KEY) != 0, &id, &created);
  if (e != ERROR_SUCCESS) return e;
  *result = NewHandle(id, GrantedAccess(desired));
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

template <class C>
LONG CreateKey(HKEY handle, const C* subKey, PHKEY result) {
  return SubKeyOrSame(handle, subKey, result,
                      [&] { return CreateKeyEx(handle, subKey, MAXIMUM_ALLOWED, result, nullptr); });
}

template <class C>
LONG QueryValueEx(HKEY handle, const C* name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
  Key key;
  LONG e = ResolveFor(handle, KEY_QUERY_VALUE, &key);
  if (e != ERROR_SUCCESS) return e;
  DWORD t = REG_NONE;
  std::string stored;
  if ((e = RegistryStore::The().GetValue(key.id, NameOf(name), &t, &stored)) != ERROR_SUCCESS) return e;
  if (type) *type = t;
  return PutData(DataInForm<C>(t, std::move(stored)), data, size);
}

template <class C>
LONG SetValueEx(HKEY handle, const C* name, DWORD type, const BYTE* data, DWORD size) {
  if (!data && size) return ERROR_INVALID_PARAMETER;
  Key key;
  LONG e = ResolveFor(handle, KEY_SET_VALUE, &key);
  if (e != ERROR_SUCCESS) return e;
  std::string_view given(data ? reinterpret_cast<const char*>(data) : "", data ? size : 0);
  if constexpr (std::is_same_v<C, char>) {
    if (IsStringType(type)) return RegistryStore::The().SetValue(key.id, NameOf(name), type, AnsiDataToStored(given));
  }
  return RegistryStore::The().SetValue(key.id, NameOf(name), type, given);
}

template <class C>
LONG QueryValue(HKEY handle, const C* subKey, C* data, PLONG size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  Key key;
  LONG e = Resolve(handle, &key);
  if (e != ERROR_SUCCESS) return e;
  KeyId id = key.id;
  if (subKey && *subKey) {
    if ((e = RegistryStore::The().Open(key.id, NameOf(subKey), &id)) != ERROR_SUCCESS) return e;
  } else if (!(key.access & KEY_QUERY_VALUE)) {
    return ERROR_ACCESS_DENIED;
  }
  DWORD type = REG_SZ;
  std::string stored;
  e = RegistryStore::The().GetValue(id, u"", &type, &stored);
  if (e == ERROR_FILE_NOT_FOUND) {
    type = REG_SZ;
    stored.clear();
  } else if (e != ERROR_SUCCESS) {
    return e;
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
  std::u16string text = Units(stored);
  if (size_t nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
  std::basic_string<C> out = InForm<C>(text);
  const LONG need = static_cast<LONG>((out.size() + 1) * sizeof(C));
  if (!size) return ERROR_SUCCESS;
  if (data && *size < need) {
    *size = need;
    return ERROR_MORE_DATA;
  }
  if (data) {
    memcpy(data, out.data(), out.size() * sizeof(C));
    data[out.size()] = C(0);
  }
  *size = need;
  return ERROR_SUCCESS;
}

template <class C>
LONG SetValue(HKEY handle, const C* subKey, DWORD type, const C* data) {
  if (type != REG_SZ || !data) return ERROR_INVALID_PARAMETER;
  Key key;
  LONG e = Resolve(handle, &key);
  if (e != ERROR_SUCCESS) return e;
  std::u16string text = NameOf(data);
  text.push_back(u'\0');
  const std::u16string path = NameOf(subKey);
  if (path.empty()) {
    if (!(key.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    return RegistryStore::The().SetValue(key.id, u"", REG_SZ, Bytes(text));
  }
  return RegistryStore::The().SetValueAt(key.id, path, (key.access & KEY_CREATE_SUB_KEY) != 0, u"", REG_SZ, Bytes(text));
}

template <class C>
LONG DeleteValue(HKEY handle, const C* name) {
  Key key;
  LONG e = ResolveFor(handle, KEY_SET_VALUE, &key);
  if (e != ERROR_SUCCESS) return e;
  return RegistryStore::The().DeleteValue(key.id, NameOf(name));
}

template <class C>
LONG DeleteKey(HKEY handle, const C* subKey) {
  Key key;
  LONG e = Resolve(handle, &key);
  if (e != ERROR_SUCCESS) return e;
  if (!subKey) return ERROR_INVALID_PARAMETER;
  return RegistryStore::The().DeleteKey(key.id, NameOf(subKey));
}

template <class C>
LONG DeleteTree(HKEY handle, const C* subKey) {
  Key key;
  LONG e = Resolve(handle, &key);
  if (e != ERROR_SUCCESS) return e;
  const std::u16string path = NameOf(subKey);
  if (path.empty()) {
    if (!(key.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    return RegistryStore::The().DeleteTree(key.id, path, true);
  }
  return RegistryStore::The().DeleteTree(key.id, path, false);
}

template <class C>
LONG ShellDeleteKey(HKEY handle, const C* subKey) {
  Key key;
  LONG e = Resolve(handle, &key);
  if (e != ERROR_SUCCESS) return e;
  if (!subKey || !*subKey) return ERROR_INVALID_PARAMETER;
  return RegistryStore::The().DeleteTree(key.id, NameOf(subKey), false);
}

template <class C>
LONG EnumKeyEx(HKEY handle, DWORD index, C* name, LPDWORD nameSize, LPDWORD reserved, C* keyClass,
               LPDWORD classSize, PFILETIME lastWrite) {
  if (!name || !nameSize || reserved || (keyClass && !classSize)) return ERROR_INVALID_PARAMETER;
  Key key;
  LONG e = ResolveFor(handle, KEY_ENUMERATE_SUB_KEYS, &key);
  if (e != ERROR_SUCCESS) return e;
  std::u16string stored;
  int64_t written = 0;
  if ((e = RegistryStore::The().EnumKey(key.id, index, &stored, &written)) != ERROR_SUCCESS) return e;
  if ((e = PutName(InForm<C>(stored), name, nameSize)) != ERROR_SUCCESS) return e;
  PutNoClass(keyClass, classSize);
  if (lastWrite) *lastWrite = ToFileTime(written);
  return ERROR_SUCCESS;
}

template <class C>
LONG EnumKey(HKEY handle, DWORD index, C* name, DWORD nameSize) {
  return EnumKeyEx<C>(handle, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
}

template <class C>
LONG EnumValue(HKEY handle, DWORD index, C* name, LPDWORD nameSize, LPDWORD reserved, LPDWORD type, LPBYTE data,
               LPDWORD dataSize) {
  if (!name || !nameSize || reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  Key key;
  LONG e = ResolveFor(handle, KEY_QUERY_VALUE, &key);
  if (e != ERROR_SUCCESS) return e;
  StoredValue value;
  if ((e = RegistryStore::The().EnumValue(key.id, index, &value)) != ERROR_SUCCESS) return e;
  if ((e = PutName(InForm<C>(value.name), name, nameSize)) != ERROR_SUCCESS) return e;
  if (type) *type = value.type;
  return PutData(DataInForm<C>(value.type, std::move(value.data)), data, dataSize);
}

template <class C>
LONG QueryInfoKey(HKEY handle, C* keyClass, LPDWORD classSize, LPDWORD reserved, LPDWORD subKeys,
                  LPDWORD maxSubKeyLen, LPDWORD maxClassLen, LPDWORD values, LPDWORD maxValueNameLen,
                  LPDWORD maxValueLen, LPDWORD securityDescriptorSize, PFILETIME lastWrite) {
  if (reserved || (keyClass && !classSize)) return ERROR_INVALID_PARAMETER;
  Key key;
  LONG e = ResolveFor(handle, KEY_QUERY_VALUE, &key);
  if (e != ERROR_SUCCESS) return e;
  std::vector<std::u16string> keyNames;
  std::vector<StoredValue> stored;
  int64_t written = 0;
  if ((e = RegistryStore::The().Describe(key.id, &keyNames, &stored, &written)) != ERROR_SUCCESS) return e;
  size_t longestKey = 0, longestName = 0, longestData = 0;
  for (const auto& n : keyNames) longestKey = std::max(longestKey, InForm<C>(n).size());
  for (auto& v : stored) {
    longestName = std::max(longestName, InForm<C>(v.name).size());
    longestData = std::max(longestData, DataInForm<C>(v.type, std::move(v.data)).size());
  }
  PutNoClass(keyClass, classSize);
  if (subKeys) *subKeys = static_cast<DWORD>(keyNames.size());
  if (maxSubKeyLen) *maxSubKeyLen = static_cast<DWORD>(longestKey);
  if (maxClassLen) *maxClassLen = 0;
  if (values) *values = static_cast<DWORD>(stored.size());
  if (maxValueNameLen) *maxValueNameLen = static_cast<DWORD>(longestName);
  if (maxValueLen) *maxValueLen = static_cast<DWORD>(longestData);
  if (securityDescriptorSize) *securityDescriptorSize = 0;
  if (lastWrite) *lastWrite = ToFileTime(written);
  return ERROR_SUCCESS;
}

}  // namespace

bool IsPredefinedKey(HKEY handle, KeyId* key) {
  // 0x80000000 + n, sign-extended as the platform defines them or as plain 32-bit values.
  const uint64_t value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
  const uint64_t high = value >> 32;
  const uint32_t low = static_cast<uint32_t>(value);
  if (low < 0x80000000u || low > 0x80000003u || (high != 0 && high != 0xFFFFFFFFu)) return false;
  *key = kClassesRoot + (low - 0x80000000u);
  return true;
}

LONG ResolveKeyHandle(HKEY handle, KeyId* key, DWORD* access) {
  if (IsPredefinedKey(handle, key)) {
    *access = KEY_ALL_ACCESS;
    return ERROR_SUCCESS;
  }
  if (!handle) return ERROR_INVALID_HANDLE;
  auto object = LookupHandleAs<KeyObject>(reinterpret_cast<HANDLE>(handle));
  if (!object) return ERROR_INVALID_HANDLE;
  *key = object->id;
  *access = object->access;
  return ERROR_SUCCESS;
}

}  // namespace zelora::win::reg

using namespace zelora::win::reg;

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM desired, PHKEY result) {
  return OpenKeyEx(key, subKey, desired, result);
}
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM desired, PHKEY result) {
  return OpenKeyEx(key, subKey, desired, result);
}
LONG RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result) { return OpenKey(key, subKey, result); }
LONG RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result) { return OpenKey(key, subKey, result); }

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPCSTR, DWORD, REGSAM desired, LPSECURITY_ATTRIBUTES,
                     PHKEY result, LPDWORD disposition) {
  return CreateKeyEx(key, subKey, desired, result, disposition);
}
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPCWSTR, DWORD, REGSAM desired, LPSECURITY_ATTRIBUTES,
                     PHKEY result, LPDWORD disposition) {
  return CreateKeyEx(key, subKey, desired, result, disposition);
}
LONG RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result) { return CreateKey(key, subKey, result); }
LONG RegCreateKeyW(HKEY key, LPCWSTR subKey, PHKEY result) { return CreateKey(key, subKey, result); }

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
  return QueryValueEx(key, name, reserved, type, data, size);
}
LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
  return QueryValueEx(key, name, reserved, type, data, size);
}
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  return SetValueEx(key, name, type, data, size);
}
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  return SetValueEx(key, name, type, data, size);
}
LONG RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR data, PLONG size) { return QueryValue(key, subKey, data, size); }
LONG RegQueryValueW(HKEY key, LPCWSTR subKey, LPWSTR data, PLONG size) {
  return QueryValue(key, subKey, data, size);
}
LONG RegSetValueA(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD) { return SetValue(key, subKey, type, data); }
LONG RegSetValueW(HKEY key, LPCWSTR subKey, DWORD type, LPCWSTR data, DWORD) {
  return SetValue(key, subKey, type, data);
}
LONG RegDeleteValueA(HKEY key, LPCSTR name) { return DeleteValue(key, name); }
LONG RegDeleteValueW(HKEY key, LPCWSTR name) { return DeleteValue(key, name); }
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) { return DeleteKey(key, subKey); }
LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) { return DeleteKey(key, subKey); }
LONG RegDeleteTreeA(HKEY key, LPCSTR subKey) { return DeleteTree(key, subKey); }
LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey) { return DeleteTree(key, subKey); }
LONG SHDeleteKeyA(HKEY key, LPCSTR subKey) { return ShellDeleteKey(key, subKey); }
LONG SHDeleteKeyW(HKEY key, LPCWSTR subKey) { return ShellDeleteKey(key, subKey); }

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPSTR keyClass,
                   LPDWORD classSize, PFILETIME lastWrite) {
  return EnumKeyEx(key, index, name, nameSize, reserved, keyClass, classSize, lastWrite);
}
LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD reserved, LPWSTR keyClass,
                   LPDWORD classSize, PFILETIME lastWrite) {
  return EnumKeyEx(key, index, name, nameSize, reserved, keyClass, classSize, lastWrite);
}
LONG RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD nameSize) { return EnumKey(key, index, name, nameSize); }
LONG RegEnumKeyW(HKEY key, DWORD index, LPWSTR name, DWORD nameSize) { return EnumKey(key, index, name, nameSize); }
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPDWORD type,
                   LPBYTE data, LPDWORD dataSize) {
  return EnumValue(key, index, name, nameSize, reserved, type, data, dataSize);
}
LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD reserved, LPDWORD type,
                   LPBYTE data, LPDWORD dataSize) {
  return EnumValue(key, index, name, nameSize, reserved, type, data, dataSize);
}
LONG RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classSize, LPDWORD reserved, LPDWORD subKeys,
                      LPDWORD maxSubKeyLen, LPDWORD maxClassLen, LPDWORD values, LPDWORD maxValueNameLen,
                      LPDWORD maxValueLen, LPDWORD securityDescriptorSize, PFILETIME lastWrite) {
  return QueryInfoKey(key, keyClass, classSize, reserved, subKeys, maxSubKeyLen, maxClassLen, values,
                      maxValueNameLen, maxValueLen, securityDescriptorSize, lastWrite);
}
LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classSize, LPDWORD reserved, LPDWORD subKeys,
                      LPDWORD maxSubKeyLen, LPDWORD maxClassLen, LPDWORD values, LPDWORD maxValueNameLen,
                      LPDWORD maxValueLen, LPDWORD securityDescriptorSize, PFILETIME lastWrite) {
  return QueryInfoKey(key, keyClass, classSize, reserved, subKeys, maxSubKeyLen, maxClassLen, values,
                      maxValueNameLen, maxValueLen, securityDescriptorSize, lastWrite);
}

LONG RegCloseKey(HKEY key) {
  KeyId id = 0;
  if (IsPredefinedKey(key, &id)) return ERROR_SUCCESS;
  if (!key || !zelora::win::LookupHandleAs<KeyObject>(reinterpret_cast<HANDLE>(key))) return ERROR_INVALID_HANDLE;
  return zelora::win::RemoveHandle(reinterpret_cast<HANDLE>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegFlushKey(HKEY key) {
  KeyId id = 0;
  DWORD access = 0;
  LONG e = ResolveKeyHandle(key, &id, &access);
  if (e != ERROR_SUCCESS) return e;
  if ((e = RegistryStore::The().Check(id)) != ERROR_SUCCESS) return e;
  return RegistryStore::The().Flush();
}
