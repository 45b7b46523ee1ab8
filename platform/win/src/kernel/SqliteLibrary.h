// SQLite, the registry's database engine, loaded when the store first opens its database and let go again
// when the store closes it (RegistryStore). A process that only looks up a few values at start, such as a
// class's registration, does not keep the engine's code and memory resident for the rest of its life.
// Used with the store's lock held.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "win/types.h"

namespace zelora::win::reg {

class SqliteLibrary {
 public:
  // The engine with its functions, loaded on the first call after the last Unload; nullptr when it cannot be
  // loaded or lacks one of them (said in the log once).
  static const SqliteLibrary* Load();
  // The loaded engine (Load must have succeeded).
  static const SqliteLibrary& Loaded();
  // Lets the engine go, with no connection of it left open; the next Load loads it again.
  static void Unload();

  // The platform's error code for a result code of the engine.
  static LONG ErrorOf(int rc);

  // Runs one statement of its own (prepared, stepped through and finalized here) and gives the first column
  // of its first row, as a number or as text (0 or empty without a row). Returns the engine's result code.
  int QueryInt(sqlite3* db, const char* sql, int64_t* value) const;
  int QueryText(sqlite3* db, const char* sql, std::string* value) const;

  template <class... A>
  int OpenV2(A... a) const { return openV2_(a...); }
  template <class... A>
  int CloseV2(A... a) const { return closeV2_(a...); }
  template <class... A>
  int BusyTimeout(A... a) const { return busyTimeout_(a...); }
  template <class... A>
  int Exec(A... a) const { return exec_(a...); }
  template <class... A>
  int PrepareV2(A... a) const { return prepareV2_(a...); }
  template <class... A>
  int PrepareV3(A... a) const { return prepareV3_(a...); }
  template <class... A>
  int Step(A... a) const { return step_(a...); }
  template <class... A>
  int Reset(A... a) const { return reset_(a...); }
  template <class... A>
  int ClearBindings(A... a) const { return clearBindings_(a...); }
  template <class... A>
  int Finalize(A... a) const { return finalize_(a...); }
  template <class... A>
  int BindBlob(A... a) const { return bindBlob_(a...); }
  template <class... A>
  int BindInt64(A... a) const { return bindInt64_(a...); }
  template <class... A>
  const void* ColumnBlob(A... a) const { return columnBlob_(a...); }
  template <class... A>
  int ColumnBytes(A... a) const { return columnBytes_(a...); }
  template <class... A>
  sqlite3_int64 ColumnInt64(A... a) const { return columnInt64_(a...); }
  template <class... A>
  const unsigned char* ColumnText(A... a) const { return columnText_(a...); }
  template <class... A>
  int Changes(A... a) const { return changes_(a...); }
  template <class... A>
  sqlite3_int64 LastInsertRowid(A... a) const { return lastInsertRowid_(a...); }
  template <class... A>
  int GetAutocommit(A... a) const { return getAutocommit_(a...); }

 private:
  bool Resolve(void* library);

  void* library_ = nullptr;
  bool loadedHere_ = false;  // the process had not loaded it before: it is shut down before it goes
  decltype(&sqlite3_shutdown) shutdown_ = nullptr;
  decltype(&sqlite3_open_v2) openV2_ = nullptr;
  decltype(&sqlite3_close_v2) closeV2_ = nullptr;
  decltype(&sqlite3_busy_timeout) busyTimeout_ = nullptr;
  decltype(&sqlite3_exec) exec_ = nullptr;
  decltype(&sqlite3_prepare_v2) prepareV2_ = nullptr;
  decltype(&sqlite3_prepare_v3) prepareV3_ = nullptr;
  decltype(&sqlite3_step) step_ = nullptr;
  decltype(&sqlite3_reset) reset_ = nullptr;
  decltype(&sqlite3_clear_bindings) clearBindings_ = nullptr;
  decltype(&sqlite3_finalize) finalize_ = nullptr;
  decltype(&sqlite3_bind_blob) bindBlob_ = nullptr;
  decltype(&sqlite3_bind_int64) bindInt64_ = nullptr;
  decltype(&sqlite3_column_blob) columnBlob_ = nullptr;
  decltype(&sqlite3_column_bytes) columnBytes_ = nullptr;
  decltype(&sqlite3_column_int64) columnInt64_ = nullptr;
  decltype(&sqlite3_column_text) columnText_ = nullptr;
  decltype(&sqlite3_changes) changes_ = nullptr;
  decltype(&sqlite3_last_insert_rowid) lastInsertRowid_ = nullptr;
  decltype(&sqlite3_get_autocommit) getAutocommit_ = nullptr;
};

}  // namespace zelora::win::reg
