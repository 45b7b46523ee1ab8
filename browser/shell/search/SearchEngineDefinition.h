// The check every stored or imported search engine definition passes before the browser uses it: six or seven
// fields separated by line feeds (at most 19999 bytes), none of the first six holding a line break, an http or
// https action, the method get or post, and markup (the fields around the terms, and the further controls) made
// only of INPUT, SELECT and OPTION elements with the attributes type, name, value, selected and checked. No
// other markup of a stored or imported definition can so reach a page.
#pragma once

#include <string>

#include "zelora/export.h"

ZELORA_API_BEGIN

class CSearchEngineDefinition {
 public:
  static constexpr size_t kMaxBytes = 19999;  // what a 20000-byte buffer holds with its terminator
  static constexpr size_t kMaxNameBytes = 119;

  // Whether the definition may be used.
  static bool IsUsable(const std::string& definition);
};

ZELORA_API_END
