// "ListBox" over QListWidget: strings with item data, single or multiple selection, prefix search, item from
// point, caret index and horizontal extent. With LBS_NOTIFY the user's changes send LBN_ notifications.
#include <QListWidget>
#include <QScrollBar>

#include "Control.h"
#include "win/text.h"

namespace zelora::mfc {
namespace {

class ListBoxControl : public Control {
 public:
  ListBoxControl(HWND hwnd, const CREATESTRUCTW& cs) : Control(hwnd, cs) {
    list_ = new QListWidget(ParentWidget(cs.hwndParent));
    const DWORD style = static_cast<DWORD>(cs.style);
    list_->setSelectionMode((style & LBS_EXTENDEDSEL) ? QAbstractItemView::ExtendedSelection
                            : (style & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                        : QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    QObject::connect(list_, &QListWidget::itemSelectionChanged, list_, [this] {
      const int row = list_->currentRow();
      if (row >= 0) Raise(EVENT_OBJECT_SELECTION, row + 1);
      if (!Updating() && (Style() & LBS_NOTIFY)) Notify(LBN_SELCHANGE);
    });
    QObject::connect(list_, &QListWidget::currentRowChanged, list_, [this](int row) {
      if (row >= 0 && list_->hasFocus()) Raise(EVENT_OBJECT_FOCUS, row + 1);
    });
    QObject::connect(list_, &QListWidget::itemDoubleClicked, list_, [this] {
      if (Style() & LBS_NOTIFY) Notify(LBN_DBLCLK);
    });
    SetFocusCodes(LBN_SETFOCUS, LBN_KILLFOCUS, LBS_NOTIFY);
    SetWidget(list_);
  }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    const int count = list_->count();
    const int index = static_cast<int>(wParam);
    auto valid = [&](int i) { return i >= 0 && i < count; };
    // The user's keys move the selection as the user does with the mouse, and the parent hears of it.
    if (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) return Control::Proc(msg, wParam, lParam);
    Updating_ u(this);  // changes by messages notify nobody
    switch (msg) {
      case LB_ADDSTRING: return Insert(-1, TextOf(lParam, /*wide=*/false), /*add=*/true);
      case LB_INSERTSTRING: return Insert(index, TextOf(lParam, /*wide=*/false), /*add=*/false);
      case LB_DELETESTRING:
        if (!valid(index)) return LB_ERR;
        delete list_->takeItem(index);
        return list_->count();
      case LB_RESETCONTENT: list_->clear(); return 0;
      case LB_GETCOUNT: return count;
      case LB_GETTEXT: return valid(index) ? CopyText(list_->item(index)->text(), lParam, 0x7FFFFFFF, false) : LB_ERR;
      case LB_GETTEXTLEN:
        return valid(index) ? static_cast<LRESULT>(win::WideToAnsi(FromQString(list_->item(index)->text())).size()) : LB_ERR;
      case LB_SETCURSEL:
        if (!valid(index)) {
          list_->clearSelection();
          list_->setCurrentRow(-1);
          return index == -1 ? 0 : LB_ERR;
        }
        list_->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
        list_->scrollToItem(list_->item(index));
        return index;
      case LB_GETCURSEL:
        if (list_->selectionMode() != QAbstractItemView::SingleSelection) return list_->currentRow();
        return list_->selectedItems().isEmpty() ? LB_ERR : list_->row(list_->selectedItems().first());
      case LB_SETSEL: {
        const int i = static_cast<int>(lParam);
        if (i == -1) {
          for (int k = 0; k < count; ++k) list_->item(k)->setSelected(wParam != 0);
          return 0;
        }
        if (!valid(i)) return LB_ERR;
        list_->item(i)->setSelected(wParam != 0);
        // The first item selected holds the caret until the user moves it, so that the list taking the focus
        // does not put the caret on its first item instead.
        if (wParam && list_->currentRow() < 0) list_->setCurrentRow(i, QItemSelectionModel::NoUpdate);
        return 0;
      }
      case LB_GETSEL: return valid(index) ? (list_->item(index)->isSelected() ? 1 : 0) : LB_ERR;
      case LB_GETSELCOUNT: return static_cast<LRESULT>(list_->selectedItems().size());
      case LB_GETSELITEMS: {
        auto* out = reinterpret_cast<int*>(lParam);
        int n = 0;
        for (int k = 0; k < count && n < index; ++k)
          if (list_->item(k)->isSelected()) out[n++] = k;
        return n;
      }
      case LB_FINDSTRING:
      case LB_FINDSTRINGEXACT:
        return FindListItem(count, [this](int i) { return list_->item(i)->text(); }, index,
                            TextOf(lParam, /*wide=*/false), msg == LB_FINDSTRINGEXACT);
      case LB_SELECTSTRING: {
        const int i = FindListItem(count, [this](int k) { return list_->item(k)->text(); }, index,
                                   TextOf(lParam, /*wide=*/false), /*exact=*/false);
        if (i >= 0) list_->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
        return i;
      }
      case LB_GETITEMDATA: return valid(index) ? list_->item(index)->data(Qt::UserRole).toLongLong() : LB_ERR;
      case LB_SETITEMDATA:
        if (!valid(index)) return LB_ERR;
        list_->item(index)->setData(Qt::UserRole, static_cast<qlonglong>(lParam));
        return 0;
      case LB_GETTOPINDEX: {
        QListWidgetItem* top = list_->itemAt(2, 2);
        return top ? list_->row(top) : 0;
      }
      case LB_SETTOPINDEX:
        if (!valid(index)) return LB_ERR;
        list_->scrollToItem(list_->item(index), QAbstractItemView::PositionAtTop);
        return 0;
      case LB_GETCARETINDEX: return std::max(list_->currentRow(), 0);
      case LB_SETCARETINDEX:
        if (!valid(index)) return LB_ERR;
        list_->setCurrentRow(index, QItemSelectionModel::NoUpdate);
        return 0;
      case LB_SETHORIZONTALEXTENT:
        extent_ = index;
        list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        list_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        list_->horizontalScrollBar()->setRange(0, std::max(0, extent_ - list_->viewport()->width()));
        return 0;
      case LB_GETHORIZONTALEXTENT: return extent_;
      case LB_ITEMFROMPOINT: {
        const QPoint p(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        QListWidgetItem* item = list_->itemAt(p);
        if (item) return MAKELONG(list_->row(item), 0);
        return MAKELONG(std::max(count - 1, 0), 1);  // outside: the nearest item, and the high word set
      }
      case LB_GETITEMRECT: {
        if (!valid(index) || !lParam) return LB_ERR;
        const QRect r = list_->visualItemRect(list_->item(index));
        *reinterpret_cast<RECT*>(lParam) = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        return 0;
      }
      case LB_GETITEMHEIGHT: return count ? list_->visualItemRect(list_->item(0)).height() : list_->fontMetrics().height();
      case LB_SETITEMHEIGHT: return 0;
      case LB_DIR:
        return ListDirectory(TextOf(lParam, /*wide=*/false), static_cast<UINT>(wParam),
                             [this](const QString& name) { return Insert(-1, name, /*add=*/true); });
      case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
      default:
        return Control::Proc(msg, wParam, lParam);
    }
  }

 private:
  // Adds a string at `at` (-1: the end; sorted lists place an added string by its text).
  int Insert(int at, const QString& text, bool add) {
    const int count = list_->count();
    if (add && (Style() & LBS_SORT)) {
      at = 0;
      while (at < count && list_->item(at)->text().compare(text, Qt::CaseInsensitive) <= 0) ++at;
    } else if (at < 0 || at > count) {
      if (!add && at != -1) return LB_ERR;
      at = count;
    }
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, 0);
    list_->insertItem(at, item);
    return at;
  }

  QListWidget* list_;
  int extent_ = 0;
};

}  // namespace

Control* MakeListBox(HWND hwnd, const CREATESTRUCTW& cs) { return new ListBoxControl(hwnd, cs); }

}  // namespace zelora::mfc
