// "ToolbarWindow32": buttons in a row with images from image lists (a hot list under the pointer), labels
// under the images, separators, drop-down buttons with a drawn arrow, hidden, disabled and checked buttons.
// A click sends WM_COMMAND with the button's id to the parent; a press on a drop-down part sends
// TBN_DROPDOWN instead.
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <vector>

#include "Control.h"
#include "mfc/Bars.h"
#include "win/text.h"

namespace zelora::mfc {

void ToolBarHotChanged(HWND toolbar, UINT id);

namespace {

constexpr int kSeparator = 8;
constexpr int kArrow = 12;

class ToolBarControl;

class ToolBarWidget : public QWidget {
 public:
  ToolBarWidget(ToolBarControl* control, QWidget* parent) : QWidget(parent), control_(control) {
    setMouseTracking(true);
  }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  ToolBarControl* control_;
};

struct Button {
  TBBUTTON b{};
  QString text;
};

class ToolBarControl : public Control {
 public:
  ToolBarControl(HWND hwnd, const CREATESTRUCTW& cs) : Control(hwnd, cs) {
    widget_ = new ToolBarWidget(this, ParentWidget(cs.hwndParent));
    SetWidget(widget_);
  }

  std::vector<Button> buttons_;
  QSize buttonSize_{24, 22};
  QSize bitmapSize_{16, 15};
  int minWidth_ = 0, maxWidth_ = 0;
  HIMAGELIST images_ = nullptr, hot_ = nullptr;
  DWORD exStyle_ = 0;
  int textRows_ = 1;
  int hotIndex_ = -1, pressed_ = -1;
  HWND tips_ = nullptr;
  ToolBarWidget* widget_;

  bool Labels() const {
    if (textRows_ <= 0) return false;
    for (const Button& b : buttons_)
      if (!b.text.isEmpty()) return true;
    return false;
  }
  bool HasArrow(const Button& b) const {
    return (b.b.fsStyle & BTNS_DROPDOWN) && (exStyle_ & TBSTYLE_EX_DRAWDDARROWS) && !(b.b.fsStyle & BTNS_WHOLEDROPDOWN);
  }
  int Height() const {
    int h = buttonSize_.height();
    if (Labels()) h = std::max(h, bitmapSize_.height() + QFontMetrics(widget_->font()).height() + 8);
    return h;
  }
  int Width(const Button& b) const {
    if (b.b.fsStyle & BTNS_SEP) return b.b.iBitmap > 0 ? b.b.iBitmap : kSeparator;
    int w = buttonSize_.width();
    if (Labels()) w = std::max(w, QFontMetrics(widget_->font()).horizontalAdvance(b.text) + 8);
    if (minWidth_ > 0) w = std::max(w, minWidth_);
    if (maxWidth_ > 0) w = std::min(w, maxWidth_);
    if (HasArrow(b)) w += kArrow;
    return w;
  }
  // The rectangle of each button (empty for hidden ones).
  QRect Rect(size_t index) const {
    int x = 0;
    for (size_t i = 0; i < buttons_.size(); ++i) {
      const Button& b = buttons_[i];
      if (b.b.fsState & TBSTATE_HIDDEN) {
        if (i == index) return {};
        continue;
      }
      const int w = Width(b);
      if (i == index) return QRect(x, 0, w, Height());
      x += w;
    }
    return {};
  }
  int IndexAt(QPoint p) const {
    for (size_t i = 0; i < buttons_.size(); ++i)
      if (Rect(i).contains(p)) return static_cast<int>(i);
    return -1;
  }
  int IndexOf(UINT id) const {
    for (size_t i = 0; i < buttons_.size(); ++i)
      if (static_cast<UINT>(buttons_[i].b.idCommand) == id && !(buttons_[i].b.fsStyle & BTNS_SEP))
        return static_cast<int>(i);
    return -1;
  }
  void Changed() {
    widget_->update();
    Raise(EVENT_OBJECT_REORDER);
  }

  void SetHot(int index) {
    if (index == hotIndex_) return;
    hotIndex_ = index;
    widget_->update();
    const UINT id = index >= 0 && !(buttons_[static_cast<size_t>(index)].b.fsStyle & BTNS_SEP)
                        ? static_cast<UINT>(buttons_[static_cast<size_t>(index)].b.idCommand)
                        : 0;
    ToolBarHotChanged(Hwnd(), id);
  }

  void Press(int index, QPoint at) {
    if (index < 0) return;
    Button& b = buttons_[static_cast<size_t>(index)];
    if ((b.b.fsStyle & BTNS_SEP) || !(b.b.fsState & TBSTATE_ENABLED)) return;
    const QRect r = Rect(static_cast<size_t>(index));
    const bool arrow = (b.b.fsStyle & BTNS_WHOLEDROPDOWN) || (HasArrow(b) && at.x() >= r.right() - kArrow) ||
                       ((b.b.fsStyle & BTNS_DROPDOWN) && !(exStyle_ & TBSTYLE_EX_DRAWDDARROWS));
    if (arrow) {
      NMTOOLBARA nm{};
      nm.iItem = b.b.idCommand;
      nm.tbButton = b.b;
      nm.rcButton = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
      NotifyParent(&nm.hdr, TBN_DROPDOWN);
      return;
    }
    pressed_ = index;
    widget_->update();
  }

  void Release(int index) {
    const int was = pressed_;
    pressed_ = -1;
    widget_->update();
    if (was < 0 || was != index) return;
    Button& b = buttons_[static_cast<size_t>(was)];
    if (b.b.fsStyle & TBSTYLE_CHECK) b.b.fsState ^= TBSTATE_CHECKED;
    HWND parent = GetParent(Hwnd());
    if (parent) PostMessageA(parent, WM_COMMAND, MAKEWPARAM(b.b.idCommand, 0), reinterpret_cast<LPARAM>(Hwnd()));
  }

  bool SetState(UINT id, BYTE bit, bool on) {
    const int i = IndexOf(id);
    if (i < 0) return false;
    BYTE& s = buttons_[static_cast<size_t>(i)].b.fsState;
    const BYTE old = s;
    s = on ? static_cast<BYTE>(s | bit) : static_cast<BYTE>(s & ~bit);
    if (s != old) {
      if (bit == TBSTATE_HIDDEN) Changed();
      else widget_->update();
      Raise(EVENT_OBJECT_STATECHANGE, i + 1);
    }
    return true;
  }

  static QString LabelOf(INT_PTR s) {
    if (!s || IS_INTRESOURCE(reinterpret_cast<const char*>(s))) return {};
    return ToQString(win::AnsiToWide(reinterpret_cast<const char*>(s)));
  }

  bool Insert(int at, const TBBUTTON* from, int count) {
    if (!from || count < 0) return false;
    if (at < 0 || static_cast<size_t>(at) > buttons_.size()) at = static_cast<int>(buttons_.size());
    std::vector<Button> add;
    for (int i = 0; i < count; ++i) {
      Button b;
      b.b = from[i];
      b.text = LabelOf(from[i].iString);
      b.b.iString = 0;
      add.push_back(b);
    }
    buttons_.insert(buttons_.begin() + at, add.begin(), add.end());
    Changed();
    return true;
  }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    const int index = static_cast<int>(wParam);
    const bool validIndex = index >= 0 && static_cast<size_t>(index) < buttons_.size();
    switch (msg) {
      case TB_BUTTONSTRUCTSIZE: return 0;
      case TB_ADDBUTTONSA:
        return Insert(-1, reinterpret_cast<const TBBUTTON*>(lParam), static_cast<int>(wParam));
      case TB_INSERTBUTTONA: return Insert(index, reinterpret_cast<const TBBUTTON*>(lParam), 1);
      case TB_DELETEBUTTON:
        if (!validIndex) return FALSE;
        buttons_.erase(buttons_.begin() + index);
        hotIndex_ = pressed_ = -1;
        Changed();
        return TRUE;
      case TB_BUTTONCOUNT: return static_cast<LRESULT>(buttons_.size());
      case TB_COMMANDTOINDEX: return IndexOf(static_cast<UINT>(wParam));
      case TB_GETBUTTON:
        if (!validIndex || !lParam) return FALSE;
        *reinterpret_cast<TBBUTTON*>(lParam) = buttons_[static_cast<size_t>(index)].b;
        return TRUE;
      case TB_GETITEMRECT:
      case TB_GETRECT: {
        const int i = msg == TB_GETRECT ? IndexOf(static_cast<UINT>(wParam)) : (validIndex ? index : -1);
        if (i < 0 || !lParam) return FALSE;
        const QRect r = Rect(static_cast<size_t>(i));
        *reinterpret_cast<RECT*>(lParam) = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        return !r.isEmpty();
      }
      case TB_SETBUTTONSIZE:
        buttonSize_ = QSize(std::max<int>(1, LOWORD(lParam)), std::max<int>(1, HIWORD(lParam)));
        Changed();
        return TRUE;
      case TB_GETBUTTONSIZE: {
        const int w = buttons_.empty() ? buttonSize_.width() : Width(buttons_.front());
        return MAKELONG(w, Height());
      }
      case TB_SETBITMAPSIZE:
        bitmapSize_ = QSize(LOWORD(lParam), HIWORD(lParam));
        Changed();
        return TRUE;
      case TB_SETBUTTONWIDTH:
        minWidth_ = LOWORD(lParam), maxWidth_ = HIWORD(lParam);
        Changed();
        return TRUE;
      case TB_SETIMAGELIST:
      case TB_SETHOTIMAGELIST: {
        HIMAGELIST& l = msg == TB_SETIMAGELIST ? images_ : hot_;
        HIMAGELIST old = l;
        l = reinterpret_cast<HIMAGELIST>(lParam);
        widget_->update();
        return reinterpret_cast<LRESULT>(old);
      }
      case TB_GETIMAGELIST: return reinterpret_cast<LRESULT>(images_);
      case TB_GETHOTIMAGELIST: return reinterpret_cast<LRESULT>(hot_);
      case TB_SETEXTENDEDSTYLE: {
        const DWORD old = exStyle_;
        exStyle_ = static_cast<DWORD>(lParam);
        Changed();
        return static_cast<LRESULT>(old);
      }
      case TB_GETEXTENDEDSTYLE: return static_cast<LRESULT>(exStyle_);
      case TB_SETSTYLE:
        SetWindowLongA(Hwnd(), GWL_STYLE, static_cast<LONG>((Style() & 0xFFFF0000u) | (static_cast<DWORD>(lParam) & 0xFFFF)));
        widget_->update();
        return 0;
      case TB_GETSTYLE: return static_cast<LRESULT>(Style() & 0xFFFF);
      case TB_SETMAXTEXTROWS:
        textRows_ = static_cast<int>(wParam);
        Changed();
        return TRUE;
      case TB_MOVEBUTTON: {
        const size_t from = static_cast<size_t>(wParam), to = static_cast<size_t>(lParam);
        if (from >= buttons_.size() || to >= buttons_.size()) return FALSE;
        Button b = buttons_[from];
        buttons_.erase(buttons_.begin() + static_cast<std::ptrdiff_t>(from));
        buttons_.insert(buttons_.begin() + static_cast<std::ptrdiff_t>(to), b);
        hotIndex_ = pressed_ = -1;
        Changed();
        return TRUE;
      }
      case TB_HIDEBUTTON: return SetState(static_cast<UINT>(wParam), TBSTATE_HIDDEN, LOWORD(lParam) != 0);
      case TB_ENABLEBUTTON: return SetState(static_cast<UINT>(wParam), TBSTATE_ENABLED, LOWORD(lParam) != 0);
      case TB_CHECKBUTTON: return SetState(static_cast<UINT>(wParam), TBSTATE_CHECKED, LOWORD(lParam) != 0);
      case TB_PRESSBUTTON: return SetState(static_cast<UINT>(wParam), TBSTATE_PRESSED, LOWORD(lParam) != 0);
      case TB_ISBUTTONHIDDEN:
      case TB_ISBUTTONENABLED:
      case TB_ISBUTTONCHECKED:
      case TB_GETSTATE: {
        const int i = IndexOf(static_cast<UINT>(wParam));
        if (i < 0) return msg == TB_GETSTATE ? -1 : 0;
        const BYTE s = buttons_[static_cast<size_t>(i)].b.fsState;
        if (msg == TB_GETSTATE) return s;
        const BYTE bit = msg == TB_ISBUTTONHIDDEN ? TBSTATE_HIDDEN : msg == TB_ISBUTTONENABLED ? TBSTATE_ENABLED : TBSTATE_CHECKED;
        return (s & bit) != 0;
      }
      case TB_SETSTATE: {
        const int i = IndexOf(static_cast<UINT>(wParam));
        if (i < 0) return FALSE;
        buttons_[static_cast<size_t>(i)].b.fsState = static_cast<BYTE>(LOWORD(lParam));
        Changed();
        return TRUE;
      }
      case TB_SETBUTTONINFOA:
      case TB_GETBUTTONINFOA: {
        auto* info = reinterpret_cast<TBBUTTONINFOA*>(lParam);
        if (!info) return msg == TB_SETBUTTONINFOA ? FALSE : -1;
        const int i = (info->dwMask & TBIF_BYINDEX) ? (validIndex ? index : -1) : IndexOf(static_cast<UINT>(wParam));
        if (i < 0) return msg == TB_SETBUTTONINFOA ? FALSE : -1;
        Button& b = buttons_[static_cast<size_t>(i)];
        const DWORD m = info->dwMask;
        if (msg == TB_GETBUTTONINFOA) {
          if (m & TBIF_COMMAND) info->idCommand = b.b.idCommand;
          if (m & TBIF_IMAGE) info->iImage = b.b.iBitmap;
          if (m & TBIF_STATE) info->fsState = b.b.fsState;
          if (m & TBIF_STYLE) info->fsStyle = b.b.fsStyle;
          if (m & TBIF_LPARAM) info->lParam = b.b.dwData;
          if (m & TBIF_SIZE) info->cx = static_cast<WORD>(Width(b));
          if ((m & TBIF_TEXT) && info->pszText && info->cchText > 0)
            CopyText(b.text, reinterpret_cast<LPARAM>(info->pszText), static_cast<WPARAM>(info->cchText), false);
          return i;
        }
        if (m & TBIF_COMMAND) b.b.idCommand = info->idCommand;
        if (m & TBIF_IMAGE) b.b.iBitmap = info->iImage;
        if (m & TBIF_STATE) b.b.fsState = info->fsState;
        if (m & TBIF_STYLE) b.b.fsStyle = info->fsStyle;
        if (m & TBIF_LPARAM) b.b.dwData = info->lParam;
        if (m & TBIF_TEXT) b.text = LabelOf(reinterpret_cast<INT_PTR>(info->pszText));
        Changed();
        return TRUE;
      }
      case TB_SETTOOLTIPS:
        tips_ = reinterpret_cast<HWND>(wParam);
        return 0;
      case TB_GETTOOLTIPS: return reinterpret_cast<LRESULT>(tips_);
      case TB_AUTOSIZE: return 0;
      default:
        return Control::Proc(msg, wParam, lParam);
    }
  }
};

void ToolBarWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!(control_->Style() & TBSTYLE_TRANSPARENT)) p.fillRect(rect(), palette().button());
  const bool labels = control_->Labels();
  for (size_t i = 0; i < control_->buttons_.size(); ++i) {
    const Button& b = control_->buttons_[i];
    const QRect r = control_->Rect(i);
    if (r.isEmpty()) continue;
    if (b.b.fsStyle & BTNS_SEP) {
      p.setPen(palette().mid().color());
      p.drawLine(r.center().x(), r.top() + 3, r.center().x(), r.bottom() - 3);
      continue;
    }
    const bool enabled = (b.b.fsState & TBSTATE_ENABLED) != 0;
    const bool hot = static_cast<int>(i) == control_->hotIndex_ && enabled;
    const bool down = static_cast<int>(i) == control_->pressed_ || (b.b.fsState & (TBSTATE_CHECKED | TBSTATE_PRESSED));
    const bool flat = (control_->Style() & TBSTYLE_FLAT) != 0;
    if (down || hot || !flat) {
      p.setPen(down ? palette().dark().color() : palette().light().color());
      p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    const bool arrow = control_->HasArrow(b);
    const QRect face = arrow ? r.adjusted(0, 0, -kArrow, 0) : r;
    HIMAGELIST list = hot && control_->hot_ ? control_->hot_ : control_->images_;
    if (const QPixmap* img = ImageListImage(list, b.b.iBitmap)) {
      const int x = face.left() + (face.width() - img->width()) / 2;
      const int y = labels ? face.top() + 3 : face.top() + (face.height() - img->height()) / 2;
      p.setOpacity(enabled ? 1.0 : 0.4);
      p.drawPixmap(x + (down ? 1 : 0), y + (down ? 1 : 0), *img);
      p.setOpacity(1.0);
    }
    if (labels && !b.text.isEmpty()) {
      p.setPen(enabled ? palette().buttonText().color() : palette().mid().color());
      const QRect text(face.left() + 2, face.top() + control_->bitmapSize_.height() + 4, face.width() - 4,
                       face.height() - control_->bitmapSize_.height() - 5);
      p.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                 QFontMetrics(font()).elidedText(b.text, Qt::ElideRight, text.width()));
    }
    if (arrow) {
      const int cx = r.right() - kArrow / 2, cy = r.center().y();
      const QPoint tri[3] = {QPoint(cx - 3, cy - 1), QPoint(cx + 3, cy - 1), QPoint(cx, cy + 2)};
      p.setPen(Qt::NoPen);
      p.setBrush(enabled ? palette().buttonText() : palette().mid());
      p.drawPolygon(tri, 3);
      p.setBrush(Qt::NoBrush);
      if (hot) {
        p.setPen(palette().mid().color());
        p.drawLine(r.right() - kArrow, r.top() + 2, r.right() - kArrow, r.bottom() - 2);
      }
    }
  }
}

void ToolBarWidget::mouseMoveEvent(QMouseEvent* e) { control_->SetHot(control_->IndexAt(e->position().toPoint())); }
void ToolBarWidget::leaveEvent(QEvent*) { control_->SetHot(-1); }
void ToolBarWidget::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) control_->Press(control_->IndexAt(e->position().toPoint()), e->position().toPoint());
}
void ToolBarWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) control_->Release(control_->IndexAt(e->position().toPoint()));
}

}  // namespace

Control* MakeToolBar(HWND hwnd, const CREATESTRUCTW& cs) { return new ToolBarControl(hwnd, cs); }

}  // namespace zelora::mfc
