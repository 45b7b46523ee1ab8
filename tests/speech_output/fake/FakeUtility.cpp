// The fake runtime's utility library: it only has to load.
#include "zelora/export.h"

extern "C" ZELORA_API int fakeTsuPresent() { return 1; }
