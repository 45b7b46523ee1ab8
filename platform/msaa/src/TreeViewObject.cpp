// The client object of a tree view: an outline whose children are the items the tree shows (those under
// expanded items), in the order shown, as simple elements (child id = place + 1). An item's value is its
// level (0 for the items at the root); its states are selected, focused, expanded or collapsed (items with
// children). Everything is read with the tree's own messages.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ControlObject.h"
#include "win/controls.h"

namespace zelora::msaa {
namespace {

constexpr size_t kTreeItemLimit = 1 << 20;  // a tree showing more items than this is read as this many
constexpr size_t kDepthLimit = 1 << 12; // deeper parent chains are read as this deep

class TreeViewObject : public ClientObject {
 public:
  explicit TreeViewObject(HWND hwnd) : ClientObject(hwnd) {}

  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    if (!Alive()) return E_FAIL;
    *count = static_cast<long>(Shown().size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    HTREEITEM item;
    if (!Resolve(child, &item) || !item) return E_INVALIDARG;
    return S_FALSE;  // items are simple elements of this object
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    HTREEITEM item;
    if (!Resolve(child, &item)) return E_INVALIDARG;
    if (!item) return ReturnText(WindowObjectName(hwnd_), out);
    TVITEMW tv{};
    std::u16string text(1024, u'\0');
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = reinterpret_cast<LPWSTR>(text.data());
    tv.cchTextMax = static_cast<int>(text.size());
    if (!SendMessageW(hwnd_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))) return S_FALSE;
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return ReturnText(text, out);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    HTREEITEM item;
    if (!Resolve(child, &item)) return E_INVALIDARG;
    if (!item) return DISP_E_MEMBERNOTFOUND;
    const std::string level = std::to_string(Level(item));
    return ReturnText(std::u16string(level.begin(), level.end()), out);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
    if (!out) return E_POINTER;
    VariantInit(out);
    HTREEITEM item;
    if (!Resolve(child, &item)) return E_INVALIDARG;
    SetChild(out, item ? ROLE_SYSTEM_OUTLINEITEM : ROLE_SYSTEM_OUTLINE);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
    if (!out) return E_POINTER;
    VariantInit(out);
    HTREEITEM item;
    if (!Resolve(child, &item)) return E_INVALIDARG;
    SetChild(out, item ? ItemState(item) : State());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    HTREEITEM item;
    if (!Resolve(child, &item)) return E_INVALIDARG;
    if (!item || !HasChildren(item)) return S_FALSE;
    return ReturnText(ItemState(item) & STATE_SYSTEM_EXPANDED ? u"Collapse" : u"Expand", out);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    HTREEITEM item;
    if (!Resolve(child, &item)) return E_INVALIDARG;
    if (!item || !HasChildren(item)) return DISP_E_MEMBERNOTFOUND;
    // Posted, as a button's click is: the caller is not held by what the tree's owner does in answer.
    return PostMessageW(hwnd_, TVM_EXPAND, TVE_TOGGLE, reinterpret_cast<LPARAM>(item)) ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    HTREEITEM item;
    if (!Resolve(child, &item)) return E_INVALIDARG;
    if (!item) return ClientObject::accSelect(flags, child);
    if (flags & (SELFLAG_ADDSELECTION | SELFLAG_REMOVESELECTION | SELFLAG_EXTENDSELECTION)) return E_INVALIDARG;
    if (flags & SELFLAG_TAKEFOCUS) SetFocus(hwnd_);
    if (!(flags & (SELFLAG_TAKESELECTION | SELFLAG_TAKEFOCUS))) return S_FALSE;
    return SendMessageW(hwnd_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)) ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT child) override {
    if (!x || !y || !w || !h) return E_POINTER;
    HTREEITEM item;
    if (!Resolve(child, &item)) return E_INVALIDARG;
    if (!item) return ClientObject::accLocation(x, y, w, h, child);
    *x = *y = *w = *h = 0;
    RECT r{};
    static_assert(sizeof(RECT) >= sizeof(HTREEITEM));
    std::memcpy(&r, &item, sizeof item);
    if (!SendMessageW(hwnd_, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) return S_FALSE;
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    MapWindowPoints(hwnd_, nullptr, corners, 2);
    *x = corners[0].x;
    *y = corners[0].y;
    *w = corners[1].x - corners[0].x;
    *h = corners[1].y - corners[0].y;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long dir, VARIANT start, VARIANT* out) override {
    if (!out) return E_POINTER;
    VariantInit(out);
    LONG id;
    if (!ReadChild(start, &id)) return E_INVALIDARG;
    if (!Alive()) return E_FAIL;
    const LONG count = static_cast<LONG>(Shown().size());
    if (id < 0 || id > count) return E_INVALIDARG;
    const LONG to = NavigateAmongChildren(dir, id, count);
    if (!to) return S_FALSE;
    SetChild(out, to);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override {
    return HitTestWhole(Alive(), [this] { return Location(); }, x, y, out);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
    if (!out) return E_POINTER;
    VariantInit(out);
    if (!Alive()) return E_FAIL;
    if (GetFocus() != hwnd_) return S_FALSE;
    SetChild(out, IdOf(Caret()));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
    if (!out) return E_POINTER;
    VariantInit(out);
    if (!Alive()) return E_FAIL;
    const LONG id = IdOf(Caret());
    if (id == CHILDID_SELF) return S_FALSE;
    SetChild(out, id);
    return S_OK;
  }

 protected:
  LONG Role() override { return ROLE_SYSTEM_OUTLINE; }
  LONG State() override { return WindowStateBits(hwnd_, true); }

 private:
  HTREEITEM Next(UINT code, HTREEITEM from) {
    return reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(from)));
  }
  HTREEITEM Caret() { return Next(TVGN_CARET, nullptr); }
  // The items shown, in order.
  std::vector<HTREEITEM> Shown() {
    std::vector<HTREEITEM> items;
    for (HTREEITEM at = Next(TVGN_ROOT, nullptr); at && items.size() < kTreeItemLimit; at = Next(TVGN_NEXTVISIBLE, at)) {
      items.push_back(at);
    }
    return items;
  }
  LONG IdOf(HTREEITEM item) {
    if (!item) return CHILDID_SELF;
    const std::vector<HTREEITEM> items = Shown();
    auto it = std::find(items.begin(), items.end(), item);
    return it == items.end() ? CHILDID_SELF : static_cast<LONG>(it - items.begin()) + 1;
  }
  // The item a child id names (null for the tree itself); false when the id names nothing or the tree is gone.
  bool Resolve(const VARIANT& child, HTREEITEM* item) {
    *item = nullptr;
    LONG id;
    if (!ReadChild(child, &id) || !Alive()) return false;
    if (id == CHILDID_SELF) return true;
    if (id < 1) return false;
    const std::vector<HTREEITEM> items = Shown();
    if (static_cast<size_t>(id) > items.size()) return false;
    *item = items[static_cast<size_t>(id) - 1];
    return true;
  }
  LONG Level(HTREEITEM item) {
    LONG level = 0;
    for (HTREEITEM at = Next(TVGN_PARENT, item); at && static_cast<size_t>(level) < kDepthLimit;
         at = Next(TVGN_PARENT, at)) {
      ++level;
    }
    return level;
  }
  bool HasChildren(HTREEITEM item) {
    TVITEMW tv{};
    tv.mask = TVIF_CHILDREN;
    tv.hItem = item;
    return SendMessageW(hwnd_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv)) && tv.cChildren != 0;
  }
  LONG ItemState(HTREEITEM item) {
    LONG state = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
    if (!IsWindowVisible(hwnd_)) state |= STATE_SYSTEM_INVISIBLE;
    if (!IsWindowEnabled(hwnd_)) state |= STATE_SYSTEM_UNAVAILABLE;
    TVITEMW tv{};
    tv.mask = TVIF_STATE | TVIF_CHILDREN;
    tv.hItem = item;
    tv.stateMask = TVIS_SELECTED | TVIS_EXPANDED;
    if (!SendMessageW(hwnd_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))) return state;
    if (tv.state & TVIS_SELECTED) {
      state |= STATE_SYSTEM_SELECTED;
      if (GetFocus() == hwnd_) state |= STATE_SYSTEM_FOCUSED;
    }
    if (tv.cChildren) state |= (tv.state & TVIS_EXPANDED) ? STATE_SYSTEM_EXPANDED : STATE_SYSTEM_COLLAPSED;
    return state;
  }
};

}  // namespace

com::ComPtr<IAccessible> MakeTreeViewObject(HWND hwnd) { return com::Make<TreeViewObject>(hwnd); }

}  // namespace zelora::msaa
