// CreateFile and the operations on file handles.
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "FileObject.h"
#include "FileSupport.h"
#include "win/files.h"

using namespace zelora::win;
using zelora::win::filekit::SetErrorFromErrno;

namespace {

constexpr DWORD kFileReadData = 0x0001;
constexpr DWORD kFileWriteData = 0x0002;
constexpr DWORD kFileAppendData = 0x0004;

HANDLE OpenFileHandle(const std::string& systemName, DWORD access, DWORD disposition, DWORD flags) {
  if (systemName.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const bool wantWrite = access & (GENERIC_WRITE | GENERIC_ALL | kFileWriteData | kFileAppendData);
  const bool wantRead = access & (GENERIC_READ | GENERIC_ALL | kFileReadData);
  const std::string full = FullPath(systemName);
  const bool existed = filekit::ExistsInView(full);

  int oflags = wantWrite ? (wantRead ? O_RDWR : O_WRONLY) : O_RDONLY;
  PathUse use = PathUse::kRead;
  switch (disposition) {
    case CREATE_NEW:
      if (existed) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
      }
      use = PathUse::kCreate;
      oflags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS:
      use = PathUse::kCreate;
      oflags |= O_CREAT | O_TRUNC;
      break;
    case OPEN_EXISTING:
      use = wantWrite ? PathUse::kModify : PathUse::kRead;
      break;
    case OPEN_ALWAYS:
      use = wantWrite ? PathUse::kModify : existed ? PathUse::kRead : PathUse::kCreate;
      oflags |= O_CREAT;
      break;
    case TRUNCATE_EXISTING:
      if (!wantWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      if (!existed) break;  // reported below as not found
      use = PathUse::kCreate;
      oflags |= O_CREAT | O_TRUNC;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  if (!existed && (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)) {
    std::string where = MapFullPath(full, PathUse::kRead);
    SetErrorFromErrno(ENOENT, where);
    return INVALID_HANDLE_VALUE;
  }
  // Checked on the file as it is seen now, before a copy on write: folders open only for reading (with
  // FILE_FLAG_BACKUP_SEMANTICS), and the read-only attribute holds for everyone, as on the platform.
  struct stat st;
  if (existed && stat(MapFullPath(full, PathUse::kRead).c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      if (!(flags & FILE_FLAG_BACKUP_SEMANTICS) || wantWrite || (oflags & O_TRUNC)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
      }
      use = PathUse::kRead;
      oflags = O_RDONLY | O_DIRECTORY;
    } else if (filekit::IsReadOnly(st) && (wantWrite || (oflags & O_TRUNC))) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
  }
  std::string path = MapFullPath(full, use);
  if (path.empty()) return INVALID_HANDLE_VALUE;
  if (flags & FILE_FLAG_WRITE_THROUGH) oflags |= O_DSYNC;
  mode_t mode = (flags & FILE_ATTRIBUTE_READONLY) ? 0400 : 0600;
  int fd = OpenRegularFile(path, oflags, mode);
  if (fd < 0 && errno == EACCES && access == 0) fd = open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) {
    if (errno == EEXIST) SetLastError(ERROR_FILE_EXISTS);
    else SetErrorFromErrno(errno, path);
    return INVALID_HANDLE_VALUE;
  }
  std::string deleteOnClose = (flags & FILE_FLAG_DELETE_ON_CLOSE) ? path : std::string();
  HANDLE h = InsertHandle(std::make_shared<FileObject>(fd, std::move(deleteOnClose)));
  bool reportExisting = (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) && existed;
  SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

std::shared_ptr<FileObject> File(HANDLE h) {
  auto f = LookupHandleAs<FileObject>(h);
  if (!f) SetLastError(ERROR_INVALID_HANDLE);
  return f;
}

// The file of a handle and its status (fstat); null with the layer's error set when either fails.
std::shared_ptr<FileObject> Status(HANDLE h, struct stat& st) {
  auto f = File(h);
  if (f && fstat(f->fd(), &st) != 0) {
    SetErrorFromErrno(errno);
    return nullptr;
  }
  return f;
}

}  // namespace

HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD flags,
                   HANDLE) {
  return OpenFileHandle(filekit::ToUtf8(fileName), access, disposition, flags);
}

HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD flags,
                   HANDLE) {
  return OpenFileHandle(filekit::ToUtf8(fileName), access, disposition, flags);
}

namespace {

// What ReadFile and WriteFile share: the handle and buffer checks, and the loop that moves `count` bytes
// with `step(fd, done, left, offset)`, retrying after signals. `offset` is the position an OVERLAPPED names
// (the transfer is positioned there and leaves the file position alone), else empty. A read stops at the end
// of the file (a step that moves nothing); a write goes on until all is written.
template <class Step>
BOOL Transfer(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD moved, LPOVERLAPPED overlapped, bool stopAtEnd,
              Step step) {
  if (moved) *moved = 0;
  auto f = File(file);
  if (!f) return FALSE;
  if (!buffer && count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::optional<off_t> offset;
  if (overlapped)
    offset = static_cast<off_t>((static_cast<uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset);
  DWORD done = 0;
  while (done < count) {
    ssize_t n = step(f->fd(), done, count - done, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (moved) *moved = done;
      SetErrorFromErrno(errno);
      return FALSE;
    }
    if (n == 0 && stopAtEnd) break;
    done += static_cast<DWORD>(n);
  }
  if (moved) *moved = done;
  if (overlapped) overlapped->InternalHigh = done;
  return TRUE;
}

}  // namespace

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) {
  auto* p = static_cast<char*>(buffer);
  return Transfer(file, buffer, toRead, read, overlapped, true,
                  [p](int fd, DWORD done, DWORD left, std::optional<off_t> offset) {
                    return offset ? pread(fd, p + done, left, *offset + done) : ::read(fd, p + done, left);
                  });
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) {
  auto* p = static_cast<const char*>(buffer);
  return Transfer(file, buffer, toWrite, written, overlapped, false,
                  [p](int fd, DWORD done, DWORD left, std::optional<off_t> offset) {
                    return offset ? pwrite(fd, p + done, left, *offset + done) : ::write(fd, p + done, left);
                  });
}

namespace {

bool Seek(HANDLE file, int64_t distance, DWORD method, int64_t& result) {
  auto f = File(file);
  if (!f) return false;
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (whence != SEEK_SET) {
    off_t base = lseek(f->fd(), 0, whence);
    if (base < 0) {
      SetErrorFromErrno(errno);
      return false;
    }
    if (base + distance < 0) {
      SetLastError(ERROR_NEGATIVE_SEEK);
      return false;
    }
    distance += base;
  } else if (distance < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return false;
  }
  off_t r = lseek(f->fd(), static_cast<off_t>(distance), SEEK_SET);
  if (r < 0) {
    SetErrorFromErrno(errno);
    return false;
  }
  result = r;
  return true;
}

}  // namespace

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method) {
  int64_t d = distanceHigh ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                                  static_cast<uint32_t>(distance))
                           : distance;
  int64_t pos = 0;
  if (!Seek(file, d, method, pos)) return INVALID_SET_FILE_POINTER;
  if (distanceHigh) {
    *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(pos) >> 32);
  } else if (pos > 0xFFFFFFFFLL) {
    SetLastError(ERROR_INVALID_PARAMETER);  // the position does not fit the 32-bit answer
    return INVALID_SET_FILE_POINTER;
  }
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(static_cast<uint64_t>(pos) & 0xFFFFFFFFu);
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD method) {
  int64_t pos = 0;
  if (!Seek(file, distance.QuadPart, method, pos)) return FALSE;
  if (newPosition) newPosition->QuadPart = pos;
  return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) return INVALID_FILE_SIZE;
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(static_cast<uint64_t>(size.QuadPart) >> 32);
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(static_cast<uint64_t>(size.QuadPart) & 0xFFFFFFFFu);
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
  struct stat st;
  if (!Status(file, st)) return FALSE;
  if (size) size->QuadPart = st.st_size;
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  auto f = File(file);
  if (!f) return FALSE;
  if (fsync(f->fd()) != 0 && errno != EINVAL && errno != EROFS) {
    SetErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL SetEndOfFile(HANDLE file) {
  auto f = File(file);
  if (!f) return FALSE;
  off_t pos = lseek(f->fd(), 0, SEEK_CUR);
  if (pos < 0 || ftruncate(f->fd(), pos) != 0) {
    SetErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite) {
  struct stat st;
  auto f = Status(file, st);
  if (!f) return FALSE;
  if (creation) *creation = filekit::CreationTime(std::string(), f->fd(), st);
  if (lastAccess) *lastAccess = filekit::ToFileTime(st.st_atim);
  if (lastWrite) *lastWrite = filekit::ToFileTime(st.st_mtim);
  return TRUE;
}

BOOL SetFileTime(HANDLE file, const FILETIME*, const FILETIME* lastAccess, const FILETIME* lastWrite) {
  auto f = File(file);
  if (!f) return FALSE;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1] = times[0];
  if (lastAccess) times[0] = filekit::FromFileTime(*lastAccess);
  if (lastWrite) times[1] = filekit::FromFileTime(*lastWrite);
  if (futimens(f->fd(), times) != 0) {
    SetErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}
