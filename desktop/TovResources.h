// CTovResources: the numbered texts of the resource library "tovres" beside the program, loaded once at
// start-up and freed at exit. A missing library or number gives the empty text.
#pragma once

#include <string>

#include "win/types.h"

class CTovResources {
 public:
  static constexpr int kMaxChars = 500;

  static CTovResources& The();

  // Loads tovres from a folder (trailing '/'); false when it cannot be loaded (every text is then empty).
  bool Load(const std::string& folder);
  void Free();
  HMODULE Module() const { return module_; }
  // The text with that number, at most 500 characters, in the process code page.
  std::string LoadText(UINT id) const;
  // The text with that number with %s (and %1 to %8, taken as %s) filled from a, b, c in order and %% as '%'.
  std::string FormatText(UINT id, const std::string& a, const std::string& b = {}, const std::string& c = {}) const;
  // The filling of FormatText: any other conversion, or a %s without an argument left, writes nothing.
  static std::string Fill(const std::string& pattern, const std::string* args, int count);

 private:
  HMODULE module_ = nullptr;
};
