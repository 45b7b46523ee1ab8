// Shared helpers of the file functions: errors, name folding and wildcards, times, atomic copies and writes.
#include "FileSupport.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef ERROR_GEN_FAILURE
#define ERROR_GEN_FAILURE 31L
#endif

namespace zelora::win::filekit {

// ---- Errors ----

DWORD ErrorFromErrno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENXIO:  // not a file (a pipe, a device or a socket in its place)
    case ETXTBSY: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    default: return ERROR_GEN_FAILURE;
  }
}

void SetErrorFromErrno(int err, const std::string& path) {
  DWORD e = ErrorFromErrno(err);
  if (err == ENOENT && !path.empty() && !IsDirectory(ParentOf(path))) e = ERROR_PATH_NOT_FOUND;
  SetLastError(e);
}

// ---- Names ----

namespace {
locale_t UnicodeLocale() {
  static locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!l) l = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    return l;
  }();
  return loc;
}
}  // namespace

std::u16string FoldCase(std::u16string_view text) {
  std::u16string out(text);
  locale_t loc = UnicodeLocale();
  for (char16_t& c : out) {
    if (c < 0x80) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c + 32);
    } else if ((c < 0xD800 || c > 0xDFFF) && loc) {
      wint_t l = towlower_l(static_cast<wint_t>(c), loc);
      if (l <= 0xFFFF) c = static_cast<char16_t>(l);
    }
  }
  return out;
}

std::u16string FoldName(std::string_view utf8) { return FoldCase(Utf8ToWide(utf8)); }

bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

bool WildcardMatch(std::u16string_view pattern, std::u16string_view name) {
  size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u16string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

std::string ParentOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---- File system ----

bool Exists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FILETIME ToFileTime(const struct timespec& t) {
  constexpr int64_t kEpochDifference = 11644473600LL;  // seconds from 1601-01-01 to 1970-01-01
  int64_t ticks = (static_cast<int64_t>(t.tv_sec) + kEpochDifference) * 10000000LL + t.tv_nsec / 100;
  if (ticks < 0) ticks = 0;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
  return ft;
}

struct timespec FromFileTime(const FILETIME& ft) {
  constexpr int64_t kEpochDifference = 11644473600LL;
  uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  struct timespec t;
  t.tv_sec = static_cast<time_t>(static_cast<int64_t>(ticks / 10000000ULL) - kEpochDifference);
  t.tv_nsec = static_cast<long>((ticks % 10000000ULL) * 100);
  return t;
}

FILETIME CreationTime(const std::string& path, int fd, const struct stat& st) {
  struct statx sx;
  int r = fd >= 0 ? statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx)
                  : statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx);
  if (r == 0 && (sx.stx_mask & STATX_BTIME)) {
    struct timespec t{static_cast<time_t>(sx.stx_btime.tv_sec), static_cast<long>(sx.stx_btime.tv_nsec)};
    return ToFileTime(t);
  }
  return ToFileTime(st.st_mtim);
}

bool IsReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

bool StatFullPath(const std::string& fullPath, PathUse use, std::string& path, struct stat& st) {
  path = MapFullPath(fullPath, use);
  if (path.empty()) return false;
  const int r = use == PathUse::kRemove ? lstat(path.c_str(), &st) : stat(path.c_str(), &st);
  if (r != 0) {
    SetErrorFromErrno(errno, path);
    return false;
  }
  return true;
}

bool StatByName(const std::string& name, PathUse use, std::string& path, struct stat& st) {
  if (name.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  return StatFullPath(FullPath(name), use, path, st);
}

DWORD AttributesOf(const std::string& name, const struct stat& st) {
  DWORD a = 0;
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  else if (IsReadOnly(st)) a |= FILE_ATTRIBUTE_READONLY;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= FILE_ATTRIBUTE_HIDDEN;
  return a ? a : FILE_ATTRIBUTE_NORMAL;
}

namespace {

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A new hidden temporary file beside `target`; returns the descriptor and its name.
int MakeTempBeside(const std::string& target, std::string& tempName) {
  std::string templ = ParentOf(target) + "/." + BaseName(target) + ".XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  int fd = mkostemp(buf.data(), O_CLOEXEC);
  if (fd >= 0) tempName = buf.data();
  return fd;
}

void SyncFolder(const std::string& path) {
  int dfd = open(ParentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
}

}  // namespace

bool PutInPlace(const std::string& temp, const std::string& target, bool noReplace) {
  if (!noReplace) return rename(temp.c_str(), target.c_str()) == 0;
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without RENAME_NOREPLACE: a hard link never replaces.
  if (link(temp.c_str(), target.c_str()) != 0) return false;
  unlink(temp.c_str());
  return true;
}

bool CopyRegularFile(const std::string& from, const std::string& to, bool failIfExists) {
  int in = OpenRegularFile(from, O_RDONLY);
  if (in < 0) {
    SetErrorFromErrno(errno, from);
    return false;
  }
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  std::string temp;
  int out = MakeTempBeside(to, temp);
  if (out < 0) {
    int e = errno;
    close(in);
    SetErrorFromErrno(e, to);
    return false;
  }
  bool ok = true;
  char buf[65536];
  for (;;) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || (n > 0 && !WriteAll(out, buf, static_cast<size_t>(n)))) {
      ok = false;
      break;
    }
    if (n == 0) break;
  }
  int e = ok ? 0 : errno;
  if (ok) {
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    fchmod(out, IsReadOnly(st) ? 0400 : 0600);
    futimens(out, times);
    if (fsync(out) != 0) {
      ok = false;
      e = errno;
    }
  }
  close(in);
  if (close(out) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (ok && !PutInPlace(temp, to, failIfExists)) {
    ok = false;
    e = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    if (e == EEXIST) SetLastError(ERROR_FILE_EXISTS);
    else SetErrorFromErrno(e, to);
    return false;
  }
  SyncFolder(to);
  return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view data, mode_t mode) {
  std::string temp;
  int fd = MakeTempBeside(path, temp);
  if (fd < 0) {
    SetErrorFromErrno(errno, path);
    return false;
  }
  struct stat st;
  if (stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  bool ok = WriteAll(fd, data.data(), data.size()) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  int e = ok ? 0 : errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    e = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    SetErrorFromErrno(e, path);
    return false;
  }
  SyncFolder(path);
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& out, size_t maxBytes) {
  out.clear();
  int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return false;
  struct stat st;
  if (maxBytes != SIZE_MAX && fstat(fd, &st) == 0 && static_cast<unsigned long long>(st.st_size) > maxBytes) {
    close(fd);
    errno = EFBIG;
    return false;
  }
  char buf[65536];
  for (;;) {
    if (out.size() > maxBytes) {  // checked as it is read: the file may grow while it is
      close(fd);
      out.clear();
      errno = EFBIG;
      return false;
    }
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      close(fd);
      errno = e;
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

// ---- Text-mode reading ----

namespace {

struct MemoryStream {
  std::string data;
  size_t pos = 0;
};

ssize_t MemoryRead(void* cookie, char* buf, size_t size) {
  auto* s = static_cast<MemoryStream*>(cookie);
  size_t n = s->pos < s->data.size() ? s->data.size() - s->pos : 0;
  if (n > size) n = size;
  memcpy(buf, s->data.data() + s->pos, n);
  s->pos += n;
  return static_cast<ssize_t>(n);
}

int MemorySeek(void* cookie, off64_t* offset, int whence) {
  auto* s = static_cast<MemoryStream*>(cookie);
  off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off64_t>(s->pos)
                                                              : static_cast<off64_t>(s->data.size());
  off64_t target = base + *offset;
  if (target < 0) {
    errno = EINVAL;
    return -1;
  }
  s->pos = static_cast<size_t>(target);
  *offset = target;
  return 0;
}

int MemoryClose(void* cookie) {
  delete static_cast<MemoryStream*>(cookie);
  return 0;
}

}  // namespace

FILE* OpenTextReadStream(const std::string& path) {
  auto* s = new MemoryStream;
  std::string raw;
  if (!ReadWholeFile(path, raw)) {
    int e = errno;
    delete s;
    errno = e;
    return nullptr;
  }
  s->data.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    s->data.push_back(raw[i]);
  }
  cookie_io_functions_t io{MemoryRead, nullptr, MemorySeek, MemoryClose};
  FILE* f = fopencookie(s, "r", io);
  if (!f) delete s;
  return f;
}

// ---- This process ----

std::string ExecutablePath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

}  // namespace zelora::win::filekit
