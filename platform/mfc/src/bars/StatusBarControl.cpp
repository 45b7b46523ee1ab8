// "msctls_statusbar32": a row of panes, each with its text, drawn sunken; a pane's right edge is given by
// SB_SETPARTS (-1: the bar's right edge).
#include <QPainter>
#include <QStyle>
#include <QWidget>
#include <vector>

#include "Control.h"
#include "mfc/Bars.h"
#include "win/text.h"

namespace zelora::mfc {
namespace {

class StatusBarControl;

class StatusBarWidget : public QWidget {
 public:
  StatusBarWidget(StatusBarControl* control, QWidget* parent) : QWidget(parent), control_(control) {}

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  StatusBarControl* control_;
};

class StatusBarControl : public Control {
 public:
  StatusBarControl(HWND hwnd, const CREATESTRUCTW& cs) : Control(hwnd, cs) {
    widget_ = new StatusBarWidget(this, ParentWidget(cs.hwndParent));
    rights_ = {-1};
    texts_.resize(1);
    SetWidget(widget_);
  }

  // The rectangle of a pane in the bar.
  QRect PartRect(size_t i) const {
    const int left = i == 0 ? 0 : Right(i - 1);
    return QRect(left, 2, std::max(0, Right(i) - left - 2), std::max(0, widget_->height() - 3));
  }
  size_t Count() const { return rights_.size(); }
  const QString& Text(size_t i) const { return texts_[i]; }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    const size_t part = static_cast<size_t>(LOBYTE(LOWORD(wParam)));
    switch (msg) {
      case SB_SETPARTS: {
        const int n = static_cast<int>(wParam);
        if (n <= 0 || n > 255 || !lParam) return FALSE;
        const int* r = reinterpret_cast<const int*>(lParam);
        rights_.assign(r, r + n);
        texts_.resize(static_cast<size_t>(n));
        widget_->update();
        return TRUE;
      }
      case SB_GETPARTS: {
        const int n = static_cast<int>(wParam);
        if (lParam)
          for (int i = 0; i < n && static_cast<size_t>(i) < rights_.size(); ++i)
            reinterpret_cast<int*>(lParam)[i] = rights_[static_cast<size_t>(i)];
        return static_cast<LRESULT>(rights_.size());
      }
      case SB_SETTEXTA:
        if (part >= texts_.size()) return FALSE;
        texts_[part] = TextOf(lParam, /*wide=*/false);
        if (part == 0) MirrorText(texts_[0]);
        widget_->update();
        Raise(EVENT_OBJECT_NAMECHANGE);
        return TRUE;
      case SB_GETTEXTA:
        if (part >= texts_.size()) return 0;
        return CopyText(texts_[part], lParam, 0x7FFFFFFF, false);
      case SB_GETTEXTLENGTHA:
        if (part >= texts_.size()) return 0;
        return static_cast<LRESULT>(win::WideToAnsi(FromQString(texts_[part])).size());
      case SB_GETRECT: {
        if (part >= rights_.size() || !lParam) return FALSE;
        const QRect q = PartRect(part);
        *reinterpret_cast<RECT*>(lParam) = RECT{q.left(), q.top(), q.right() + 1, q.bottom() + 1};
        return TRUE;
      }
      default:
        return Control::Proc(msg, wParam, lParam);
    }
  }

 protected:
  void SetText(const QString& text) override {
    texts_[0] = text;
    widget_->update();
  }

 private:
  int Right(size_t i) const {
    const int r = rights_[i];
    return r < 0 || r > widget_->width() ? widget_->width() : r;
  }

  StatusBarWidget* widget_;
  std::vector<int> rights_;
  std::vector<QString> texts_;
};

void StatusBarWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  p.setPen(palette().mid().color());
  p.drawLine(0, 0, width(), 0);
  for (size_t i = 0; i < control_->Count(); ++i) {
    const QRect r = control_->PartRect(i);
    p.setPen(palette().mid().color());
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(palette().windowText().color());
    p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, control_->Text(i));
  }
}

}  // namespace

Control* MakeStatusBar(HWND hwnd, const CREATESTRUCTW& cs) { return new StatusBarControl(hwnd, cs); }

}  // namespace zelora::mfc
