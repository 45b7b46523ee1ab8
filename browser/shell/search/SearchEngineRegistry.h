// The search engines kept in the registry under HKEY_CURRENT_USER "Software\Orv\Zelora 3.04\Engines": the
// subkey Default (the default engine) and the numbered subkeys 1, 2, ... (every reader stops at the first missing
// number), each with the engine's name as its unnamed value and its definition as "String"; the key's own
// unnamed value is the count of numbered subkeys.
#pragma once

#include <string>

#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CSearchEngineRegistry {
 public:
  static constexpr const char* kKey = "Software\\Orv\\Zelora 3.04\\Engines";

  // Reads the subkey `sub` ("Default" or a number): false when the key is missing. A missing value reads empty;
  // the name is cut to 119 bytes and the definition to 19999.
  static bool ReadEntry(const std::string& sub, std::string* name, std::string* definition);
  // Creates or opens the subkey and sets both values; false when any step failed.
  static bool WriteEntry(const std::string& sub, const std::string& name, const std::string& definition);
  // Sets the count of numbered subkeys; false on failure.
  static bool WriteCount(int count);
  // Deletes the numbered subkeys from `first` on, up to the first missing number; false when one could not go.
  static bool DeleteFrom(int first);
  // The box that names an engine whose definition is refused (caption resource string 1725).
  static void ReportUnusable(HWND owner, const std::string& name);
};

ZELORA_API_END
