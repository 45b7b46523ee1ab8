// Keys typed into the mirrored application, read from the X server. The raw key events of XInput 2 come
// whatever window has the input focus and whoever grabs the keyboard; those that arrive while the focus is in one of the application's
// windows (the X server's owner of the focus window, never a property the window sets) are mapped to the platform's virtual keys and
// queued as key input of the bridge's thread, so that the keyboard hooks of the hook library loaded in the
// bridge see the application's keys as they see those of the layer's own programs.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>

typedef struct _XDisplay Display;
struct xcb_connection_t;

namespace zelora::msaa::atspi {

class X11KeySource {
 public:
  explicit X11KeySource(pid_t pid) : pid_(pid) {}
  ~X11KeySource();
  X11KeySource(const X11KeySource&) = delete;
  X11KeySource& operator=(const X11KeySource&) = delete;

  // Opens the display; false without a display or XInput 2.
  bool Open();
  // Asks for the raw key events, or stops them: they are listened to only while the application has the
  // input focus, so that the bridge of an application in the background does nothing for a key.
  void Listen(bool on);
  // The connection's descriptor, to wait on.
  int Fd() const;
  // Handles the events that have arrived.
  void Dispatch();
  // The window that has the display's input focus (0 when there is none or no display).
  unsigned long FocusWindow();
  // Whether that window is one of the application's, asked afresh. The keys go by the last answer until the
  // focus moves.
  bool FocusInApplication();

  // Whether the connection is the source's own; told that a window it listened to had gone before it asked.
  bool Owns(const Display* display) const { return display && display == display_; }
  void WindowGone(unsigned long window);

  // Told of each key before it is queued (its virtual key, and whether it went up).
  void SetKeyListener(std::function<void(unsigned vk, bool up)> listener) { listener_ = std::move(listener); }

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
  // Whether the application's process made the window (asked of the X server's X-Resource extension).
  bool WindowOfApplication(unsigned long window);
  void Key(unsigned keycode, bool up);

  pid_t pid_;
  Display* display_ = nullptr;
  int opcode_ = 0;
  xcb_connection_t* owners_ = nullptr;  // a connection of its own for the owners of windows
  std::map<unsigned, unsigned> down_;  // X key codes held down, with the virtual keys they were told as
  std::function<void(unsigned vk, bool up)> listener_;
  unsigned long answeredFor_ = ~0ul;   // the focus window FocusInApplication answered for; ~0: none
  bool answer_ = false;
};

}  // namespace zelora::msaa::atspi
