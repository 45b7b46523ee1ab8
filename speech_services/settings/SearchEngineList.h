// The built-in search engines: thirteen named definitions (seven fields separated by line feeds: title, action,
// method, encoding type, markup before the terms, markup after them, further controls) in the list's own order.
// The action addresses and the partner identifier of one engine are configuration values, read from the table
// "SearchEngines" of the browser's resource library (lines "<name><TAB><value>"); an engine missing there has an
// empty action, which no check lets through.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CSearchEngineList {
 public:
  using Entry = std::pair<std::string, std::string>;  // name, definition

  // The process-wide list, built on first use from the resource library.
  static const CSearchEngineList& The();
  // A list built from a table's text (the format above), for the program's list and for tests.
  explicit CSearchEngineList(const std::string& table);

  const std::vector<Entry>& Entries() const { return entries_; }
  // The definition of a name (byte-exact), or empty.
  std::string Find(const std::string& name) const;

  static constexpr const char* kDefaultName = "Google";
  static constexpr const char* kEnginesKey = "Software\\Orv\\Zelora 3.04\\Engines";

  // The installer's engines: the key `enginesKey` under `root` is deleted, then its subkey Default gets the
  // default engine and the subkeys 1, 2, ... the list in its order, and the key's unnamed value their count.
  // False when a key or value could not be written.
  bool WriteDefaults(HKEY root, const std::string& enginesKey) const;

 private:
  std::vector<Entry> entries_;
};

ZELORA_API_END
