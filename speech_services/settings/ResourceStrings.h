// The browser's texts by number, from its resource library "zelres.dll".
#pragma once

#include <initializer_list>
#include <string>

#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

// The resource string `id` in the process code page, cut to 499 bytes (never inside a double-byte character);
// empty when the library or the string is missing. Every call loads the library by its bare name again (the
// library stays loaded for the rest of the process).
std::string LoadResString(UINT id);

// Fills a text format of the resource strings: each %d, %i, %u or %s takes the next argument (already text),
// %% gives one %, a conversion without an argument gives nothing, anything else is copied as it stands.
std::string FormatResText(const std::string& format, std::initializer_list<std::string> arguments);

ZELORA_API_END
