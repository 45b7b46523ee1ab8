// The control base: class registration, the class procedure, keys, geometry and notifications.
#include "Control.h"

#include "KeyboardFollower.h"
#include "WndWidget.h"

#include "mfc/Bars.h"
#include "mfc/Controls.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QWidget>
#include <strings.h>

#include <mutex>
#include <unordered_map>

#include "msaaqt/widget.h"
#include "win/hooks.h"
#include "win/text.h"
#include "winqt/QtKeys.h"

namespace zelora::mfc {
namespace {

std::unordered_map<HWND, Control*>& Controls() {
  static auto* m = new std::unordered_map<HWND, Control*>;  // UI thread only; lives until the process ends
  return *m;
}

const ControlClass kClasses[] = {
    {WC_EDIT, &MakeEdit},          {WC_BUTTON, &MakeButton},    {WC_STATIC, &MakeStatic},
    {WC_LISTBOX, &MakeListBox},    {WC_COMBOBOX, &MakeComboBox}, {WC_LISTVIEW, &MakeListView},
    {RICHEDIT_CLASS, &MakeRichEdit}, {"RichEdit20W", &MakeRichEdit}, {ANIMATE_CLASS, &MakeAnimation},
    {STATUSCLASSNAME, &MakeStatusBar}, {TOOLBARCLASSNAME, &MakeToolBar}, {REBARCLASSNAME, &MakeReBar},
    {WC_COMBOBOXEX, &MakeComboBoxEx}, {TOOLTIPS_CLASS, &MakeToolTip},
    {TRACKBAR_CLASS, &MakeTrackBar}, {WC_TREEVIEW, &MakeTreeView},
    {WC_TABCONTROL, &MakeTabControl}, {UPDOWN_CLASS, &MakeUpDown}, {WC_COMBOLBOX, &MakeComboList},
};

LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof name);
    auto* csa = reinterpret_cast<CREATESTRUCTA*>(lParam);
    CREATESTRUCTW cs{csa->lpCreateParams, csa->hInstance, csa->hMenu, csa->hwndParent, csa->cy, csa->cx, csa->y,
                     csa->x, csa->style, nullptr, nullptr, csa->dwExStyle};
    for (const ControlClass& c : kClasses) {
      if (strcasecmp(name, c.name) == 0) {
        Control* made = c.make(hwnd, cs);
        Controls()[hwnd] = made;
        const bool named = csa->lpszName && !IS_INTRESOURCE(csa->lpszName);
        made->Init(named ? ToQString(win::AnsiToWide(csa->lpszName)) : QString());
        AttachCreatingWnd(hwnd);  // a control view or control object being created takes it over now
        break;
      }
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  auto it = Controls().find(hwnd);
  if (it == Controls().end()) return DefWindowProcA(hwnd, msg, wParam, lParam);
  Control* c = it->second;
  if (msg == WM_NCDESTROY) {
    Controls().erase(it);
    delete c;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  return c->Proc(msg, wParam, lParam);
}

// Removes `w` from whichever layout of its parent holds it.
bool RemoveFromLayout(QLayout* layout, QWidget* w) {
  if (!layout) return false;
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == w) {
      delete layout->takeAt(i);
      return true;
    }
    if (RemoveFromLayout(item->layout(), w)) return true;
  }
  return false;
}

}  // namespace

// Keys of the widget through the layer's input, focus to the layer, and the widget's moves to the layer.
class KeyBridge : public QObject {
 public:
  KeyBridge(Control* c, QObject* parent) : QObject(parent), c_(c) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        if (c_->passing_ || (o != c_->keys_ && (!c_->proxyKeys_ || o != c_->proxyKeys_))) return false;
        if (WndWidget::KeyHandBack::Active()) return true;  // another control's key: it goes no further
        auto* k = static_cast<QKeyEvent*>(e);
        const bool press = e->type() == QEvent::KeyPress;
        PendingKeys::OfThread().Push(*k);
        if (press && ::GetFocus() != c_->hwnd_) ::SetFocus(c_->hwnd_);
        const QString t = k->text();
        const std::u16string text(reinterpret_cast<const char16_t*>(t.utf16()), static_cast<size_t>(t.size()));
        return winqt::QueueQtKey(k->key(), k->modifiers(), press, k->isAutoRepeat(), press ? &text : nullptr);
      }
      case QEvent::FocusIn:
        if (::GetFocus() != c_->hwnd_ && !KeepLayerFocus(c_->hwnd_, static_cast<QFocusEvent*>(e)->reason()))
          ::SetFocus(c_->hwnd_);
        return false;
      case QEvent::Move:
      case QEvent::Resize:
        if (o == c_->widget_) c_->FollowWidget();
        return false;
      default:
        return false;
    }
  }

 private:
  Control* c_;
};

QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string FromQString(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

void SetPlainLabel(QLabel* label, const QString& text) {
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
}

QWidget* ControlWidget(HWND hwnd) {
  Control* c = Control::Of(hwnd);
  return c ? c->Widget() : nullptr;
}

bool KeepLayerFocus(HWND taker, Qt::FocusReason reason) {
  if (reason != Qt::ActiveWindowFocusReason) return false;
  const HWND focus = ::GetFocus();
  if (!focus || focus == taker || ::GetAncestor(focus, GA_ROOT) != ::GetAncestor(taker, GA_ROOT)) return false;
  QWidget* keys = nullptr;
  if (Control* c = Control::Of(focus)) keys = c->KeysWidget();
  else keys = WindowWidget(focus);
  if (!keys) return false;
  keys->setFocus(Qt::OtherFocusReason);
  return true;
}

QWidget* WindowWidget(HWND hwnd) {
  if (QWidget* w = ControlWidget(hwnd)) return w;
  CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
  return wnd ? wnd->GetWidget() : nullptr;
}

Control::Control(HWND hwnd, const CREATESTRUCTW&) : hwnd_(hwnd) {}

Control::~Control() {
  if (widget_) {
    widget_->hide();
    widget_->deleteLater();  // it may be inside one of its own events
  }
}

Control* Control::Of(HWND hwnd) {
  auto it = Controls().find(hwnd);
  return it == Controls().end() ? nullptr : it->second;
}

void Control::RegisterClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const ControlClass& c : kClasses) {
      WNDCLASSA wc{};
      wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
      wc.lpfnWndProc = &ControlProc;
      wc.lpszClassName = c.name;
      RegisterClassA(&wc);
    }
  });
}

QWidget* Control::ParentWidget(HWND parent) { return WindowWidget(parent); }

void Control::SetWidget(QWidget* widget, QWidget* keys) {
  widget_ = widget;
  keys_ = keys ? keys : widget;
  KeyboardFollower::TakesKeys(keys_);
  auto* bridge = new KeyBridge(this, widget);
  widget->installEventFilter(bridge);
  if (keys_ != widget) keys_->installEventFilter(bridge);
  widget->setEnabled(!(Style() & WS_DISABLED));
  PlaceWidget();
  // The standard controls' own objects answer first; others are read through the widget.
  msaa::AttachWidget(hwnd_, widget);
}

void Control::TakeKeysFrom(QWidget* proxy) {
  if (!proxy) return;
  proxyKeys_ = proxy;
  KeyboardFollower::TakesKeys(proxy);
  proxy->installEventFilter(new KeyBridge(this, proxy));
}

void Control::PlaceWidget() {
  if (!widget_) return;
  RECT r{};
  win::user::WindowRectInParent(hwnd_, &r);
  const RECT in = win::user::ClientInsets(GetParent(hwnd_));
  following_ = true;
  widget_->setGeometry(r.left + in.left, r.top + in.top, r.right - r.left, r.bottom - r.top);
  widget_->setVisible((Style() & WS_VISIBLE) != 0);
  following_ = false;
}

void Control::FollowWidget() {
  if (following_ || !widget_) return;
  const QRect g = widget_->geometry();
  const RECT in = win::user::ClientInsets(GetParent(hwnd_));
  following_ = true;
  SetWindowPos(hwnd_, nullptr, g.x() - in.left, g.y() - in.top, g.width(), g.height(),
               SWP_NOZORDER | SWP_NOACTIVATE);
  following_ = false;
}

void Control::LeaveLayout() {
  if (!widget_ || !widget_->parentWidget()) return;
  RemoveFromLayout(widget_->parentWidget()->layout(), widget_);
}

void Control::MirrorText(const QString& text) {
  const std::string a = win::WideToAnsi(FromQString(text));
  DefWindowProcA(hwnd_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(a.c_str()));
}

void Control::Notify(UINT code) {
  HWND parent = GetParent(hwnd_);
  if (parent) SendMessageA(parent, WM_COMMAND, MAKEWPARAM(Id(), code), reinterpret_cast<LPARAM>(hwnd_));
}

LRESULT Control::NotifyParent(NMHDR* hdr, UINT code) {
  hdr->hwndFrom = hwnd_;
  hdr->idFrom = Id();
  hdr->code = code;
  HWND parent = GetParent(hwnd_);
  return parent ? SendMessageA(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr)) : 0;
}

void Control::Raise(DWORD event, LONG child) { NotifyWinEvent(event, hwnd_, OBJID_CLIENT, child); }

QString Control::TextOf(LPARAM text, bool wide) {
  if (!text) return {};
  if (wide) return QString::fromUtf16(reinterpret_cast<const char16_t*>(text));
  return ToQString(win::AnsiToWide(reinterpret_cast<const char*>(text)));
}

LRESULT Control::CopyText(const QString& text, LPARAM buffer, WPARAM size, bool wide) {
  if (!buffer || size == 0) return 0;
  if (wide) {
    auto* out = reinterpret_cast<char16_t*>(buffer);
    const size_t n = std::min<size_t>(static_cast<size_t>(text.size()), size - 1);
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, out);
    out[n] = 0;
    return static_cast<LRESULT>(n);
  }
  const std::string a = win::WideToAnsi(FromQString(text));
  auto* out = reinterpret_cast<char*>(buffer);
  size_t n = std::min<size_t>(a.size(), size - 1);
  // Never end inside a double-byte character.
  for (size_t i = 0; i < n;) {
    const size_t step = IsDBCSLeadByte(static_cast<BYTE>(a[i])) ? 2 : 1;
    if (i + step > n) {
      n = i;
      break;
    }
    i += step;
  }
  std::copy_n(a.data(), n, out);
  out[n] = 0;
  return static_cast<LRESULT>(n);
}

LRESULT Control::Proc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT: {
      {
        Updating_ u(this);
        SetText(TextOf(lParam, /*wide=*/false));
      }
      return DefWindowProcA(hwnd_, msg, wParam, lParam);
    }
    case WM_MOVE:
    case WM_SIZE:
      if (!following_) {
        LeaveLayout();
        PlaceWidget();
      }
      return 0;
    case WM_SHOWWINDOW:
      if (widget_) widget_->setVisible(wParam != 0);
      return 0;
    case WM_ENABLE:
      if (widget_) widget_->setEnabled(wParam != 0);
      return 0;
    case WM_SETFOCUS:
      if (keys_ && !keys_->hasFocus()) keys_->setFocus();
      if (focusSet_ && (!focusStyle_ || (Style() & focusStyle_))) Notify(focusSet_);
      return 0;
    case WM_KILLFOCUS:
      if (focusKill_ && (!focusStyle_ || (Style() & focusStyle_))) Notify(focusKill_);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      // The widget's own handling only: a key it leaves is not the parent window's (as with an edit's
      // default handling), so it does not travel on to the widgets around the control.
      std::unique_ptr<QKeyEvent> e = PendingKeys::OfThread().Take(msg, wParam, lParam);
      if (e && keys_) {
        passing_ = true;
        {
          WndWidget::KeyHandBack handBack;
          static_cast<QObject*>(keys_.data())->event(e.get());
        }
        passing_ = false;
      }
      return 0;
    }
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_PAINT:
      ValidateRect(hwnd_, nullptr);
      return 0;
    default:
      return DefWindowProcA(hwnd_, msg, wParam, lParam);
  }
}

}  // namespace zelora::mfc
