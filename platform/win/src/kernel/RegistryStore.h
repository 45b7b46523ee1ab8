// The registry's SQLite store: keys by number, values by key and name. Private to the layer; the Reg*
// functions (Registry.cpp) turn handles and text forms into calls of this class.
//
// Tables:
//   keys(id, parent, name, fold, written)   one row per key; the hives are rows 1..4 with parent 0. Ids are
//                                           never reused (AUTOINCREMENT), so a handle's id can only name the key
//                                           it was opened on.
//   vals(id, key, name, fold, type, data)   one row per value; `id` gives the creation order.
// `name` is the name as first written (UTF-16LE bytes); `fold` is the name mapped to upper case as UTF-16BE
// bytes, so that byte order is the platform's case-insensitive order and equality is case-insensitive equality.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "RegistryChanges.h"
#include "RegistryReadCache.h"
#include "win/registry.h"
#include "win/registrybatch.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zelora::win::reg {

using KeyId = int64_t;

// The hive rows.
constexpr KeyId kClassesRoot = 1;
constexpr KeyId kCurrentUser = 2;
constexpr KeyId kLocalMachine = 3;
constexpr KeyId kUsers = 4;
constexpr bool IsHive(KeyId id) { return id >= kClassesRoot && id <= kUsers; }

constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxValueNameLength = 16383;

// The upper-case form of one UTF-16 unit (simple mapping of the Basic Multilingual Plane).
char16_t UpperCaseUnit(char16_t c);
// The lookup form of a name: upper-case units as UTF-16BE bytes.
std::string FoldName(std::u16string_view name);

// Splits a key path at '\'. A leading '\' or an empty name in the middle is ERROR_BAD_PATHNAME; one trailing
// '\' is dropped; a name longer than kMaxKeyNameLength is ERROR_INVALID_PARAMETER. An empty path gives no names.
LONG SplitKeyPath(std::u16string_view path, std::vector<std::u16string_view>* names);

// 100-nanosecond intervals since 1601 (the FILETIME epoch).
int64_t FileTimeNow();
FILETIME ToFileTime(int64_t ticks);

// Whether a handle is one of the predefined keys (and which hive).
bool IsPredefinedKey(HKEY handle, KeyId* key);
// The key and rights behind a handle (predefined keys included); ERROR_INVALID_HANDLE when it is not one.
LONG ResolveKeyHandle(HKEY handle, KeyId* key, DWORD* access);

struct StoredValue {
  std::u16string name;
  DWORD type = REG_NONE;
  std::string data;
};

// Reads of keys by path and of values are answered from memory while no process of the station has written
// since they were read (RegistryReadCache, RegistryChanges); every write marks the station's word of changes.
class RegistryStore {
 public:
  // The process's store (never destroyed; its connection is closed at exit).
  static RegistryStore& The();

  // Finds the key at `path` below `base`. ERROR_FILE_NOT_FOUND when missing, ERROR_KEY_DELETED when `base` is gone.
  LONG Open(KeyId base, std::u16string_view path, KeyId* key);
  // Opens or creates the key at `path` below `base`. Creating is refused with ERROR_ACCESS_DENIED unless
  // `mayCreate`. `created` tells whether the last key was new.
  LONG Create(KeyId base, std::u16string_view path, bool mayCreate, KeyId* key, bool* created);

  LONG GetValue(KeyId key, std::u16string_view name, DWORD* type, std::string* data);
  LONG SetValue(KeyId key, std::u16string_view name, DWORD type, std::string_view data);
  // Creates the key at `path` below `base` if needed (subject to `mayCreate`) and sets a value, in one
  // transaction.
  LONG SetValueAt(KeyId base, std::u16string_view path, bool mayCreate, std::u16string_view name, DWORD type,
                  std::string_view data);
  // Creates keys and sets values below `base`, all in one transaction: every write is made or none.
  LONG SetValuesAt(KeyId base, const std::vector<RegistryBatchWrite>& writes, bool mayCreate);
  LONG DeleteValue(KeyId key, std::u16string_view name);

  // Deletes the key at `path` below `base` (`base` itself for an empty path); ERROR_ACCESS_DENIED when it has
  // sub-keys or is a hive.
  LONG DeleteKey(KeyId base, std::u16string_view path);
  // Deletes the key at `path` below `base` with everything below it. With `keepTop`, the key at `path` stays
  // and loses its values and sub-keys.
  LONG DeleteTree(KeyId base, std::u16string_view path, bool keepTop);

  // The index-th sub-key in name order / value in creation order; ERROR_NO_MORE_ITEMS past the end.
  LONG EnumKey(KeyId key, DWORD index, std::u16string* name, int64_t* written);
  LONG EnumValue(KeyId key, DWORD index, StoredValue* value);
  // Every sub-key name and every value of a key (for the counts and maximum lengths), and its last write time.
  LONG Describe(KeyId key, std::vector<std::u16string>* subKeys, std::vector<StoredValue>* values,
                int64_t* written);
  // ERROR_SUCCESS when the key exists, else ERROR_KEY_DELETED.
  LONG Check(KeyId key);
  LONG Flush();

  void Close();
  void SetBusyTimeout(DWORD ms);
  std::string Path();
  // SetDamagedRegistryAside (win/registry.h).
  LONG SetAsideIfDamaged(std::string* aside);

 private:
  RegistryStore() = default;
  enum Stmt : int;
  class Use;

  LONG EnsureOpenLocked();
  LONG OpenDatabaseLocked();
  void CloseLocked();
  LONG Fail(int rc);
  // Runs `body` with the lock held and the database open; Write wraps it in BEGIN IMMEDIATE ... COMMIT
  // (rolled back when `body` fails).
  template <class F>
  LONG Read(F&& body);
  template <class F>
  LONG Write(F&& body);
  // Read for an answer that may be kept: from memory when this process kept it under the station's current
  // word of changes, else from `body` (which fills the entry), kept when the word is settled.
  template <class F>
  LONG CachedRead(RegistryReadCache::Kind kind, KeyId id, std::u16string_view name, RegistryReadCache::Entry* out,
                  F&& body);

  // Helpers used with the lock held.
  LONG ExistsLocked(KeyId key);
  LONG WalkLocked(KeyId base, const std::vector<std::u16string_view>& names, size_t* found, KeyId* key);
  LONG OpenLocked(KeyId base, std::u16string_view path, KeyId* key);
  LONG CreateLocked(KeyId base, std::u16string_view path, bool mayCreate, KeyId* key, bool* created);
  LONG SetValueLocked(KeyId key, std::u16string_view name, DWORD type, std::string_view data);
  LONG TouchLocked(KeyId key);
  LONG DeleteSubtreeLocked(KeyId top, bool keepTop);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> statements_;
  DWORD busyMs_ = 10000;
  bool broken_ = false;  // a step found the file damaged: the connection is dropped when the call ends
  bool newer_ = false;   // the last open found a database of a newer format
  bool atExitRegistered_ = false;
  RegistryChanges changes_;
  bool changesFailureTold_ = false;
  RegistryReadCache kept_;
};

}  // namespace zelora::win::reg
