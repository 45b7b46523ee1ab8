// What the user types to open (the address box, Open, a file chosen with Browse...), read as a person on this
// computer means it: a file or folder named by its path from the root ("/home/ann/page.html"), from the home
// folder ("~/page.html") or from the folder the browser was started in ("page.html") is that file's full path.
// Anything with a scheme ("http:", "file:") is an address and stays as typed.
//
// Decisions:
// - A text that begins with "/" searches the page for the rest of it, unless it is a path: it names an existing
//   file, or its first part is an existing folder of the root followed by more ("/home/ann/", "/tmp/x.html"),
//   so that "/home" still searches the page for "home" while "/home/ann/missing.html" is opened and its absence
//   reported by the page pane.
// - A relative name is taken from the folder the browser was started in (a desktop starts programs in the home
//   folder), never from the program folder.
#pragma once

#include <string>
#include <string_view>

#include "zelora/export.h"

ZELORA_API_BEGIN

class CTypedAddress {
 public:
  // Remembers the folder the process was started in; called once, first thing, by the program.
  static void RememberStartFolder();
  // The folder relative names are taken from: the remembered start folder, else the home folder.
  static std::string StartFolder();

  // The full path of the local file or folder `typed` names, or empty when it is an address, a search or a
  // blank text. Trailing blanks are not part of a path.
  static std::string LocalPath(const std::string& typed);
  // The same with the folders given.
  static std::string LocalPath(const std::string& typed, const std::string& startFolder, const std::string& home);
  // Whether the text begins with a scheme: a letter, then letters, digits, '+', '-' or '.', then ':', with at
  // least two characters before the colon, so that a drive letter is none.
  static bool HasScheme(std::string_view text);
};

ZELORA_API_END
