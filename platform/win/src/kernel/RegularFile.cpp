// Opening a file of the user's folders: regular files only, and never a wait (see win/files.h).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win/files.h"

namespace zelora::win {

namespace {

// Whether what `st` describes may be opened with `flags`; errno set when not.
bool IsOpenable(const struct stat& st, int flags) {
  if (S_ISREG(st.st_mode) || (S_ISDIR(st.st_mode) && (flags & O_DIRECTORY))) return true;
  errno = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
  return false;
}

}  // namespace

int OpenRegularFile(const std::string& path, int flags, unsigned mode) {
  // What is there now is looked at first, so that a device is never opened (opening one may act on it) ...
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && !IsOpenable(st, flags)) return -1;
  // ... and what the name leads to when it is opened, since it may have been replaced in between: without a
  // wait, whatever it is.
  const int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || !IsOpenable(st, flags)) {
    const int e = errno;
    close(fd);
    errno = e;
    return -1;
  }
  if (!(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

FILE* OpenRegularStream(const std::string& path, const char* mode) {
  if (!mode || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) {
    errno = EINVAL;
    return nullptr;
  }
  const bool plus = strchr(mode, '+') != nullptr;
  int flags = plus ? O_RDWR : mode[0] == 'r' ? O_RDONLY : O_WRONLY;
  if (mode[0] == 'w') flags |= O_CREAT | O_TRUNC;
  if (mode[0] == 'a') flags |= O_CREAT | O_APPEND;
  const int fd = OpenRegularFile(path, flags);
  if (fd < 0) return nullptr;
  const char streamMode[3] = {mode[0], plus ? '+' : '\0', '\0'};
  FILE* f = fdopen(fd, streamMode);
  if (!f) {
    const int e = errno;
    close(fd);
    errno = e;
  }
  return f;
}

}  // namespace zelora::win
