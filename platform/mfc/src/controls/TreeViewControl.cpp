// "SysTreeView32" over QTreeWidget: items inserted under a parent, walked with TVM_GETNEXTITEM, read and set
// with TVM_GETITEMW/TVM_SETITEMW (text, image, state, item data, children), selected with TVM_SELECTITEM and
// expanded with TVM_EXPAND. Items are known to callers by a number of their own (never an address), so a
// stale or made-up handle only fails. A change of the selected item reaches the parent as TVN_SELCHANGEDW and
// raises selection and focus events; expanding or collapsing raises a state change. Events name an item by
// its place among the items shown (1 for the first), as the tree's accessibility object counts them.
#include <QHeaderView>
#include <QTreeWidget>
#include <cstring>
#include <unordered_map>

#include "Control.h"

namespace zelora::mfc {
namespace {

constexpr int kHandleRole = Qt::UserRole;
constexpr int kTreeDataRole = Qt::UserRole + 1;
constexpr int kTreeImageRole = Qt::UserRole + 2;
constexpr int kSelectedImageRole = Qt::UserRole + 3;

class TreeViewControl : public Control {
 public:
  TreeViewControl(HWND hwnd, const CREATESTRUCTW& cs) : Control(hwnd, cs) {
    tree_ = new QTreeWidget(ParentWidget(cs.hwndParent));
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setUniformRowHeights(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setRootIsDecorated((cs.style & TVS_LINESATROOT) != 0);
    QObject::connect(tree_, &QTreeWidget::currentItemChanged, tree_,
                     [this](QTreeWidgetItem* now, QTreeWidgetItem* before) { SelectionChanged(now, before); });
    QObject::connect(tree_, &QTreeWidget::itemExpanded, tree_, [this](QTreeWidgetItem* item) { Expanded(item, true); });
    QObject::connect(tree_, &QTreeWidget::itemCollapsed, tree_, [this](QTreeWidgetItem* item) { Expanded(item, false); });
    SetWidget(tree_);
  }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_GETDLGCODE: return DLGC_WANTARROWS;
      case TVM_INSERTITEMW: return reinterpret_cast<LRESULT>(Insert(reinterpret_cast<const TVINSERTSTRUCTW*>(lParam)));
      case TVM_DELETEITEM: return Delete(reinterpret_cast<HTREEITEM>(lParam));
      case TVM_GETCOUNT: return static_cast<LRESULT>(items_.size());
      case TVM_GETNEXTITEM: return reinterpret_cast<LRESULT>(HandleOf(Next(static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam))));
      case TVM_GETITEMW: return GetItem(reinterpret_cast<TVITEMW*>(lParam));
      case TVM_SETITEMW: return SetItem(reinterpret_cast<const TVITEMW*>(lParam));
      case TVM_SELECTITEM: {
        if (wParam != TVGN_CARET) return FALSE;
        QTreeWidgetItem* item = ItemOf(reinterpret_cast<HTREEITEM>(lParam));
        if (!item && lParam) return FALSE;
        Updating_ u(this);
        if (item) ShowItem(item);
        tree_->setCurrentItem(item);
        return TRUE;
      }
      case TVM_EXPAND: {
        QTreeWidgetItem* item = ItemOf(reinterpret_cast<HTREEITEM>(lParam));
        if (!item) return FALSE;
        Updating_ u(this);
        switch (wParam & 3) {
          case TVE_COLLAPSE: item->setExpanded(false); return TRUE;
          case TVE_EXPAND: item->setExpanded(true); return TRUE;
          case TVE_TOGGLE: item->setExpanded(!item->isExpanded()); return TRUE;
          default: return FALSE;
        }
      }
      case TVM_GETITEMRECT: {  // in: the item at lParam; out: its row in client coordinates
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r) return FALSE;
        HTREEITEM h;
        std::memcpy(&h, r, sizeof h);
        QTreeWidgetItem* item = ItemOf(h);
        if (!item || !IsShown(item)) return FALSE;
        const QRect q = tree_->visualItemRect(item).translated(tree_->viewport()->pos());
        *r = RECT{wParam ? q.left() : 0, q.top(), q.right() + 1, q.bottom() + 1};
        return TRUE;
      }
      default: return Control::Proc(msg, wParam, lParam);
    }
  }

 private:
  static HTREEITEM ToHandle(quintptr n) { return reinterpret_cast<HTREEITEM>(n); }
  static HTREEITEM HandleOf(QTreeWidgetItem* item) {
    return item ? ToHandle(static_cast<quintptr>(item->data(0, kHandleRole).toULongLong())) : nullptr;
  }
  QTreeWidgetItem* ItemOf(HTREEITEM h) const {
    auto it = items_.find(reinterpret_cast<quintptr>(h));
    return it == items_.end() ? nullptr : it->second;
  }
  // The items shown: those whose ancestors are all expanded.
  static bool IsShown(QTreeWidgetItem* item) {
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) {
      if (!p->isExpanded()) return false;
    }
    return true;
  }
  void ShowItem(QTreeWidgetItem* item) {
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
  }
  // The item after `item` in the order the tree shows its items (children of an expanded item first).
  QTreeWidgetItem* NextShown(QTreeWidgetItem* item) const {
    if (item->isExpanded() && item->childCount() > 0) return item->child(0);
    for (QTreeWidgetItem* at = item; at; at = at->parent()) {
      if (QTreeWidgetItem* sibling = Sibling(at, 1)) return sibling;
    }
    return nullptr;
  }
  QTreeWidgetItem* PreviousShown(QTreeWidgetItem* item) const {
    QTreeWidgetItem* before = Sibling(item, -1);
    if (!before) return item->parent();
    while (before->isExpanded() && before->childCount() > 0) before = before->child(before->childCount() - 1);
    return before;
  }
  QTreeWidgetItem* Sibling(QTreeWidgetItem* item, int step) const {
    QTreeWidgetItem* parent = item->parent();
    const int at = parent ? parent->indexOfChild(item) : tree_->indexOfTopLevelItem(item);
    const int to = at + step;
    if (parent) return to >= 0 && to < parent->childCount() ? parent->child(to) : nullptr;
    return to >= 0 && to < tree_->topLevelItemCount() ? tree_->topLevelItem(to) : nullptr;
  }
  QTreeWidgetItem* Next(UINT code, HTREEITEM h) const {
    QTreeWidgetItem* root = tree_->topLevelItemCount() ? tree_->topLevelItem(0) : nullptr;
    switch (code) {
      case TVGN_ROOT: return root;
      case TVGN_CARET: return tree_->currentItem();
      case TVGN_FIRSTVISIBLE: {
        QTreeWidgetItem* top = tree_->itemAt(0, 0);
        return top ? top : root;
      }
      default: break;
    }
    QTreeWidgetItem* item = ItemOf(h);
    if (!item) return nullptr;
    switch (code) {
      case TVGN_NEXT: return Sibling(item, 1);
      case TVGN_PREVIOUS: return Sibling(item, -1);
      case TVGN_PARENT: return item->parent();
      case TVGN_CHILD: return item->childCount() ? item->child(0) : nullptr;
      case TVGN_NEXTVISIBLE: return IsShown(item) ? NextShown(item) : nullptr;
      case TVGN_PREVIOUSVISIBLE: return IsShown(item) ? PreviousShown(item) : nullptr;
      default: return nullptr;
    }
  }

  HTREEITEM Insert(const TVINSERTSTRUCTW* in) {
    if (!in) return nullptr;
    QTreeWidgetItem* parent = nullptr;
    if (in->hParent && in->hParent != TVI_ROOT) {
      parent = ItemOf(in->hParent);
      if (!parent) return nullptr;
    }
    const int count = parent ? parent->childCount() : tree_->topLevelItemCount();
    int at = count;  // TVI_LAST, and TVI_SORT (not kept sorted)
    if (in->hInsertAfter == TVI_FIRST) {
      at = 0;
    } else if (QTreeWidgetItem* after = ItemOf(in->hInsertAfter); after && after->parent() == parent) {
      at = (parent ? parent->indexOfChild(after) : tree_->indexOfTopLevelItem(after)) + 1;
    }
    auto* item = new QTreeWidgetItem();
    const quintptr handle = ++lastHandle_;
    item->setData(0, kHandleRole, QVariant::fromValue<qulonglong>(handle));
    item->setData(0, kTreeImageRole, 0);
    item->setData(0, kSelectedImageRole, 0);
    item->setData(0, kTreeDataRole, QVariant::fromValue<qlonglong>(0));
    items_[handle] = item;
    {
      Updating_ u(this);
      if (parent) parent->insertChild(at, item);
      else tree_->insertTopLevelItem(at, item);
      TVITEMW fields = in->item;
      fields.mask &= ~static_cast<UINT>(TVIF_HANDLE);
      Apply(item, fields);
    }
    if (IsShown(item)) Raise(EVENT_OBJECT_CREATE, ShownIndex(item));
    return ToHandle(handle);
  }

  LRESULT Delete(HTREEITEM h) {
    Deleting_ d(this);  // the selection may move while items go
    if (h == TVI_ROOT || !h) {
      Updating_ u(this);
      Forget(nullptr);
      tree_->clear();
      Raise(EVENT_OBJECT_REORDER);
      return TRUE;
    }
    QTreeWidgetItem* item = ItemOf(h);
    if (!item) return FALSE;
    Updating_ u(this);
    Forget(item);
    delete item;
    Raise(EVENT_OBJECT_REORDER);
    return TRUE;
  }
  // Drops the handles of `item` and its descendants (every item when null).
  void Forget(QTreeWidgetItem* item) {
    if (!item) {
      items_.clear();
      return;
    }
    items_.erase(static_cast<quintptr>(item->data(0, kHandleRole).toULongLong()));
    for (int i = 0; i < item->childCount(); ++i) Forget(item->child(i));
  }

  void Apply(QTreeWidgetItem* item, const TVITEMW& in) {
    if (in.mask & TVIF_TEXT) item->setText(0, TextOf(reinterpret_cast<LPARAM>(in.pszText), /*wide=*/true));
    if (in.mask & TVIF_IMAGE) item->setData(0, kTreeImageRole, in.iImage);
    if (in.mask & TVIF_SELECTEDIMAGE) item->setData(0, kSelectedImageRole, in.iSelectedImage);
    if (in.mask & TVIF_PARAM) item->setData(0, kTreeDataRole, QVariant::fromValue<qlonglong>(in.lParam));
    if (in.mask & TVIF_CHILDREN) {
      item->setChildIndicatorPolicy(in.cChildren ? QTreeWidgetItem::ShowIndicator
                                                 : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }
    if (in.mask & TVIF_STATE) {
      if (in.stateMask & TVIS_EXPANDED) item->setExpanded((in.state & TVIS_EXPANDED) != 0);
      if ((in.stateMask & TVIS_SELECTED) && (in.state & TVIS_SELECTED) && tree_->currentItem() != item) {
        tree_->setCurrentItem(item);
      }
    }
  }

  LRESULT GetItem(TVITEMW* out) {
    if (!out) return FALSE;
    QTreeWidgetItem* item = ItemOf(out->hItem);
    if (!item) return FALSE;
    if (out->mask & TVIF_TEXT) {
      if (!out->pszText || out->cchTextMax <= 0) return FALSE;
      CopyText(item->text(0), reinterpret_cast<LPARAM>(out->pszText), static_cast<WPARAM>(out->cchTextMax), true);
    }
    if (out->mask & TVIF_IMAGE) out->iImage = item->data(0, kTreeImageRole).toInt();
    if (out->mask & TVIF_SELECTEDIMAGE) out->iSelectedImage = item->data(0, kSelectedImageRole).toInt();
    if (out->mask & TVIF_PARAM) out->lParam = static_cast<LPARAM>(item->data(0, kTreeDataRole).toLongLong());
    if (out->mask & TVIF_CHILDREN) {
      out->cChildren = item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
    }
    if (out->mask & TVIF_STATE) out->state = StateOf(item) & out->stateMask;
    return TRUE;
  }
  LRESULT SetItem(const TVITEMW* in) {
    if (!in) return FALSE;
    QTreeWidgetItem* item = ItemOf(in->hItem);
    if (!item) return FALSE;
    Updating_ u(this);
    Apply(item, *in);
    if (in->mask & TVIF_TEXT) Raise(EVENT_OBJECT_NAMECHANGE, ShownIndex(item));
    return TRUE;
  }
  UINT StateOf(QTreeWidgetItem* item) const {
    UINT state = 0;
    if (tree_->currentItem() == item) state |= TVIS_SELECTED;
    if (tree_->currentItem() == item && tree_->hasFocus()) state |= TVIS_FOCUSED;
    if (item->isExpanded()) state |= TVIS_EXPANDED;
    return state;
  }
  // The item's place among the items shown, from 1; 0 (the tree itself) when it is hidden under a collapsed one.
  LONG ShownIndex(QTreeWidgetItem* item) const {
    if (!item || !IsShown(item)) return CHILDID_SELF;
    LONG n = 1;
    for (QTreeWidgetItem* at = tree_->topLevelItemCount() ? tree_->topLevelItem(0) : nullptr; at && at != item;
         at = NextShown(at)) {
      ++n;
    }
    return n;
  }

  void Describe(QTreeWidgetItem* item, UINT state, TVITEMW* out) const {
    out->mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    out->hItem = HandleOf(item);
    out->state = state;
    out->stateMask = TVIS_SELECTED | TVIS_EXPANDED;
    if (item) out->lParam = static_cast<LPARAM>(item->data(0, kTreeDataRole).toLongLong());
  }
  void SelectionChanged(QTreeWidgetItem* now, QTreeWidgetItem* before) {
    if (deleting_) before = nullptr;  // the item that had it may be going
    NMTREEVIEWW nm{};
    nm.action = Updating() ? TVC_UNKNOWN : TVC_BYKEYBOARD;
    Describe(before, before && before->isExpanded() ? TVIS_EXPANDED : 0, &nm.itemOld);
    Describe(now, now ? StateOf(now) : 0, &nm.itemNew);
    if (now) {
      const LONG child = ShownIndex(now);
      Raise(EVENT_OBJECT_SELECTION, child);
      if (tree_->hasFocus()) Raise(EVENT_OBJECT_FOCUS, child);
    }
    NotifyParent(&nm.hdr, TVN_SELCHANGEDW);
  }
  void Expanded(QTreeWidgetItem* item, bool expanded) {
    Raise(EVENT_OBJECT_STATECHANGE, ShownIndex(item));
    NMTREEVIEWW nm{};
    nm.action = expanded ? TVE_EXPAND : TVE_COLLAPSE;
    Describe(item, StateOf(item), &nm.itemNew);
    NotifyParent(&nm.hdr, TVN_ITEMEXPANDEDW);
  }

  struct Deleting_ {
    explicit Deleting_(TreeViewControl* c) : c_(c) { ++c_->deleting_; }
    ~Deleting_() { --c_->deleting_; }
    TreeViewControl* c_;
  };

  QTreeWidget* tree_;
  int deleting_ = 0;
  std::unordered_map<quintptr, QTreeWidgetItem*> items_;
  quintptr lastHandle_ = 0;
};

}  // namespace

Control* MakeTreeView(HWND hwnd, const CREATESTRUCTW& cs) { return new TreeViewControl(hwnd, cs); }

}  // namespace zelora::mfc
