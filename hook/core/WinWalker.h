// Walks the window tree upward (and to the previous sibling) from a window, never beyond an end window.
#pragma once

#include "win/types.h"
#include "WideString.h"

class CWinWalker {
 public:
  // Ends at the window's root window (the ancestor just below the desktop).
  explicit CWinWalker(HWND hwnd);
  CWinWalker(HWND hwnd, HWND end);
  virtual ~CWinWalker() = default;

  // False at the end window; otherwise moves to the parent (not the owner) when there is one.
  bool MoveToParent();
  bool MovePreviousSibling();
  HWND GetCurrent() const { return current_; }
  CWideString GetWindowText() const;
  CWideString GetClassName() const;
  bool IsAtEnd() const { return current_ == end_; }
  bool IsAtDesktop() const;
  // The current window or one of up to `steps` parents whose class name is exactly `name` becomes current.
  bool FindAncestorByClass(const CWideString& name, int steps);

 private:
  HWND current_;
  HWND end_;
};

// Whether `ancestor` is `hwnd` or one of its first 35 ancestors.
bool IsWindowWithin(HWND hwnd, HWND ancestor);
// Whether the window's parent is the desktop window.
bool IsTopLevelWindow(HWND hwnd);
