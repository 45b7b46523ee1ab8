// The keyboard of a person at an X display, for the tests that drive our programs on a desktop of their own: keys
// reach the X server as real key events through its test extension (XTest), exactly as a keyboard gives them, so
// that they pass through the window manager, the toolkit and the window layer as a person's keys do. The active
// window of the desktop is read back too, as a person notices which window came up.
#pragma once

#include <string>

// Xlib's own declaration; the header itself stays out of the tests' headers (its macros None, Bool, Status ...).
typedef struct _XDisplay Display;

namespace zelora::desktop {

class XKeyboard {
 public:
  // Opens the display (":N"; empty: $DISPLAY). `pauseMs` passes after every key event, a person's pace between
  // the key events that the toolkit then sees apart.
  explicit XKeyboard(const std::string& display = "", int pauseMs = 25);
  ~XKeyboard();
  XKeyboard(const XKeyboard&) = delete;
  XKeyboard& operator=(const XKeyboard&) = delete;

  // False without the display or its test extension.
  bool IsOpen() const { return open_; }
  Display* display() const { return display_; }

  // Presses and releases a key by its X name, the modifiers named before it ("ctrl+", "shift+", "alt+") held
  // around it: "Return", "ctrl+o", "ctrl+shift+Tab", "alt+Left". False, and nothing sent, for a name the display's
  // keyboard has no key for.
  bool Press(const std::string& chord);
  // Types text, each character on its key, with Shift held for those that need it (capitals, ':' ...). False, and
  // nothing more typed, at a character that no key gives.
  bool Type(const std::string& text);
  // The title of the desktop's active window as the window manager names it; empty when there is none.
  std::string ActiveTitle() const;
  // True once a window manager has taken the display (it names its check window on the root).
  bool HasWindowManager() const;

 private:
  unsigned char Code(unsigned long keysym) const;
  void Send(unsigned char code, bool down);

  Display* display_ = nullptr;
  bool open_ = false;
  int pauseMs_;
};

}  // namespace zelora::desktop
