// Helpers shared by the layer's file, folder, environment, module and process sources (not a public header).
#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "win/files.h"
#include "win/text.h"
#include "win/types.h"

namespace zelora::win::filekit {

// ---- Text of the A and W forms ----

inline std::string ToUtf8(const char* ansi) { return ansi ? AnsiToUtf8(ansi) : std::string(); }
inline std::string ToUtf8(const char16_t* wide) { return wide ? WideToUtf8(wide) : std::string(); }

template <class C>
std::basic_string<C> FromUtf8(std::string_view utf8);
template <>
inline std::string FromUtf8<char>(std::string_view utf8) {
  return Utf8ToAnsi(utf8);
}
template <>
inline std::u16string FromUtf8<char16_t>(std::string_view utf8) {
  return Utf8ToWide(utf8);
}

template <class C>
size_t Length(const C* s) {
  size_t n = 0;
  if (s)
    while (s[n]) ++n;
  return n;
}

// The length-returning convention: the length without the NUL when it fits (copied), else the size needed
// including the NUL (nothing copied).
template <class C>
DWORD CopyOrNeeded(std::basic_string_view<C> text, C* buffer, DWORD size) {
  if (buffer && text.size() < size) {
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
  }
  return static_cast<DWORD>(text.size() + 1);
}

// Copies at most size - 1 characters and terminates; returns the count copied (without the NUL).
template <class C>
DWORD CopyTruncated(std::basic_string_view<C> text, C* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  size_t n = text.size() < size ? text.size() : size - 1;
  text.copy(buffer, n);
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}

// ---- Errors ----

DWORD ErrorFromErrno(int err);
// Sets the layer's error from errno-style `err`; ENOENT becomes PATH_NOT_FOUND when the folder of `path` is
// missing, else FILE_NOT_FOUND.
void SetErrorFromErrno(int err, const std::string& path = std::string());

// ---- Names ----

// Unicode simple case folding (to lower case) of UTF-16 text.
std::u16string FoldCase(std::u16string_view text);
// A UTF-8 name folded for case-insensitive comparison.
std::u16string FoldName(std::string_view utf8);
// ASCII-only case-insensitive comparison, for extensions.
bool EqualsNoCaseAscii(std::string_view a, std::string_view b);
// Wildcard match of a folded name against a folded pattern ('*' and '?').
bool WildcardMatch(std::u16string_view pattern, std::u16string_view name);

// "a/b/c" -> "a/b" ("/" for "/c"); the last component of a path.
std::string ParentOf(const std::string& path);
std::string BaseName(const std::string& path);

// ---- File system ----

bool Exists(const std::string& path);  // follows symbolic links
bool IsDirectory(const std::string& path);
// The folders whose entries make up the virtual view of a folder (the data folder's first); one entry for a
// folder outside the program folder.
std::vector<std::string> ViewFolders(const std::string& fullPath);
// Whether the (absolute) path exists in the virtual view.
bool ExistsInView(const std::string& fullPath);
// The path with each missing component replaced by an existing case variant where there is one.
std::string MatchCase(const std::string& path);

FILETIME ToFileTime(const struct timespec& t);
struct timespec FromFileTime(const FILETIME& t);
// The creation (birth) time of a file, else its last-write time.
FILETIME CreationTime(const std::string& path, int fd, const struct stat& st);
bool IsReadOnly(const struct stat& st);
DWORD AttributesOf(const std::string& name, const struct stat& st);

// Maps an absolute path for `use` (MapFullPath) into `path` and reads the status of what it names: of a link
// itself when it is to be removed (lstat), else of what it leads to (stat). False with the layer's error set
// when the path cannot be mapped or names nothing.
bool StatFullPath(const std::string& fullPath, PathUse use, std::string& path, struct stat& st);
// The same for a name as the file and folder functions take it; an empty name is ERROR_PATH_NOT_FOUND.
bool StatByName(const std::string& name, PathUse use, std::string& path, struct stat& st);

// Copies a regular file atomically (temporary file beside the target, flushed, renamed). Keeps the source's
// mode and last-write time. With `failIfExists` an existing target is left alone (ERROR_FILE_EXISTS).
bool CopyRegularFile(const std::string& from, const std::string& to, bool failIfExists);
// Renames `from` to `target`. With `noReplace` an existing target stays (false, errno EEXIST).
bool PutInPlace(const std::string& from, const std::string& target, bool noReplace);
// Writes `data` to `path` atomically (temporary file beside it, flushed, renamed, folder flushed). A new file
// gets `mode`; an existing one keeps its mode.
bool WriteFileAtomically(const std::string& path, std::string_view data, mode_t mode = 0600);
// Reads a whole file; false with errno set when it cannot be read (EFBIG: it holds more than `maxBytes`).
bool ReadWholeFile(const std::string& path, std::string& out, size_t maxBytes = SIZE_MAX);

// Text-mode reading of a C-library stream: CR LF read as LF.
FILE* OpenTextReadStream(const std::string& path);

// ---- The current directory (PathMapping.cpp) ----

// Sets the layer's current directory (absolute, as the system sees it).
void SetCurrentDirectoryPath(const std::string& fullPath);

// ---- Environment ----

// A variable of the environment (exact name first, then case-insensitively), else one of the platform's
// standard variables; false when there is none.
bool LookupEnvironment(std::string_view name, std::string& value);
// The process environment as NAME=value strings (under the layer's environment lock).
std::vector<std::string> EnvironmentSnapshot();
// The temporary folder (no trailing '/').
std::string TempFolder();

// ---- This process ----

// The path of this process's executable (empty when it cannot be read).
std::string ExecutablePath();

}  // namespace zelora::win::filekit
