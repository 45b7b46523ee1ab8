// Files, folders, the environment, the user, the user's special folders and INI profiles.
//
// ---- Paths: one place maps the system's path strings to Linux ----------------------------------------------
//
// Every file function of the layer (CreateFile, FindFirstFile, GetFileAttributes, DeleteFile, the INI
// functions, OpenFile, module loading, CreateProcess ...) turns the path it is given into a Linux path through
// the functions in this section, and nowhere else:
//
// - Text: A forms take the process code page, W forms UTF-16; Linux paths are UTF-8.
// - Separators: '\' becomes '/'. Drive letters mean nothing here and are not mapped.
// - Relative paths are taken against the layer's current directory (GetCurrentDirectory), which starts as
//   the program folder (station.h: ProgramDir), as when the platform started a program from its shortcut; the
//   Linux working directory of the process plays no part. "." and ".." are folded lexically.
// - Names are matched case-insensitively where the exact name does not exist: "SYMBOL.TBL" finds
//   "symbol.tbl", and writing "Settings.INI" replaces an existing "settings.ini" instead of adding a second
//   file. The exact name always wins; among several case variants the first in byte order is taken.
// - The program folder is never written after installation. A path inside the program folder is virtual:
//   the same relative path under the data folder (station.h: DataDir) takes its place, as the platform's own
//   file virtualisation did:
//     reading (Read)           the data folder's copy when there is one, else the program folder's file;
//     creating (Create)        always the data folder; its folders are created as needed when the folder
//                              exists in the virtual view (in either place), else PATH_NOT_FOUND;
//     changing (Modify)        the data folder's copy; a file that exists only in the program folder is
//                              first copied there (copy on write);
//     removing (Remove)        only the data folder's copy; a file that exists only in the program folder
//                              cannot be deleted, moved away or renamed (ERROR_ACCESS_DENIED);
//     listing (FindFirstFile)  both folders merged, the data folder's entry winning for equal names.
//   Names the system sees never change: GetFullPathName, FindFirstFile and GetCurrentDirectory answer
//   program-folder paths; only the access goes elsewhere. Because the Windows folder is the data folder (see
//   the special folders below), an INI file written there by bare name also shows in the program folder's
//   view under the same name.
// - Modules and programs are never looked up in the data folder: code is never taken from a folder the
//   user's files are written to (see module.h and process.h for where they are looked up).
//
// ---- Files and folders -------------------------------------------------------------------------------------
//
// - Handles from CreateFile are kernel objects (always signalled) holding a Linux file descriptor. Share modes
//   are accepted and ignored: Linux has no mandatory sharing locks. Asynchronous I/O does not exist; an
//   OVERLAPPED given to ReadFile/WriteFile only supplies the file offset. Files are created 0600, folders
//   0700 (the user's data is private).
// - The read-only attribute is the owner's write permission. It is enforced by the layer as the platform
//   does, even for the superuser: writing, truncating, deleting or replacing a read-only file fails with
//   ERROR_ACCESS_DENIED. SetFileAttributes changes only the read-only bit (of files; a folder's read-only bit
//   is ignored, as the platform's shell used it). FILE_ATTRIBUTE_HIDDEN is reported for names beginning with
//   '.', and cannot be set. A file with no other attribute reports FILE_ATTRIBUTE_NORMAL.
// - File times are FILETIMEs (100 ns units since 1601-01-01 UTC). The creation time is the file's birth time
//   where the file system records one, else its last-write time.
// - FindFirstFile matches '*' (any run of characters) and '?' (one character) case-insensitively against the
//   whole name; "*.*" matches every name, with or without a dot. "." and ".." are listed as the platform
//   lists them (in every folder but the root). Wildcards are allowed in the last path component only.
//   Entries whose name does not fit in cFileName are skipped. A symbolic link is listed as itself:
//   FILE_ATTRIBUTE_REPARSE_POINT with the link's own attributes (never FILE_ATTRIBUTE_DIRECTORY, size 0), so
//   that no walk over folders enters a linked folder or leaves the tree it walks; a dangling link is listed
//   too. DeleteFile removes a link (to a file or a folder) as a link; RemoveDirectory refuses it.
// - GetTempPath answers $TMPDIR (else /tmp) with a trailing '/'.
// - MoveFile moves files across file systems by copying; MOVEFILE_DELAY_UNTIL_REBOOT is not supported.
// - CopyFile and the copy-on-write of the virtual program folder write a temporary file beside the target and
//   rename it into place, so a target is never left half written. The copy keeps the source's last-write time
//   and read-only attribute.
//
// ---- The environment and the user --------------------------------------------------------------------------
//
// - Variable names are matched exactly first, then case-insensitively (the platform's names are
//   case-insensitive). The variables every program of the platform could rely on are answered when the Linux
//   environment does not set them: USERPROFILE (home), APPDATA and LOCALAPPDATA (the data folder), TEMP and
//   TMP (GetTempPath without the trailing '/'), windir and SystemRoot (the Windows folder), ProgramFiles (the
//   program folder), USERNAME and COMPUTERNAME. Linux values are UTF-8; A forms convert to the code page.
// - ExpandEnvironmentStrings leaves an unknown %NAME% as written, and a lone '%' too.
// - GetUserName answers the login name (passwd entry, else $USER). GetComputerName answers the host name up to
//   its first '.', in upper case (the platform's computer names are upper case).
//
// ---- Special folders (SHGetSpecialFolderPath, SHGetFolderPath, GetWindowsDirectory) ---------------------
//
//   CSIDL_PROFILE                       the home folder
//   CSIDL_PERSONAL                      XDG_DOCUMENTS_DIR (environment, else user-dirs.dirs), else ~/Documents
//   CSIDL_DESKTOPDIRECTORY, _DESKTOP    XDG_DESKTOP_DIR likewise, else ~/Desktop
//   CSIDL_APPDATA, CSIDL_LOCAL_APPDATA  the data folder
//   CSIDL_FAVORITES                     <data folder>/Favorites
//   CSIDL_PROGRAM_FILES                 the program folder (its parent would mean nothing here)
//   CSIDL_WINDOWS, GetWindowsDirectory  the data folder: the platform kept INI files in its Windows folder by
//                                       default, and bare INI names land here (see INI profiles)
// Other CSIDLs fail (E_INVALIDARG). CSIDL_FLAG_CREATE (or `create` of SHGetSpecialFolderPath) creates the
// folder and its parents. Without it, a folder that does not exist still gives its path, with FALSE from
// SHGetSpecialFolderPath and from SHGetFolderPath S_FALSE (A form) or E_FAIL (W form), as the platform does.
// SHGetFolderPath answers HRESULTs: S_OK 0, S_FALSE 1, E_FAIL 0x80004005, E_INVALIDARG 0x80070057 (their
// names come with com/hresult.h).
//
// ---- INI profiles ------------------------------------------------------------------------------------------
//
// - A file name without a folder lives in the Windows folder (the data folder); any other name is a path and
//   goes through the mapping above (an INI file shipped in the program folder is read from there until the
//   first write, which goes to the data folder's copy).
// - The file is text in the process code page; W forms convert. Section and key names are matched
//   case-insensitively (Unicode simple case folding). Lines are kept in file order; comments (';'), blank
//   lines and lines that are neither sections nor keys are kept as they were, and are never reported as keys.
//   Keys before the first section belong to no section and are not reported. Names and values are trimmed of
//   blanks; a value enclosed in matching quotes (" or ') is returned without them by GetPrivateProfileString
//   and GetPrivateProfileInt. For duplicate sections or keys the first one counts.
// - A changed key keeps its place; a new key goes after the last line of its section that is not blank; a
//   new section goes to the end of the file. Line ends follow the file (CR LF when it has any, else LF); a new
//   file gets CR LF, as the platform writes.
// - Writes are atomic: the whole new file is written to a temporary file in the same folder, flushed to disk
//   and renamed over the old one, so a crash never leaves a half-written file and readers never see one.
//   Each read-modify-write holds an exclusive lock (flock) on the file's folder, so concurrent writers, in
//   this or other processes, never lose each other's changes. A write that changes nothing leaves the file
//   untouched.
// - Writes refuse (ERROR_INVALID_PARAMETER, nothing written) a section name containing ']', a key containing
//   '=' or beginning with '[' or ';', an empty key, and any name or value containing a line break: such text
//   would change other sections and keys of the file.
// - Buffer conventions are the platform's: a value or default that does not fit is cut to size - 1 characters
//   and the function returns size - 1; a list (section names, key names, section contents: each entry
//   NUL-terminated, the list ended by a second NUL) that does not fit is cut and ends with two NULs, and the
//   function returns size - 2. A missing file reads as empty.
// - A file of more than 16 MiB is no profile: reads give the defaults and writes fail, leaving it as it is,
//   both with ERROR_FILE_TOO_LARGE.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "win/handles.h"
#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

#ifndef ERROR_TOO_MANY_OPEN_FILES
#define ERROR_TOO_MANY_OPEN_FILES 4L
#endif
#ifndef ERROR_NOT_SAME_DEVICE
#define ERROR_NOT_SAME_DEVICE 17L
#endif
#ifndef ERROR_BUFFER_OVERFLOW
#define ERROR_BUFFER_OVERFLOW 111L
#endif
#ifndef ERROR_FILE_TOO_LARGE
#define ERROR_FILE_TOO_LARGE 223L
#endif
#ifndef ERROR_NEGATIVE_SEEK
#define ERROR_NEGATIVE_SEEK 131L
#endif

#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400

#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000
#define FILE_FLAG_NO_BUFFERING 0x20000000
#define FILE_FLAG_RANDOM_ACCESS 0x10000000
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000

#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
#define INVALID_SET_FILE_POINTER ((DWORD)-1)

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_DELAY_UNTIL_REBOOT 0x00000004
#define MOVEFILE_WRITE_THROUGH 0x00000008

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS CSIDL_PERSONAL
#define CSIDL_FAVORITES 0x0006
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_WINDOWS 0x0024
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_PROFILE 0x0028
#define CSIDL_FLAG_CREATE 0x8000
#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

typedef struct _OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

typedef struct _WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *LPWIN32_FIND_DATAA, *PWIN32_FIND_DATAA;

typedef struct _WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
} WIN32_FIND_DATAW, *LPWIN32_FIND_DATAW, *PWIN32_FIND_DATAW;

typedef WIN32_FIND_DATAA WIN32_FIND_DATA;
typedef LPWIN32_FIND_DATAA LPWIN32_FIND_DATA;

typedef enum _GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel } GET_FILEEX_INFO_LEVELS;

typedef struct _WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
} WIN32_FILE_ATTRIBUTE_DATA, *LPWIN32_FILE_ATTRIBUTE_DATA;

namespace zelora::win {

// ---- The path mapping (see the top of this file) ----

// How a file function uses a path; decides where a path inside the program folder really lives.
enum class PathUse {
  kRead,    // read or open an existing file or folder
  kCreate,  // create or replace
  kModify,  // change an existing file in place (copy on write from the program folder)
  kRemove,  // delete, or move away
};

// The absolute Linux path (UTF-8) that the system's path string names, as the system sees it: separators
// mapped, relative to the current directory, "." and ".." folded. No file system access.
std::string FullPath(std::string_view systemPath);
// The Linux path to use for a path string of the system, with the virtual program folder and case-insensitive
// matching applied. For PathUse::kModify the copy on write is made here; for PathUse::kCreate the data folder's
// folders are created. Returns an empty string with the error set (GetLastError) when the use is not
// possible (ERROR_ACCESS_DENIED for removing a file of the program folder, a failed copy).
std::string MapPath(std::string_view systemPath, PathUse use);
// The same for a path already made absolute by FullPath.
std::string MapFullPath(const std::string& fullPath, PathUse use);
// The module and program name mapping of the system's strings: '\' becomes '/', "X.dll" becomes "X.so",
// "X.exe" becomes "X" (extensions case-insensitive), a name without an extension gets ".so" (module) or
// stays as it is (program); a name ending in '.' has none. Only the name changes; nothing is looked up.
std::string MapModuleName(std::string_view name);
std::string MapProgramName(std::string_view name);
// The current directory as the system sees it (absolute, UTF-8). It starts as the program folder.
std::string CurrentDirectory();
// Used by the tests that switch program folders: forgets a directory set by SetCurrentDirectory.
void ResetCurrentDirectoryForTesting();

// fopen for the system's C-library file use, through the mapping above. The mode is the C library's ("r",
// "wb", "a+" ...): "r" reads (Read), "w" creates (Create), "a" and "+" change (Modify). Text mode (no 'b',
// the platform's default) reads CR LF as LF, as the platform's C library did; writes are not translated.
// Returns null with errno and the layer's error set on failure.
FILE* OpenFile(const char* path, const char* mode);
FILE* OpenFile(const char16_t* path, const char16_t* mode);

// ---- Opening a file of the user's folders ----
//
// The one way every reader and writer of the user's data folder, of the station and of the virtual program folder
// opens a file by its Linux path (the layer's own file functions above use it too). Anyone who can write those
// folders may put a named pipe, a device or a socket in a file's place, and a plain open(2) of a pipe waits for
// ever for the other end: here only a regular file is opened (a folder too when `flags` holds O_DIRECTORY), and
// the open never waits. Anything else fails at once with errno ENXIO (EISDIR for a folder), and a device is
// never opened at all. The descriptor is close-on-exec and blocks as usual once it is open.
int OpenRegularFile(const std::string& path, int flags, unsigned mode = 0600);
// The same as a stream, with fopen's modes "r", "w" and "a" (with or without 'b', which changes nothing here, and
// '+'); null with errno set on failure.
FILE* OpenRegularStream(const std::string& path, const char* mode);

}  // namespace zelora::win

// ---- Files ----

HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile);
HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD method);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
BOOL FlushFileBuffers(HANDLE file);
BOOL SetEndOfFile(HANDLE file);
BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite);
// The creation time cannot be set on Linux; it is ignored.
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite);

BOOL DeleteFileA(LPCSTR fileName);
BOOL DeleteFileW(LPCWSTR fileName);
BOOL MoveFileA(LPCSTR existing, LPCSTR newName);
BOOL MoveFileW(LPCWSTR existing, LPCWSTR newName);
BOOL MoveFileExA(LPCSTR existing, LPCSTR newName, DWORD flags);
BOOL MoveFileExW(LPCWSTR existing, LPCWSTR newName, DWORD flags);
BOOL CopyFileA(LPCSTR existing, LPCSTR newName, BOOL failIfExists);
BOOL CopyFileW(LPCWSTR existing, LPCWSTR newName, BOOL failIfExists);
DWORD GetFileAttributesA(LPCSTR fileName);
DWORD GetFileAttributesW(LPCWSTR fileName);
BOOL SetFileAttributesA(LPCSTR fileName, DWORD attributes);
BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes);
BOOL GetFileAttributesExA(LPCSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID info);
BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID info);
BOOL PathFileExistsA(LPCSTR path);
BOOL PathFileExistsW(LPCWSTR path);

// ---- Folders ----

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security);
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectoryA(LPCSTR path);
BOOL RemoveDirectoryW(LPCWSTR path);
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data);
BOOL FindClose(HANDLE find);
// Length-returning functions follow the platform: the length without the NUL when the text fits, else the
// size needed including the NUL (nothing copied); 0 on failure.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR path);
BOOL SetCurrentDirectoryW(LPCWSTR path);
DWORD GetFullPathNameA(LPCSTR fileName, DWORD size, LPSTR buffer, LPSTR* filePart);
DWORD GetFullPathNameW(LPCWSTR fileName, DWORD size, LPWSTR buffer, LPWSTR* filePart);
DWORD GetTempPathA(DWORD size, LPSTR buffer);
DWORD GetTempPathW(DWORD size, LPWSTR buffer);
// Creates the file (unless `unique` is given) and returns the number used in its name; 0 on failure.
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempFileName);
UINT GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR tempFileName);

// ---- Environment and user ----

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value);
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
// Returns the size needed including the NUL (the text is copied only when it fits); 0 on failure.
DWORD ExpandEnvironmentStringsA(LPCSTR source, LPSTR destination, DWORD size);
DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size);
// `size` in: the buffer size; out: the length including the NUL (the size needed, with
// ERROR_INSUFFICIENT_BUFFER, when it does not fit).
BOOL GetUserNameA(LPSTR buffer, LPDWORD size);
BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);
// `size` in: the buffer size; out: the length without the NUL (the size needed including it, with
// ERROR_BUFFER_OVERFLOW, when it does not fit).
BOOL GetComputerNameA(LPSTR buffer, LPDWORD size);
BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size);

// ---- Special folders ----

BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int csidl, BOOL create);
BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create);
HRESULT SHGetFolderPathA(HWND owner, int csidl, HANDLE token, DWORD flags, LPSTR path);
HRESULT SHGetFolderPathW(HWND owner, int csidl, HANDLE token, DWORD flags, LPWSTR path);
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);

// ---- INI profiles ----

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName);
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName);
// The leading decimal number of the value (an optional sign, then digits; 0 when there is none); the
// default when the key is missing or its value empty.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);
// "key=value" entries of the section (comments and blank lines left out), as a list.
DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName);
DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName);
DWORD GetPrivateProfileSectionNamesA(LPSTR buffer, DWORD size, LPCSTR fileName);
DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR fileName);
// A null key deletes the section, a null value deletes the key.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName);
// Replaces the section's contents with the "key=value" entries of the list (null deletes the section).
BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR entries, LPCSTR fileName);
BOOL WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR entries, LPCWSTR fileName);

// ---- Unsuffixed names: overloads for char and char16_t text. The char16_t form is a template so that a
// call with only NULL text arguments chooses the char form. ----

inline HANDLE CreateFile(LPCSTR n, DWORD a, DWORD s, LPSECURITY_ATTRIBUTES sa, DWORD d, DWORD f, HANDLE t) {
  return CreateFileA(n, a, s, sa, d, f, t);
}
template <class = void>
HANDLE CreateFile(LPCWSTR n, DWORD a, DWORD s, LPSECURITY_ATTRIBUTES sa, DWORD d, DWORD f, HANDLE t) {
  return CreateFileW(n, a, s, sa, d, f, t);
}
inline BOOL DeleteFile(LPCSTR n) { return DeleteFileA(n); }
template <class = void>
BOOL DeleteFile(LPCWSTR n) { return DeleteFileW(n); }
inline BOOL MoveFile(LPCSTR a, LPCSTR b) { return MoveFileA(a, b); }
template <class = void>
BOOL MoveFile(LPCWSTR a, LPCWSTR b) { return MoveFileW(a, b); }
inline BOOL MoveFileEx(LPCSTR a, LPCSTR b, DWORD f) { return MoveFileExA(a, b, f); }
template <class = void>
BOOL MoveFileEx(LPCWSTR a, LPCWSTR b, DWORD f) { return MoveFileExW(a, b, f); }
inline BOOL CopyFile(LPCSTR a, LPCSTR b, BOOL f) { return CopyFileA(a, b, f); }
template <class = void>
BOOL CopyFile(LPCWSTR a, LPCWSTR b, BOOL f) { return CopyFileW(a, b, f); }
inline DWORD GetFileAttributes(LPCSTR n) { return GetFileAttributesA(n); }
template <class = void>
DWORD GetFileAttributes(LPCWSTR n) { return GetFileAttributesW(n); }
inline BOOL SetFileAttributes(LPCSTR n, DWORD a) { return SetFileAttributesA(n, a); }
template <class = void>
BOOL SetFileAttributes(LPCWSTR n, DWORD a) { return SetFileAttributesW(n, a); }
inline BOOL GetFileAttributesEx(LPCSTR n, GET_FILEEX_INFO_LEVELS l, LPVOID i) { return GetFileAttributesExA(n, l, i); }
template <class = void>
BOOL GetFileAttributesEx(LPCWSTR n, GET_FILEEX_INFO_LEVELS l, LPVOID i) { return GetFileAttributesExW(n, l, i); }
inline BOOL PathFileExists(LPCSTR p) { return PathFileExistsA(p); }
template <class = void>
BOOL PathFileExists(LPCWSTR p) { return PathFileExistsW(p); }
inline BOOL CreateDirectory(LPCSTR p, LPSECURITY_ATTRIBUTES s) { return CreateDirectoryA(p, s); }
template <class = void>
BOOL CreateDirectory(LPCWSTR p, LPSECURITY_ATTRIBUTES s) { return CreateDirectoryW(p, s); }
inline BOOL RemoveDirectory(LPCSTR p) { return RemoveDirectoryA(p); }
template <class = void>
BOOL RemoveDirectory(LPCWSTR p) { return RemoveDirectoryW(p); }
inline HANDLE FindFirstFile(LPCSTR p, LPWIN32_FIND_DATAA d) { return FindFirstFileA(p, d); }
inline HANDLE FindFirstFile(LPCWSTR p, LPWIN32_FIND_DATAW d) { return FindFirstFileW(p, d); }
inline BOOL FindNextFile(HANDLE h, LPWIN32_FIND_DATAA d) { return FindNextFileA(h, d); }
inline BOOL FindNextFile(HANDLE h, LPWIN32_FIND_DATAW d) { return FindNextFileW(h, d); }
inline DWORD GetCurrentDirectory(DWORD n, LPSTR b) { return GetCurrentDirectoryA(n, b); }
inline DWORD GetCurrentDirectory(DWORD n, LPWSTR b) { return GetCurrentDirectoryW(n, b); }
inline BOOL SetCurrentDirectory(LPCSTR p) { return SetCurrentDirectoryA(p); }
template <class = void>
BOOL SetCurrentDirectory(LPCWSTR p) { return SetCurrentDirectoryW(p); }
inline DWORD GetFullPathName(LPCSTR n, DWORD s, LPSTR b, LPSTR* f) { return GetFullPathNameA(n, s, b, f); }
inline DWORD GetFullPathName(LPCWSTR n, DWORD s, LPWSTR b, LPWSTR* f) { return GetFullPathNameW(n, s, b, f); }
inline DWORD GetTempPath(DWORD n, LPSTR b) { return GetTempPathA(n, b); }
inline DWORD GetTempPath(DWORD n, LPWSTR b) { return GetTempPathW(n, b); }
inline UINT GetTempFileName(LPCSTR p, LPCSTR x, UINT u, LPSTR b) { return GetTempFileNameA(p, x, u, b); }
inline UINT GetTempFileName(LPCWSTR p, LPCWSTR x, UINT u, LPWSTR b) { return GetTempFileNameW(p, x, u, b); }
inline DWORD GetEnvironmentVariable(LPCSTR n, LPSTR b, DWORD s) { return GetEnvironmentVariableA(n, b, s); }
template <class = void>
DWORD GetEnvironmentVariable(LPCWSTR n, LPWSTR b, DWORD s) { return GetEnvironmentVariableW(n, b, s); }
inline BOOL SetEnvironmentVariable(LPCSTR n, LPCSTR v) { return SetEnvironmentVariableA(n, v); }
template <class = void>
BOOL SetEnvironmentVariable(LPCWSTR n, LPCWSTR v) { return SetEnvironmentVariableW(n, v); }
inline DWORD ExpandEnvironmentStrings(LPCSTR s, LPSTR d, DWORD n) { return ExpandEnvironmentStringsA(s, d, n); }
template <class = void>
DWORD ExpandEnvironmentStrings(LPCWSTR s, LPWSTR d, DWORD n) { return ExpandEnvironmentStringsW(s, d, n); }
inline BOOL GetUserName(LPSTR b, LPDWORD n) { return GetUserNameA(b, n); }
inline BOOL GetUserName(LPWSTR b, LPDWORD n) { return GetUserNameW(b, n); }
inline BOOL GetComputerName(LPSTR b, LPDWORD n) { return GetComputerNameA(b, n); }
inline BOOL GetComputerName(LPWSTR b, LPDWORD n) { return GetComputerNameW(b, n); }
inline BOOL SHGetSpecialFolderPath(HWND o, LPSTR p, int c, BOOL f) { return SHGetSpecialFolderPathA(o, p, c, f); }
inline BOOL SHGetSpecialFolderPath(HWND o, LPWSTR p, int c, BOOL f) { return SHGetSpecialFolderPathW(o, p, c, f); }
inline HRESULT SHGetFolderPath(HWND o, int c, HANDLE t, DWORD f, LPSTR p) { return SHGetFolderPathA(o, c, t, f, p); }
inline HRESULT SHGetFolderPath(HWND o, int c, HANDLE t, DWORD f, LPWSTR p) { return SHGetFolderPathW(o, c, t, f, p); }
inline UINT GetWindowsDirectory(LPSTR b, UINT n) { return GetWindowsDirectoryA(b, n); }
inline UINT GetWindowsDirectory(LPWSTR b, UINT n) { return GetWindowsDirectoryW(b, n); }
inline DWORD GetPrivateProfileString(LPCSTR s, LPCSTR k, LPCSTR d, LPSTR b, DWORD n, LPCSTR f) {
  return GetPrivateProfileStringA(s, k, d, b, n, f);
}
inline DWORD GetPrivateProfileString(LPCWSTR s, LPCWSTR k, LPCWSTR d, LPWSTR b, DWORD n, LPCWSTR f) {
  return GetPrivateProfileStringW(s, k, d, b, n, f);
}
inline UINT GetPrivateProfileInt(LPCSTR s, LPCSTR k, INT d, LPCSTR f) { return GetPrivateProfileIntA(s, k, d, f); }
template <class = void>
UINT GetPrivateProfileInt(LPCWSTR s, LPCWSTR k, INT d, LPCWSTR f) {
  return GetPrivateProfileIntW(s, k, d, f);
}
inline DWORD GetPrivateProfileSection(LPCSTR s, LPSTR b, DWORD n, LPCSTR f) {
  return GetPrivateProfileSectionA(s, b, n, f);
}
inline DWORD GetPrivateProfileSection(LPCWSTR s, LPWSTR b, DWORD n, LPCWSTR f) {
  return GetPrivateProfileSectionW(s, b, n, f);
}
inline DWORD GetPrivateProfileSectionNames(LPSTR b, DWORD n, LPCSTR f) { return GetPrivateProfileSectionNamesA(b, n, f); }
inline DWORD GetPrivateProfileSectionNames(LPWSTR b, DWORD n, LPCWSTR f) {
  return GetPrivateProfileSectionNamesW(b, n, f);
}
inline BOOL WritePrivateProfileString(LPCSTR s, LPCSTR k, LPCSTR v, LPCSTR f) {
  return WritePrivateProfileStringA(s, k, v, f);
}
template <class = void>
BOOL WritePrivateProfileString(LPCWSTR s, LPCWSTR k, LPCWSTR v, LPCWSTR f) {
  return WritePrivateProfileStringW(s, k, v, f);
}
inline BOOL WritePrivateProfileSection(LPCSTR s, LPCSTR e, LPCSTR f) { return WritePrivateProfileSectionA(s, e, f); }
template <class = void>
BOOL WritePrivateProfileSection(LPCWSTR s, LPCWSTR e, LPCWSTR f) {
  return WritePrivateProfileSectionW(s, e, f);
}

ZELORA_API_END
