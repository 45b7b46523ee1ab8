// "ComboLBox": the list of a drop-down combo box as a window of its own. The combo box makes it at its
// creation, hidden, a pop-up (its parent at creation) owned by the combo box; it is shown below the combo box while the combo box's
// Qt pop-up is open (so the window's show and hide events mark the list opening and closing) and answers
// the list box's reading messages from the combo box's items, its current item being the one the open list
// has the cursor on. Moving that cursor raises the list's selection and focus events for the item.
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <algorithm>

#include "Control.h"
#include "win/text.h"

namespace zelora::mfc {
namespace {

class ComboListControl;

// Follows the combo box's pop-up being shown and hidden.
class PopupWatch : public QObject {
 public:
  PopupWatch(ComboListControl* list, QObject* parent) : QObject(parent), list_(list) {}
  bool eventFilter(QObject*, QEvent* e) override;

 private:
  ComboListControl* list_;
};

class ComboListControl : public Control {
 public:
  ComboListControl(HWND hwnd, const CREATESTRUCTW& cs) : Control(hwnd, cs) {
    comboHwnd_ = cs.hwndParent;
    Control* owner = Control::Of(cs.hwndParent);
    combo_ = owner ? qobject_cast<QComboBox*>(owner->Widget()) : nullptr;
    if (!combo_) return;  // made by anyone but a combo box: an empty list
    QAbstractItemView* view = combo_->view();
    watch_ = new PopupWatch(this, view->window());
    view->window()->installEventFilter(watch_);
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, watch_,
                     [this](const QModelIndex& now) {
                       if (!now.isValid() || !IsWindowVisible(Hwnd())) return;
                       Raise(EVENT_OBJECT_FOCUS, now.row() + 1);
                       Raise(EVENT_OBJECT_SELECTION, now.row() + 1);
                     });
  }
  ~ComboListControl() override {
    if (watch_) {
      watch_->parent()->removeEventFilter(watch_);
      delete watch_.data();
    }
  }

  // The pop-up opened or closed: the window follows, below the combo box.
  void PopupShown(bool shown) {
    if (shown && IsWindow(comboHwnd_)) {
      RECT r{};
      GetWindowRect(comboHwnd_, &r);
      const int rows = std::clamp(combo_->count(), 1, combo_->maxVisibleItems());
      const int height = rows * std::max(1, combo_->view()->sizeHintForRow(0)) + 2;
      SetWindowPos(Hwnd(), HWND_TOP, r.left, r.bottom, r.right - r.left, height, SWP_NOACTIVATE);
    }
    ShowWindow(Hwnd(), shown ? SW_SHOWNA : SW_HIDE);
  }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    const int count = combo_ ? combo_->count() : 0;
    const int index = static_cast<int>(wParam);
    const bool valid = index >= 0 && index < count;
    switch (msg) {
      case LB_GETCOUNT: return count;
      case LB_GETTEXT: return valid ? CopyText(combo_->itemText(index), lParam, 0x7FFFFFFF, false) : LB_ERR;
      case LB_GETTEXTLEN:
        return valid ? static_cast<LRESULT>(win::WideToAnsi(FromQString(combo_->itemText(index))).size()) : LB_ERR;
      case LB_GETITEMDATA: return valid ? combo_->itemData(index).toLongLong() : LB_ERR;
      case LB_GETCURSEL:
      case LB_GETCARETINDEX: return Current();
      case LB_GETSEL: return valid ? (index == Current() ? 1 : 0) : LB_ERR;
      case LB_SETCURSEL:
      case LB_SETCARETINDEX:
        if (!valid) return LB_ERR;
        if (IsWindowVisible(Hwnd())) combo_->view()->setCurrentIndex(combo_->model()->index(index, 0));
        else combo_->setCurrentIndex(index);
        return index;
      case LB_GETITEMRECT: {
        if (!valid || !lParam) return LB_ERR;
        const QRect row = combo_->view()->visualRect(combo_->model()->index(index, 0));
        *reinterpret_cast<RECT*>(lParam) = RECT{row.left(), row.top(), row.left() + row.width(), row.top() + row.height()};
        return 0;
      }
      case WM_GETDLGCODE: return DLGC_WANTARROWS;
      default: return Control::Proc(msg, wParam, lParam);
    }
  }

 private:
  // The open list's cursor, else the combo box's current item.
  int Current() const {
    if (!combo_) return LB_ERR;
    if (IsWindowVisible(Hwnd())) {
      const QModelIndex at = combo_->view()->currentIndex();
      if (at.isValid()) return at.row();
    }
    return combo_->currentIndex() >= 0 ? combo_->currentIndex() : LB_ERR;
  }

  HWND comboHwnd_;
  QPointer<QComboBox> combo_;
  QPointer<PopupWatch> watch_;
};

bool PopupWatch::eventFilter(QObject*, QEvent* e) {
  if (e->type() == QEvent::Show || e->type() == QEvent::Hide) list_->PopupShown(e->type() == QEvent::Show);
  return false;
}

}  // namespace

Control* MakeComboList(HWND hwnd, const CREATESTRUCTW& cs) { return new ComboListControl(hwnd, cs); }

}  // namespace zelora::mfc
