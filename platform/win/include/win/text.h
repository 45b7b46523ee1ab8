// Text: code pages, conversions between "ANSI" (the process code page) and UTF-16, and string helpers.
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001

namespace zelora::win {

// Conversions used throughout the layer. Invalid input never fails: undecodable bytes become U+FFFD and
// unmappable characters become '?'.
std::u16string AnsiToWide(std::string_view text, UINT codePage = CP_ACP);
std::string WideToAnsi(std::u16string_view text, UINT codePage = CP_ACP);
std::u16string Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::u16string_view text);
// Paths and other text handed to Linux are UTF-8; "ANSI" text from the system's code is in the process code page.
std::string AnsiToUtf8(std::string_view text);
std::string Utf8ToAnsi(std::string_view text);

}  // namespace zelora::win
