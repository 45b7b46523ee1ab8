// OpenFile: the C library's fopen for the system's code, through the path mapping.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileSupport.h"
#include "win/files.h"

namespace zelora::win {
namespace {

FILE* CrtOpen(const std::string& name, std::string_view mode) {
  auto comma = mode.find(',');  // ",ccs=..." encodings of the platform's C library are not offered
  if (comma != std::string_view::npos) mode = mode.substr(0, comma);
  if (name.empty() || mode.empty() || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) {
    errno = name.empty() ? ENOENT : EINVAL;
    filekit::SetErrorFromErrno(errno);
    return nullptr;
  }
  const bool plus = mode.find('+') != std::string_view::npos;
  const bool binary = mode.find('b') != std::string_view::npos;
  const bool exclusive = mode.find('x') != std::string_view::npos;
  const char kind = mode[0];
  const bool writes = kind != 'r' || plus;

  const std::string full = FullPath(name);
  PathUse use = kind == 'r' ? (plus ? PathUse::kModify : PathUse::kRead) : kind == 'w' ? PathUse::kCreate : PathUse::kModify;
  if (writes) {
    struct stat st;
    if (stat(MapFullPath(full, PathUse::kRead).c_str(), &st) == 0 && S_ISREG(st.st_mode) && filekit::IsReadOnly(st)) {
      errno = EACCES;
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
  }
  std::string path = MapFullPath(full, use);
  if (path.empty()) {
    errno = EACCES;
    return nullptr;
  }
  if (kind == 'r' && !plus && !binary) {
    FILE* f = filekit::OpenTextReadStream(path);
    if (!f) filekit::SetErrorFromErrno(errno, path);
    return f;
  }
  int flags = plus ? O_RDWR : kind == 'r' ? O_RDONLY : O_WRONLY;
  if (kind == 'w') flags |= O_CREAT | O_TRUNC;
  if (kind == 'a') flags |= O_CREAT | O_APPEND;
  if (exclusive && kind == 'w') flags |= O_EXCL;
  int fd = OpenRegularFile(path, flags);
  if (fd < 0) {
    int e = errno;
    filekit::SetErrorFromErrno(e, path);
    errno = e;
    return nullptr;
  }
  std::string cmode(1, kind);
  if (plus) cmode += '+';
  FILE* f = fdopen(fd, cmode.c_str());
  if (!f) {
    int e = errno;
    close(fd);
    filekit::SetErrorFromErrno(e);
    errno = e;
  }
  return f;
}

}  // namespace

FILE* OpenFile(const char* path, const char* mode) { return CrtOpen(filekit::ToUtf8(path), mode ? mode : ""); }

FILE* OpenFile(const char16_t* path, const char16_t* mode) {
  return CrtOpen(filekit::ToUtf8(path), filekit::ToUtf8(mode));
}

}  // namespace zelora::win
