// The X11 key source of the bridge.
#include "X11KeySource.h"

#include <algorithm>

#include "win/keys.h"
#include "win/user.h"
#include "zelora/XWindowOwner.h"

// After the layer's headers: Xlib defines short macro names (None, Success, Status ...).
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

namespace zelora::msaa::atspi {
namespace {

// The key source whose display's errors the handler below answers, and the handler it stands before.
X11KeySource* gErrorSource = nullptr;
XErrorHandler gOtherErrors = nullptr;

// A window the source listens to may be gone by the time the server reads the request (a message box that
// closes itself as the focus comes to it): that error is the window's going, not the bridge's end, which
// Xlib's own handler would make it.
int KeySourceError(Display* display, XErrorEvent* error) {
  if (gErrorSource && gErrorSource->Owns(display) && error->error_code == BadWindow) {
    gErrorSource->WindowGone(error->resourceid);
    return 0;
  }
  return gOtherErrors ? gOtherErrors(display, error) : 0;
}

}  // namespace

X11KeySource::~X11KeySource() {
  if (owners_) xcb_disconnect(owners_);
  if (display_) XCloseDisplay(display_);
  if (gErrorSource == this) {
    XSetErrorHandler(gOtherErrors);
    gErrorSource = nullptr;
  }
}

void X11KeySource::WindowGone(unsigned long window) {
  // The focus left it unheard: the next key asks where it is.
  if (window == answeredFor_) answeredFor_ = ~0ul;
}

bool X11KeySource::Open() {
  display_ = XOpenDisplay(nullptr);
  if (!display_) return false;
  if (!gErrorSource) {
    gErrorSource = this;
    gOtherErrors = XSetErrorHandler(KeySourceError);
  }
  // From XInput 2.1 on, raw events come also while another client grabs the keyboard: the keys the desktop
  // reader keeps from the application by its grabs are still the application's keys to the hook library.
  int event = 0, error = 0, major = 2, minor = 2;
  if (!XQueryExtension(display_, "XInputExtension", &opcode_, &event, &error) ||
      XIQueryVersion(display_, &major, &minor) != Success) {
    XCloseDisplay(display_);
    display_ = nullptr;
    return false;
  }
  // The owners of windows are asked of the X server on a connection of their own (Xlib's is the key events').
  owners_ = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(owners_)) {
    xcb_disconnect(owners_);
    owners_ = nullptr;
  } else {
    zelora::x11::UseClientProcesses(owners_);
  }
  return true;
}

void X11KeySource::Listen(bool on) {
  if (!display_) return;
  answeredFor_ = ~0ul;  // window ids are used again
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  if (on) {
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
  } else {
    down_.clear();  // the releases of keys held now are not heard
  }
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
  XFlush(display_);
}

int X11KeySource::Fd() const { return display_ ? ConnectionNumber(display_) : -1; }

void X11KeySource::Dispatch() {
  if (!display_) return;
  // The connection is read once, for what woke the loop, and the events that brought are then taken from Xlib's
  // queue: asking for more at the end would read the connection again and find nothing (a key's press and
  // release come together). What comes later wakes the loop again.
  XEventsQueued(display_, QueuedAfterFlush);
  while (XEventsQueued(display_, QueuedAlready) > 0) {
    XEvent e;
    XNextEvent(display_, &e);
    if (e.type == FocusIn || e.type == FocusOut) {
      answeredFor_ = ~0ul;  // the input focus moved: FocusInApplication asks again
      continue;
    }
    if (e.xcookie.type != GenericEvent || e.xcookie.extension != opcode_ || !XGetEventData(display_, &e.xcookie)) {
      continue;
    }
    const int type = e.xcookie.evtype;
    if (type == XI_RawKeyPress || type == XI_RawKeyRelease) {
      const auto* raw = static_cast<XIRawEvent*>(e.xcookie.data);
      const bool ours = answeredFor_ != ~0ul ? answer_ : FocusInApplication();
      if (ours) Key(static_cast<unsigned>(raw->detail), type == XI_RawKeyRelease);
    }
    XFreeEventData(display_, &e.xcookie);
  }
}

unsigned long X11KeySource::FocusWindow() {
  if (!display_) return 0;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  return focus > PointerRoot ? focus : 0;
}

bool X11KeySource::FocusInApplication() {
  const Window focused = FocusWindow();
  answer_ = WindowOfApplication(focused);
  // The answer serves the keys that follow until the focus leaves that window, which it then tells.
  answeredFor_ = focused ? focused : ~0ul;
  if (focused) {
    // Sent at once, and not with the next events asked for: the focus may leave before another key comes.
    XSelectInput(display_, focused, FocusChangeMask);
    XFlush(display_);
  }
  return answer_;
}

bool X11KeySource::WindowOfApplication(unsigned long window) {
  return window && zelora::x11::WindowOwner(owners_, static_cast<xcb_window_t>(window)) == pid_;
}

void X11KeySource::Key(unsigned keycode, bool up) {
  const HookKey key = HookKeyOf(XkbKeycodeToKeysym(display_, static_cast<KeyCode>(keycode), 0, 0));
  if (!key.vk) return;
  const bool repeat = !up && down_.count(keycode);
  if (up) down_.erase(keycode);
  else down_[keycode] = key.vk;
  auto held = [this](unsigned vk) {
    return std::any_of(down_.begin(), down_.end(), [vk](const auto& entry) { return entry.second == vk; });
  };
  // Evdev key codes are the X key codes less 8, which are the keyboard's scan codes for the main keys.
  const unsigned scan = keycode >= 8 ? (keycode - 8) & 0xFF : 0;
  const bool ctrl = held(VK_CONTROL);
  const bool altKey = key.vk == VK_MENU;
  const bool alt = held(VK_MENU) && !ctrl;
  const UINT message = (alt || key.vk == VK_F10 || (altKey && !ctrl))
                           ? (up ? WM_SYSKEYUP : WM_SYSKEYDOWN)
                           : (up ? WM_KEYUP : WM_KEYDOWN);
  LPARAM data = 1 | (static_cast<LPARAM>(scan) << 16);
  if (key.extended) data |= static_cast<LPARAM>(KF_EXTENDED) << 16;
  if (alt) data |= static_cast<LPARAM>(KF_ALTDOWN) << 16;
  if (repeat || up) data |= static_cast<LPARAM>(KF_REPEAT) << 16;
  if (up) data |= static_cast<LPARAM>(KF_UP) << 16;
  if (listener_) listener_(key.vk, up);
  zelora::win::user::QueueKeyInput(message, key.vk, data);
}

X11KeySource::HookKey X11KeySource::HookKeyOf(unsigned long keysym) {
  switch (keysym) {
    case XK_Shift_L:
    case XK_Shift_R: return {VK_SHIFT, false};
    case XK_Control_L: return {VK_CONTROL, false};
    case XK_Control_R: return {VK_CONTROL, true};
    case XK_Alt_L: return {VK_MENU, false};
    case XK_Alt_R:
    case XK_ISO_Level3_Shift: return {VK_MENU, true};
    // The navigation keys beside the keypad and the keypad's Enter; the keypad's own keys send other symbols.
    case XK_Insert:
    case XK_Delete:
    case XK_Home:
    case XK_End:
    case XK_Prior:
    case XK_Next:
    case XK_Left:
    case XK_Right:
    case XK_Up:
    case XK_Down:
    case XK_KP_Enter:
    case XK_Menu: return {VirtualKeyOf(keysym), true};
    default: return {VirtualKeyOf(keysym), false};
  }
}

unsigned X11KeySource::VirtualKeyOf(unsigned long keysym) {
  if (keysym >= XK_a && keysym <= XK_z) return static_cast<unsigned>('A' + (keysym - XK_a));
  if (keysym >= XK_A && keysym <= XK_Z) return static_cast<unsigned>('A' + (keysym - XK_A));
  if (keysym >= XK_0 && keysym <= XK_9) return static_cast<unsigned>('0' + (keysym - XK_0));
  if (keysym >= XK_F1 && keysym <= XK_F24) return static_cast<unsigned>(VK_F1 + (keysym - XK_F1));
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return static_cast<unsigned>(VK_NUMPAD0 + (keysym - XK_KP_0));
  switch (keysym) {
    case XK_BackSpace: return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_space: return VK_SPACE;
    case XK_Shift_L: return VK_LSHIFT;
    case XK_Shift_R: return VK_RSHIFT;
    case XK_Control_L: return VK_LCONTROL;
    case XK_Control_R: return VK_RCONTROL;
    case XK_Alt_L: return VK_LMENU;
    case XK_Alt_R:
    case XK_ISO_Level3_Shift: return VK_RMENU;
    case XK_Caps_Lock: return VK_CAPITAL;
    case XK_Left: return VK_LEFT;
    case XK_Right: return VK_RIGHT;
    case XK_Up: return VK_UP;
    case XK_Down: return VK_DOWN;
    case XK_Home: return VK_HOME;
    case XK_End: return VK_END;
    case XK_Prior: return VK_PRIOR;
    case XK_Next: return VK_NEXT;
    case XK_Insert: return VK_INSERT;
    case XK_Delete: return VK_DELETE;
    case XK_Pause: return VK_PAUSE;
    case XK_Menu: return VK_APPS;
    case XK_comma: return VK_OEM_COMMA;
    case XK_period: return VK_OEM_PERIOD;
    case XK_minus: return VK_OEM_MINUS;
    case XK_equal: return VK_OEM_PLUS;
    case XK_semicolon: return VK_OEM_1;
    case XK_slash: return VK_OEM_2;
    case XK_grave: return VK_OEM_3;
    case XK_bracketleft: return VK_OEM_4;
    case XK_backslash: return VK_OEM_5;
    case XK_bracketright: return VK_OEM_6;
    case XK_apostrophe: return VK_OEM_7;
  }
  return 0;
}

}  // namespace zelora::msaa::atspi
