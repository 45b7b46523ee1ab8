#include "BrowserPanes.h"

#include "Accessible.h"
#include "DllInstance.h"
#include "WinWalker.h"

namespace {

// Whether the ancestor `levels` up (0: the window itself) has the text.
bool AncestorTextIs(HWND hwnd, int levels, const char16_t* text) {
  if (!hwnd) return false;
  CWinWalker walker(hwnd);
  for (int level = 0; level < levels; ++level) {
    if (!walker.MoveToParent()) return false;
  }
  return walker.GetWindowText() == text;
}

}  // namespace

bool IsInGraphicsView(HWND hwnd) { return AncestorTextIs(hwnd, 3, u"Zel3GraphicsView"); }

bool IsInGraphicsViewDeep(HWND hwnd) { return AncestorTextIs(hwnd, 4, u"Zel3GraphicsView"); }

bool IsInStatusViews(HWND hwnd) { return AncestorTextIs(hwnd, 1, u"Status and Other Views"); }

bool IsInTextViews(HWND hwnd) { return AncestorTextIs(hwnd, 1, u"Text and Graphics Views"); }

bool IsHistoryView(HWND hwnd) { return AncestorTextIs(hwnd, 0, u"Zel3HistoryView"); }

bool IsBrowserPane(HWND hwnd) {
  return CDllInstance::The().IsBrowserProcess() &&
         (IsInStatusViews(hwnd) || IsInTextViews(hwnd) || IsInGraphicsView(hwnd) || IsHistoryView(hwnd));
}
