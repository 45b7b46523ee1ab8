// The text rewriting the main dialog applies to a reported text by its event code, and the loading of the
// tables it reads. The reading tables provide the real operations (CTovTextOps::Use at start-up); until they
// are set, texts pass unchanged and nothing is loaded.
#pragma once

#include <string>

class CTovTextOps {
 public:
  // The operations in use; Use(nullptr) restores the pass-through ones. Not owned.
  static CTovTextOps& The();
  static void Use(CTovTextOps* ops);

  virtual ~CTovTextOps() = default;
  // Loads the reading tables and character classes from the program folder (trailing '/'), once.
  virtual void LoadTables(const std::string& programFolder) { (void)programFolder; }
  // Spelled with character-class names.
  virtual std::string SpellWithClassNames(const std::string& text) { return text; }
  // Read character by character, one line per character.
  virtual std::string ReadCharByChar(const std::string& text) { return text; }
  // The reading of the first character.
  virtual std::string ReadChar(const std::string& text) { return text; }
  // The first character described: readingsOnly and combine as the tables take them, field 0, 3 or 4.
  virtual std::string DescribeChar(const std::string& text, bool readingsOnly, bool combine, int field) {
    (void)readingsOnly;
    (void)combine;
    (void)field;
    return text;
  }
  // True when at least one character of the text has a reading.
  virtual bool HasCharReading(const std::string& text) {
    (void)text;
    return true;
  }
};
