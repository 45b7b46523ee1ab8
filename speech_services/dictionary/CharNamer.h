// CCharNamer: the spoken name and the description of a character, by the installation language INT 77:
// resource strings for Western languages, the reading tables "symbol.tbl" and "tankan.tbl" of the desktop
// reader's folder for Japanese, Chinese and Korean. A character is a single byte or lead byte * 256 + trail
// byte of the process code page.
#pragma once

#include <memory>
#include <string>
#include "zelora/export.h"

ZELORA_API_BEGIN

class CSettings;

class CCharNamer {
 public:
  // Without settings the namer makes and owns a store. The first namer of the process loads the tables.
  explicit CCharNamer(CSettings* settings = nullptr);
  ~CCharNamer();

  std::string GetCharName(unsigned int code);
  std::string GetCharNameLang(unsigned int code);
  // Resource string 530 with the count and the character's name.
  std::string FormatRepeated(unsigned int code, int count);

  // Reads one table file into the process-wide maps (later lines replace earlier ones).
  static void LoadTable(const std::string& path);
  // Forgets the tables (tests).
  static void ResetTables();

 private:
  std::string WesternName(unsigned int code);
  std::string LetterName(unsigned int code);
  std::string JapaneseSuffix(unsigned int code);

  CSettings* settings_;
  std::unique_ptr<CSettings> owned_;
};

ZELORA_API_END
