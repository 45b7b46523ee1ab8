// Membership of a character in a character-set setting (STRING 0, 2 and 3 of the settings store).
#pragma once

#include <string_view>
#include "zelora/export.h"

ZELORA_API_BEGIN

// The position, counted in characters, of the first character of `set` equal to `code` (a single byte, or
// lead byte * 256 + trail byte of a double-byte character of the process code page); -1 when there is none.
int FindCharIndex(unsigned int code, std::string_view set);

// True when the process code page has double-byte characters (932, 936, 949, 950).
bool IsDoubleByteCodePage();

ZELORA_API_END
