// The INI profile functions: reads of the current file, and locked, atomic read-modify-write updates.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileSupport.h"
#include "IniFile.h"
#include "win/files.h"
#include "win/station.h"

using namespace zelora::win;
namespace station = zelora::station;

namespace {

// The absolute name of the INI file: a bare name lives in the Windows folder (the data folder).
std::string IniFullPath(const std::string& name) {
  std::string n = name.empty() ? std::string("win.ini") : name;
  if (n.find('/') == std::string::npos && n.find('\\') == std::string::npos) return station::DataDir() + "/" + n;
  return FullPath(n);
}

// Far more than any profile holds: a bigger file is not read, so that a damaged or foreign one neither fills the
// memory of each program that looks up a key nor is replaced by what a write would make of it.
constexpr size_t kMaxIniBytes = 16 * 1024 * 1024;

// The current text of the file ("" when it does not exist); false when it exists but cannot be read.
bool ReadIni(const std::string& full, std::string& text) {
  std::string path = MapFullPath(full, PathUse::kRead);
  if (filekit::ReadWholeFile(path, text, kMaxIniBytes)) return true;
  text.clear();
  if (errno == ENOENT || errno == ENOTDIR) return true;
  filekit::SetErrorFromErrno(errno, path);
  return false;
}

// The file's profile, empty when it cannot be read; `error` gets why not (ERROR_SUCCESS when it was read).
IniFile LoadProfile(const std::string& name, DWORD* error = nullptr) {
  std::string text;
  const bool read = ReadIni(IniFullPath(name), text);
  if (error) *error = read ? ERROR_SUCCESS : GetLastError();
  return IniFile(text);
}

class FolderLock {
 public:
  explicit FolderLock(const std::string& folder) {
    fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);  // releases the lock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Read-modify-write of the file under the folder's lock; `edit` answers whether it changed anything.
bool Update(const std::string& name, const std::function<bool(IniFile&)>& edit) {
  const std::string full = IniFullPath(name);
  if (full.compare(0, station::DataDir().size() + 1, station::DataDir() + "/") == 0) station::EnsureDir(station::DataDir());
  std::string target = MapFullPath(full, PathUse::kCreate);
  if (target.empty()) return false;
  // A link is followed, so that the file it names is the one updated.
  struct stat st;
  if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = realpath(target.c_str(), nullptr)) {
      target = real;
      free(real);
    }
  }
  const std::string folder = filekit::ParentOf(target);
  if (!filekit::IsDirectory(folder)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  FolderLock lock(folder);
  if (!lock.held()) {
    filekit::SetErrorFromErrno(errno, target);
    return false;
  }
  if (stat(target.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || filekit::IsReadOnly(st))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  std::string text;
  if (!ReadIni(full, text)) return false;  // never replace a file that could not be read
  IniFile ini(text);
  if (!edit(ini)) return true;
  return filekit::WriteFileAtomically(target, ini.Text(), 0600);
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool ValidSection(std::string_view s) { return !HasLineBreak(s) && s.find(']') == std::string_view::npos; }

bool ValidKey(std::string_view k) {
  std::string t = IniFile::Trim(k);
  return !t.empty() && !HasLineBreak(t) && t.find('=') == std::string::npos && t[0] != '[' && t[0] != ';';
}

// ---- Text of the A and W forms: INI text is ANSI ----

std::string ProfileNarrow(const char* s) { return s ? std::string(s) : std::string(); }
std::string ProfileNarrow(const char16_t* s) { return s ? WideToAnsi(s) : std::string(); }
std::string FileName(const char* s) { return filekit::ToUtf8(s); }
std::string FileName(const char16_t* s) { return filekit::ToUtf8(s); }

template <class C>
std::basic_string<C> ProfileWiden(const std::string& ansi);
template <>
std::string ProfileWiden<char>(const std::string& ansi) {
  return ansi;
}
template <>
std::u16string ProfileWiden<char16_t>(const std::string& ansi) {
  return AnsiToWide(ansi);
}

template <class C>
DWORD CopyList(const std::vector<std::string>& items, C* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  std::basic_string<C> all;
  for (const auto& item : items) {
    all += ProfileWiden<C>(item);
    all += C(0);
  }
  if (all.size() + 1 <= size) {
    all.copy(buffer, all.size());
    buffer[all.size()] = 0;
    if (all.empty() && size > 1) buffer[1] = 0;
    return static_cast<DWORD>(all.size());
  }
  if (size < 2) {
    buffer[0] = 0;
    return 0;
  }
  all.copy(buffer, size - 2);
  buffer[size - 2] = 0;
  buffer[size - 1] = 0;
  return size - 2;
}

std::string Unquote(std::string v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return v;
}

template <class C>
DWORD GetString(const C* section, const C* key, const C* defaultValue, C* buffer, DWORD size, const C* file) {
  DWORD readError = ERROR_SUCCESS;
  IniFile ini = LoadProfile(FileName(file), &readError);
  if (!section) return CopyList<C>(ini.SectionNames(), buffer, size);
  if (!key) return CopyList<C>(ini.KeyNames(ProfileNarrow(section)), buffer, size);
  std::basic_string<C> text;
  if (auto v = ini.Value(ProfileNarrow(section), ProfileNarrow(key))) {
    text = ProfileWiden<C>(Unquote(*v));
  } else {
    text = defaultValue ? std::basic_string<C>(defaultValue) : std::basic_string<C>();
    while (!text.empty() && (text.back() == C(' ') || text.back() == C('\t'))) text.pop_back();
  }
  SetLastError(readError);  // the default stands in for a value of a file that could not be read
  return filekit::CopyTruncated<C>(text, buffer, size);
}

template <class C>
UINT GetInt(const C* section, const C* key, INT defaultValue, const C* file) {
  if (!section || !key) return static_cast<UINT>(defaultValue);
  auto v = LoadProfile(FileName(file)).Value(ProfileNarrow(section), ProfileNarrow(key));
  if (!v || v->empty()) return static_cast<UINT>(defaultValue);
  std::string s = Unquote(*v);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  long long n = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    n = n * 10 + (s[i++] - '0');
    if (n > static_cast<long long>(UINT_MAX)) n = UINT_MAX;
  }
  return static_cast<UINT>(negative ? -n : n);
}

template <class C>
BOOL WriteString(const C* section, const C* key, const C* value, const C* file) {
  if (!section) {
    if (!key && !value) return TRUE;  // the platform's "flush the cache": nothing is cached here
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string s = ProfileNarrow(section), k = ProfileNarrow(key), v = ProfileNarrow(value);
  if (!ValidSection(s) || (key && !ValidKey(k)) || HasLineBreak(v)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  bool ok = Update(FileName(file), [&](IniFile& ini) {
    if (!key) return ini.RemoveSection(s);
    if (!value) return ini.RemoveKey(s, k);
    return ini.Set(s, k, v);
  });
  return ok ? TRUE : FALSE;
}

template <class C>
BOOL WriteSection(const C* section, const C* entries, const C* file) {
  if (!section) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string s = ProfileNarrow(section);
  if (!ValidSection(s)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<std::string> lines;
  if (entries) {
    for (const C* p = entries; *p; p += filekit::Length(p) + 1) {
      std::string line = ProfileNarrow(std::basic_string<C>(p).c_str());
      std::string t = IniFile::Trim(line);
      if (HasLineBreak(line) || (!t.empty() && t[0] == '[')) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      lines.push_back(line);
    }
  }
  bool ok = Update(FileName(file), [&](IniFile& ini) {
    if (!entries) return ini.RemoveSection(s);
    return ini.ReplaceSection(s, lines);
  });
  return ok ? TRUE : FALSE;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName) {
  return GetString(section, key, defaultValue, buffer, size, fileName);
}
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName) {
  return GetString(section, key, defaultValue, buffer, size, fileName);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  return GetInt(section, key, defaultValue, fileName);
}
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName) {
  return GetInt(section, key, defaultValue, fileName);
}

DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName) {
  return CopyList<char>(LoadProfile(FileName(fileName)).Entries(ProfileNarrow(section)), buffer, size);
}
DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName) {
  return CopyList<char16_t>(LoadProfile(FileName(fileName)).Entries(ProfileNarrow(section)), buffer, size);
}

DWORD GetPrivateProfileSectionNamesA(LPSTR buffer, DWORD size, LPCSTR fileName) {
  return CopyList<char>(LoadProfile(FileName(fileName)).SectionNames(), buffer, size);
}
DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR fileName) {
  return CopyList<char16_t>(LoadProfile(FileName(fileName)).SectionNames(), buffer, size);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  return WriteString(section, key, value, fileName);
}
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName) {
  return WriteString(section, key, value, fileName);
}

BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR entries, LPCSTR fileName) {
  return WriteSection(section, entries, fileName);
}
BOOL WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR entries, LPCWSTR fileName) {
  return WriteSection(section, entries, fileName);
}
