// The window objects of the process: the table of its windows, their tree and what the station publishes of
// them.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

#include "ThreadQueue.h"
#include "WindowClass.h"

namespace zelora::win::user {

struct Window {
  HWND hwnd = nullptr;
  std::shared_ptr<WindowClassInfo> cls;
  WNDPROC proc = nullptr;
  bool unicode = false;
  HWND parent = nullptr;
  HWND owner = nullptr;
  std::vector<HWND> children;  // z-order, top first
  DWORD style = 0, exStyle = 0;
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  std::vector<uint8_t> extra;
  std::u16string text;
  pid_t tid = 0;
  RECT rect{};
  RECT restoreRect{};   // the rectangle a maximised top-level window had before (restored with it)
  bool hasRestoreRect = false;
  HINSTANCE instance = nullptr;
  bool messageOnly = false;
  bool destroying = false;
  bool destroyed = false;
  uint64_t serial = 0;
  std::weak_ptr<ThreadQueue> queue;
};

// The process's windows and classes.
struct WindowTable {
  static WindowTable& The();

  std::recursive_mutex mutex;
  std::unordered_map<uint32_t, std::shared_ptr<Window>> windows;
  std::vector<std::shared_ptr<WindowClassInfo>> classes;
  ATOM nextAtom = 0xC001;
};
std::shared_ptr<Window> FindLocalWindow(HWND hwnd);

// Whether the window is an edit (or rich edit) with the password style: its text never leaves the process
// (the station publishes no text for it, and another process's WM_GETTEXT copies nothing).
bool IsPasswordEdit(const Window& w);
// Publishes the window's current state in the station directory.
void PublishWindow(const Window& w);
// Publishes a window and its descendants again (their screen rectangles moved).
void PublishWindowTree(HWND hwnd);

// Destroys the windows of a thread that ends.
void DestroyThreadWindows(pid_t tid);

// The top-level window above hwnd (hwnd itself when it has no parent).
HWND RootOf(HWND hwnd);

// Whether hwnd is `ancestor` or one of its descendants.
bool IsWithin(HWND hwnd, HWND ancestor);

// The queue of the thread owning w (null once that thread has ended).
std::shared_ptr<ThreadQueue> QueueOf(const Window& w);

// Whether the calling thread owns w.
bool IsOwnThread(const Window& w);

// The window object of hwnd when this process owns it; else null, with the error set.
std::shared_ptr<Window> OwnWindow(HWND hwnd);

// A top-level window whose state changed (oldStyle: its style before) takes the rectangle of its new state
// and hears WM_SIZE with that state (2 maximised, 1 minimised, 0 restored), whether its own ShowWindow or the
// desktop's window manager changed it. Maximised, it takes `given` (the window manager's rectangle) or else
// the work area, keeping its rectangle for the restore; restored from maximised, it takes `given` or that
// rectangle back; minimised, it keeps its rectangle. A child window is left alone. On w's thread.
void TakeWindowState(HWND hwnd, Window& w, DWORD oldStyle, const RECT* given);

// Takes w out of its parent's list of children.
void Unlink(const std::shared_ptr<Window>& w);

// Reads and writes a window long (GWL_*, GWLP_* or an offset into the window's extra bytes), of width bytes.
LONG_PTR GetLong(HWND hwnd, int index, bool unicode, size_t width = sizeof(LONG));
LONG_PTR SetLong(HWND hwnd, int index, LONG_PTR value, bool unicode, size_t width);

}  // namespace zelora::win::user
