// Folders: create and remove, the current directory, full path names, the temporary folder.
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "FileSupport.h"
#include "win/files.h"
#include "win/station.h"

using namespace zelora::win;
using zelora::win::filekit::SetErrorFromErrno;

namespace {

bool CreateFolder(const std::string& name) {
  if (name.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  const std::string full = FullPath(name);
  if (filekit::ExistsInView(full)) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return false;
  }
  if (!filekit::ExistsInView(filekit::ParentOf(full))) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  std::string path = MapFullPath(full, PathUse::kCreate);
  if (path.empty()) return false;
  if (mkdir(path.c_str(), 0700) != 0) {
    SetErrorFromErrno(errno, path);
    return false;
  }
  return true;
}

bool RemoveFolder(const std::string& name) {
  std::string path;
  struct stat st;
  if (!filekit::StatByName(name, PathUse::kRemove, path, st)) return false;
  if (!S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return false;
  }
  if (rmdir(path.c_str()) != 0) {
    SetErrorFromErrno(errno, path);
    return false;
  }
  return true;
}

bool ChangeFolder(const std::string& name) {
  if (name.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  const std::string full = FullPath(name);
  std::string path;
  struct stat st;
  if (!filekit::StatFullPath(full, PathUse::kRead, path, st)) return false;
  if (!S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return false;
  }
  filekit::SetCurrentDirectoryPath(full);
  // Keep the Linux working directory alongside, for code that uses the C library with relative names.
  if (chdir(path.c_str()) != 0) {
    // The layer's own directory is what counts; nothing else depends on this.
  }
  return true;
}

template <class C>
DWORD FullPathName(const std::string& name, DWORD size, C* buffer, C** filePart) {
  if (filePart) *filePart = nullptr;
  if (name.empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  std::string full = FullPath(name);
  const char last = name.back();
  const bool folderName = (last == '/' || last == '\\') && full != "/";
  if (folderName) full += '/';
  std::basic_string<C> text = filekit::FromUtf8<C>(full);
  DWORD r = filekit::CopyOrNeeded<C>(text, buffer, size);
  if (r < size && filePart && !folderName) {
    size_t slash = text.rfind(C('/'));
    if (slash != std::basic_string<C>::npos && slash + 1 < text.size()) *filePart = buffer + slash + 1;
  }
  return r;
}

template <class C>
DWORD TempPath(DWORD size, C* buffer) {
  std::string path = filekit::TempFolder();
  if (path != "/") path += '/';
  return filekit::CopyOrNeeded<C>(filekit::FromUtf8<C>(path), buffer, size);
}

}  // namespace

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) { return CreateFolder(filekit::ToUtf8(path)) ? TRUE : FALSE; }
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) { return CreateFolder(filekit::ToUtf8(path)) ? TRUE : FALSE; }
BOOL RemoveDirectoryA(LPCSTR path) { return RemoveFolder(filekit::ToUtf8(path)) ? TRUE : FALSE; }
BOOL RemoveDirectoryW(LPCWSTR path) { return RemoveFolder(filekit::ToUtf8(path)) ? TRUE : FALSE; }

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  return filekit::CopyOrNeeded<char>(filekit::FromUtf8<char>(CurrentDirectory()), buffer, size);
}
DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer) {
  return filekit::CopyOrNeeded<char16_t>(filekit::FromUtf8<char16_t>(CurrentDirectory()), buffer, size);
}
BOOL SetCurrentDirectoryA(LPCSTR path) { return ChangeFolder(filekit::ToUtf8(path)) ? TRUE : FALSE; }
BOOL SetCurrentDirectoryW(LPCWSTR path) { return ChangeFolder(filekit::ToUtf8(path)) ? TRUE : FALSE; }

DWORD GetFullPathNameA(LPCSTR fileName, DWORD size, LPSTR buffer, LPSTR* filePart) {
  return FullPathName<char>(filekit::ToUtf8(fileName), size, buffer, filePart);
}
DWORD GetFullPathNameW(LPCWSTR fileName, DWORD size, LPWSTR buffer, LPWSTR* filePart) {
  return FullPathName<char16_t>(filekit::ToUtf8(fileName), size, buffer, filePart);
}

DWORD GetTempPathA(DWORD size, LPSTR buffer) { return TempPath<char>(size, buffer); }
DWORD GetTempPathW(DWORD size, LPWSTR buffer) { return TempPath<char16_t>(size, buffer); }
