// The text of an INI file as an editable model that keeps every line it does not change (not a public header).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelora::win {

// Text is "ANSI" (the process code page); names are matched case-insensitively through UTF-16.
class IniFile {
 public:
  explicit IniFile(std::string_view text);
  std::string Text() const;

  std::vector<std::string> SectionNames() const;
  // Keys and "key=value" entries of the (first) section of that name; empty when there is none.
  std::vector<std::string> KeyNames(std::string_view section) const;
  std::vector<std::string> Entries(std::string_view section) const;
  // The value as written (blanks trimmed), or nothing when the section or key is missing.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;

  // Each edit answers whether the text changed.
  bool Set(std::string_view section, std::string_view key, std::string_view value);
  bool RemoveKey(std::string_view section, std::string_view key);
  bool RemoveSection(std::string_view section);
  // Replaces the lines of the section (created when missing) with `lines` ("key=value" or other text).
  bool ReplaceSection(std::string_view section, const std::vector<std::string>& lines);

  static std::string Trim(std::string_view s);

 private:
  struct Line {
    std::string text;
    bool isKey = false;
    std::string key, value;
    std::u16string folded;  // of the key
  };
  struct Section {
    std::string header;
    std::string name;
    std::u16string folded;
    std::vector<Line> lines;
  };

  static Line ParseLine(std::string_view text);
  static std::u16string Fold(std::string_view ansi);
  Section& AddSection(std::string_view section);
  Section* Find(std::string_view section);
  const Section* Find(std::string_view section) const;

  std::string bom_;
  std::string eol_ = "\r\n";
  std::vector<Line> preamble_;
  std::vector<Section> sections_;
};

}  // namespace zelora::win
