// "msctls_trackbar32": a position between a minimum and a maximum over QSlider. The user's moves reach the
// parent as WM_HSCROLL (WM_VSCROLL for a vertical bar) with TB_THUMBPOSITION and TB_ENDTRACK; every change of
// the position raises a value change. TBM_GETCHANNELRECT and TBM_GETTHUMBRECT give the groove and the thumb
// as the style draws them.
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include "Control.h"

namespace zelora::mfc {
namespace {

class TrackBarControl : public Control {
 public:
  TrackBarControl(HWND hwnd, const CREATESTRUCTW& cs) : Control(hwnd, cs) {
    slider_ = new QSlider((cs.style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, ParentWidget(cs.hwndParent));
    slider_->setRange(0, 100);
    slider_->setSingleStep(1);
    slider_->setPageStep(20);
    QObject::connect(slider_, &QSlider::valueChanged, slider_, [this](int pos) {
      Raise(EVENT_OBJECT_VALUECHANGE);
      if (Updating()) return;
      Scroll(TB_THUMBPOSITION, pos);
      Scroll(TB_ENDTRACK, 0);
    });
    SetWidget(slider_);
  }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_GETDLGCODE) return DLGC_WANTARROWS;
    if (msg < TBM_GETPOS || msg > TBM_GETCHANNELRECT) return Control::Proc(msg, wParam, lParam);  // keys come back here
    Updating_ u(this);  // changes by message tell the parent nothing
    const int value = static_cast<int>(lParam);
    switch (msg) {
      case TBM_GETPOS: return slider_->value();
      case TBM_GETRANGEMIN: return slider_->minimum();
      case TBM_GETRANGEMAX: return slider_->maximum();
      case TBM_SETPOS: slider_->setValue(value); return 0;
      case TBM_SETRANGE: slider_->setRange(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))); return 0;
      case TBM_SETRANGEMIN: slider_->setMinimum(value); return 0;
      case TBM_SETRANGEMAX: slider_->setMaximum(value); return 0;
      case TBM_SETPAGESIZE: {
        const int old = slider_->pageStep();
        slider_->setPageStep(value);
        return old;
      }
      case TBM_GETPAGESIZE: return slider_->pageStep();
      case TBM_SETLINESIZE: {
        const int old = slider_->singleStep();
        slider_->setSingleStep(value);
        return old;
      }
      case TBM_GETLINESIZE: return slider_->singleStep();
      case TBM_GETTHUMBRECT:
      case TBM_GETCHANNELRECT: {
        if (!lParam) return 0;
        QStyleOptionSlider option;
        option.initFrom(slider_);
        option.orientation = slider_->orientation();
        option.minimum = slider_->minimum();
        option.maximum = slider_->maximum();
        option.sliderPosition = option.sliderValue = slider_->value();
        option.singleStep = slider_->singleStep();
        option.pageStep = slider_->pageStep();
        const QRect r = slider_->style()->subControlRect(
            QStyle::CC_Slider, &option, msg == TBM_GETTHUMBRECT ? QStyle::SC_SliderHandle : QStyle::SC_SliderGroove,
            slider_);
        *reinterpret_cast<RECT*>(lParam) = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        return 0;
      }
      default: return Control::Proc(msg, wParam, lParam);
    }
  }

 private:
  void Scroll(WORD code, int pos) {
    HWND parent = GetParent(Hwnd());
    if (!parent) return;
    const UINT msg = (Style() & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    SendMessageA(parent, msg, MAKEWPARAM(code, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(Hwnd()));
  }

  QSlider* slider_;
};

}  // namespace

Control* MakeTrackBar(HWND hwnd, const CREATESTRUCTW& cs) { return new TrackBarControl(hwnd, cs); }

}  // namespace zelora::mfc
