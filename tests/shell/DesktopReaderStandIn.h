// DesktopReaderStandIn: while one lives, a window titled "Varnook" of the test program's own exists, so that the
// first browser frame a test makes starts no desktop reader (the frame starts one only when no such window
// exists). No test of the frame looks at the reader, and a real one would read the test's windows and outlive
// the test. It is empty, so that it can stand first among a frame's bases and be made before the frame.
#pragma once

#include "win/user.h"

namespace zelora::test {

class DesktopReaderStandIn {
 public:
  DesktopReaderStandIn() {
    if (Count()++ == 0)
      Window() = ::CreateWindowExA(0, "Static", "Varnook", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  ~DesktopReaderStandIn() {
    if (--Count() == 0 && Window()) {
      ::DestroyWindow(Window());
      Window() = nullptr;
    }
  }
  DesktopReaderStandIn(const DesktopReaderStandIn&) = delete;
  DesktopReaderStandIn& operator=(const DesktopReaderStandIn&) = delete;

 private:
  static int& Count() {
    static int count = 0;
    return count;
  }
  static HWND& Window() {
    static HWND window = nullptr;
    return window;
  }
};

}  // namespace zelora::test
