// The temporaries a save leaves beside a file when its process dies part way: a file is saved by writing
// "<file>.<process id>.tmp" beside it and renaming that over it.
#pragma once

#include <string>

#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::speech {

// Removes the "<file>.<process id>.tmp" files beside `path` whose process no longer runs.
void SweepStaleTemporaries(const std::string& path);

}  // namespace zelora::speech

ZELORA_API_END
