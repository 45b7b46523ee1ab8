// The document view of the PDF viewer that holds a window: the window itself when it is one of the viewer's
// page views, else the first ancestor of the viewer's view class that is.
#pragma once

#include "win/types.h"

HWND FindAcrobatViewWindow(HWND hwnd);
