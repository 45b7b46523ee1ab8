// Whole-file reads and writes of the program's data files, through the platform's file functions (so a file
// the program writes beside itself lands where the platform keeps such files).
#pragma once

#include <string>


namespace tovfiles {

// The file's bytes; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string* bytes);
// Creates or overwrites the file with the bytes; false when it cannot be written whole.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

}  // namespace tovfiles
