#include "AcrobatViewWindow.h"

#include "Accessible.h"
#include "win/user.h"

namespace {

constexpr int kMaxViewLevels = 1000;  // window chains are far shorter; a cycle must not hang the host

bool IsPageViewText(const CWideString& text) { return text == u"AVOverView" || text == u"AVPageView"; }

}  // namespace

HWND FindAcrobatViewWindow(HWND hwnd) {
  if (!hwnd) return nullptr;
  if (IsPageViewText(GetWindowTextString(hwnd))) return hwnd;
  HWND at = GetAncestor(hwnd, GA_PARENT);
  for (int level = 0; at && level < kMaxViewLevels; ++level) {
    if (GetWindowClassName(at) == u"AVL_AVView" && IsPageViewText(GetWindowTextString(at))) return at;
    at = GetAncestor(at, GA_PARENT);
  }
  return nullptr;
}
