// "ReBarWindow32": bands in rows, each with an optional gripper and label and a child window that the band
// takes as its own child and places; a band with RBBS_BREAK starts a row, and the last band of a row takes
// the rest of its width. The bar's height is the sum of its rows'.
#include <QFontMetrics>
#include <QPainter>
#include <QWidget>
#include <vector>

#include "Control.h"
#include "mfc/Bars.h"
#include "win/text.h"

namespace zelora::mfc {
namespace {

constexpr int kGripper = 10;
constexpr int kRowPad = 4;

struct Band {
  REBARBANDINFOA info{};
  QString text;
  QRect rect;  // the band in the bar
  int header = 0;
};

class ReBarControl;

class ReBarWidget : public QWidget {
 public:
  ReBarWidget(ReBarControl* control, QWidget* parent) : QWidget(parent), control_(control) {}

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  ReBarControl* control_;
};

class ReBarControl : public Control {
 public:
  ReBarControl(HWND hwnd, const CREATESTRUCTW& cs) : Control(hwnd, cs) {
    widget_ = new ReBarWidget(this, ParentWidget(cs.hwndParent));
    SetWidget(widget_);
  }

  std::vector<Band> bands_;
  ReBarWidget* widget_;
  int height_ = 0;
  int rows_ = 0;

  bool Gripper(const Band& b) const {
    if (b.info.fStyle & (RBBS_NOGRIPPER | RBBS_FIXEDSIZE)) return false;
    return (b.info.fStyle & RBBS_GRIPPERALWAYS) || bands_.size() > 1;
  }

  void Layout() {
    const int width = std::max(widget_->width(), 1);
    const QFontMetrics fm(widget_->font());
    int top = 0;
    rows_ = 0;
    size_t rowStart = 0;
    auto finishRow = [&](size_t end) {
      if (end <= rowStart) return;
      int h = 0;
      for (size_t i = rowStart; i < end; ++i) {
        const Band& b = bands_[i];
        h = std::max(h, static_cast<int>(b.info.cyMinChild));
        if (!b.text.isEmpty()) h = std::max(h, fm.height());
      }
      h += kRowPad;
      // The row's room left over goes to its last band that may change size, so that a fixed-size band at
      // the end of the row (the busy animation) keeps its size and the band before it is not cut short.
      size_t grows = end - 1;
      for (size_t i = end; i-- > rowStart;)
        if (!(bands_[i].info.fStyle & RBBS_FIXEDSIZE)) {
          grows = i;
          break;
        }
      std::vector<int> widths;
      int used = 0;
      for (size_t i = rowStart; i < end; ++i) {
        Band& b = bands_[i];
        b.header = (Gripper(b) ? kGripper : 2) + (b.text.isEmpty() ? 0 : fm.horizontalAdvance(b.text) + 6);
        int w = static_cast<int>(b.info.cx ? b.info.cx : b.info.cxIdeal);
        w = std::max(w, static_cast<int>(b.info.cxMinChild) + b.header);
        widths.push_back(w);
        used += w;
      }
      if (used < width) widths[grows - rowStart] += width - used;
      int x = 0;
      for (size_t i = rowStart; i < end; ++i) {
        Band& b = bands_[i];
        const int w = widths[i - rowStart];
        b.rect = QRect(x, top, w, h);
        x += w;
        PlaceChild(b);
      }
      top += h;
      ++rows_;
    };
    for (size_t i = 0; i < bands_.size(); ++i) {
      if (bands_[i].info.fStyle & RBBS_HIDDEN) continue;
      if (i > rowStart && (bands_[i].info.fStyle & RBBS_BREAK)) {
        finishRow(i);
        rowStart = i;
      }
    }
    finishRow(bands_.size());
    height_ = top;
    widget_->update();
  }

  void PlaceChild(const Band& b) {
    HWND child = b.info.hwndChild;
    if (!child || !IsWindow(child)) return;
    const int h = std::max<int>(static_cast<int>(b.info.cyMinChild), 1);
    const int y = b.rect.top() + (b.rect.height() - h) / 2;
    MoveWindow(child, b.rect.left() + b.header, y, std::max(b.rect.width() - b.header - 2, 1), h, TRUE);
  }

  void Adopt(Band& b) {
    HWND child = b.info.hwndChild;
    if (!child || !IsWindow(child)) return;
    if (GetParent(child) != Hwnd()) SetParent(child, Hwnd());
    if (QWidget* w = WindowWidget(child); w && w->parentWidget() != widget_) w->setParent(widget_);
    ShowWindow(child, (b.info.fStyle & RBBS_HIDDEN) ? SW_HIDE : SW_SHOW);
    if (QWidget* w = WindowWidget(child)) w->setVisible(!(b.info.fStyle & RBBS_HIDDEN));
  }

  void Take(Band& b, const REBARBANDINFOA& in) {
    const UINT m = in.fMask;
    if (m & RBBIM_STYLE) b.info.fStyle = in.fStyle;
    if (m & RBBIM_TEXT) b.text = in.lpText ? ToQString(win::AnsiToWide(in.lpText)) : QString();
    if (m & RBBIM_CHILD) b.info.hwndChild = in.hwndChild;
    if (m & RBBIM_CHILDSIZE) {
      b.info.cxMinChild = in.cxMinChild;
      b.info.cyMinChild = in.cyMinChild;
    }
    if (m & RBBIM_SIZE) b.info.cx = in.cx;
    if (m & RBBIM_IDEALSIZE) b.info.cxIdeal = in.cxIdeal;
    if (m & RBBIM_ID) b.info.wID = in.wID;
    if (m & RBBIM_COLORS) b.info.clrFore = in.clrFore, b.info.clrBack = in.clrBack;
    if (m & RBBIM_BACKGROUND) b.info.hbmBack = in.hbmBack;
    if (m & RBBIM_IMAGE) b.info.iImage = in.iImage;
    b.info.lParam = in.lParam;
  }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    const size_t index = static_cast<size_t>(wParam);
    switch (msg) {
      case RB_INSERTBANDA: {
        const auto* in = reinterpret_cast<const REBARBANDINFOA*>(lParam);
        if (!in) return FALSE;
        Band b;
        Take(b, *in);
        const size_t at = static_cast<int>(wParam) < 0 || index > bands_.size() ? bands_.size() : index;
        bands_.insert(bands_.begin() + static_cast<std::ptrdiff_t>(at), b);
        Adopt(bands_[at]);
        Layout();
        Raise(EVENT_OBJECT_REORDER);
        return TRUE;
      }
      case RB_DELETEBAND: {
        if (index >= bands_.size()) return FALSE;
        HWND child = bands_[index].info.hwndChild;
        bands_.erase(bands_.begin() + static_cast<std::ptrdiff_t>(index));
        if (child && IsWindow(child)) ShowWindow(child, SW_HIDE);
        Layout();
        Raise(EVENT_OBJECT_REORDER);
        return TRUE;
      }
      case RB_SETBANDINFOA: {
        const auto* in = reinterpret_cast<const REBARBANDINFOA*>(lParam);
        if (!in || index >= bands_.size()) return FALSE;
        Take(bands_[index], *in);
        Adopt(bands_[index]);
        Layout();
        return TRUE;
      }
      case RB_GETBANDINFOA: {
        auto* out = reinterpret_cast<REBARBANDINFOA*>(lParam);
        if (!out || index >= bands_.size()) return FALSE;
        const Band& b = bands_[index];
        const UINT m = out->fMask;
        if (m & RBBIM_STYLE) out->fStyle = b.info.fStyle;
        if (m & RBBIM_CHILD) out->hwndChild = b.info.hwndChild;
        if (m & RBBIM_CHILDSIZE) out->cxMinChild = b.info.cxMinChild, out->cyMinChild = b.info.cyMinChild;
        if (m & RBBIM_SIZE) out->cx = static_cast<UINT>(b.rect.width());
        if (m & RBBIM_IDEALSIZE) out->cxIdeal = b.info.cxIdeal;
        if (m & RBBIM_ID) out->wID = b.info.wID;
        if ((m & RBBIM_TEXT) && out->lpText && out->cch > 0)
          CopyText(b.text, reinterpret_cast<LPARAM>(out->lpText), out->cch, false);
        return TRUE;
      }
      case RB_GETBANDCOUNT: return static_cast<LRESULT>(bands_.size());
      case RB_GETROWCOUNT: return rows_;
      case RB_GETBARHEIGHT: return height_;
      case RB_GETROWHEIGHT: return index < bands_.size() ? bands_[index].rect.height() : 0;
      case RB_GETRECT: {
        if (index >= bands_.size() || !lParam) return FALSE;
        const QRect r = bands_[index].rect;
        *reinterpret_cast<RECT*>(lParam) = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        return TRUE;
      }
      case WM_SIZE: {
        const LRESULT r = Control::Proc(msg, wParam, lParam);
        Layout();
        return r;
      }
      case WM_NOTIFY:
      case WM_COMMAND:
        // The bands' children talk to the bar's owner.
        if (HWND parent = GetParent(Hwnd())) return SendMessageA(parent, msg, wParam, lParam);
        return 0;
      default:
        return Control::Proc(msg, wParam, lParam);
    }
  }
};

void ReBarWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().button());
  const bool borders = (control_->Style() & RBS_BANDBORDERS) != 0;
  for (const Band& b : control_->bands_) {
    if (b.info.fStyle & RBBS_HIDDEN) continue;
    const QRect r = b.rect;
    if (borders) {
      p.setPen(palette().mid().color());
      p.drawLine(r.right(), r.top() + 1, r.right(), r.bottom() - 1);
      p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }
    int x = r.left() + 2;
    if (control_->Gripper(b)) {
      p.setPen(palette().dark().color());
      for (int y = r.top() + 4; y < r.bottom() - 3; y += 3) p.drawPoint(x + 2, y);
      p.setPen(palette().light().color());
      for (int y = r.top() + 4; y < r.bottom() - 3; y += 3) p.drawPoint(x + 3, y + 1);
      x += kGripper - 2;
    }
    if (!b.text.isEmpty()) {
      p.setPen(palette().buttonText().color());
      p.drawText(QRect(x, r.top(), r.width(), r.height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, b.text);
    }
  }
}

}  // namespace

Control* MakeReBar(HWND hwnd, const CREATESTRUCTW& cs) { return new ReBarControl(hwnd, cs); }

}  // namespace zelora::mfc
