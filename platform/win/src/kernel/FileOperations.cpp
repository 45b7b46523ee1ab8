// Operations on files by name: delete, move, copy, attributes, existence, temporary file names.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileSupport.h"
#include "win/files.h"

using namespace zelora::win;
using zelora::win::filekit::SetErrorFromErrno;

namespace {

bool DeleteByName(const std::string& name) {
  std::string path;
  struct stat st;
  if (!filekit::StatByName(name, PathUse::kRemove, path, st)) return false;
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && filekit::IsReadOnly(st))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  if (unlink(path.c_str()) != 0) {
    SetErrorFromErrno(errno, path);
    return false;
  }
  return true;
}

bool MoveByName(const std::string& from, const std::string& to, DWORD flags) {
  if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  if (from.empty() || to.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  std::string src;
  struct stat sst;
  if (!filekit::StatByName(from, PathUse::kRemove, src, sst)) return false;
  const std::string toFull = FullPath(to);
  const bool replace = flags & MOVEFILE_REPLACE_EXISTING;
  if (!replace && filekit::ExistsInView(toFull)) {
    // The same file under another case is a rename of its case, not a clash.
    if (MapFullPath(toFull, PathUse::kRead) != src) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return false;
    }
  }
  std::string dst = MapFullPath(toFull, PathUse::kCreate);
  if (dst.empty()) return false;
  if (dst == src) dst = filekit::ParentOf(dst) + "/" + filekit::BaseName(toFull);
  if (dst == src) return true;
  struct stat dst_st;
  if (lstat(dst.c_str(), &dst_st) == 0) {
    if (S_ISDIR(dst_st.st_mode) || (S_ISREG(dst_st.st_mode) && filekit::IsReadOnly(dst_st))) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
  }
  int r = replace ? rename(src.c_str(), dst.c_str())
                  : renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE);
  if (r != 0 && !replace && (errno == EINVAL || errno == ENOSYS)) r = rename(src.c_str(), dst.c_str());
  if (r == 0) return true;
  if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && S_ISREG(sst.st_mode)) {
    if (!filekit::CopyRegularFile(src, dst, !replace)) return false;
    unlink(src.c_str());
    return true;
  }
  if (errno == EEXIST) SetLastError(ERROR_ALREADY_EXISTS);
  else SetErrorFromErrno(errno, dst);
  return false;
}

bool CopyByName(const std::string& from, const std::string& to, bool failIfExists) {
  if (from.empty() || to.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  std::string src;
  struct stat sst;
  if (!filekit::StatByName(from, PathUse::kRead, src, sst)) return false;
  if (!S_ISREG(sst.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  const std::string toFull = FullPath(to);
  if (failIfExists && filekit::ExistsInView(toFull)) {
    SetLastError(ERROR_FILE_EXISTS);
    return false;
  }
  std::string dst = MapFullPath(toFull, PathUse::kCreate);
  if (dst.empty()) return false;
  struct stat dst_st;
  if (stat(dst.c_str(), &dst_st) == 0) {
    if (dst_st.st_dev == sst.st_dev && dst_st.st_ino == sst.st_ino) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return false;
    }
    if (S_ISDIR(dst_st.st_mode) || filekit::IsReadOnly(dst_st)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
  }
  return filekit::CopyRegularFile(src, dst, failIfExists);
}

DWORD AttributesByName(const std::string& name) {
  std::string path;
  struct stat st;
  if (!filekit::StatByName(name, PathUse::kRead, path, st)) return INVALID_FILE_ATTRIBUTES;
  return filekit::AttributesOf(filekit::BaseName(path), st);
}

bool SetAttributesByName(const std::string& name, DWORD attributes) {
  if (name.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  const std::string full = FullPath(name);
  std::string path;
  struct stat st;
  if (!filekit::StatFullPath(full, PathUse::kRead, path, st)) return false;
  const bool wantReadOnly = attributes & FILE_ATTRIBUTE_READONLY;
  if (S_ISDIR(st.st_mode) || wantReadOnly == filekit::IsReadOnly(st)) return true;  // nothing to change
  if (!filekit::StatFullPath(full, PathUse::kModify, path, st)) return false;
  mode_t mode = st.st_mode & 07777;
  mode = wantReadOnly ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
  if (chmod(path.c_str(), mode) != 0) {
    SetErrorFromErrno(errno, path);
    return false;
  }
  return true;
}

bool AttributesExByName(const std::string& name, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
  if (level != GetFileExInfoStandard || !info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::string path;
  struct stat st;
  if (!filekit::StatByName(name, PathUse::kRead, path, st)) return false;
  auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info);
  data->dwFileAttributes = filekit::AttributesOf(filekit::BaseName(path), st);
  data->ftCreationTime = filekit::CreationTime(path, -1, st);
  data->ftLastAccessTime = filekit::ToFileTime(st.st_atim);
  data->ftLastWriteTime = filekit::ToFileTime(st.st_mtim);
  uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  return true;
}

template <class C>
UINT TempFileName(const C* path, const C* prefix, UINT unique, C* out) {
  if (!path || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::string folder = FullPath(filekit::ToUtf8(path));
  if (!filekit::IsDirectory(MapFullPath(folder, PathUse::kRead))) {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  std::u16string pre = Utf8ToWide(filekit::ToUtf8(prefix));
  if (pre.size() > 3) pre.resize(3);
  const std::string pre8 = WideToUtf8(pre);
  auto nameFor = [&](UINT n) {
    char hex[8];
    snprintf(hex, sizeof hex, "%X", n & 0xFFFFu);
    return (folder == "/" ? std::string() : folder) + "/" + pre8 + hex + ".TMP";
  };
  auto emit = [&](const std::string& name) {
    std::basic_string<C> text = filekit::FromUtf8<C>(name);
    if (text.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return false;
    }
    filekit::CopyTruncated<C>(text, out, MAX_PATH);
    return true;
  };
  if (unique != 0) return emit(nameFor(unique)) ? (unique & 0xFFFFu) : 0;
  UINT start = static_cast<UINT>(std::chrono::steady_clock::now().time_since_epoch().count() ^ getpid()) & 0xFFFFu;
  for (UINT i = 0; i < 0x10000u; ++i) {
    UINT n = (start + i) & 0xFFFFu;
    if (n == 0) continue;
    std::string name = nameFor(n);
    if (filekit::ExistsInView(name)) continue;
    std::string real = MapFullPath(name, PathUse::kCreate);
    int fd = open(real.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      SetErrorFromErrno(errno, real);
      return 0;
    }
    close(fd);
    if (!emit(name)) {
      unlink(real.c_str());
      return 0;
    }
    return n;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

}  // namespace

BOOL DeleteFileA(LPCSTR fileName) { return DeleteByName(filekit::ToUtf8(fileName)) ? TRUE : FALSE; }
BOOL DeleteFileW(LPCWSTR fileName) { return DeleteByName(filekit::ToUtf8(fileName)) ? TRUE : FALSE; }

BOOL MoveFileA(LPCSTR existing, LPCSTR newName) {
  return MoveByName(filekit::ToUtf8(existing), filekit::ToUtf8(newName), MOVEFILE_COPY_ALLOWED) ? TRUE : FALSE;
}
BOOL MoveFileW(LPCWSTR existing, LPCWSTR newName) {
  return MoveByName(filekit::ToUtf8(existing), filekit::ToUtf8(newName), MOVEFILE_COPY_ALLOWED) ? TRUE : FALSE;
}
BOOL MoveFileExA(LPCSTR existing, LPCSTR newName, DWORD flags) {
  return MoveByName(filekit::ToUtf8(existing), filekit::ToUtf8(newName), flags) ? TRUE : FALSE;
}
BOOL MoveFileExW(LPCWSTR existing, LPCWSTR newName, DWORD flags) {
  return MoveByName(filekit::ToUtf8(existing), filekit::ToUtf8(newName), flags) ? TRUE : FALSE;
}

BOOL CopyFileA(LPCSTR existing, LPCSTR newName, BOOL failIfExists) {
  return CopyByName(filekit::ToUtf8(existing), filekit::ToUtf8(newName), failIfExists) ? TRUE : FALSE;
}
BOOL CopyFileW(LPCWSTR existing, LPCWSTR newName, BOOL failIfExists) {
  return CopyByName(filekit::ToUtf8(existing), filekit::ToUtf8(newName), failIfExists) ? TRUE : FALSE;
}

DWORD GetFileAttributesA(LPCSTR fileName) { return AttributesByName(filekit::ToUtf8(fileName)); }
DWORD GetFileAttributesW(LPCWSTR fileName) { return AttributesByName(filekit::ToUtf8(fileName)); }

BOOL SetFileAttributesA(LPCSTR fileName, DWORD attributes) {
  return SetAttributesByName(filekit::ToUtf8(fileName), attributes) ? TRUE : FALSE;
}
BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes) {
  return SetAttributesByName(filekit::ToUtf8(fileName), attributes) ? TRUE : FALSE;
}

BOOL GetFileAttributesExA(LPCSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
  return AttributesExByName(filekit::ToUtf8(fileName), level, info) ? TRUE : FALSE;
}
BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
  return AttributesExByName(filekit::ToUtf8(fileName), level, info) ? TRUE : FALSE;
}

BOOL PathFileExistsA(LPCSTR path) {
  std::string p = filekit::ToUtf8(path);
  return !p.empty() && filekit::Exists(MapPath(p, PathUse::kRead)) ? TRUE : FALSE;
}
BOOL PathFileExistsW(LPCWSTR path) {
  std::string p = filekit::ToUtf8(path);
  return !p.empty() && filekit::Exists(MapPath(p, PathUse::kRead)) ? TRUE : FALSE;
}

UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempFileName) {
  return TempFileName<char>(path, prefix, unique, tempFileName);
}
UINT GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR tempFileName) {
  return TempFileName<char16_t>(path, prefix, unique, tempFileName);
}
