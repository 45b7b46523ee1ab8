// xkeys: the keyboard of a person at the X display, for the smoke tests on the user's path.
//   xkeys type KEY...   presses and releases each KEY through XTest, 80 ms apart; a KEY is an X key name with
//                       modifiers before it ("ctrl+F12", "ctrl+alt+Home", "z", "Return"); a chord's presses and
//                       releases come at once
//   xkeys pace KEY...   the same, a chord's presses and releases 60 ms apart, a person's pace: a toolkit that hands
//                       its keys to the accessibility bus before it acts on them (Qt while a reader listens) acts
//                       on a chord that comes at once out of order (Alt+F's menu closed by the Alt let go)
//   xkeys free          ends with 0 when no other program holds a grab of the keyboard or of Ctrl+F12,
//                       1 (saying which) when one does; "xkeys free keyboard" looks at the keyboard only
//   xkeys focus TITLE   gives the input focus to the top-level window of that title, as a click on it does
//                       without a window manager; 1 when there is none
//   xkeys claim PID TITLE   shows a window of that title whose _NET_WM_PID names another process, PID, and
//                       keeps it until ended
//   xkeys active        prints the title of the desktop's active window, as the window manager names it
// Exit code 2: no display, no XTest, or a key name X does not know.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "XKeyboard.h"

// Last: Xlib's macros (None, Bool, Status ...).
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>

namespace {

using zelora::desktop::XKeyboard;

constexpr int kPersonPaceMs = 60;

bool gRefused = false;

int NoteRefusal(Display*, XErrorEvent* error) {
  if (error->error_code == BadAccess) gRefused = true;
  return 0;
}

int Type(XKeyboard& keyboard, int count, char** keys) {
  for (int i = 0; i < count; ++i) {
    if (!keyboard.Press(keys[i])) {
      std::fprintf(stderr, "xkeys: unknown key %s\n", keys[i]);
      return 2;
    }
    usleep(80 * 1000);
  }
  return 0;
}

int Free(Display* display, bool keyboardOnly) {
  const Window root = DefaultRootWindow(display);
  if (XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess) {
    std::printf("the keyboard is grabbed\n");
    return 1;
  }
  XUngrabKeyboard(display, CurrentTime);
  if (keyboardOnly) return 0;
  XSetErrorHandler(NoteRefusal);
  const KeyCode f12 = XKeysymToKeycode(display, XK_F12);
  XGrabKey(display, f12, ControlMask, root, False, GrabModeAsync, GrabModeAsync);
  XSync(display, False);
  if (gRefused) {
    std::printf("Ctrl+F12 is grabbed\n");
    return 1;
  }
  XUngrabKey(display, f12, ControlMask, root);
  XSync(display, False);
  return 0;
}

// The window of that title among the root's children and their children (a window manager's frame).
Window FindTitled(Display* display, Window parent, const std::string& title, int depth) {
  Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      if (title == name) found = children[i];
      XFree(name);
    }
    if (!found && depth < 1) found = FindTitled(display, children[i], title, depth + 1);
  }
  if (children) XFree(children);
  return found;
}

int Focus(Display* display, const std::string& title) {
  const Window window = FindTitled(display, DefaultRootWindow(display), title, 0);
  if (!window) {
    std::printf("no window titled %s\n", title.c_str());
    return 1;
  }
  XRaiseWindow(display, window);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  return 0;
}

int Claim(Display* display, long pid, const std::string& title) {
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
  XStoreName(display, window, title.c_str());
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  XChangeProperty(display, window, pidAtom, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&pid),
                  1);
  XMapWindow(display, window);
  XSync(display, False);
  for (;;) pause();
}

}  // namespace

int main(int argc, char** argv) {
  const bool paced = argc >= 2 && !std::strcmp(argv[1], "pace");
  XKeyboard keyboard("", paced ? kPersonPaceMs : 0);
  if (!keyboard.IsOpen()) {
    std::fprintf(stderr, "xkeys: no X display with XTest\n");
    return 2;
  }
  Display* display = keyboard.display();
  int code = 2;
  if (argc >= 2 && (paced || !std::strcmp(argv[1], "type"))) code = Type(keyboard, argc - 2, argv + 2);
  else if ((argc == 2 || (argc == 3 && !std::strcmp(argv[2], "keyboard"))) && !std::strcmp(argv[1], "free"))
    code = Free(display, argc == 3);
  else if (argc == 3 && !std::strcmp(argv[1], "focus")) code = Focus(display, argv[2]);
  else if (argc == 4 && !std::strcmp(argv[1], "claim")) code = Claim(display, std::atol(argv[2]), argv[3]);
  else if (argc == 2 && !std::strcmp(argv[1], "active")) code = std::printf("%s\n", keyboard.ActiveTitle().c_str()) < 0;
  else
    std::fprintf(stderr,
                 "usage: xkeys type|pace KEY... | xkeys free [keyboard] | xkeys focus TITLE | xkeys claim PID TITLE | "
                 "xkeys active\n");
  return code;
}
