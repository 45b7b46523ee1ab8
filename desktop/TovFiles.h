// Whole-file reads and writes of the program's data files, through the platform's file functions (so a file
// the program writes beside itself lands where the platform keeps such files).
#pragma once

#include <cstddef>
#include <string>


namespace tovfiles {

// Far more than any of the program's tables or logs holds: a bigger file is a damaged or foreign one, and is
// not read into memory.
constexpr std::size_t kMaxDataFileBytes = 16 * 1024 * 1024;

// The file's bytes; false when it cannot be opened or read, or holds more than maxBytes (bytes left empty and
// the last error ERROR_FILE_TOO_LARGE).
bool ReadWholeFile(const std::string& path, std::string* bytes, std::size_t maxBytes = kMaxDataFileBytes);
// Creates or overwrites the file with the bytes; false when it cannot be written whole.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

}  // namespace tovfiles
