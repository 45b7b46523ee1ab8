// Window text and class names, of this process's windows and of others'.
#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "Window.h"
#include "Focus.h"
#include "HookTable.h"
#include "Messages.h"
#include "ThreadQueue.h"
#include "UserCommon.h"
#include "UserStation.h"
#include "WindowClass.h"
#include "win/display.h"
#include "win/text.h"

using namespace zelora::win;
using namespace zelora::win::user;

namespace {

// Text of a window of another thread or process, as the directory or the window object knows it.
bool ReadWindowText(HWND hwnd, std::u16string* out) {
  if (auto w = FindLocalWindow(hwnd)) {
    if (IsOwnThread(*w)) {
      LRESULT len = SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
      std::u16string buf(static_cast<size_t>(std::max<LRESULT>(len, 0)) + 1, u'\0');
      LRESULT got = SendMessageW(hwnd, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()));
      buf.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, static_cast<LRESULT>(buf.size()))));
      *out = std::move(buf);
      return true;
    }
    WindowTable& r = WindowTable::The();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    *out = w->text;
    return true;
  }
  WindowInfo info;
  if (!UserStation::The().LookupWindow(hwnd, &info)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  *out = info.title;
  return true;
}

bool SetText(HWND hwnd, const void* text, bool unicode) {
  LRESULT r = 0;
  return SendImpl(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), unicode, SMTO_NORMAL, INFINITE, &r) && r;
}


}  // namespace

int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
  WindowInfo info;
  if (!UserStation::The().LookupWindow(hwnd, &info)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
  return CopyOut(info.className, buffer, size);
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int size) {
  WindowInfo info;
  if (!UserStation::The().LookupWindow(hwnd, &info)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
  return CopyOut(info.className, buffer, size);
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  std::u16string text;
  if (buffer && size > 0) buffer[0] = 0;
  if (!ReadWindowText(hwnd, &text)) return 0;
  return CopyOut(text, buffer, size);
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size) {
  if (buffer && size > 0) buffer[0] = 0;
  // A window of this thread writes its text straight into the caller's buffer: the text may be a whole
  // document, read again at every change of it.
  if (auto w = FindLocalWindow(hwnd); w && IsOwnThread(*w)) {
    if (!buffer || size <= 0) return 0;
    const LRESULT got = SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer));
    const int n = static_cast<int>(std::clamp<LRESULT>(got, 0, size - 1));
    buffer[n] = 0;
    return n;
  }
  std::u16string text;
  if (!ReadWindowText(hwnd, &text)) return 0;
  return CopyOut(text, buffer, size);
}

int GetWindowTextLengthA(HWND hwnd) {
  std::u16string text;
  return ReadWindowText(hwnd, &text) ? static_cast<int>(WideToAnsi(text).size()) : 0;
}

// A window of this thread answers its own length (a password field tells it without giving its text).
int GetWindowTextLengthW(HWND hwnd) {
  if (auto w = FindLocalWindow(hwnd); w && IsOwnThread(*w))
    return static_cast<int>(std::max<LRESULT>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0), 0));
  std::u16string text;
  return ReadWindowText(hwnd, &text) ? static_cast<int>(text.size()) : 0;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) { return SetText(hwnd, text ? text : "", false); }
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) { return SetText(hwnd, text ? text : u"", true); }
