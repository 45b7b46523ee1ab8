// Window procedures: calls across the two character sets and the default procedure.
#pragma once

#include "UserCommon.h"

namespace zelora::win::user {

// Calls the window procedure of a window of this thread, converting text messages between the caller's
// character set and the window's.
LRESULT CallProc(WNDPROC proc, bool procUnicode, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                 bool callerUnicode);
// The default window procedure for either character set.
LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode);

}  // namespace zelora::win::user
