#include "ZELRegistry.h"

#include <cstring>
#include <map>

#include "win/registry.h"

std::mutex CZELRegistry::s_lock;
std::shared_ptr<const CZELRegistry::Cache> CZELRegistry::s_cache;
CWideString CZELRegistry::s_string0;

namespace {

// Opens "<root>\<sub>" (null on failure).
class CKey {
 public:
  CKey(const char16_t* sub, REGSAM access) {
    std::u16string path = std::u16string(CZELRegistry::kRoot) + u"\\" + sub;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(path.c_str()), 0, access, &key_) !=
        ERROR_SUCCESS)
      key_ = nullptr;
  }
  ~CKey() {
    if (key_) RegCloseKey(key_);
  }
  CKey(const CKey&) = delete;
  CKey& operator=(const CKey&) = delete;
  HKEY get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }

 private:
  HKEY key_ = nullptr;
};

// Reads a value of "<root>\<section>" afresh. The section's key stays open in the process, so that its path is
// not walked again for every value (each key typed reads several settings); a key deleted since is opened
// again. Answers RegQueryValueExW's result.
LONG ReadSetting(const char16_t* section, const char16_t* number, LPBYTE data, LPDWORD size) {
  static std::mutex lock;
  static std::map<std::u16string, HKEY> held;
  std::lock_guard<std::mutex> guard(lock);
  const DWORD room = *size;
  LONG result = ERROR_FILE_NOT_FOUND;
  for (int attempt = 0; attempt < 2; ++attempt) {
    HKEY& key = held[section];
    if (!key) {
      const std::u16string path = std::u16string(CZELRegistry::kRoot) + u"\\" + section;
      if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        key = nullptr;
        return ERROR_FILE_NOT_FOUND;
      }
    }
    *size = room;
    result = RegQueryValueExW(key, number, nullptr, nullptr, data, size);
    if (result != ERROR_KEY_DELETED) break;
    RegCloseKey(key);
    key = nullptr;
  }
  return result;
}

bool ReadDword(const char16_t* section, const char16_t* number, DWORD& value) {
  DWORD data = 0;
  DWORD size = sizeof data;
  if (ReadSetting(section, number, reinterpret_cast<LPBYTE>(&data), &size) != ERROR_SUCCESS) return false;
  if (size != sizeof data) return false;
  value = data;
  return true;
}

bool WriteDword(const char16_t* section, const char16_t* number, DWORD value) {
  CKey key(section, KEY_WRITE);
  if (!key) return false;
  return RegSetValueExW(key.get(), number, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
         ERROR_SUCCESS;
}

// A title names one subkey: never a path of keys.
bool IsPlainTitle(const CWideString& title) { return !title.IsEmpty() && title.Find(u'\\') < 0; }

}  // namespace

CZELRegistry::~CZELRegistry() { ClearCache(); }

int CZELRegistry::GetInt(const char16_t* number, int defaultValue) {
  DWORD v = 0;
  return ReadDword(u"Settings\\INT", number, v) ? static_cast<int>(v) : defaultValue;
}

bool CZELRegistry::GetBool(const char16_t* number, bool defaultValue) {
  DWORD v = 0;
  return ReadDword(u"Settings\\BOOL", number, v) ? v != 0 : defaultValue;
}

bool CZELRegistry::SetInt(const char16_t* number, int value) {
  return WriteDword(u"Settings\\INT", number, static_cast<DWORD>(value));
}

bool CZELRegistry::SetBool(const char16_t* number, bool value) {
  return WriteDword(u"Settings\\BOOL", number, value ? 1 : 0);
}

CWideString CZELRegistry::GetString(const char16_t* number) {
  char16_t buffer[128] = {};  // 256 bytes
  DWORD size = sizeof buffer;
  if (ReadSetting(u"Settings\\STRING", number, reinterpret_cast<LPBYTE>(buffer), &size) != ERROR_SUCCESS)
    return CWideString();
  std::size_t chars = std::min<std::size_t>(size / sizeof(char16_t), 127);
  buffer[chars] = u'\0';
  return CWideString(std::u16string_view(buffer));
}

CWideString CZELRegistry::GetString0() {
  std::lock_guard<std::mutex> guard(s_lock);
  return s_string0;
}

void CZELRegistry::LoadCache() {
  LoadExcludedApps();
  CWideString string0 = GetString(u"0");
  std::lock_guard<std::mutex> guard(s_lock);
  s_string0 = string0;
}

void CZELRegistry::ClearCache() {
  std::lock_guard<std::mutex> guard(s_lock);
  s_cache.reset();
}

void CZELRegistry::LoadExcludedApps() {
  auto cache = std::make_shared<Cache>();
  CKey key(u"ExcludedApps", KEY_READ);
  if (key) {
    for (DWORD index = 0; index < kExcludedMax; ++index) {
      char16_t name[260];
      DWORD chars = 260;
      LONG r = RegEnumKeyExW(key.get(), index, name, &chars, nullptr, nullptr, nullptr, nullptr);
      if (r == ERROR_MORE_DATA) continue;  // a name too long for the buffer leaves its entry empty
      if (r != ERROR_SUCCESS) break;
      if (chars > 0 && chars < 260) cache->apps[index] = CWideString(std::u16string_view(name, chars));
    }
  }
  std::lock_guard<std::mutex> guard(s_lock);
  s_cache = std::move(cache);
}

std::shared_ptr<const CZELRegistry::Cache> CZELRegistry::Snapshot() {
  {
    std::lock_guard<std::mutex> guard(s_lock);
    if (s_cache) return s_cache;
  }
  LoadExcludedApps();
  std::lock_guard<std::mutex> guard(s_lock);
  return s_cache;
}

bool CZELRegistry::IsExcludedApp(const CWideString& title) {
  auto cache = Snapshot();
  if (!cache || title.IsEmpty()) return false;
  for (const CWideString& app : cache->apps)
    if (app == title) return true;
  return false;
}

bool CZELRegistry::AddExcludedApp(const CWideString& title) {
  if (!IsPlainTitle(title)) return false;
  if (IsExcludedApp(title)) return false;
  std::u16string path = std::u16string(kRoot) + u"\\ExcludedApps";
  HKEY apps = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                      nullptr, &apps, nullptr) != ERROR_SUCCESS)
    return false;
  HKEY sub = nullptr;
  DWORD disposition = 0;
  bool ok = RegCreateKeyExW(apps, title.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &sub,
                            &disposition) == ERROR_SUCCESS;
  if (ok && disposition == REG_CREATED_NEW_KEY) {
    DWORD bytes = static_cast<DWORD>((title.GetLength() + 1) * sizeof(char16_t));
    ok = RegSetValueExW(sub, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(title.c_str()), bytes) ==
         ERROR_SUCCESS;
  }
  if (sub) RegCloseKey(sub);
  RegCloseKey(apps);
  if (!ok) return false;
  LoadExcludedApps();
  return true;
}

bool CZELRegistry::RemoveExcludedApp(const CWideString& title) {
  if (!IsPlainTitle(title)) return false;
  CKey apps(u"ExcludedApps", KEY_WRITE);
  if (!apps) return false;
  if (RegDeleteKeyW(apps.get(), title.c_str()) != ERROR_SUCCESS) return false;
  LoadExcludedApps();
  return true;
}

bool IsDebugSwitchSet(const char16_t* name) {
  CKey key(name, KEY_READ);
  if (!key) return false;
  DWORD size = 0;
  if (RegQueryValueExW(key.get(), nullptr, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return false;
  return size > 1;
}
