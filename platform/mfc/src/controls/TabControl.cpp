// "SysTabControl32" over QTabBar: a row of tabs with texts and item data, one of them current. The area below
// the tabs is left to the parent (a property sheet places its pages there). Changing the current tab by the
// user or by TCM_SETCURFOCUS asks the parent first (TCN_SELCHANGING) and tells it after (TCN_SELCHANGE);
// TCM_SETCURSEL tells it nothing. Every change of the current tab raises a selection event for its tab.
#include <QTabBar>
#include <algorithm>
#include <QVBoxLayout>

#include "Control.h"

namespace zelora::mfc {
namespace {

class TabControl : public Control {
 public:
  TabControl(HWND hwnd, const CREATESTRUCTW& cs) : Control(hwnd, cs) {
    box_ = new QWidget(ParentWidget(cs.hwndParent));
    auto* layout = new QVBoxLayout(box_);
    layout->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabBar(box_);
    tabs_->setExpanding(false);
    layout->addWidget(tabs_);
    layout->addStretch(1);
    QObject::connect(tabs_, &QTabBar::currentChanged, tabs_, [this](int index) {
      if (index < 0) return;
      Raise(EVENT_OBJECT_SELECTION, index + 1);
      if (GetFocus() == Hwnd()) Raise(EVENT_OBJECT_FOCUS, index + 1);
      if (Updating()) return;
      NMHDR hdr{};
      NotifyParent(&hdr, TCN_SELCHANGE);
    });
    SetWidget(box_, tabs_);
  }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_GETDLGCODE) return DLGC_WANTARROWS;
    if (msg < TCM_FIRST || msg > TCM_INSERTITEMW) return Control::Proc(msg, wParam, lParam);
    Updating_ u(this);  // changes by message notify nobody, but TCM_SETCURFOCUS
    const int count = tabs_->count();
    const int index = static_cast<int>(wParam);
    const bool valid = index >= 0 && index < count;
    switch (msg) {
      case TCM_GETITEMCOUNT: return count;
      case TCM_INSERTITEMA:
      case TCM_INSERTITEMW: {
        if (!lParam || index < 0) return -1;
        const bool wide = msg == TCM_INSERTITEMW;
        const auto* item = reinterpret_cast<const TCITEMA*>(lParam);  // the two forms share their layout
        const int at = tabs_->insertTab(std::min(index, count), (item->mask & TCIF_TEXT)
                                                                    ? TextOf(reinterpret_cast<LPARAM>(item->pszText), wide)
                                                                    : QString());
        tabs_->setTabData(at, static_cast<qlonglong>((item->mask & TCIF_PARAM) ? item->lParam : 0));
        return at;
      }
      case TCM_GETITEMA:
      case TCM_GETITEMW: {
        if (!valid || !lParam) return FALSE;
        auto* item = reinterpret_cast<TCITEMA*>(lParam);
        if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
          CopyText(tabs_->tabText(index), reinterpret_cast<LPARAM>(item->pszText), static_cast<WPARAM>(item->cchTextMax),
                   msg == TCM_GETITEMW);
        }
        if (item->mask & TCIF_PARAM) item->lParam = static_cast<LPARAM>(tabs_->tabData(index).toLongLong());
        if (item->mask & TCIF_IMAGE) item->iImage = -1;
        return TRUE;
      }
      case TCM_SETITEMA:
      case TCM_SETITEMW: {
        if (!valid || !lParam) return FALSE;
        const auto* item = reinterpret_cast<const TCITEMA*>(lParam);
        if (item->mask & TCIF_TEXT) {
          tabs_->setTabText(index, TextOf(reinterpret_cast<LPARAM>(item->pszText), msg == TCM_SETITEMW));
          Raise(EVENT_OBJECT_NAMECHANGE, index + 1);
        }
        if (item->mask & TCIF_PARAM) tabs_->setTabData(index, static_cast<qlonglong>(item->lParam));
        return TRUE;
      }
      case TCM_DELETEITEM:
        if (!valid) return FALSE;
        tabs_->removeTab(index);
        Raise(EVENT_OBJECT_REORDER);
        return TRUE;
      case TCM_DELETEALLITEMS:
        while (tabs_->count() > 0) tabs_->removeTab(0);
        Raise(EVENT_OBJECT_REORDER);
        return TRUE;
      case TCM_GETCURSEL:
      case TCM_GETCURFOCUS: return tabs_->currentIndex();
      case TCM_SETCURSEL: {
        const int old = tabs_->currentIndex();
        if (!valid) return -1;
        tabs_->setCurrentIndex(index);
        return old;
      }
      case TCM_SETCURFOCUS: {  // as the user would: the parent may keep the current tab
        if (!valid || index == tabs_->currentIndex()) return 0;
        NMHDR hdr{};
        if (NotifyParent(&hdr, TCN_SELCHANGING)) return 0;
        tabs_->setCurrentIndex(index);
        NotifyParent(&hdr, TCN_SELCHANGE);
        return 0;
      }
      case TCM_GETITEMRECT: {
        if (!valid || !lParam) return FALSE;
        const QRect r = tabs_->tabRect(index).translated(tabs_->pos());
        *reinterpret_cast<RECT*>(lParam) = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        return TRUE;
      }
      case TCM_ADJUSTRECT: {  // FALSE: the display area of a window rectangle; TRUE: the other way round
        if (!lParam) return 0;
        auto* r = reinterpret_cast<RECT*>(lParam);
        const int band = tabs_->sizeHint().height();
        r->top += wParam ? -band : band;
        return 0;
      }
      default: return Control::Proc(msg, wParam, lParam);
    }
  }

 private:
  QWidget* box_;
  QTabBar* tabs_;
};

}  // namespace

Control* MakeTabControl(HWND hwnd, const CREATESTRUCTW& cs) { return new TabControl(hwnd, cs); }

}  // namespace zelora::mfc
