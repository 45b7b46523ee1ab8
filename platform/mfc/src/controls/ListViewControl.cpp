// "SysListView32" in report mode over QTreeWidget: columns, items with sub-item texts, images, item data and
// states, hit tests and rectangles, ensure-visible, no header, and owner drawing of whole rows (WM_DRAWITEM to
// the parent with a device context over the row's painter). Client coordinates include the header.
#include <optional>

#include <QHeaderView>
#include <QPainter>
#include <QTreeWidget>

#include "Control.h"
#include "win/text.h"

namespace zelora::mfc {
namespace {

constexpr int kDataRole = Qt::UserRole;       // lParam
constexpr int kStateRole = Qt::UserRole + 1;  // states other than selected and focused
constexpr int kImageRole = Qt::UserRole + 2;
constexpr int kReportedRole = Qt::UserRole + 3;  // the state last reported with LVN_ITEMCHANGED

class ListViewControl;

class ReportWidget : public QTreeWidget {
 public:
  ReportWidget(ListViewControl* c, QWidget* parent) : QTreeWidget(parent), c_(c) {}
  int HeaderHeight() const { return header()->isHidden() ? 0 : header()->height(); }
  using QTreeWidget::indexFromItem;
  using QTreeWidget::itemFromIndex;

 protected:
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void focusInEvent(QFocusEvent* e) override;

 private:
  ListViewControl* c_;
};

class ListViewControl : public Control {
 public:
  ListViewControl(HWND hwnd, const CREATESTRUCTW& cs) : Control(hwnd, cs) {
    tree_ = new ReportWidget(this, ParentWidget(cs.hwndParent));
    tree_->setRootIsDecorated(false);
    tree_->setUniformRowHeights(true);
    tree_->setItemsExpandable(false);
    tree_->setAllColumnsShowFocus(true);
    tree_->setColumnCount(0);
    const DWORD style = static_cast<DWORD>(cs.style);
    tree_->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                    : QAbstractItemView::ExtendedSelection);
    tree_->header()->setVisible(!(style & LVS_NOCOLUMNHEADER));
    tree_->header()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
    tree_->header()->setStretchLastSection(false);
    QObject::connect(tree_, &QTreeWidget::itemSelectionChanged, tree_, [this] { ReportChanges(); });
    QObject::connect(tree_, &QTreeWidget::currentItemChanged, tree_, [this](QTreeWidgetItem* item) {
      ReportChanges();
      if (item && tree_->hasFocus() && !placingCaret_) Raise(EVENT_OBJECT_FOCUS, tree_->indexOfTopLevelItem(item) + 1);
    });
    QObject::connect(tree_, &QTreeWidget::itemChanged, tree_, [this] {  // a check box the user toggled
      if (!Updating()) ReportChanges();
    });
    QObject::connect(tree_, &QTreeWidget::itemClicked, tree_, [this](QTreeWidgetItem* item, int column) {
      Activate(NM_CLICK, item, column);
    });
    QObject::connect(tree_, &QTreeWidget::itemDoubleClicked, tree_, [this](QTreeWidgetItem* item, int column) {
      Activate(NM_DBLCLK, item, column);
    });
    QObject::connect(tree_->header(), &QHeaderView::sectionClicked, tree_, [this](int column) {
      NMLISTVIEW nm{};
      nm.iItem = -1;
      nm.iSubItem = column;
      NotifyParent(&nm.hdr, LVN_COLUMNCLICK);
    });
    SetWidget(tree_);
  }

  bool OwnerDraw() const { return (Style() & LVS_OWNERDRAWFIXED) && (Style() & LVS_TYPEMASK) == LVS_REPORT; }

  // Sends WM_DRAWITEM for a row; false when the control does not draw its rows through its owner.
  bool DrawRow(QPainter* painter, const QRect& rect, const QModelIndex& index) {
    if (!OwnerDraw()) return false;
    QTreeWidgetItem* item = tree_->itemFromIndex(index.siblingAtColumn(0));
    const int row = tree_->indexOfTopLevelItem(item);
    const int header = tree_->HeaderHeight();
    painter->save();
    painter->translate(0, -header);  // the owner draws in client coordinates
    CDC dc(painter);
    DRAWITEMSTRUCT d{};
    d.CtlType = ODT_LISTVIEW;
    d.CtlID = Id();
    d.itemID = static_cast<UINT>(row);
    d.itemAction = ODA_DRAWENTIRE;
    d.itemState = (item->isSelected() ? ODS_SELECTED : 0) |
                  (tree_->currentItem() == item && tree_->hasFocus() ? ODS_FOCUS : 0);
    d.hwndItem = Hwnd();
    d.hDC = dc.GetSafeHdc();
    d.rcItem = RECT{0, rect.top() + header, std::max(rect.right() + 1, tree_->viewport()->width()), rect.bottom() + 1 + header};
    d.itemData = static_cast<ULONG_PTR>(item->data(0, kDataRole).toLongLong());
    SendMessageA(GetParent(Hwnd()), WM_DRAWITEM, Id(), reinterpret_cast<LPARAM>(&d));
    painter->restore();
    return true;
  }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    for (auto handler : {&ListViewControl::ColumnMessage, &ListViewControl::ItemMessage, &ListViewControl::StateMessage,
                         &ListViewControl::ViewMessage, &ListViewControl::LookMessage, &ListViewControl::FocusMessage})
      if (std::optional<LRESULT> result = (this->*handler)(msg, wParam, lParam)) return *result;
    return Control::Proc(msg, wParam, lParam);
  }

 private:
  // The column messages: adding and removing columns, their widths, formats and header texts.
  std::optional<LRESULT> ColumnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    const int count = tree_->topLevelItemCount();
    const int index = static_cast<int>(wParam);
    switch (msg) {
      case LVM_INSERTCOLUMNA: {
        auto* c = reinterpret_cast<const LVCOLUMNA*>(lParam);
        if (!c) return -1;
        const int at = std::clamp(index, 0, tree_->columnCount());
        if (at != tree_->columnCount()) return -1;  // columns are added at the end (all this system does)
        tree_->setColumnCount(at + 1);
        QTreeWidgetItem* h = tree_->headerItem();
        if (c->mask & LVCF_TEXT) h->setText(at, TextOf(reinterpret_cast<LPARAM>(c->pszText), /*wide=*/false));
        formats_.resize(static_cast<size_t>(at + 1), LVCFMT_LEFT);
        if (c->mask & LVCF_FMT) formats_[static_cast<size_t>(at)] = c->fmt & 3;
        h->setTextAlignment(at, Alignment(at));
        if (c->mask & LVCF_WIDTH) tree_->setColumnWidth(at, c->cx);
        return at;
      }
      case LVM_DELETECOLUMN:
        if (index < 0 || index >= tree_->columnCount() || index != tree_->columnCount() - 1) return FALSE;
        tree_->setColumnCount(index);
        formats_.resize(static_cast<size_t>(index));
        return TRUE;
      case LVM_SETCOLUMNWIDTH:
        if (index < 0 || index >= tree_->columnCount()) return FALSE;
        tree_->setColumnWidth(index, static_cast<short>(LOWORD(lParam)) < 0 ? tree_->viewport()->width() : static_cast<int>(lParam));
        return TRUE;
      case LVM_GETCOLUMNA: {
        auto* c = reinterpret_cast<LVCOLUMNA*>(lParam);
        if (!c || index < 0 || index >= tree_->columnCount()) return FALSE;
        if (c->mask & LVCF_FMT) c->fmt = formats_[static_cast<size_t>(index)];
        if (c->mask & LVCF_WIDTH) c->cx = tree_->columnWidth(index);
        if (c->mask & LVCF_TEXT)
          CopyText(tree_->headerItem()->text(index), reinterpret_cast<LPARAM>(c->pszText), static_cast<WPARAM>(std::max(c->cchTextMax, 0)), false);
        if (c->mask & LVCF_SUBITEM) c->iSubItem = index;
        return TRUE;
      }
      case LVM_GETCOLUMNWIDTH: return index >= 0 && index < tree_->columnCount() ? tree_->columnWidth(index) : 0;
      case LVM_GETITEMCOUNT: return count;
      case LVM_INSERTITEMA:
      case LVM_INSERTITEMW: {
        auto* it = reinterpret_cast<const LVITEMA*>(lParam);
        if (!it || it->iSubItem != 0) return -1;
        const int at = std::clamp(it->iItem, 0, count);
        auto* item = new QTreeWidgetItem;
        item->setData(0, kDataRole, static_cast<qlonglong>(0));
        item->setData(0, kStateRole, 0);
        item->setData(0, kImageRole, -1);
        item->setData(0, kReportedRole, 0);
        {
          Updating_ u(this);
          tree_->insertTopLevelItem(at, item);
          SetItem(item, *it, msg == LVM_INSERTITEMW);
          if (CheckBoxes()) ShowCheckBox(item);
        }
        Raise(EVENT_OBJECT_CREATE, at + 1);
        return at;
      }
      default:
        return std::nullopt;
    }
  }

  // The item messages: the count, inserting, setting, reading and deleting items and their texts.
  std::optional<LRESULT> ItemMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    const int count = tree_->topLevelItemCount();
    const int index = static_cast<int>(wParam);
    auto valid = [&](int i) { return i >= 0 && i < count; };
    switch (msg) {
      case LVM_SETITEMA:
      case LVM_SETITEMW: {
        auto* it = reinterpret_cast<const LVITEMA*>(lParam);
        if (!it || !valid(it->iItem)) return FALSE;
        SetItem(tree_->topLevelItem(it->iItem), *it, msg == LVM_SETITEMW);
        return TRUE;
      }
      case LVM_GETITEMA:
      case LVM_GETITEMW: {
        auto* it = reinterpret_cast<LVITEMA*>(lParam);
        if (!it || !valid(it->iItem)) return FALSE;
        QTreeWidgetItem* item = tree_->topLevelItem(it->iItem);
        if (it->mask & LVIF_TEXT) CopyText(item->text(it->iSubItem), reinterpret_cast<LPARAM>(it->pszText), static_cast<WPARAM>(std::max(it->cchTextMax, 0)), msg == LVM_GETITEMW);
        if (it->mask & LVIF_PARAM) it->lParam = static_cast<LPARAM>(item->data(0, kDataRole).toLongLong());
        if (it->mask & LVIF_IMAGE) it->iImage = item->data(0, kImageRole).toInt();
        if (it->mask & LVIF_STATE) it->state = State(item) & it->stateMask;
        return TRUE;
      }
      case LVM_SETITEMTEXTA:
      case LVM_SETITEMTEXTW: {
        auto* it = reinterpret_cast<const LVITEMA*>(lParam);
        if (!it || !valid(index)) return FALSE;
        LVITEMA copy = *it;
        copy.mask = LVIF_TEXT;
        SetItem(tree_->topLevelItem(index), copy, msg == LVM_SETITEMTEXTW);
        return TRUE;
      }
      case LVM_GETITEMTEXTA:
      case LVM_GETITEMTEXTW: {
        auto* it = reinterpret_cast<LVITEMA*>(lParam);
        if (!it || !valid(index)) return 0;
        return CopyText(tree_->topLevelItem(index)->text(it->iSubItem), reinterpret_cast<LPARAM>(it->pszText),
                        static_cast<WPARAM>(std::max(it->cchTextMax, 0)), msg == LVM_GETITEMTEXTW);
      }
      case LVM_DELETEITEM: {
        if (!valid(index)) return FALSE;
        NMLISTVIEW nm{};
        nm.iItem = index;
        nm.lParam = static_cast<LPARAM>(tree_->topLevelItem(index)->data(0, kDataRole).toLongLong());
        NotifyParent(&nm.hdr, LVN_DELETEITEM);
        {
          Updating_ u(this);
          delete tree_->takeTopLevelItem(index);
        }
        Raise(EVENT_OBJECT_DESTROY, index + 1);
        return TRUE;
      }
      case LVM_DELETEALLITEMS: {
        NMLISTVIEW nm{};
        nm.iItem = -1;
        NotifyParent(&nm.hdr, LVN_DELETEALLITEMS);
        Updating_ u(this);
        tree_->clear();
        Raise(EVENT_OBJECT_REORDER);
        return TRUE;
      }
      default:
        return std::nullopt;
    }
  }

  // The state and selection messages: item states, the next item with a state, the selection count and mark.
  std::optional<LRESULT> StateMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    const int count = tree_->topLevelItemCount();
    const int index = static_cast<int>(wParam);
    auto valid = [&](int i) { return i >= 0 && i < count; };
    switch (msg) {
      case LVM_SETITEMSTATE: {
        auto* it = reinterpret_cast<const LVITEMA*>(lParam);
        if (!it) return FALSE;
        if (index == -1) {
          for (int i = 0; i < count; ++i) ApplyState(tree_->topLevelItem(i), it->state, it->stateMask);
        } else if (valid(index)) {
          ApplyState(tree_->topLevelItem(index), it->state, it->stateMask);
        } else {
          return FALSE;
        }
        ReportChanges();
        return TRUE;
      }
      case LVM_GETITEMSTATE: return valid(index) ? State(tree_->topLevelItem(index)) & static_cast<UINT>(lParam) : 0;
      case LVM_GETNEXTITEM: {
        const UINT flags = static_cast<UINT>(LOWORD(lParam));
        for (int i = index + 1; i < count; ++i) {
          const UINT s = State(tree_->topLevelItem(i));
          if (((flags & LVNI_SELECTED) && !(s & LVIS_SELECTED)) || ((flags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED)))
            continue;
          return i;
        }
        return -1;
      }
      case LVM_GETSELECTEDCOUNT: return static_cast<LRESULT>(tree_->selectedItems().size());
      case LVM_GETSELECTIONMARK: return tree_->currentItem() ? tree_->indexOfTopLevelItem(tree_->currentItem()) : -1;
      case LVM_SETSELECTIONMARK: {
        const int old = tree_->currentItem() ? tree_->indexOfTopLevelItem(tree_->currentItem()) : -1;
        if (valid(static_cast<int>(lParam)))
          tree_->setCurrentItem(tree_->topLevelItem(static_cast<int>(lParam)), 0, QItemSelectionModel::NoUpdate);
        return old;
      }
      default:
        return std::nullopt;
    }
  }

  // The view messages: scrolling an item into view, the top item, the items per page, hit tests and item rectangles.
  std::optional<LRESULT> ViewMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    const int count = tree_->topLevelItemCount();
    const int index = static_cast<int>(wParam);
    auto valid = [&](int i) { return i >= 0 && i < count; };
    switch (msg) {
      case LVM_ENSUREVISIBLE:
        if (!valid(index)) return FALSE;
        tree_->scrollToItem(tree_->topLevelItem(index));
        return TRUE;
      case LVM_GETTOPINDEX: {
        QTreeWidgetItem* top = tree_->itemAt(2, 2);
        return top ? tree_->indexOfTopLevelItem(top) : 0;
      }
      case LVM_GETCOUNTPERPAGE: {
        const int h = count ? tree_->visualItemRect(tree_->topLevelItem(0)).height() : tree_->fontMetrics().height();
        return h > 0 ? tree_->viewport()->height() / h : 0;
      }
      case LVM_HITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!info) return -1;
        QTreeWidgetItem* item = tree_->itemAt(info->pt.x, info->pt.y - tree_->HeaderHeight());
        info->iItem = item ? tree_->indexOfTopLevelItem(item) : -1;
        info->iSubItem = item ? tree_->columnAt(info->pt.x) : 0;
        info->flags = item ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
        return info->iItem;
      }
      case LVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || !valid(index)) return FALSE;
        const QRect q = tree_->visualItemRect(tree_->topLevelItem(index));
        const int header = tree_->HeaderHeight();
        *r = RECT{q.left(), q.top() + header, q.right() + 1, q.bottom() + 1 + header};
        return TRUE;
      }
      default:
        return std::nullopt;
    }
  }

  // The look of the list: image lists, colours and the extended styles.
  std::optional<LRESULT> LookMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    const int count = tree_->topLevelItemCount();
    switch (msg) {
      case LVM_SETIMAGELIST: {
        HIMAGELIST old = images_[wParam == LVSIL_NORMAL ? 0 : 1];
        images_[wParam == LVSIL_NORMAL ? 0 : 1] = reinterpret_cast<HIMAGELIST>(lParam);
        RefreshIcons();
        return reinterpret_cast<LRESULT>(old);
      }
      case LVM_GETIMAGELIST: return reinterpret_cast<LRESULT>(images_[wParam == LVSIL_NORMAL ? 0 : 1]);
      case LVM_SETBKCOLOR:
      case LVM_SETTEXTBKCOLOR:
      case LVM_SETTEXTCOLOR: {
        QPalette p = tree_->palette();
        const QColor c(GetRValue(lParam), GetGValue(lParam), GetBValue(lParam));
        if (static_cast<COLORREF>(lParam) != CLR_NONE)
          p.setColor(msg == LVM_SETTEXTCOLOR ? QPalette::Text : QPalette::Base, c);
        tree_->setPalette(p);
        colors_[msg == LVM_SETTEXTCOLOR ? 1 : msg == LVM_SETBKCOLOR ? 0 : 2] = static_cast<COLORREF>(lParam);
        return TRUE;
      }
      case LVM_GETBKCOLOR: return colors_[0];
      case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD old = extended_;
        extended_ = (extended_ & ~static_cast<DWORD>(wParam ? wParam : ~0u)) | static_cast<DWORD>(lParam);
        if ((old ^ extended_) & LVS_EX_CHECKBOXES) {
          for (int i = 0; i < count; ++i) ShowCheckBox(tree_->topLevelItem(i));
        }
        return old;
      }
      case LVM_GETEXTENDEDLISTVIEWSTYLE: return extended_;
      case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
      case WM_KEYDOWN: {
        NMLVKEYDOWN nm{};
        nm.wVKey = static_cast<WORD>(wParam);
        NotifyParent(&nm.hdr, LVN_KEYDOWN);
        if (wParam == VK_RETURN) {
          NMHDR hdr{};
          NotifyParent(&hdr, NM_RETURN);
        }
        return Control::Proc(msg, wParam, lParam);
      }
      default:
        return std::nullopt;
    }
  }

  // Keys and focus, told to the parent as the list's notifications.
  std::optional<LRESULT> FocusMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
      case WM_SETFOCUS: {
        Control::Proc(msg, wParam, lParam);
        NMHDR hdr{};
        NotifyParent(&hdr, NM_SETFOCUS);
        tree_->viewport()->update();
        return 0;
      }
      case WM_KILLFOCUS: {
        NMHDR hdr{};
        NotifyParent(&hdr, NM_KILLFOCUS);
        tree_->viewport()->update();
        return 0;
      }
      default:
        return std::nullopt;
    }
  }

  Qt::Alignment Alignment(int column) const {
    const int f = static_cast<size_t>(column) < formats_.size() ? formats_[static_cast<size_t>(column)] : LVCFMT_LEFT;
    return (f == LVCFMT_RIGHT ? Qt::AlignRight : f == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
  }
  UINT State(QTreeWidgetItem* item) const {
    UINT s = static_cast<UINT>(item->data(0, kStateRole).toUInt()) & ~(LVIS_SELECTED | LVIS_FOCUSED);
    if (item->isSelected()) s |= LVIS_SELECTED;
    if (tree_->currentItem() == item) s |= LVIS_FOCUSED;
    if (CheckBoxes()) {  // state image 1 unchecked, 2 checked: the box the user sees
      s = (s & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(item->checkState(0) == Qt::Checked ? 2u : 1u);
    }
    return s;
  }
  bool CheckBoxes() const { return (extended_ & LVS_EX_CHECKBOXES) != 0; }
  // Shows or hides the items' check boxes, checked as their state images say.
  void ShowCheckBox(QTreeWidgetItem* item) {
    Updating_ u(this);
    if (!CheckBoxes()) {
      item->setData(0, Qt::CheckStateRole, QVariant());
      item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
      return;
    }
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    const UINT image = (item->data(0, kStateRole).toUInt() & LVIS_STATEIMAGEMASK) >> 12;
    item->setCheckState(0, image == 2 ? Qt::Checked : Qt::Unchecked);
  }
  void ApplyState(QTreeWidgetItem* item, UINT state, UINT mask) {
    Updating_ u(this);
    if (mask & LVIS_SELECTED) item->setSelected(state & LVIS_SELECTED);
    if (mask & LVIS_FOCUSED) {
      if (state & LVIS_FOCUSED) tree_->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
      else if (tree_->currentItem() == item) tree_->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
    }
    const UINT other = mask & ~(LVIS_SELECTED | LVIS_FOCUSED);
    if (other) item->setData(0, kStateRole, (item->data(0, kStateRole).toUInt() & ~other) | (state & other));
    if ((other & LVIS_STATEIMAGEMASK) && CheckBoxes()) ShowCheckBox(item);
  }
  void SetItem(QTreeWidgetItem* item, const LVITEMA& it, bool wide) {
    if (it.mask & LVIF_TEXT) {
      const int column = std::max(it.iSubItem, 0);
      if (column >= tree_->columnCount() && column > 0) return;
      item->setText(column, TextOf(reinterpret_cast<LPARAM>(it.pszText), wide));
      item->setTextAlignment(column, Alignment(column));
      if (column == 0 && !Updating()) Raise(EVENT_OBJECT_NAMECHANGE, tree_->indexOfTopLevelItem(item) + 1);
    }
    if (it.mask & LVIF_PARAM) item->setData(0, kDataRole, static_cast<qlonglong>(it.lParam));
    if (it.mask & LVIF_IMAGE) {
      item->setData(0, kImageRole, it.iImage);
      RefreshIcon(item);
    }
    if (it.mask & LVIF_STATE) ApplyState(item, it.state, it.stateMask);
  }
  void RefreshIcon(QTreeWidgetItem* item) {
    const QPixmap* p = ImageListImage(images_[1] ? images_[1] : images_[0], item->data(0, kImageRole).toInt());
    item->setIcon(0, p ? QIcon(*p) : QIcon());
  }
  void RefreshIcons() {
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) RefreshIcon(tree_->topLevelItem(i));
  }
  // LVN_ITEMCHANGED for every item whose state differs from the state last reported, with its WinEvents.
  void ReportChanges() {
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = tree_->topLevelItem(i);
      const UINT now = State(item), before = item->data(0, kReportedRole).toUInt();
      if (now == before) continue;
      item->setData(0, kReportedRole, now);
      NMLISTVIEW nm{};
      nm.iItem = i;
      nm.uNewState = now;
      nm.uOldState = before;
      nm.uChanged = LVIF_STATE;
      nm.lParam = static_cast<LPARAM>(item->data(0, kDataRole).toLongLong());
      NotifyParent(&nm.hdr, LVN_ITEMCHANGED);
      if ((now ^ before) & LVIS_SELECTED)
        Raise((now & LVIS_SELECTED) ? EVENT_OBJECT_SELECTIONADD : EVENT_OBJECT_SELECTIONREMOVE, i + 1);
      Raise(EVENT_OBJECT_STATECHANGE, i + 1);
    }
  }
  void Activate(UINT code, QTreeWidgetItem* item, int column) {
    NMITEMACTIVATE nm{};
    nm.iItem = item ? tree_->indexOfTopLevelItem(item) : -1;
    nm.iSubItem = column;
    NotifyParent(&nm.hdr, code);
  }

  // The list is taking the focus with no item holding the caret: the caret goes to the first selected item, and
  // the focus is the list's (a reader names the list and its selection), never an item's the user did not move to.
  void PlaceCaretOnFocus() {
    if (tree_->currentItem() || tree_->selectedItems().isEmpty()) return;
    placingCaret_ = true;
    tree_->setCurrentItem(tree_->selectedItems().first(), 0, QItemSelectionModel::NoUpdate);
    placingCaret_ = false;
  }

  friend class ReportWidget;
  ReportWidget* tree_;
  bool placingCaret_ = false;
  std::vector<int> formats_;
  HIMAGELIST images_[2] = {nullptr, nullptr};
  COLORREF colors_[3] = {CLR_NONE, CLR_NONE, CLR_NONE};
  DWORD extended_ = 0;
};

void ReportWidget::focusInEvent(QFocusEvent* e) {
  // Before the toolkit puts the caret on the first item.
  c_->PlaceCaretOnFocus();
  QTreeWidget::focusInEvent(e);
}

void ReportWidget::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (!c_->DrawRow(painter, option.rect, index)) QTreeWidget::drawRow(painter, option, index);
}

}  // namespace

Control* MakeListView(HWND hwnd, const CREATESTRUCTW& cs) { return new ListViewControl(hwnd, cs); }

}  // namespace zelora::mfc
