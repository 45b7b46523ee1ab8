#include "WinWalker.h"

#include "Accessible.h"
#include "win/user.h"

namespace {
constexpr int kMaxWindowLevels = 35;
}

CWinWalker::CWinWalker(HWND hwnd) : current_(hwnd), end_(hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr) {}

CWinWalker::CWinWalker(HWND hwnd, HWND end) : current_(hwnd), end_(end) {}

bool CWinWalker::MoveToParent() {
  if (current_ == end_) return false;
  HWND parent = GetAncestor(current_, GA_PARENT);
  if (!parent) return false;
  current_ = parent;
  return true;
}

bool CWinWalker::MovePreviousSibling() {
  HWND previous = GetWindow(current_, GW_HWNDPREV);
  if (!previous) return false;
  current_ = previous;
  return true;
}

CWideString CWinWalker::GetWindowText() const { return GetWindowTextString(current_); }

CWideString CWinWalker::GetClassName() const { return GetWindowClassName(current_); }

bool CWinWalker::IsAtDesktop() const { return current_ == GetDesktopWindow(); }

bool CWinWalker::FindAncestorByClass(const CWideString& name, int steps) {
  HWND at = current_;
  for (int step = 0; at && step <= steps; ++step) {
    if (GetWindowClassName(at) == name.c_str()) {
      current_ = at;
      return true;
    }
    at = GetAncestor(at, GA_PARENT);
  }
  return false;
}

bool IsWindowWithin(HWND hwnd, HWND ancestor) {
  HWND at = hwnd;
  for (int level = 0; at && level <= kMaxWindowLevels; ++level) {
    if (at == ancestor) return true;
    at = GetAncestor(at, GA_PARENT);
  }
  return false;
}

bool IsTopLevelWindow(HWND hwnd) { return hwnd && GetAncestor(hwnd, GA_PARENT) == GetDesktopWindow(); }
