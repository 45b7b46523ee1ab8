#include "Cout.h"

#include <cstdio>

#include "EngineLog.h"
#include "tts/utility.h"

namespace zelora::engine {

namespace {
template <class T>
void AppendFormatted(std::string& out, const char* fmt, T v) {
  char text[64];
  int n = snprintf(text, sizeof text, fmt, v);
  if (n > 0) out.append(text, static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : sizeof text - 1);
}
}  // namespace

COUT& COUT::operator<<(unsigned char c) {
  if (TraceSwitch() == 1) buffer_.push_back(static_cast<char>(c));
  return *this;
}

COUT& COUT::operator<<(const char* text) {
  if (TraceSwitch() == 1 && text) buffer_ += text;
  return *this;
}

COUT& COUT::operator<<(short v) { return *this << static_cast<int>(v); }
COUT& COUT::operator<<(unsigned short v) { return *this << static_cast<int>(v); }

COUT& COUT::operator<<(int v) {
  if (TraceSwitch() == 1) AppendFormatted(buffer_, "%d", v);
  return *this;
}

COUT& COUT::operator<<(long v) {
  if (TraceSwitch() == 1) AppendFormatted(buffer_, "%ld", v);
  return *this;
}

COUT& COUT::operator<<(double v) {
  if (TraceSwitch() == 1) AppendFormatted(buffer_, "%g", v);
  return *this;
}

COUT& COUT::operator<<(const void* p) {
  if (TraceSwitch() == 1) AppendFormatted(buffer_, "%p", p);
  return *this;
}

COUT& COUT::EndLine() {
  if (TraceSwitch() == 1 && !buffer_.empty() && tts::Log::Level() >= 3) {
    LogText(3, "COUT", __FILE__, __LINE__, buffer_.c_str());
  }
  buffer_.clear();
  return *this;
}

}  // namespace zelora::engine
