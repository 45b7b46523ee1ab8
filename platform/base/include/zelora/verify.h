// Checks of the system's own invariants. ZELORA_VERIFY(cond) states a condition that only a programming error
// can break (never bad input, which gets its error code); ZELORA_UNREACHABLE() marks a place no run may reach,
// such as the end of a switch over every value of an enumeration. Both are checked in every build: a failure
// writes the file and line of the check to the standard error and aborts the process at once, before a broken
// structure can corrupt anything further.
#pragma once

#include <cstdlib>

#include "zelora/log.h"

namespace zelora::verify {

[[noreturn, gnu::cold, gnu::noinline]] inline void Fail(const char* what, const char* file, int line) {
  ::zelora::log::Writef("%s:%d: %s", file, line, what);
  std::abort();
}

}  // namespace zelora::verify

#define ZELORA_VERIFY(cond)                                         \
  (__builtin_expect(static_cast<bool>(cond), true)                   \
       ? static_cast<void>(0)                                        \
       : ::zelora::verify::Fail("check failed: " #cond, __FILE__, __LINE__))

#define ZELORA_UNREACHABLE() ::zelora::verify::Fail("unreachable code reached", __FILE__, __LINE__)
