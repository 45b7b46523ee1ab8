#include "RegistryStore.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "FileSupport.h"
#include "win/files.h"
#include "win/station.h"
#include "zelora/log.h"

namespace zelora::win::reg {

enum RegistryStore::Stmt : int {
  kFindKey,
  kKeyExists,
  kKeyParent,
  kInsertKey,
  kTouchKey,
  kGetValue,
  kSetValue,
  kDeleteValue,
  kHasChild,
  kDeleteValuesOf,
  kDeleteKey,
  kDeleteTreeValues,
  kDeleteTreeKeys,
  kEnumKey,
  kEnumValue,
  kListKeys,
  kListValues,
  kBegin,
  kCommit,
  kRollback,
  kCheckpoint,
  kStmtCount
};

namespace {

constexpr int kSchemaVersion = 1;

const char* const kSql[] = {
    "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2",
    "SELECT written FROM keys WHERE id = ?1",
    "SELECT parent FROM keys WHERE id = ?1",
    "INSERT INTO keys(parent, name, fold, written) VALUES (?1, ?2, ?3, ?4)",
    "UPDATE keys SET written = ?2 WHERE id = ?1",
    "SELECT type, data FROM vals WHERE key = ?1 AND fold = ?2",
    "INSERT INTO vals(key, name, fold, type, data) VALUES (?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data",
    "DELETE FROM vals WHERE key = ?1 AND fold = ?2",
    "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1",
    "DELETE FROM vals WHERE key = ?1",
    "DELETE FROM keys WHERE id = ?1",
    "WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN t ON k.parent = t.id) "
    "DELETE FROM vals WHERE key IN (SELECT id FROM t)",
    "WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN t ON k.parent = t.id) "
    "DELETE FROM keys WHERE id IN (SELECT id FROM t) AND id <> ?2",
    "SELECT name, written FROM keys WHERE parent = ?1 ORDER BY fold LIMIT 1 OFFSET ?2",
    "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2",
    "SELECT name FROM keys WHERE parent = ?1 ORDER BY fold",
    "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "PRAGMA wal_checkpoint(PASSIVE)",
};

const char kSchema[] =
    "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL, name BLOB NOT NULL,"
    " fold BLOB NOT NULL, written INTEGER NOT NULL DEFAULT 0, UNIQUE(parent, fold));"
    "CREATE TABLE vals(id INTEGER PRIMARY KEY, key INTEGER NOT NULL, name BLOB NOT NULL, fold BLOB NOT NULL,"
    " type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, fold));"
    "CREATE INDEX vals_by_key ON vals(key);"
    "PRAGMA user_version = 1;";

const char16_t* const kHiveNames[] = {u"HKEY_CLASSES_ROOT", u"HKEY_CURRENT_USER", u"HKEY_LOCAL_MACHINE",
                                      u"HKEY_USERS"};

std::string_view NameBytes(std::u16string_view s) {
  return {reinterpret_cast<const char*>(s.data()), s.size() * sizeof(char16_t)};
}

std::u16string FromBytes(const void* p, int n) {
  std::u16string s(static_cast<size_t>(n) / 2, u'\0');
  if (!s.empty()) memcpy(s.data(), p, s.size() * sizeof(char16_t));
  return s;
}

LONG MapCode(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return ERROR_SUCCESS;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ERROR_BUSY;
    case SQLITE_NOTADB:
    case SQLITE_ERROR:  // a statement no longer fits the file's tables
    case SQLITE_SCHEMA:
      return ERROR_BADDB;
    case SQLITE_CORRUPT:
      return ERROR_REGISTRY_CORRUPT;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return ERROR_CANTOPEN;
    case SQLITE_READONLY:
      return ERROR_CANTWRITE;
    case SQLITE_FULL:
      return ERROR_DISK_FULL;
    case SQLITE_NOMEM:
      return ERROR_OUTOFMEMORY;
    case SQLITE_TOOBIG:
      return ERROR_INVALID_PARAMETER;
    default:
      return ERROR_REGISTRY_IO_FAILED;
  }
}

// Runs one statement outside the cache, handing each row to `row`. Returns the SQLite result.
template <class F>
int Run(sqlite3* db, const char* sql, F&& row) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(st);
    return rc;
  }
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) row(st);
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int RunInt(sqlite3* db, const char* sql, int64_t* value) {
  *value = 0;
  return Run(db, sql, [&](sqlite3_stmt* st) { *value = sqlite3_column_int64(st, 0); });
}

int RunText(sqlite3* db, const char* sql, std::string* value) {
  value->clear();
  return Run(db, sql, [&](sqlite3_stmt* st) {
    if (value->empty()) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      if (t) *value = reinterpret_cast<const char*>(t);
    }
  });
}

}  // namespace

int64_t FileTimeNow() {
  constexpr int64_t kUnixEpochAsFileTime = 116444736000000000LL;
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
  return kUnixEpochAsFileTime + ns / 100;
}

FILETIME ToFileTime(int64_t ticks) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
  return ft;
}

// One use of a cached statement: binds, steps and reads columns, and resets the statement when it ends so
// that no read transaction outlives the call.
class RegistryStore::Use {
 public:
  Use(RegistryStore& store, Stmt which) : st_(store.statements_[which]) {}
  ~Use() {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;

  Use& Int(int i, int64_t v) {
    sqlite3_bind_int64(st_, i, v);
    return *this;
  }
  // The bytes must stay alive until the statement is stepped.
  Use& Blob(int i, std::string_view b) {
    sqlite3_bind_blob(st_, i, b.empty() ? "" : b.data(), static_cast<int>(b.size()), SQLITE_STATIC);
    return *this;
  }
  int Step() { return sqlite3_step(st_); }
  int64_t Int(int col) { return sqlite3_column_int64(st_, col); }
  std::string_view Blob(int col) {
    const void* p = sqlite3_column_blob(st_, col);
    int n = sqlite3_column_bytes(st_, col);
    return p ? std::string_view(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string_view();
  }
  std::u16string Name(int col) {
    std::string_view b = Blob(col);
    return FromBytes(b.data(), static_cast<int>(b.size()));
  }

 private:
  sqlite3_stmt* st_;
};

RegistryStore& RegistryStore::The() {
  static RegistryStore* store = new RegistryStore;  // never destroyed: registry calls may come from static destructors
  return *store;
}

std::string RegistryStore::Path() { return station::StationDir() + "/registry.db"; }

void RegistryStore::SetBusyTimeout(DWORD ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  busyMs_ = ms;
  if (db_) sqlite3_busy_timeout(db_, static_cast<int>(ms > INT32_MAX ? INT32_MAX : ms));
}

void RegistryStore::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  CloseLocked();
  changes_.Detach();  // the next call may be in another station
}

void RegistryStore::CloseLocked() {
  for (sqlite3_stmt* st : statements_) sqlite3_finalize(st);
  statements_.clear();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  broken_ = false;
  kept_.Clear();  // the file may be another one when it is opened again
}

LONG RegistryStore::Fail(int rc) {
  int primary = rc & 0xFF;
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) broken_ = true;
  LONG e = MapCode(rc);
  return e == ERROR_SUCCESS ? ERROR_REGISTRY_IO_FAILED : e;
}

LONG RegistryStore::EnsureOpenLocked() {
  if (!changes_.Attached()) {
    if (DWORD e = changes_.Attach(); e != ERROR_SUCCESS && !changesFailureTold_) {
      changesFailureTold_ = true;
      zelora::log::Writef("zelora: the registry's word of changes could not be opened (error %lu): reads go to "
                          "the database and writes are refused", static_cast<unsigned long>(e));
    }
  }
  if (db_) return ERROR_SUCCESS;
  // Two processes opening a new or rollback-journal file at once can each hold a read lock while both ask to
  // write (switching to WAL, laying out the tables); SQLite then refuses one at once rather than wait, so the
  // whole open is retried within the busy timeout.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyMs_);
  for (int attempt = 0;; ++attempt) {
    LONG e = OpenDatabaseLocked();
    if (e == ERROR_SUCCESS) return e;
    CloseLocked();
    if (e != ERROR_BUSY || std::chrono::steady_clock::now() >= deadline) return e;
    std::this_thread::sleep_for(std::chrono::milliseconds(attempt < 10 ? 2 : 20));
  }
}

LONG RegistryStore::OpenDatabaseLocked() {
  const std::string path = Path();
  for (const std::string& file : {path, path + "-wal", path + "-shm"}) {
    if (std::string why = station::UntrustedReason(file, station::Trust::kFile, true); !why.empty()) {
      station::Refuse(file, why);
    }
  }
  // A new registry is laid out only where there is none: an empty database whose log still holds commits
  // (the log is looked at first, since a new database gets its first page before it has a log) would
  // otherwise be taken for a new one and its settings lost.
  struct stat wal, db;
  const bool walHolds = lstat((path + "-wal").c_str(), &wal) == 0 && wal.st_size > 0;
  if (walHolds && (lstat(path.c_str(), &db) != 0 || db.st_size == 0)) {
    zelora::log::Writef(
        "zelora: the registry %s is empty or missing but its log %s-wal holds data; both are left as they are",
        path.c_str(), path.c_str());
    return ERROR_REGISTRY_CORRUPT;
  }
  // Created here so that it is private to the user from the start; SQLite gives its log files the same mode.
  int fd = zelora::win::OpenRegularFile(path, O_RDWR | O_CREAT | O_NOFOLLOW);
  if (fd < 0) return errno == ENOSPC ? ERROR_DISK_FULL : ERROR_CANTOPEN;
  ::close(fd);

  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                           nullptr);
  if (rc != SQLITE_OK) return MapCode(rc);
  sqlite3_busy_timeout(db_, static_cast<int>(busyMs_ > INT32_MAX ? INT32_MAX : busyMs_));

  // Is this a registry database, and is it sound? Nothing is written before these checks pass.
  int64_t objects = 0, version = 0;
  if ((rc = RunInt(db_, "SELECT count(*) FROM sqlite_master", &objects)) != SQLITE_OK) return MapCode(rc);
  if ((rc = RunInt(db_, "PRAGMA user_version", &version)) != SQLITE_OK) return MapCode(rc);
  newer_ = version > kSchemaVersion;
  if (newer_ || (version == 0 && objects > 0)) return ERROR_BADDB;
  if (objects > 0) {
    std::string check;
    if ((rc = RunText(db_, "PRAGMA integrity_check(1)", &check)) != SQLITE_OK) return MapCode(rc);
    if (check != "ok") return ERROR_REGISTRY_CORRUPT;
  }

  std::string mode;
  if ((rc = RunText(db_, "PRAGMA journal_mode", &mode)) != SQLITE_OK) return MapCode(rc);
  if (mode != "wal") {
    if ((rc = RunText(db_, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return MapCode(rc);
    if (mode != "wal") return ERROR_CANTOPEN;
  }
  if ((rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
    return MapCode(rc);

  if (version == 0) {
    // A new file: the first process to get the write lock lays out the tables and the hives.
    if ((rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)) != SQLITE_OK) return MapCode(rc);
    auto fail = [&](int code) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return MapCode(code);
    };
    if ((rc = RunInt(db_, "PRAGMA user_version", &version)) != SQLITE_OK) return fail(rc);
    if ((rc = RunInt(db_, "SELECT count(*) FROM sqlite_master", &objects)) != SQLITE_OK) return fail(rc);
    if (version == 0 && objects > 0) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return ERROR_BADDB;
    }
    if (version == 0) {
      if ((rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
      sqlite3_stmt* st = nullptr;
      rc = sqlite3_prepare_v2(db_, "INSERT INTO keys(id, parent, name, fold, written) VALUES (?1, 0, ?2, ?3, ?4)", -1,
                              &st, nullptr);
      for (KeyId id = kClassesRoot; rc == SQLITE_OK && id <= kUsers; ++id) {
        std::u16string_view name = kHiveNames[id - kClassesRoot];
        std::string fold = FoldName(name);
        std::string_view bytes = NameBytes(name);
        sqlite3_bind_int64(st, 1, id);
        sqlite3_bind_blob(st, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
        sqlite3_bind_blob(st, 3, fold.data(), static_cast<int>(fold.size()), SQLITE_STATIC);
        sqlite3_bind_int64(st, 4, FileTimeNow());
        rc = sqlite3_step(st);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        sqlite3_reset(st);
      }
      sqlite3_finalize(st);
      if (rc != SQLITE_OK) return fail(rc);
    }
    if ((rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
  }

  static_assert(sizeof kSql / sizeof kSql[0] == kStmtCount);
  statements_.assign(kStmtCount, nullptr);
  for (int i = 0; i < kStmtCount; ++i) {
    rc = sqlite3_prepare_v3(db_, kSql[i], -1, SQLITE_PREPARE_PERSISTENT, &statements_[i], nullptr);
    if (rc != SQLITE_OK) return (rc & 0xFF) == SQLITE_ERROR ? ERROR_BADDB : MapCode(rc);
  }

  if (!atExitRegistered_) {
    atExitRegistered_ = true;
    atexit([] { RegistryStore::The().Close(); });
  }
  return ERROR_SUCCESS;
}

LONG RegistryStore::SetAsideIfDamaged(std::string* aside) {
  aside->clear();
  std::lock_guard<std::mutex> lock(mutex_);
  // Processes doing this at once take turns on the station folder's lock, and each looks at what is there when
  // its turn comes: a store that another one has just begun is never taken for the damaged one.
  const int guard = open(station::StationDir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (guard >= 0) flock(guard, LOCK_EX);
  CloseLocked();
  newer_ = false;
  LONG e = EnsureOpenLocked();
  if (e == ERROR_REGISTRY_CORRUPT || (e == ERROR_BADDB && !newer_)) {
    CloseLocked();
    const std::string path = Path();
    char stamp[32];
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // A new name, never one in use: the damaged file, and its log beside it, are kept whole.
    std::string name = path + ".damaged-" + stamp;
    for (int n = 2; !filekit::PutInPlace(path, name, /*noReplace=*/true); ++n) {
      if (errno != EEXIST || n > 100) {
        e = errno == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED;
        if (guard >= 0) close(guard);
        return e;
      }
      name = path + ".damaged-" + stamp + "-" + std::to_string(n);
    }
    rename((path + "-wal").c_str(), (name + "-wal").c_str());
    unlink((path + "-shm").c_str());  // the log's index, made again from the log
    // What other processes kept of the old file is no longer the store: told as a write is.
    if (changes_.Attached()) {
      changes_.BeginWrite();
      changes_.EndWrite();
    }
    *aside = name;
    e = ERROR_SUCCESS;
  }
  if (guard >= 0) close(guard);  // and its lock with it
  return e;
}

template <class F>
LONG RegistryStore::Read(F&& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  LONG e = EnsureOpenLocked();
  if (e != ERROR_SUCCESS) return e;
  e = body();
  if (broken_) CloseLocked();
  return e;
}

template <class F>
LONG RegistryStore::CachedRead(RegistryReadCache::Kind kind, KeyId id, std::u16string_view name,
                               RegistryReadCache::Entry* out, F&& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  LONG e = EnsureOpenLocked();
  if (e != ERROR_SUCCESS) return e;
  // The word is taken before anything kept is looked at or anything is read (RegistryChanges.h).
  const bool keep = kept_.Use(changes_.Now());
  if (keep) {
    if (const RegistryReadCache::Entry* found = kept_.Find(kind, id, name)) {
      *out = *found;
      return out->result;
    }
  }
  e = out->result = body(out);
  if (broken_) CloseLocked();
  else if (keep) kept_.Keep(kind, id, name, *out);
  return e;
}

template <class F>
LONG RegistryStore::Write(F&& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  LONG e = EnsureOpenLocked();
  if (e != ERROR_SUCCESS) return e;
  // A write that other processes could not learn of would leave them answering from what they kept.
  if (!changes_.Attached()) return ERROR_CANTWRITE;
  if (!sqlite3_get_autocommit(db_)) {  // left open by a call that was cut short (out of memory)
    Use rollback(*this, kRollback);
    rollback.Step();
  }
  {
    Use begin(*this, kBegin);
    int rc = begin.Step();
    if (rc != SQLITE_DONE) e = Fail(rc);
  }
  if (e == ERROR_SUCCESS) {
    // Marked once the write lock is held, and until the commit or rollback is done, whatever happens between.
    changes_.BeginWrite();
    struct EndMark {
      RegistryChanges& changes;
      ~EndMark() { changes.EndWrite(); }
    } endMark{changes_};
    e = body();
    if (e == ERROR_SUCCESS) {
      Use commit(*this, kCommit);
      int rc = commit.Step();
      if (rc != SQLITE_DONE) e = Fail(rc);
    }
    if (e != ERROR_SUCCESS && !sqlite3_get_autocommit(db_)) {
      Use rollback(*this, kRollback);
      rollback.Step();
    }
  }
  if (broken_) CloseLocked();
  return e;
}

// --- Helpers with the lock held --------------------------------------------------------------------------

LONG RegistryStore::ExistsLocked(KeyId key) {
  Use u(*this, kKeyExists);
  int rc = u.Int(1, key).Step();
  if (rc == SQLITE_ROW) return ERROR_SUCCESS;
  return rc == SQLITE_DONE ? ERROR_KEY_DELETED : Fail(rc);
}

LONG RegistryStore::TouchLocked(KeyId key) {
  Use u(*this, kTouchKey);
  int rc = u.Int(1, key).Int(2, FileTimeNow()).Step();
  if (rc != SQLITE_DONE) return Fail(rc);
  return sqlite3_changes(db_) == 0 ? ERROR_KEY_DELETED : ERROR_SUCCESS;
}

LONG RegistryStore::WalkLocked(KeyId base, const std::vector<std::u16string_view>& names, size_t* found,
                               KeyId* key) {
  KeyId current = base;
  for (size_t i = 0; i < names.size(); ++i) {
    std::string fold = FoldName(names[i]);
    Use u(*this, kFindKey);
    int rc = u.Int(1, current).Blob(2, fold).Step();
    if (rc == SQLITE_DONE) {
      *found = i;
      *key = current;
      return ERROR_FILE_NOT_FOUND;
    }
    if (rc != SQLITE_ROW) return Fail(rc);
    current = u.Int(0);
  }
  *found = names.size();
  *key = current;
  return ERROR_SUCCESS;
}

LONG RegistryStore::OpenLocked(KeyId base, std::u16string_view path, KeyId* key) {
  std::vector<std::u16string_view> names;
  LONG e = SplitKeyPath(path, &names);
  if (e != ERROR_SUCCESS) return e;
  size_t found = 0;
  e = WalkLocked(base, names, &found, key);
  if (e == ERROR_FILE_NOT_FOUND && found == 0) {
    LONG exists = ExistsLocked(base);
    if (exists != ERROR_SUCCESS) return exists;
  }
  if (e == ERROR_SUCCESS && names.empty()) return ExistsLocked(base);
  return e;
}

LONG RegistryStore::CreateLocked(KeyId base, std::u16string_view path, bool mayCreate, KeyId* key, bool* created) {
  *created = false;
  std::vector<std::u16string_view> names;
  LONG e = SplitKeyPath(path, &names);
  if (e != ERROR_SUCCESS) return e;
  size_t found = 0;
  KeyId current = 0;
  e = WalkLocked(base, names, &found, &current);
  if (e == ERROR_SUCCESS) {
    *key = current;
    return names.empty() ? ExistsLocked(base) : ERROR_SUCCESS;
  }
  if (e != ERROR_FILE_NOT_FOUND) return e;
  if (found == 0 && (e = ExistsLocked(base)) != ERROR_SUCCESS) return e;
  if (!mayCreate) return ERROR_ACCESS_DENIED;
  const int64_t now = FileTimeNow();
  if ((e = TouchLocked(current)) != ERROR_SUCCESS) return e;
  for (size_t i = found; i < names.size(); ++i) {
    std::string fold = FoldName(names[i]);
    Use u(*this, kInsertKey);
    int rc = u.Int(1, current).Blob(2, NameBytes(names[i])).Blob(3, fold).Int(4, now).Step();
    if (rc != SQLITE_DONE) return Fail(rc);
    current = sqlite3_last_insert_rowid(db_);
  }
  *key = current;
  *created = true;
  return ERROR_SUCCESS;
}

LONG RegistryStore::SetValueLocked(KeyId key, std::u16string_view name, DWORD type, std::string_view data) {
  if (name.size() > kMaxValueNameLength || data.size() > INT32_MAX) return ERROR_INVALID_PARAMETER;
  LONG e = TouchLocked(key);
  if (e != ERROR_SUCCESS) return e;
  std::string fold = FoldName(name);
  Use u(*this, kSetValue);
  int rc = u.Int(1, key).Blob(2, NameBytes(name)).Blob(3, fold).Int(4, type).Blob(5, data).Step();
  return rc == SQLITE_DONE ? ERROR_SUCCESS : Fail(rc);
}

LONG RegistryStore::DeleteSubtreeLocked(KeyId top, bool keepTop) {
  {
    Use u(*this, kDeleteTreeValues);
    int rc = u.Int(1, top).Step();
    if (rc != SQLITE_DONE) return Fail(rc);
  }
  Use u(*this, kDeleteTreeKeys);
  int rc = u.Int(1, top).Int(2, keepTop ? top : 0).Step();
  return rc == SQLITE_DONE ? ERROR_SUCCESS : Fail(rc);
}

// --- Operations ------------------------------------------------------------------------------------------

LONG RegistryStore::Open(KeyId base, std::u16string_view path, KeyId* key) {
  RegistryReadCache::Entry found;
  LONG e = CachedRead(RegistryReadCache::Kind::kKey, base, path, &found,
                      [&](RegistryReadCache::Entry* out) -> LONG { return OpenLocked(base, path, &out->key); });
  *key = found.key;
  return e;
}

LONG RegistryStore::Create(KeyId base, std::u16string_view path, bool mayCreate, KeyId* key, bool* created) {
  *created = false;
  // Most calls open a key that exists: look without taking the write lock first.
  LONG e = Open(base, path, key);
  if (e != ERROR_FILE_NOT_FOUND) return e;
  return Write([&]() -> LONG { return CreateLocked(base, path, mayCreate, key, created); });
}

LONG RegistryStore::GetValue(KeyId key, std::u16string_view name, DWORD* type, std::string* data) {
  RegistryReadCache::Entry found;
  LONG e = CachedRead(RegistryReadCache::Kind::kValue, key, name, &found, [&](RegistryReadCache::Entry* out) -> LONG {
    const std::string fold = FoldName(name);
    {
      Use u(*this, kGetValue);
      int rc = u.Int(1, key).Blob(2, fold).Step();
      if (rc == SQLITE_ROW) {
        out->type = static_cast<DWORD>(u.Int(0));
        std::string_view bytes = u.Blob(1);
        out->data.assign(bytes.data(), bytes.size());
        return ERROR_SUCCESS;
      }
      if (rc != SQLITE_DONE) return Fail(rc);
    }
    LONG exists = ExistsLocked(key);
    return exists == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : exists;
  });
  if (e == ERROR_SUCCESS) {
    *type = found.type;
    *data = std::move(found.data);
  }
  return e;
}

LONG RegistryStore::SetValue(KeyId key, std::u16string_view name, DWORD type, std::string_view data) {
  return Write([&]() -> LONG { return SetValueLocked(key, name, type, data); });
}

LONG RegistryStore::SetValueAt(KeyId base, std::u16string_view path, bool mayCreate, std::u16string_view name,
                               DWORD type, std::string_view data) {
  return Write([&]() -> LONG {
    KeyId key = 0;
    bool created = false;
    LONG e = CreateLocked(base, path, mayCreate, &key, &created);
    return e == ERROR_SUCCESS ? SetValueLocked(key, name, type, data) : e;
  });
}

LONG RegistryStore::SetValuesAt(KeyId base, const std::vector<RegistryBatchWrite>& writes, bool mayCreate) {
  return Write([&]() -> LONG {
    for (const RegistryBatchWrite& w : writes) {
      KeyId key = 0;
      bool created = false;
      LONG e = CreateLocked(base, w.subKey, mayCreate, &key, &created);
      if (e == ERROR_SUCCESS && w.setValue) e = SetValueLocked(key, w.valueName, w.type, w.data);
      if (e != ERROR_SUCCESS) return e;
    }
    return ERROR_SUCCESS;
  });
}

LONG RegistryStore::DeleteValue(KeyId key, std::u16string_view name) {
  std::string fold = FoldName(name);
  return Write([&]() -> LONG {
    {
      Use u(*this, kDeleteValue);
      int rc = u.Int(1, key).Blob(2, fold).Step();
      if (rc != SQLITE_DONE) return Fail(rc);
    }
    if (sqlite3_changes(db_) == 0) {
      LONG e = ExistsLocked(key);
      return e == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : e;
    }
    return TouchLocked(key);
  });
}

LONG RegistryStore::DeleteKey(KeyId base, std::u16string_view path) {
  return Write([&]() -> LONG {
    KeyId key = 0;
    LONG e = OpenLocked(base, path, &key);
    if (e != ERROR_SUCCESS) return e;
    if (IsHive(key)) return ERROR_ACCESS_DENIED;
    KeyId parent = 0;
    {
      Use u(*this, kHasChild);
      int rc = u.Int(1, key).Step();
      if (rc == SQLITE_ROW) return ERROR_ACCESS_DENIED;
      if (rc != SQLITE_DONE) return Fail(rc);
    }
    {
      Use u(*this, kKeyParent);
      int rc = u.Int(1, key).Step();
      if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? ERROR_KEY_DELETED : Fail(rc);
      parent = u.Int(0);
    }
    {
      Use u(*this, kDeleteValuesOf);
      int rc = u.Int(1, key).Step();
      if (rc != SQLITE_DONE) return Fail(rc);
    }
    {
      Use u(*this, kDeleteKey);
      int rc = u.Int(1, key).Step();
      if (rc != SQLITE_DONE) return Fail(rc);
    }
    e = TouchLocked(parent);
    return e == ERROR_KEY_DELETED ? ERROR_SUCCESS : e;
  });
}

LONG RegistryStore::DeleteTree(KeyId base, std::u16string_view path, bool keepTop) {
  return Write([&]() -> LONG {
    KeyId key = 0;
    LONG e = OpenLocked(base, path, &key);
    if (e != ERROR_SUCCESS) return e;
    if (!keepTop && IsHive(key)) return ERROR_ACCESS_DENIED;
    KeyId parent = key;
    if (!keepTop) {
      Use u(*this, kKeyParent);
      int rc = u.Int(1, key).Step();
      if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? ERROR_KEY_DELETED : Fail(rc);
      parent = u.Int(0);
    }
    if ((e = DeleteSubtreeLocked(key, keepTop)) != ERROR_SUCCESS) return e;
    e = TouchLocked(parent);
    return e == ERROR_KEY_DELETED ? ERROR_SUCCESS : e;
  });
}

LONG RegistryStore::EnumKey(KeyId key, DWORD index, std::u16string* name, int64_t* written) {
  return Read([&]() -> LONG {
    {
      Use u(*this, kEnumKey);
      int rc = u.Int(1, key).Int(2, index).Step();
      if (rc == SQLITE_ROW) {
        *name = u.Name(0);
        *written = u.Int(1);
        return ERROR_SUCCESS;
      }
      if (rc != SQLITE_DONE) return Fail(rc);
    }
    LONG e = ExistsLocked(key);
    return e == ERROR_SUCCESS ? ERROR_NO_MORE_ITEMS : e;
  });
}

LONG RegistryStore::EnumValue(KeyId key, DWORD index, StoredValue* value) {
  return Read([&]() -> LONG {
    {
      Use u(*this, kEnumValue);
      int rc = u.Int(1, key).Int(2, index).Step();
      if (rc == SQLITE_ROW) {
        value->name = u.Name(0);
        value->type = static_cast<DWORD>(u.Int(1));
        std::string_view bytes = u.Blob(2);
        value->data.assign(bytes.data(), bytes.size());
        return ERROR_SUCCESS;
      }
      if (rc != SQLITE_DONE) return Fail(rc);
    }
    LONG e = ExistsLocked(key);
    return e == ERROR_SUCCESS ? ERROR_NO_MORE_ITEMS : e;
  });
}

LONG RegistryStore::Describe(KeyId key, std::vector<std::u16string>* subKeys, std::vector<StoredValue>* values,
                             int64_t* written) {
  return Read([&]() -> LONG {
    subKeys->clear();
    values->clear();
    {
      Use u(*this, kKeyExists);
      int rc = u.Int(1, key).Step();
      if (rc == SQLITE_DONE) return ERROR_KEY_DELETED;
      if (rc != SQLITE_ROW) return Fail(rc);
      *written = u.Int(0);
    }
    {
      Use u(*this, kListKeys);
      u.Int(1, key);
      int rc;
      while ((rc = u.Step()) == SQLITE_ROW) subKeys->push_back(u.Name(0));
      if (rc != SQLITE_DONE) return Fail(rc);
    }
    Use u(*this, kListValues);
    u.Int(1, key);
    int rc;
    while ((rc = u.Step()) == SQLITE_ROW) {
      StoredValue v;
      v.name = u.Name(0);
      v.type = static_cast<DWORD>(u.Int(1));
      std::string_view bytes = u.Blob(2);
      v.data.assign(bytes.data(), bytes.size());
      values->push_back(std::move(v));
    }
    return rc == SQLITE_DONE ? ERROR_SUCCESS : Fail(rc);
  });
}

LONG RegistryStore::Check(KeyId key) {
  return Read([&]() -> LONG { return ExistsLocked(key); });
}

LONG RegistryStore::Flush() {
  return Read([&]() -> LONG {
    Use u(*this, kCheckpoint);
    int rc = u.Step();
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? ERROR_SUCCESS : Fail(rc);
  });
}

}  // namespace zelora::win::reg
