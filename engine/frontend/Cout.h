// COUT: the engine's debug stream, a text buffer whose lines go to the runtime's log as traces. Values are
// appended only while the trace switch is on; the line end sends the buffered line (as it stands, '%' and
// all) when the runtime's log level reaches traces, then empties the buffer.
#pragma once

#include <string>

namespace zelora::engine {

class COUT {
 public:
  COUT& operator<<(unsigned char c);
  COUT& operator<<(char c) { return *this << static_cast<unsigned char>(c); }
  COUT& operator<<(const char* text);
  COUT& operator<<(short v);
  COUT& operator<<(unsigned short v);
  COUT& operator<<(int v);
  COUT& operator<<(long v);
  COUT& operator<<(float v) { return *this << static_cast<double>(v); }
  COUT& operator<<(double v);
  COUT& operator<<(const void* p);
  COUT& operator<<(COUT& (*manipulator)(COUT&)) { return manipulator(*this); }

  // The line end.
  COUT& EndLine();
  void Flush() { EndLine(); }
  const std::string& Buffered() const { return buffer_; }

 private:
  std::string buffer_;
};

inline COUT& coutEnd(COUT& s) { return s.EndLine(); }

}  // namespace zelora::engine
