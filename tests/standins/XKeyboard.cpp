#include "XKeyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>
#include <vector>

namespace zelora::desktop {

namespace {

// A window read while it closes (the active window of a moment ago) answers BadWindow; Xlib's own handler would
// end the test for it. Such a window has no title.
int IgnoreClosedWindow(Display*, XErrorEvent*) { return 0; }

}  // namespace

XKeyboard::XKeyboard(const std::string& display, int pauseMs) : pauseMs_(pauseMs) {
  display_ = XOpenDisplay(display.empty() ? nullptr : display.c_str());
  int event = 0, error = 0, major = 0, minor = 0;
  open_ = display_ && XTestQueryExtension(display_, &event, &error, &major, &minor);
}

XKeyboard::~XKeyboard() {
  if (display_) XCloseDisplay(display_);
}

unsigned char XKeyboard::Code(unsigned long keysym) const {
  return keysym == NoSymbol ? 0 : XKeysymToKeycode(display_, keysym);
}

void XKeyboard::Send(unsigned char code, bool down) {
  XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
  XSync(display_, False);
  if (pauseMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs_));
}

bool XKeyboard::Press(const std::string& chord) {
  if (!open_) return false;
  std::vector<unsigned char> codes;  // the modifiers first, the key last
  for (size_t start = 0;;) {
    const size_t plus = chord.find('+', start);
    // A "+" at the end is the key of that name, not a separator.
    const bool last = plus == std::string::npos || plus + 1 == chord.size();
    std::string name = chord.substr(start, last ? std::string::npos : plus - start);
    if (!last) {
      if (name == "ctrl") name = "Control_L";
      else if (name == "shift") name = "Shift_L";
      else if (name == "alt") name = "Alt_L";
    }
    const unsigned char code = Code(XStringToKeysym(name.c_str()));
    if (!code) return false;
    codes.push_back(code);
    if (last) break;
    start = plus + 1;
  }
  for (unsigned char code : codes) Send(code, true);
  for (auto it = codes.rbegin(); it != codes.rend(); ++it) Send(*it, false);
  return true;
}

bool XKeyboard::Type(const std::string& text) {
  if (!open_) return false;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // The Latin-1 key symbols are the characters' own codes.
    const KeySym sym = c == ' ' ? XK_space : c == '\n' ? XK_Return : static_cast<KeySym>(c);
    const unsigned char code = Code(sym);
    if (!code) return false;
    const bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != sym;
    if (shifted) Send(Code(XK_Shift_L), true);
    Send(code, true);
    Send(code, false);
    if (shifted) Send(Code(XK_Shift_L), false);
  }
  return true;
}

std::string XKeyboard::ActiveTitle() const {
  if (!display_) return {};
  const Atom active = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
  const Atom name = XInternAtom(display_, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  Window window = 0;
  if (XGetWindowProperty(display_, DefaultRootWindow(display_), active, 0, 1, False, XA_WINDOW, &type, &format,
                         &count, &after, &data) == Success &&
      data && count == 1)
    window = *reinterpret_cast<Window*>(data);
  if (data) XFree(data);
  data = nullptr;
  std::string title;
  const auto previous = XSetErrorHandler(IgnoreClosedWindow);
  if (window && XGetWindowProperty(display_, window, name, 0, 256, False, utf8, &type, &format, &count, &after,
                                   &data) == Success &&
      data)
    title.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  XSync(display_, False);
  XSetErrorHandler(previous);
  return title;
}

bool XKeyboard::HasWindowManager() const {
  if (!display_) return false;
  const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  const bool set = XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, XA_WINDOW, &type,
                                      &format, &count, &after, &data) == Success &&
                   data && count == 1;
  if (data) XFree(data);
  return set;
}

}  // namespace zelora::desktop
