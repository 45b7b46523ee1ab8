// CMessageTemplates: the program's INI file "Messages.TBL" in its own folder: the message templates of section
// "messages", the character classes of section "CharSet" and the fall-back speech language of section
// "TextToSpeech". Every read opens the file afresh through the profile reader.
#pragma once

#include <string>
#include <string_view>
#include <vector>


// Fills a template: each "%s" takes the next argument, "%%" gives one '%'. Any other '%' sequence, a '%' at the
// end, and a "%s" without an argument left write nothing (false when there was one): a template from a data
// file never reaches a printf-style formatter.
bool FillTemplate(std::string_view pattern, const std::vector<std::string>& args, std::string* out);

class CMessageTemplates {
 public:
  static CMessageTemplates& The();

  // Where the file lies (the program folder plus "Messages.TBL"); set once at engine start.
  void SetPath(const std::string& path) { path_ = path; }
  const std::string& Path() const { return path_; }

  // A value of the file, at most size - 1 bytes; empty when the file, section or key is missing.
  std::string ReadValue(const char* section, const char* key, unsigned size) const;

  // The template of `key` in section "messages" with %1 to %8 standing for args[0] to args[7].
  std::string FormatTableMessage(const char* key, const std::vector<std::string>& args) const;

  // The classes of section "CharSet", keys "0", "1", ... up to the first missing or empty one: the name before
  // the first comma, the class's characters after it.
  void LoadCharSetClasses(std::vector<std::string>* names, std::vector<std::string>* characters) const;

 private:
  std::string path_;
};
