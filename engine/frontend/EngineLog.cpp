#include "EngineLog.h"

#include <atomic>
#include <cstdio>

#include "tts/utility.h"
#include "zelora/log.h"

namespace zelora::engine {

namespace {
std::atomic<int> traceSwitch{0};
constexpr size_t kRingSize = 24576;
constexpr size_t kMaxResult = 4096;
char ring[kRingSize];
size_t ringPos = 0;
}  // namespace

int TraceSwitch() { return traceSwitch.load(); }
void SetTraceSwitch(int on) { traceSwitch.store(on); }

void LogMessage(int level, const char* method, const char* file, int line, const char* fmt, ...) {
  if (level > 1 && TraceSwitch() == 0) return;
  if (tts::Log::Level() < level) return;
  va_list args;
  va_start(args, fmt);
  tts::Log::WriteV(level, kComponent, method, file, line, 1, fmt, args);
  va_end(args);
}

namespace {
// Hands a text to the log as the message itself, not as a format.
void WriteRaw(int level, const char* method, const char* file, int line, const char* text, ...) {
  va_list none;
  va_start(none, text);
  tts::Log::WriteV(level, kComponent, method, file, line, 0, text, none);
  va_end(none);
}
}  // namespace

void LogText(int level, const char* method, const char* file, int line, const char* text) {
  if (level > 1 && TraceSwitch() == 0) return;
  if (tts::Log::Level() < level || !text) return;
  WriteRaw(level, method, file, line, text);
}

const char* format(const char* fmt, ...) {
  if (kRingSize - ringPos < kMaxResult) ringPos = 0;
  char* out = ring + ringPos;
  va_list args;
  va_start(args, fmt);
  int n = vsnprintf(out, kMaxResult, fmt, args);
  va_end(args);
  if (n < 0) return nullptr;
  if (static_cast<size_t>(n) + 1 >= kMaxResult) {
    // Too long for one result: the caller gets the text cut to fit, never a null format.
    zelora::log::Writef("format(): too much output for `%.60s'\n", out);
    ringPos += kMaxResult;
    return out;
  }
  ringPos += static_cast<size_t>(n) + 1;
  return out;
}

}  // namespace zelora::engine
