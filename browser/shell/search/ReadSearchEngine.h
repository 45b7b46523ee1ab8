// The default search engine's definition for a search typed after a question mark in the address box and for
// the open-location command.
#pragma once

#include <string>

#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

// The definition stored in the engines' subkey Default ("String"); empty when the key or value is missing, and
// empty (after a box over `owner` that names the engine) when the definition does not pass the check.
std::string ReadSearchEngine(HWND owner = nullptr);

ZELORA_API_END
