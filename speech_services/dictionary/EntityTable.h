// CEntityTable: how characters that page text could not hold are spoken and shown, from "specent.tbl" in the
// data folder. Each line: the character code in decimal, a comma, the spoken text, and optionally a comma
// and the shown text; empty lines and lines beginning with '#' are skipped.
#pragma once

#include <string>

#include "speech_services/dictionary/EntityMapTable.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CEntityTable {
 public:
  explicit CEntityTable(const char* folder = nullptr);
  virtual ~CEntityTable() = default;

  // The file becomes folder + "specent.tbl" while that stays below 255 characters; otherwise there is none.
  void SetFolder(const std::string& folder);
  // Clears and reads the file: the number of entries, or -1 without a file.
  virtual int Load();
  // 1 found, 0 not found, -1 no table (the file is read at the first lookup, and again while it is missing).
  int Lookup(int code, std::string* first, std::string* second);

  // The program's one table.
  static CEntityTable& Shared();

 private:
  std::string path_;
  bool hasPath_ = false;
  CEntityMapTable table_;
  bool loaded_ = false;
};

ZELORA_API_END
