// Shared mappings that survive another process cutting their file.
//
// Every process of the station may open the files behind named objects and the window tables, so any of them
// can shorten such a file; touching a mapped page past the new end raises SIGBUS, which would kill every
// holder. A guarded mapping is registered here with the descriptor it maps: a SIGBUS inside it extends the
// file back to the mapping's end (the lost part reads as zeroes, which the holders' checks treat as a damaged
// object) and the access is retried. Where the file can't be extended, the page is replaced by private zeroes.
// Faults outside every guarded mapping go to the handler that was there before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace zelora::win::detail {

// Guards [base, base + length), mapped shared from `fd` at `offset`; `fd` must stay open until Unguard.
// False when the table of guarded mappings is full (the mapping then works unguarded).
bool GuardMapping(void* base, size_t length, int fd, off_t offset);
void UnguardMapping(void* base);

// How many faults the guard has repaired in this process (for tests and diagnostics).
uint64_t RepairedMappingFaults();

}  // namespace zelora::win::detail
