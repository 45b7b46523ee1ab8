// CReadingTables: how the program reads characters aloud. Two tables in its folder, "symbol.tbl" (names of
// symbols) and "tankan.tbl" (readings of single characters), map a character (one byte, or the two bytes of a
// double-byte character) to an entry of up to five fields: the character, two readings and two descriptions.
// The character classes of "Messages.TBL" name the kind of script a character belongs to. The table files
// are in the system's code page (SystemAnsiCodePage), the texts read with them in the process code page;
// entries are turned into the latter as they are loaded. A test may name one code page for both. The main dialog
// rewrites reported texts through these operations once InstallReadingTables has made them the ones in use.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "TovTextOps.h"
#include "win/language.h"
#include "win/types.h"

class CMessageTemplates;

// Makes the process's tables the text operations the main dialog uses.
void InstallReadingTables();

class CReadingTables : public CTovTextOps {
 public:
  // Resource string `id` with two texts put in for its "%s" (55: description and reading, 56: two readings).
  using StringFormatter = std::function<std::string(UINT id, const std::string& first, const std::string& second)>;

  // The process's tables, in the process code page and the system's default language.
  static CReadingTables& The();

  // codePage 0: the files in the system's code page, the texts in the process code page; language 0: the
  // system's default language.
  explicit CReadingTables(UINT codePage = 0, LANGID language = 0);

  void SetStringFormatter(StringFormatter formatter) { formatter_ = std::move(formatter); }
  // Where the templates and the classes come from (default: CMessageTemplates::The()).
  void SetMessageTemplates(const CMessageTemplates* templates) { templates_ = templates; }

  // Loads "tankan.tbl" and "symbol.tbl" from the folder, then the character classes; once per object. The
  // process's tables take "Messages.TBL" from the same folder.
  void LoadReadingTables(const std::string& folder);
  void LoadTables(const std::string& programFolder) override { LoadReadingTables(programFolder); }
  bool Loaded() const { return loaded_; }
  // Reads one table file into the reading map or the symbol map (later lines replace earlier ones).
  void LoadTable(const std::string& path, bool symbols);
  void LoadCharSetClasses();

  // The first non-empty reading or description of a table key (a character), else the key itself.
  std::string ReadCharKey(std::string_view character) const;
  // ReadCharKey of the text's first character.
  std::string ReadChar(const std::string& text) override { return ReadCharKey(CharAt(text, 0)); }
  // True when a character of the text has a reading (field 1 or 2).
  bool HasCharReading(const std::string& text) override;
  // One line (ending in CR LF) per character, CR and LF left out; the text CR LF alone is read as one key.
  std::string ReadCharByChar(const std::string& text) override;
  // The first character of the text described; descriptionField is 0 (both descriptions), 3 or 4.
  std::string DescribeChar(const std::string& text, bool readingsOnly, bool combineReadings,
                           int descriptionField) override;
  // The text spelled character by character, each class's name said when the class changes.
  std::string SpellWithClassNames(const std::string& text) override;
  // The index of the first class whose characters hold the character, or -1.
  int CharClassOf(std::string_view character) const;

  // The character starting at `pos` (one byte, or two for a lead byte followed by another byte).
  std::string_view CharAt(std::string_view text, std::size_t pos) const;

 private:
  struct Entry {
    std::string fields[5];
  };
  const Entry* Find(std::string_view character) const;
  std::string Format(UINT id, const std::string& first, const std::string& second) const;

  UINT codePage_;
  UINT fileCodePage_;
  LANGID language_;
  bool loaded_ = false;
  std::unordered_map<std::string, Entry> symbols_;
  std::unordered_map<std::string, Entry> readings_;
  std::vector<std::string> classNames_;
  std::vector<std::string> classChars_;
  StringFormatter formatter_;
  const CMessageTemplates* templates_ = nullptr;
};
