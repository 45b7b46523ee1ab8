// Which kind of observer a window needs, and making one.
#pragma once

#include "win/types.h"

class CObserver;

class ObserverFactory {
 public:
  // From the window's class name in lower case: edit and rich edit windows 2, the PDF viewer's view 3, the
  // Flash player 4, anything else 1.
  static int GetWindowKind(HWND hwnd);
  // A new observer of the window's kind; a kind without an observer raises CTovException.
  static CObserver* CreateObserver(HWND hwnd);
};
