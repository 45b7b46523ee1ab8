// How the engine reports: every message goes to the runtime's log (tts/utility.h) with the component
// "vandesk" and the reporting method's name. Errors always; warnings and traces only while the process-wide
// trace switch is on (a voice's "debug_trace" turns it on, and nothing turns it off).
#pragma once

#include <cstdarg>

namespace zelora::engine {

constexpr const char* kComponent = "vandesk";

// The process-wide trace switch.
int TraceSwitch();
void SetTraceSwitch(int on);

void LogMessage(int level, const char* method, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// Sends `text` as it stands (no format).
void LogText(int level, const char* method, const char* file, int line, const char* text);

// A formatted text in the process-wide ring of 24576 bytes, valid until the ring wraps (each result takes
// its length plus the terminator; a write restarts at the ring's start when fewer than 4096 bytes are left).
// A result of 4096 characters or more (terminator included) is cut to 4095 characters, and one line goes to
// the standard error stream; the result is never null.
const char* format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zelora::engine

#define VLOG_ERROR(method, ...) ::zelora::engine::LogMessage(1, method, __FILE__, __LINE__, __VA_ARGS__)
#define VLOG_WARN(method, ...) ::zelora::engine::LogMessage(2, method, __FILE__, __LINE__, __VA_ARGS__)
#define VLOG_TRACE(method, ...) ::zelora::engine::LogMessage(3, method, __FILE__, __LINE__, __VA_ARGS__)
