#include "SqliteLibrary.h"

#include <dlfcn.h>

#include "zelora/log.h"

namespace zelora::win::reg {

namespace {

// The library's name with the version of its interface that the header describes (Debian's libsqlite3-0).
constexpr const char* kSqliteLibraryName = "libsqlite3.so.0";

SqliteLibrary gSqlite;
bool gSqliteFailureTold = false;

template <class Function>
bool ResolveSqliteFunction(void* library, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(dlsym(library, name));
  return *function != nullptr;
}

}  // namespace

bool SqliteLibrary::Resolve(void* library) {
  return ResolveSqliteFunction(library, "sqlite3_shutdown", &shutdown_) &&
         ResolveSqliteFunction(library, "sqlite3_open_v2", &openV2_) &&
         ResolveSqliteFunction(library, "sqlite3_close_v2", &closeV2_) &&
         ResolveSqliteFunction(library, "sqlite3_busy_timeout", &busyTimeout_) &&
         ResolveSqliteFunction(library, "sqlite3_exec", &exec_) &&
         ResolveSqliteFunction(library, "sqlite3_prepare_v2", &prepareV2_) &&
         ResolveSqliteFunction(library, "sqlite3_prepare_v3", &prepareV3_) &&
         ResolveSqliteFunction(library, "sqlite3_step", &step_) &&
         ResolveSqliteFunction(library, "sqlite3_reset", &reset_) &&
         ResolveSqliteFunction(library, "sqlite3_clear_bindings", &clearBindings_) &&
         ResolveSqliteFunction(library, "sqlite3_finalize", &finalize_) &&
         ResolveSqliteFunction(library, "sqlite3_bind_blob", &bindBlob_) &&
         ResolveSqliteFunction(library, "sqlite3_bind_int64", &bindInt64_) &&
         ResolveSqliteFunction(library, "sqlite3_column_blob", &columnBlob_) &&
         ResolveSqliteFunction(library, "sqlite3_column_bytes", &columnBytes_) &&
         ResolveSqliteFunction(library, "sqlite3_column_int64", &columnInt64_) &&
         ResolveSqliteFunction(library, "sqlite3_column_text", &columnText_) &&
         ResolveSqliteFunction(library, "sqlite3_changes", &changes_) &&
         ResolveSqliteFunction(library, "sqlite3_last_insert_rowid", &lastInsertRowid_) &&
         ResolveSqliteFunction(library, "sqlite3_get_autocommit", &getAutocommit_);
}

const SqliteLibrary* SqliteLibrary::Load() {
  if (gSqlite.library_) return &gSqlite;
  void* before = dlopen(kSqliteLibraryName, RTLD_NOW | RTLD_NOLOAD);
  if (before) dlclose(before);
  void* library = dlopen(kSqliteLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!library || !gSqlite.Resolve(library)) {
    if (!gSqliteFailureTold) {
      gSqliteFailureTold = true;
      zelora::log::Writef("zelora: the registry's database engine %s could not be loaded: %s", kSqliteLibraryName,
                          library ? "it lacks a function" : dlerror());
    }
    if (library) dlclose(library);
    return nullptr;
  }
  gSqlite.library_ = library;
  gSqlite.loadedHere_ = before == nullptr;
  return &gSqlite;
}

namespace {

// Steps one statement through, handing each row to `row`.
template <class F>
int RunStatement(const SqliteLibrary& sqlite, sqlite3* db, const char* sql, F&& row) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite.PrepareV2(db, sql, -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    sqlite.Finalize(st);
    return rc;
  }
  while ((rc = sqlite.Step(st)) == SQLITE_ROW) row(st);
  sqlite.Finalize(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

int SqliteLibrary::QueryInt(sqlite3* db, const char* sql, int64_t* value) const {
  *value = 0;
  bool first = true;
  return RunStatement(*this, db, sql, [&](sqlite3_stmt* st) {
    if (first) *value = ColumnInt64(st, 0);
    first = false;
  });
}

int SqliteLibrary::QueryText(sqlite3* db, const char* sql, std::string* value) const {
  value->clear();
  bool first = true;
  return RunStatement(*this, db, sql, [&](sqlite3_stmt* st) {
    const unsigned char* text = first ? ColumnText(st, 0) : nullptr;
    if (text) *value = reinterpret_cast<const char*>(text);
    first = false;
  });
}

LONG SqliteLibrary::ErrorOf(int rc) {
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

const SqliteLibrary& SqliteLibrary::Loaded() { return gSqlite; }

void SqliteLibrary::Unload() {
  if (!gSqlite.library_) return;
  // The engine's own allocations (its mutexes, its page cache's) go with it, unless something else of the
  // process had loaded it and may still use it.
  if (gSqlite.loadedHere_) gSqlite.shutdown_();
  dlclose(gSqlite.library_);
  gSqlite.library_ = nullptr;
}

}  // namespace zelora::win::reg
