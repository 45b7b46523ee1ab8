// Reading the system's small text tables: lines of at most a given length or of any length, and fields cut at
// a comma, a carriage return, a line feed or the end, scanning multibyte-aware.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::speech {

// The next line of a file without its line end, as fgets with a buffer of `size` bytes reads it (a longer
// line comes in pieces); false at the end of the file. *terminated tells whether a line end followed. In a
// UTF-8 process a piece that is not UTF-8 comes converted from the system's code page, as below.
bool ReadLine(FILE* file, int size, std::string* line, bool* terminated = nullptr);
// The next line whatever its length, every byte kept (a NUL too) but its line end (LF or CR LF); false at the
// end of the file. *terminated tells whether a line end followed. In a UTF-8 process a line that is not UTF-8
// was written in the system's code page (SystemAnsiCodePage) and comes converted from it.
bool ReadWholeLine(FILE* file, std::string* line, bool* terminated = nullptr);

// What ends a field besides a comma and the end of the line.
enum class FieldEnds { kLineBreaks, kNothingElse };

// The field that starts at `pos`: up to a comma (consumed, so *pos moves past it), a CR or an LF (unless `ends`
// says otherwise: the field keeps them) or the end. *ended is set when the field was not closed by a comma.
std::string_view NextField(std::string_view line, size_t* pos, bool* ended,
                           FieldEnds ends = FieldEnds::kLineBreaks);

}  // namespace zelora::speech

ZELORA_API_END
