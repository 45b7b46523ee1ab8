// tovpost: posts a message to the reading program's window "Varnook", as the browser and the desktop do:
//   tovpost NAME [WPARAM LPARAM]   a registered message by its name ("ZEL_STOP_SPEAKING", "ZEL_CLOSING" ...)
//   tovpost tray MOUSE             the tray icon's notification with a mouse message (517: right button up)
// Ends with 0 when the message was posted, 1 when there is no such window, 2 for bad arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "win/text.h"
#include "win/user.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: tovpost NAME [WPARAM LPARAM] | tovpost tray MOUSE\n");
    return 2;
  }
  HWND dialog = FindWindowW(nullptr, u"Varnook");
  if (!dialog) return 1;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  if (!std::strcmp(argv[1], "tray")) {
    if (argc != 3) return 2;
    message = WM_USER + 1;
    lParam = std::strtol(argv[2], nullptr, 10);
  } else {
    message = RegisterWindowMessageW(zelora::win::Utf8ToWide(argv[1]).c_str());
    if (argc == 4) {
      wParam = static_cast<WPARAM>(std::strtoul(argv[2], nullptr, 0));
      lParam = static_cast<LPARAM>(std::strtol(argv[3], nullptr, 0));
    }
  }
  return message && PostMessageW(dialog, message, wParam, lParam) ? 0 : 1;
}
