// Keys typed into the mirrored application, read from the X server. The raw key events of XInput 2 come
// whatever window has the input focus and whoever grabs the keyboard; those that arrive while the focus is in one of the application's
// windows (the _NET_WM_PID of the focus window or an ancestor) are mapped to the platform's virtual keys and
// queued as key input of the bridge's thread, so that the keyboard hooks of the hook library loaded in the
// bridge see the application's keys as they see those of the layer's own programs.
#pragma once

#include <sys/types.h>

#include <map>

typedef struct _XDisplay Display;

namespace zelora::msaa::atspi {

class X11KeySource {
 public:
  explicit X11KeySource(pid_t pid) : pid_(pid) {}
  ~X11KeySource();
  X11KeySource(const X11KeySource&) = delete;
  X11KeySource& operator=(const X11KeySource&) = delete;

  // Opens the display and asks for raw key events; false without a display or XInput 2.
  bool Open();
  // The connection's descriptor, to wait on.
  int Fd() const;
  // Handles the events that have arrived.
  void Dispatch();
  // The window that has the display's input focus (0 when there is none or no display).
  unsigned long FocusWindow();

  // The platform's virtual key of an X key symbol (0 for none).
  static unsigned VirtualKeyOf(unsigned long keysym);
  // The key as the keyboard hooks are told of it: Shift, Ctrl and Alt without their side (the right Ctrl and
  // Alt as extended keys), and the extended flag of the keys a PC keyboard sends as extended (the navigation
  // keys beside the keypad, the keypad's Enter, the menu key).
  struct HookKey {
    unsigned vk = 0;
    bool extended = false;
  };
  static HookKey HookKeyOf(unsigned long keysym);

 private:
  bool FocusInApplication();
  void Key(unsigned keycode, bool up);

  pid_t pid_;
  Display* display_ = nullptr;
  int opcode_ = 0;
  unsigned long pidAtom_ = 0;
  std::map<unsigned, unsigned> down_;  // X key codes held down, with the virtual keys they were told as
};

}  // namespace zelora::msaa::atspi
