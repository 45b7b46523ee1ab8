// The environment, the user and the computer name.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

#include "FileSupport.h"
#include "win/files.h"
#include "win/station.h"
#include "win/userfolders.h"

extern char** environ;

namespace zelora::win::filekit {
namespace {

std::mutex& EnvMutex() {
  static std::mutex m;
  return m;
}

// The name of an existing variable that equals `name` case-insensitively (exact first); empty when none.
// Called with the lock held.
std::string ExistingName(std::string_view name) {
  std::string exact(name);
  if (getenv(exact.c_str())) return exact;
  std::u16string want = FoldName(name);
  for (char** e = environ; e && *e; ++e) {
    const char* eq = strchr(*e, '=');
    if (!eq) continue;
    std::string_view n(*e, static_cast<size_t>(eq - *e));
    if (FoldName(n) == want) return std::string(n);
  }
  return {};
}

std::string LoginName() {
  char buf[4096];
  passwd pw;
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name && *found->pw_name)
    return found->pw_name;
  const char* user = getenv("USER");
  return user ? user : "";
}

std::string ComputerName() {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) return "";
  std::string name(host);
  name = name.substr(0, name.find('.'));
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return name;
}

}  // namespace

std::string TempFolder() {
  std::string t;
  if (const char* d = getenv("TMPDIR"); d && *d == '/') t = d;
  else t = "/tmp";
  while (t.size() > 1 && t.back() == '/') t.pop_back();
  return t;
}

bool LookupEnvironment(std::string_view name, std::string& value) {
  if (name.empty()) return false;
  {
    std::lock_guard<std::mutex> lock(EnvMutex());
    std::string existing = ExistingName(name);
    if (!existing.empty()) {
      value = getenv(existing.c_str());
      return true;
    }
  }
  // The platform's standard variables.
  struct Standard {
    const char* name;
    std::string (*value)();
  };
  static const Standard standard[] = {
      {"USERPROFILE", [] { return zelora::userfolders::Home(); }},
      {"APPDATA", [] { return station::DataDir(); }},
      {"LOCALAPPDATA", [] { return station::DataDir(); }},
      {"TEMP", [] { return TempFolder(); }},
      {"TMP", [] { return TempFolder(); }},
      {"windir", [] { return station::DataDir(); }},
      {"SystemRoot", [] { return station::DataDir(); }},
      {"ProgramFiles", [] { return station::ProgramDir(); }},
      {"USERNAME", [] { return LoginName(); }},
      {"COMPUTERNAME", [] { return ComputerName(); }},
  };
  for (const auto& s : standard) {
    if (FoldName(s.name) == FoldName(name)) {
      value = s.value();
      return true;
    }
  }
  return false;
}

std::vector<std::string> EnvironmentSnapshot() {
  std::lock_guard<std::mutex> lock(EnvMutex());
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) out.emplace_back(*e);
  return out;
}

namespace {

bool SetVariable(const std::string& name, const char* value) {
  if (name.empty() || name.find('=') != std::string::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::lock_guard<std::mutex> lock(EnvMutex());
  std::string existing = ExistingName(name);
  const std::string& target = existing.empty() ? name : existing;
  if (!value) {
    if (!existing.empty()) unsetenv(target.c_str());
    return true;
  }
  if (setenv(target.c_str(), value, 1) != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  return true;
}

std::string Expand(const std::string& source) {
  std::string out;
  size_t i = 0;
  while (i < source.size()) {
    if (source[i] != '%') {
      out += source[i++];
      continue;
    }
    size_t close = source.find('%', i + 1);
    if (close == std::string::npos) {
      out.append(source, i, std::string::npos);
      break;
    }
    std::string name = source.substr(i + 1, close - i - 1);
    std::string value;
    if (!name.empty() && LookupEnvironment(name, value)) {
      out += value;
      i = close + 1;
    } else {
      // Left as written; the closing '%' may open the next name.
      out += '%';
      out += name;
      i = close;
    }
  }
  return out;
}

template <class C>
DWORD GetVariable(const C* name, C* buffer, DWORD size) {
  std::string value;
  if (!LookupEnvironment(ToUtf8(name), value)) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  std::basic_string<C> text = FromUtf8<C>(value);
  if (text.empty()) {
    if (buffer && size) buffer[0] = 0;
    SetLastError(ERROR_SUCCESS);
    return 0;
  }
  return CopyOrNeeded<C>(text, buffer, size);
}

template <class C>
DWORD ExpandStrings(const C* source, C* destination, DWORD size) {
  if (!source) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::basic_string<C> text = FromUtf8<C>(Expand(ToUtf8(source)));
  if (destination && text.size() < size) {
    text.copy(destination, text.size());
    destination[text.size()] = 0;
  }
  return static_cast<DWORD>(text.size() + 1);
}

template <class C>
BOOL UserName(C* buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string name = LoginName();
  if (name.empty()) {
    SetLastError(ERROR_NOT_FOUND);
    return FALSE;
  }
  std::basic_string<C> text = FromUtf8<C>(name);
  if (!buffer || text.size() >= *size) {
    *size = static_cast<DWORD>(text.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  CopyTruncated<C>(text, buffer, *size);
  *size = static_cast<DWORD>(text.size() + 1);
  return TRUE;
}

template <class C>
BOOL Computer(C* buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::basic_string<C> text = FromUtf8<C>(ComputerName());
  if (!buffer || text.size() >= *size) {
    *size = static_cast<DWORD>(text.size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  CopyTruncated<C>(text, buffer, *size);
  *size = static_cast<DWORD>(text.size());
  return TRUE;
}

}  // namespace
}  // namespace zelora::win::filekit

using namespace zelora::win::filekit;

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) { return GetVariable(name, buffer, size); }
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) { return GetVariable(name, buffer, size); }

BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value) {
  std::string v = ToUtf8(value);
  return SetVariable(ToUtf8(name), value ? v.c_str() : nullptr) ? TRUE : FALSE;
}
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
  std::string v = ToUtf8(value);
  return SetVariable(ToUtf8(name), value ? v.c_str() : nullptr) ? TRUE : FALSE;
}

DWORD ExpandEnvironmentStringsA(LPCSTR source, LPSTR destination, DWORD size) {
  return ExpandStrings(source, destination, size);
}
DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size) {
  return ExpandStrings(source, destination, size);
}

BOOL GetUserNameA(LPSTR buffer, LPDWORD size) { return UserName(buffer, size); }
BOOL GetUserNameW(LPWSTR buffer, LPDWORD size) { return UserName(buffer, size); }
BOOL GetComputerNameA(LPSTR buffer, LPDWORD size) { return Computer(buffer, size); }
BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size) { return Computer(buffer, size); }
