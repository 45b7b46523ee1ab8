// Whole-file reads and writes.
#include "TovFiles.h"

#include "win/files.h"
#include "win/handles.h"

namespace tovfiles {

bool ReadWholeFile(const std::string& path, std::string* bytes, std::size_t maxBytes) {
  bytes->clear();
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char chunk[16384];
  bool ok = true;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file, &size) && static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
    CloseHandle(file);
    SetLastError(ERROR_FILE_TOO_LARGE);
    return false;
  }
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
      ok = false;
      break;
    }
    if (got == 0) break;
    if (got > maxBytes - bytes->size()) {  // checked as it is read too: the file may grow while it is
      bytes->clear();
      CloseHandle(file);
      SetLastError(ERROR_FILE_TOO_LARGE);
      return false;
    }
    bytes->append(chunk, got);
  }
  CloseHandle(file);
  return ok;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) && put == bytes.size();
  CloseHandle(file);
  return ok;
}

}  // namespace tovfiles
