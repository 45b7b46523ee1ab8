// The registry: a tree of keys holding named, typed values, shared by every process of the station.
//
// Storage and sharing
// - One SQLite database, `registry.db` in the station folder (created 0600), in WAL mode. Every call that
//   changes something is one transaction (BEGIN IMMEDIATE), so several processes can read and write at once
//   and no write is lost; readers never block writers. A process that finds the database locked by another
//   process's write waits up to the busy timeout (10 s by default; SetRegistryBusyTimeout) and then fails with
//   ERROR_BUSY. As on the platform, a read followed by a write in two calls is not atomic.
// - Each process keeps one connection, guarded by a mutex, with its statements prepared once. Calls are short,
//   so one connection costs less than one per thread and keeps the cached statements in one place (a call
//   that waits for another process's write does hold up the other registry calls of its process meanwhile).
// - What a process read (a key opened by path, a value queried) is kept in its memory and answered from there,
//   with no transaction and no file lock, until any process of the station writes: every write marks a word
//   that the station's processes share before it commits and again after, and a read looks at that word
//   first. A read that starts after another process's write has returned (or its commit has ended) sees that
//   write. A process that cannot open that word reads from the database every time and refuses to write
//   (ERROR_CANTWRITE), since other processes would not learn of its writes.
// - Commits are not forced to disk one by one (the platform flushes its hives lazily too); RegFlushKey
//   checkpoints the log into the database file.
// - On first use in a process the database is checked (that it is this registry's database and that its
//   pages are sound). A damaged or unreadable file is never repaired, nor replaced unless a program asks for it
//   to be set aside (SetDamagedRegistryAside, below): every call fails with
//   ERROR_BADDB (not a registry database, or a newer format), ERROR_REGISTRY_CORRUPT (damaged pages),
//   ERROR_CANTOPEN (cannot be opened), ERROR_REGISTRY_IO_FAILED (input/output error) or ERROR_DISK_FULL, and
//   the next call tries again, so a repaired file is picked up without restarting. An empty file is a new
//   registry (the first process to open it lays it out).
//
// Keys and values
// - Hives HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE and HKEY_USERS, with the platform's handle
//   values. Each is a separate tree: HKEY_CLASSES_ROOT is not a merged view of the machine's and the user's
//   classes, and HKEY_CURRENT_USER is not a sub-key of HKEY_USERS. There is no per-key security: every key
//   of the station belongs to its user and may be written by them.
// - Key and value names are compared without regard to case, as the platform does it: each UTF-16 unit is
//   mapped to its upper-case form (the simple mapping of the whole Basic Multilingual Plane), and names compare
//   unit by unit after that mapping. A name keeps the spelling it was first written with. The mapping is a
//   table compiled into the layer: mapped names are stored, so the mapping must never depend on the locale
//   data of the machine.
// - Key paths use '\' between names. A path that starts with '\' or has an empty name between two '\'
//   fails with ERROR_BAD_PATHNAME; one trailing '\' is ignored. A key name is at most 255 units and a value
//   name at most 16383 units (ERROR_INVALID_PARAMETER beyond).
// - Sub-keys enumerate in case-insensitive name order (by the mapped units); values in the order they were
//   created (writing an existing value keeps its place; a deleted and re-created value moves to the end).
// - The default value of a key is the value with the empty name (a null name means the same).
// - Data is stored as the platform stores it: strings (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) as UTF-16
//   little-endian with the terminating NUL(s) the writer gave, REG_DWORD as 4 little-endian bytes, everything
//   else (REG_BINARY, REG_NONE, REG_QWORD ...) as the bytes given. Data is stored exactly as given; it is not
//   checked against its type, and REG_EXPAND_SZ is not expanded on reading.
// - The A functions convert names and string data from and to the process code page (GetACP); REG_MULTI_SZ
//   element by element. Sizes the A functions report (RegQueryValueExA, RegEnumValueA, RegQueryInfoKeyA) are
//   those of the converted text, so a buffer of the reported size always suffices.
// - REG_OPTION_VOLATILE keys are kept like any other key (they are not dropped when the session ends). Key
//   classes are not stored (they read as empty).
//
// Handles
// - An HKEY is an opaque number from the layer's handle table (never a pointer): a handle that was never
//   returned, or was closed, gives ERROR_INVALID_HANDLE. The predefined keys are accepted as the platform's
//   sign-extended values and as their 32-bit values.
// - A handle remembers the rights it was opened with. Reading values and RegQueryInfoKey need
//   KEY_QUERY_VALUE, RegEnumKey(Ex) KEY_ENUMERATE_SUB_KEYS, writing or deleting values KEY_SET_VALUE, and
//   creating a new sub-key KEY_CREATE_SUB_KEY; otherwise ERROR_ACCESS_DENIED. As on the platform, opening a
//   sub-key needs no right on the parent handle, and RegDeleteKey / RegDeleteTree / SHDeleteKey of a named
//   sub-key are judged by the sub-key, not by the parent handle's rights; RegDeleteTree with no sub-key
//   changes the handle's own key and needs KEY_SET_VALUE. Predefined keys have every right.
// - A key deleted through another handle or by another process makes its handles fail with ERROR_KEY_DELETED
//   (RegCloseKey still succeeds).
// - RegDeleteKey refuses a key that has sub-keys with ERROR_ACCESS_DENIED, as the platform does;
//   RegDeleteTree and SHDeleteKey delete a whole tree. A hive itself cannot be deleted (ERROR_ACCESS_DENIED).
//
// Unsuffixed names: the system's programs are multibyte builds, so RegOpenKeyEx and friends are the A
// functions for char text; for char16_t text they are the W functions. A null name (NULL or nullptr) picks
// the A function.
#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>

#include "win/handles.h"
#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

typedef DWORD REGSAM;
typedef LONG LSTATUS;

// The predefined keys, with the platform's (sign-extended) values.
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))

// Value types.
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7
#define REG_QWORD 11
#define REG_QWORD_LITTLE_ENDIAN 11

// RegCreateKeyEx options and dispositions.
#define REG_OPTION_RESERVED 0x00000000L
#define REG_OPTION_NON_VOLATILE 0x00000000L
#define REG_OPTION_VOLATILE 0x00000001L
#define REG_OPTION_CREATE_LINK 0x00000002L
#define REG_OPTION_BACKUP_RESTORE 0x00000004L
#define REG_OPTION_OPEN_LINK 0x00000008L
#define REG_CREATED_NEW_KEY 0x00000001L
#define REG_OPENED_EXISTING_KEY 0x00000002L

// Access rights of keys (the generic and standard rights are in win/handles.h).
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_WOW64_RES 0x0300
#define KEY_READ 0x00020019L
#define KEY_EXECUTE 0x00020019L
#define KEY_WRITE 0x00020006L
#define KEY_ALL_ACCESS 0x000F003FL

// --- A and W functions ---------------------------------------------------------------------------------

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result);
// A null or empty sub-key gives back `key` itself (no new handle).
LONG RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result);
LONG RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result);
// `keyClass` and `security` are accepted and ignored; `disposition` (optional) receives REG_CREATED_NEW_KEY or
// REG_OPENED_EXISTING_KEY.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPCSTR keyClass, DWORD options, REGSAM desired,
                     LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPCWSTR keyClass, DWORD options, REGSAM desired,
                     LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
LONG RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result);
LONG RegCreateKeyW(HKEY key, LPCWSTR subKey, PHKEY result);

// Null `data` with non-null `size`: the size only. A buffer smaller than the data: ERROR_MORE_DATA with the size
// needed in *size (the buffer is left alone). `type` (optional) is set whenever the value exists.
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// The default value (a string) of a sub-key (or of `key` for a null or empty sub-key). A key without a default
// value reads as an empty string; a default value that is not a string gives ERROR_INVALID_DATA. The text
// returned always ends with a NUL, counted in *size (bytes).
LONG RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR data, PLONG size);
LONG RegQueryValueW(HKEY key, LPCWSTR subKey, LPWSTR data, PLONG size);
// Sets the default value of a sub-key, creating it when missing; `type` must be REG_SZ, and the length of the
// text comes from `data` (`size` is ignored).
LONG RegSetValueA(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD size);
LONG RegSetValueW(HKEY key, LPCWSTR subKey, DWORD type, LPCWSTR data, DWORD size);
LONG RegDeleteValueA(HKEY key, LPCSTR name);
LONG RegDeleteValueW(HKEY key, LPCWSTR name);
// Deletes a key without sub-keys (an empty sub-key name means `key` itself).
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);
LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
// Deletes a sub-key with all its sub-keys and values; with a null or empty sub-key, deletes the sub-keys and
// values of `key` and keeps `key`.
LONG RegDeleteTreeA(HKEY key, LPCSTR subKey);
LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey);
// Deletes a sub-key with all its sub-keys and values (the sub-key must be named).
LONG SHDeleteKeyA(HKEY key, LPCSTR subKey);
LONG SHDeleteKeyW(HKEY key, LPCWSTR subKey);

// *nameSize: in, the buffer's size in characters including the NUL; out, the name's length without it. A
// buffer too small: ERROR_MORE_DATA (nothing written). Past the last sub-key: ERROR_NO_MORE_ITEMS.
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPSTR keyClass,
                   LPDWORD classSize, PFILETIME lastWrite);
LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD reserved, LPWSTR keyClass,
                   LPDWORD classSize, PFILETIME lastWrite);
LONG RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD nameSize);
LONG RegEnumKeyW(HKEY key, DWORD index, LPWSTR name, DWORD nameSize);
// Name conventions as RegEnumKeyEx (a name too small: ERROR_MORE_DATA, nothing written); data conventions as
// RegQueryValueEx (the name is written even when the data buffer is too small).
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPDWORD type,
                   LPBYTE data, LPDWORD dataSize);
LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD reserved, LPDWORD type,
                   LPBYTE data, LPDWORD dataSize);
// Counts and maximum lengths (names in characters without the NUL, data in bytes). Every output is optional.
LONG RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classSize, LPDWORD reserved, LPDWORD subKeys,
                      LPDWORD maxSubKeyLen, LPDWORD maxClassLen, LPDWORD values, LPDWORD maxValueNameLen,
                      LPDWORD maxValueLen, LPDWORD securityDescriptorSize, PFILETIME lastWrite);
LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classSize, LPDWORD reserved, LPDWORD subKeys,
                      LPDWORD maxSubKeyLen, LPDWORD maxClassLen, LPDWORD values, LPDWORD maxValueNameLen,
                      LPDWORD maxValueLen, LPDWORD securityDescriptorSize, PFILETIME lastWrite);

// Closing a predefined key does nothing and succeeds.
LONG RegCloseKey(HKEY key);
LONG RegFlushKey(HKEY key);

// --- Unsuffixed names: char text is the A form, char16_t text the W form ------------------------------------

namespace zelora::win::detail {
template <class C>
concept Wide = std::same_as<C, char16_t>;
}  // namespace zelora::win::detail

inline LONG RegOpenKeyEx(HKEY k, LPCSTR s, DWORD o, REGSAM d, PHKEY r) { return RegOpenKeyExA(k, s, o, d, r); }
template <zelora::win::detail::Wide C>
LONG RegOpenKeyEx(HKEY k, const C* s, DWORD o, REGSAM d, PHKEY r) { return RegOpenKeyExW(k, s, o, d, r); }

inline LONG RegOpenKey(HKEY k, LPCSTR s, PHKEY r) { return RegOpenKeyA(k, s, r); }
template <zelora::win::detail::Wide C>
LONG RegOpenKey(HKEY k, const C* s, PHKEY r) { return RegOpenKeyW(k, s, r); }

inline LONG RegCreateKeyEx(HKEY k, LPCSTR s, DWORD res, LPCSTR c, DWORD o, REGSAM d, LPSECURITY_ATTRIBUTES sa,
                           PHKEY r, LPDWORD disp) {
  return RegCreateKeyExA(k, s, res, c, o, d, sa, r, disp);
}
template <zelora::win::detail::Wide C>
LONG RegCreateKeyEx(HKEY k, const C* s, DWORD res, const std::type_identity_t<C>* c, DWORD o, REGSAM d,
                    LPSECURITY_ATTRIBUTES sa, PHKEY r, LPDWORD disp) {
  return RegCreateKeyExW(k, s, res, c, o, d, sa, r, disp);
}

inline LONG RegCreateKey(HKEY k, LPCSTR s, PHKEY r) { return RegCreateKeyA(k, s, r); }
template <zelora::win::detail::Wide C>
LONG RegCreateKey(HKEY k, const C* s, PHKEY r) { return RegCreateKeyW(k, s, r); }

inline LONG RegQueryValueEx(HKEY k, LPCSTR n, LPDWORD res, LPDWORD t, LPBYTE d, LPDWORD cb) {
  return RegQueryValueExA(k, n, res, t, d, cb);
}
template <zelora::win::detail::Wide C>
LONG RegQueryValueEx(HKEY k, const C* n, LPDWORD res, LPDWORD t, LPBYTE d, LPDWORD cb) {
  return RegQueryValueExW(k, n, res, t, d, cb);
}

inline LONG RegSetValueEx(HKEY k, LPCSTR n, DWORD res, DWORD t, const BYTE* d, DWORD cb) {
  return RegSetValueExA(k, n, res, t, d, cb);
}
template <zelora::win::detail::Wide C>
LONG RegSetValueEx(HKEY k, const C* n, DWORD res, DWORD t, const BYTE* d, DWORD cb) {
  return RegSetValueExW(k, n, res, t, d, cb);
}

inline LONG RegQueryValue(HKEY k, LPCSTR s, LPSTR d, PLONG cb) { return RegQueryValueA(k, s, d, cb); }
template <zelora::win::detail::Wide C>
LONG RegQueryValue(HKEY k, const C* s, std::type_identity_t<C>* d, PLONG cb) { return RegQueryValueW(k, s, d, cb); }

inline LONG RegSetValue(HKEY k, LPCSTR s, DWORD t, LPCSTR d, DWORD cb) { return RegSetValueA(k, s, t, d, cb); }
template <zelora::win::detail::Wide C>
LONG RegSetValue(HKEY k, const C* s, DWORD t, const std::type_identity_t<C>* d, DWORD cb) {
  return RegSetValueW(k, s, t, d, cb);
}

inline LONG RegDeleteValue(HKEY k, LPCSTR n) { return RegDeleteValueA(k, n); }
template <zelora::win::detail::Wide C>
LONG RegDeleteValue(HKEY k, const C* n) { return RegDeleteValueW(k, n); }

inline LONG RegDeleteKey(HKEY k, LPCSTR s) { return RegDeleteKeyA(k, s); }
template <zelora::win::detail::Wide C>
LONG RegDeleteKey(HKEY k, const C* s) { return RegDeleteKeyW(k, s); }

inline LONG RegDeleteTree(HKEY k, LPCSTR s) { return RegDeleteTreeA(k, s); }
template <zelora::win::detail::Wide C>
LONG RegDeleteTree(HKEY k, const C* s) { return RegDeleteTreeW(k, s); }

inline LONG SHDeleteKey(HKEY k, LPCSTR s) { return SHDeleteKeyA(k, s); }
template <zelora::win::detail::Wide C>
LONG SHDeleteKey(HKEY k, const C* s) { return SHDeleteKeyW(k, s); }

inline LONG RegEnumKeyEx(HKEY k, DWORD i, LPSTR n, LPDWORD cch, LPDWORD res, LPSTR c, LPDWORD cchc, PFILETIME ft) {
  return RegEnumKeyExA(k, i, n, cch, res, c, cchc, ft);
}
template <zelora::win::detail::Wide C>
LONG RegEnumKeyEx(HKEY k, DWORD i, C* n, LPDWORD cch, LPDWORD res, std::type_identity_t<C>* c, LPDWORD cchc,
                  PFILETIME ft) {
  return RegEnumKeyExW(k, i, n, cch, res, c, cchc, ft);
}

inline LONG RegEnumKey(HKEY k, DWORD i, LPSTR n, DWORD cch) { return RegEnumKeyA(k, i, n, cch); }
template <zelora::win::detail::Wide C>
LONG RegEnumKey(HKEY k, DWORD i, C* n, DWORD cch) { return RegEnumKeyW(k, i, n, cch); }

inline LONG RegEnumValue(HKEY k, DWORD i, LPSTR n, LPDWORD cch, LPDWORD res, LPDWORD t, LPBYTE d, LPDWORD cb) {
  return RegEnumValueA(k, i, n, cch, res, t, d, cb);
}
template <zelora::win::detail::Wide C>
LONG RegEnumValue(HKEY k, DWORD i, C* n, LPDWORD cch, LPDWORD res, LPDWORD t, LPBYTE d, LPDWORD cb) {
  return RegEnumValueW(k, i, n, cch, res, t, d, cb);
}

inline LONG RegQueryInfoKey(HKEY k, LPSTR c, LPDWORD cchc, LPDWORD res, LPDWORD subKeys, LPDWORD maxSub,
                            LPDWORD maxClass, LPDWORD values, LPDWORD maxName, LPDWORD maxData, LPDWORD sd,
                            PFILETIME ft) {
  return RegQueryInfoKeyA(k, c, cchc, res, subKeys, maxSub, maxClass, values, maxName, maxData, sd, ft);
}
template <zelora::win::detail::Wide C>
LONG RegQueryInfoKey(HKEY k, C* c, LPDWORD cchc, LPDWORD res, LPDWORD subKeys, LPDWORD maxSub, LPDWORD maxClass,
                     LPDWORD values, LPDWORD maxName, LPDWORD maxData, LPDWORD sd, PFILETIME ft) {
  return RegQueryInfoKeyW(k, c, cchc, res, subKeys, maxSub, maxClass, values, maxName, maxData, sd, ft);
}

// --- Helpers for the rest of the layer ------------------------------------------------------------------

namespace zelora::win {

// Splits a full key path ("HKEY_CURRENT_USER\Software\Zelora"; the hives may also be written HKCR, HKCU, HKLM,
// HKU, in any case) into its hive and the path below it. False when the path does not start with a hive.
bool SplitRegistryPath(std::u16string_view fullPath, HKEY* root, std::u16string* subKey);

// Read a value of a key given by hive and sub-key. A string must be REG_SZ or REG_EXPAND_SZ (returned without
// its terminating NULs, not expanded) and a DWORD must be a 4-byte REG_DWORD; another type gives
// ERROR_INVALID_DATA.
LONG RegistryReadString(HKEY root, std::u16string_view subKey, std::u16string_view valueName, std::u16string* text);
LONG RegistryReadDword(HKEY root, std::u16string_view subKey, std::u16string_view valueName, DWORD* value);
// Write a value, creating the key as needed, in one transaction. `type` is REG_SZ or REG_EXPAND_SZ.
LONG RegistryWriteString(HKEY root, std::u16string_view subKey, std::u16string_view valueName,
                         std::u16string_view text, DWORD type = REG_SZ);
LONG RegistryWriteDword(HKEY root, std::u16string_view subKey, std::u16string_view valueName, DWORD value);

// The same by full key path (see SplitRegistryPath); a path without a hive gives ERROR_BAD_PATHNAME.
LONG RegistryReadString(std::u16string_view fullPath, std::u16string_view valueName, std::u16string* text);
LONG RegistryReadDword(std::u16string_view fullPath, std::u16string_view valueName, DWORD* value);
LONG RegistryWriteString(std::u16string_view fullPath, std::u16string_view valueName, std::u16string_view text,
                         DWORD type = REG_SZ);
LONG RegistryWriteDword(std::u16string_view fullPath, std::u16string_view valueName, DWORD value);
// Deletes a key with everything below it.
LONG RegistryDeleteTree(std::u16string_view fullPath);

// The database file of this process's station.
std::string RegistryDatabasePath();
// Closes this process's connection to the database (tools, tests that are about to change the file, and
// tests that switch stations). Open handles stay valid; the next registry call opens the database again.
void CloseRegistryConnection();
// How long a call waits for another process's write before failing with ERROR_BUSY (default 10000 ms).
void SetRegistryBusyTimeout(DWORD ms);
// Sets the database of this process's station aside when it is damaged (ERROR_REGISTRY_CORRUPT) or is no registry
// database at all (ERROR_BADDB; a registry of a newer format is left alone): its file is renamed
// "registry.db.damaged-<YYYYMMDD-HHMMSS>" (with its log beside it, that name and "-wal"), so that nothing of it is
// lost, and the next call begins a new, empty registry. ERROR_SUCCESS with the new name in *aside when it was set
// aside, ERROR_SUCCESS with an empty name when the database is sound (or new); otherwise the error that keeps it
// where it is.
// The new registry notes the name the damaged one was kept under, for TakeRegistrySetAsideNotice.
LONG SetDamagedRegistryAside(std::string* aside);
// The name a damaged database was last set aside under, by any program of the station, that has not been taken
// yet; taking it forgets it, so the user is told once. Empty when there is none.
std::string TakeRegistrySetAsideNotice();
// For the installation's set-up steps, before they write: a damaged database is set aside (the browser tells
// the user, see TakeRegistrySetAsideNotice), and one that cannot be used (a newer format, a folder that cannot
// be written) is named on standard error after `program`'s name. False in that last case.
bool MakeRegistryReadyForSetUp(const char* program);

}  // namespace zelora::win

ZELORA_API_END
