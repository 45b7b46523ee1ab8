// Settings files: the product's key of the registry written to, and read back from, a ".reg" file in the
// registry editor's text form.
//
// Writing: "Windows Registry Editor Version 5.00", UTF-16LE with its byte-order mark and CRLF line ends; one
// "[HKEY_CURRENT_USER\...]" section per key, parents before children, sub-keys in the registry's order, values in
// theirs. Strings that the quoted form holds exactly are written "quoted" (with \\ and \"), four-byte DWORDs as
// dword:xxxxxxxx, everything else as hex(type): bytes. The transient "temp" sub-key is not written.
//
// Reading accepts that form and the older "REGEDIT4" one (UTF-16LE with its mark, UTF-8, or the process code page
// for REGEDIT4), comments (';'), blank lines and hex lines continued with a final '\'. It accepts only keys at
// or below HKEY_CURRENT_USER "Software\Orv\Zelora 3.04", never its "temp" sub-key; a key elsewhere, a deletion
// ("[-...]" or "=-"), a value outside a section, or any line it cannot read refuses the whole file, and nothing
// is written. An accepted file is written in one transaction, together with the settings' change stamp (INT 116)
// raised by one (a stamp in the file is left out), so every settings store of the station reloads.
#pragma once

#include <string>
#include <vector>

#include "win/registry.h"
#include "win/registrybatch.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CRegFile {
 public:
  // The product key below HKEY_CURRENT_USER.
  static constexpr const char16_t* kProductKey = u"Software\\Orv\\Zelora 3.04";

  enum class Result { kDone, kUnreadable, kRefused, kWriteFailed };

  // Writes the product key to `path` (UTF-8 file name; created 0600, replaced when it exists).
  static Result Export(const std::string& path);
  // Reads `path` and writes what it holds into the registry (see above).
  static Result Import(const std::string& path);

  // The writes a file's text asks for, all below HKEY_CURRENT_USER; false (and `error` says why) when the text
  // is refused. `bytes` is the whole file as read.
  static bool Parse(const std::string& bytes, std::vector<zelora::win::RegistryBatchWrite>* writes,
                    std::string* error);
  // The file's bytes for the product key as it is now; false when the key cannot be read.
  static bool Render(std::string* bytes);
};

ZELORA_API_END
