// "msctls_updown32": a position stepped by two arrow buttons between two limits (0 and 100 until set; the
// lower limit may be the greater one, the up arrow then counts down). A step asks the parent first
// (UDN_DELTAPOS; a non-zero answer cancels it), then tells it (WM_VSCROLL, WM_HSCROLL with UDS_HORZ) and
// raises a value change. The buddy window (UDM_SETBUDDY, or the window before it with UDS_AUTOBUDDY) shows
// the position with UDS_SETBUDDYINT and is read back from it; with UDS_ALIGNRIGHT/LEFT the control sits at
// the buddy's side, taking its width from the buddy; with UDS_ARROWKEYS the Up and Down keys in the buddy
// step it.
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "Control.h"
#include "win/keys.h"

namespace zelora::mfc {
namespace {

class UpDownControl;

// Buddies whose keys an up-down takes, with the procedure they had.
struct Subclass {
  UpDownControl* owner;
  WNDPROC old;
};
std::unordered_map<HWND, Subclass>& Buddies() {
  static auto* m = new std::unordered_map<HWND, Subclass>;  // UI thread only
  return *m;
}
LRESULT CALLBACK BuddyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

class UpDownControl : public Control {
 public:
  UpDownControl(HWND hwnd, const CREATESTRUCTW& cs) : Control(hwnd, cs) {
    box_ = new QWidget(ParentWidget(cs.hwndParent));
    const bool horizontal = (cs.style & UDS_HORZ) != 0;
    QBoxLayout* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(box_)) : new QVBoxLayout(box_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Up (left) counts toward the upper limit and comes first, as the accessibility parts are ordered.
    auto* less = new QToolButton(box_);
    auto* more = new QToolButton(box_);
    more->setArrowType(horizontal ? Qt::RightArrow : Qt::UpArrow);
    less->setArrowType(horizontal ? Qt::LeftArrow : Qt::DownArrow);
    layout->addWidget(horizontal ? less : more);
    layout->addWidget(horizontal ? more : less);
    more->setAutoRepeat(true);
    less->setAutoRepeat(true);
    QObject::connect(more, &QToolButton::clicked, box_, [this] { Step(1); });
    QObject::connect(less, &QToolButton::clicked, box_, [this] { Step(-1); });
    SetWidget(box_);
  }
  ~UpDownControl() override { SetBuddy(nullptr); }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_CREATE:
        if (Style() & UDS_AUTOBUDDY) SetBuddy(GetWindow(Hwnd(), GW_HWNDPREV));
        return Control::Proc(msg, wParam, lParam);
      case UDM_SETRANGE:
        lower_ = static_cast<short>(HIWORD(lParam)), upper_ = static_cast<short>(LOWORD(lParam));
        Set(pos_);
        return 0;
      case UDM_SETRANGE32:
        lower_ = static_cast<int>(wParam), upper_ = static_cast<int>(lParam);
        Set(pos_);
        return 0;
      case UDM_GETRANGE: return MAKELONG(static_cast<WORD>(upper_), static_cast<WORD>(lower_));
      case UDM_GETRANGE32:
        if (wParam) *reinterpret_cast<int*>(wParam) = lower_;
        if (lParam) *reinterpret_cast<int*>(lParam) = upper_;
        return 0;
      case UDM_SETPOS: return static_cast<short>(Set(static_cast<short>(LOWORD(lParam))));
      case UDM_SETPOS32: return Set(static_cast<int>(lParam));
      case UDM_GETPOS: {
        const bool ok = ReadBuddy();
        return MAKELONG(static_cast<WORD>(pos_), ok ? 0 : 1);
      }
      case UDM_GETPOS32: {
        const bool ok = ReadBuddy();
        if (lParam) *reinterpret_cast<BOOL*>(lParam) = ok ? FALSE : TRUE;
        return pos_;
      }
      case UDM_SETBUDDY: {
        HWND old = buddy_;
        SetBuddy(reinterpret_cast<HWND>(wParam));
        return reinterpret_cast<LRESULT>(old);
      }
      case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(buddy_);
      default: return Control::Proc(msg, wParam, lParam);
    }
  }

  // A key of the buddy: the arrows step the control.
  bool BuddyKey(WPARAM key) {
    if (!(Style() & UDS_ARROWKEYS) || (key != VK_UP && key != VK_DOWN)) return false;
    ReadBuddy();
    Step(key == VK_UP ? 1 : -1);
    return true;
  }
  void BuddyGone() { buddy_ = nullptr; }

 private:
  int Low() const { return std::min(lower_, upper_); }
  int High() const { return std::max(lower_, upper_); }

  // Sets the position (kept within the limits); answers the one before.
  int Set(int pos) {
    const int old = pos_;
    pos_ = std::clamp(pos, Low(), High());
    ShowInBuddy();
    if (pos_ != old) Raise(EVENT_OBJECT_VALUECHANGE);
    return old;
  }

  // One step toward the upper limit (direction 1) or the lower one (-1).
  void Step(int direction) {
    if (!IsWindowEnabled(Hwnd())) return;
    const int delta = upper_ >= lower_ ? direction : -direction;
    NMUPDOWN nm{};
    nm.iPos = pos_;
    nm.iDelta = delta;
    if (NotifyParent(&nm.hdr, UDN_DELTAPOS)) return;
    int next = pos_ + nm.iDelta;
    if (next < Low() || next > High()) {
      if (!(Style() & UDS_WRAP)) next = std::clamp(next, Low(), High());
      else next = next < Low() ? High() : Low();
    }
    if (next != pos_) Set(next);
    HWND parent = GetParent(Hwnd());
    if (!parent) return;
    const UINT scroll = (Style() & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    SendMessageA(parent, scroll, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(pos_)), reinterpret_cast<LPARAM>(Hwnd()));
    SendMessageA(parent, scroll, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(pos_)), reinterpret_cast<LPARAM>(Hwnd()));
  }

  void ShowInBuddy() {
    if (!buddy_ || !(Style() & UDS_SETBUDDYINT)) return;
    const std::string text = std::to_string(pos_);
    SetWindowTextA(buddy_, text.c_str());
  }

  // With UDS_SETBUDDYINT the position is what the buddy shows; false when it shows no number.
  bool ReadBuddy() {
    if (!buddy_ || !(Style() & UDS_SETBUDDYINT)) return true;
    char text[32] = {};
    GetWindowTextA(buddy_, text, sizeof text);
    std::string digits;
    for (const char* p = text; *p; ++p) {
      if (*p != ',' && *p != ' ') digits.push_back(*p);
    }
    char* end = nullptr;
    const long value = digits.empty() ? 0 : std::strtol(digits.c_str(), &end, 10);
    if (digits.empty() || *end || value < Low() || value > High()) return false;
    pos_ = static_cast<int>(value);
    return true;
  }

  void SetBuddy(HWND buddy) {
    if (buddy_) {
      auto it = Buddies().find(buddy_);
      if (it != Buddies().end() && it->second.owner == this) {
        if (IsWindow(buddy_) && reinterpret_cast<WNDPROC>(GetWindowLongPtrA(buddy_, GWLP_WNDPROC)) == &BuddyProc) {
          SetWindowLongPtrA(buddy_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.old));
        }
        Buddies().erase(it);
      }
    }
    buddy_ = buddy && IsWindow(buddy) && GetParent(buddy) == GetParent(Hwnd()) ? buddy : nullptr;
    if (!buddy_) return;
    if (!Buddies().count(buddy_)) {
      const auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(buddy_, GWLP_WNDPROC));
      Buddies()[buddy_] = Subclass{this, old};
      SetWindowLongPtrA(buddy_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BuddyProc));
    }
    Align();
    ShowInBuddy();
  }

  // Beside the buddy: the buddy gives up the control's width on that side.
  void Align() {
    const DWORD side = Style() & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT);
    if (!side) return;
    RECT b{}, self{};
    win::user::WindowRectInParent(buddy_, &b);
    win::user::WindowRectInParent(Hwnd(), &self);
    const int width = std::min<int>(self.right - self.left, (b.right - b.left) / 2);
    const int height = b.bottom - b.top;
    if (side & UDS_ALIGNRIGHT) {
      MoveWindow(buddy_, b.left, b.top, b.right - b.left - width, height, TRUE);
      MoveWindow(Hwnd(), b.right - width, b.top, width, height, TRUE);
    } else {
      MoveWindow(buddy_, b.left + width, b.top, b.right - b.left - width, height, TRUE);
      MoveWindow(Hwnd(), b.left, b.top, width, height, TRUE);
    }
  }

  QWidget* box_;
  HWND buddy_ = nullptr;
  int lower_ = 0, upper_ = 100, pos_ = 0;
};

LRESULT CALLBACK BuddyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = Buddies().find(hwnd);
  if (it == Buddies().end()) return DefWindowProcA(hwnd, msg, wParam, lParam);
  const Subclass sub = it->second;
  if (msg == WM_KEYDOWN && sub.owner->BuddyKey(wParam)) return 0;
  if (msg == WM_NCDESTROY) {  // the buddy goes first: its procedure back, the up-down forgets it
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sub.old));
    Buddies().erase(it);
    sub.owner->BuddyGone();
  }
  return CallWindowProcA(sub.old, hwnd, msg, wParam, lParam);
}

}  // namespace

Control* MakeUpDown(HWND hwnd, const CREATESTRUCTW& cs) { return new UpDownControl(hwnd, cs); }

}  // namespace zelora::mfc
