// The standard controls' client objects, read through the controls' messages.
#include "ControlObject.h"

#include <algorithm>
#include <string>

#include "com/ptr.h"
#include "win/controls.h"
#include "win/text.h"
#include "zelora/verify.h"

namespace zelora::msaa {
namespace {

enum class Kind { kEdit, kButton, kStatic, kListBox, kListView, kComboBox, kTrackBar, kTreeView, kUpDown, kTabControl };

constexpr LONG kItemLimit = 1 << 20;  // a list claiming more items than this is read as this many

std::u16string Lower(std::u16string s) {
  for (char16_t& c : s) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  return s;
}

bool KindOf(HWND hwnd, Kind* kind) {
  const std::u16string cls = Lower(ClassNameOf(hwnd));
  if (cls == u"edit" || cls == u"richedit20a" || cls == u"richedit20w") *kind = Kind::kEdit;
  else if (cls == u"button") *kind = Kind::kButton;
  else if (cls == u"static") *kind = Kind::kStatic;
  else if (cls == u"listbox" || cls == u"combolbox") *kind = Kind::kListBox;
  else if (cls == u"syslistview32") *kind = Kind::kListView;
  else if (cls == u"combobox") *kind = Kind::kComboBox;
  else if (cls == u"msctls_trackbar32") *kind = Kind::kTrackBar;
  else if (cls == u"systreeview32") *kind = Kind::kTreeView;
  else if (cls == u"msctls_updown32") *kind = Kind::kUpDown;
  else if (cls == u"systabcontrol32") *kind = Kind::kTabControl;
  else return false;
  return true;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

// The text without the mnemonic marks: "&x" gives "x", "&&" gives "&".
std::u16string WithoutMnemonic(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    out.push_back(text[i]);
  }
  return out;
}

// The label of a control: the static placed just before it among its siblings.
std::u16string LabelOf(HWND hwnd) {
  HWND before = GetWindow(hwnd, GW_HWNDPREV);
  if (!before || Lower(ClassNameOf(before)) != u"static") return {};
  return WithoutMnemonic(WindowText(before));
}

bool IsPasswordField(HWND hwnd) { return (StyleOf(hwnd) & ES_PASSWORD) != 0; }

HRESULT ReturnNumber(LRESULT n, BSTR* out) {
  const std::string text = std::to_string(static_cast<long>(n));
  return ReturnText(std::u16string(text.begin(), text.end()), out);
}

LONG ButtonRole(DWORD style) {
  switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: return ROLE_SYSTEM_CHECKBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return ROLE_SYSTEM_RADIOBUTTON;
    case BS_GROUPBOX: return ROLE_SYSTEM_GROUPING;
    default: return ROLE_SYSTEM_PUSHBUTTON;
  }
}

class ControlObject : public ClientObject {
 public:
  ControlObject(HWND hwnd, Kind kind) : ClientObject(hwnd), kind_(kind) {}

  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (!HasItems()) return ClientObject::get_accChildCount(count);
    if (!count) return E_POINTER;
    *count = 0;
    if (!Alive()) return E_FAIL;
    *count = ItemCount();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (!HasItems()) return ClientObject::get_accChild(child, out);
    if (!out) return E_POINTER;
    *out = nullptr;
    LONG id;
    if (!ReadChild(child, &id) || !ValidChild(id)) return E_INVALIDARG;
    return S_FALSE;  // items are simple elements of this object
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    LONG id;
    if (!ReadChild(child, &id) || !ValidChild(id)) return E_INVALIDARG;
    if (!Alive()) return E_FAIL;
    if (id != CHILDID_SELF) return ReturnText(ItemText(id - 1), out);
    return ReturnText(WindowObjectName(hwnd_), out);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    LONG id;
    if (!ReadChild(child, &id) || !ValidChild(id)) return E_INVALIDARG;
    if (!Alive()) return E_FAIL;
    if (id != CHILDID_SELF) {
      if (kind_ == Kind::kTrackBar && id == kThumb) return ReturnNumber(SendMessageW(hwnd_, TBM_GETPOS, 0, 0), out);
      return DISP_E_MEMBERNOTFOUND;
    }
    if (kind_ == Kind::kEdit) {
      if (IsPasswordField(hwnd_)) return E_ACCESSDENIED;  // a password's text is never given out
      return ReturnText(WindowText(hwnd_), out);
    }
    if (kind_ == Kind::kComboBox) return ReturnText(WindowText(hwnd_), out);
    if (kind_ == Kind::kTrackBar) return ReturnNumber(SendMessageW(hwnd_, TBM_GETPOS, 0, 0), out);
    if (kind_ == Kind::kUpDown) return ReturnNumber(SendMessageW(hwnd_, UDM_GETPOS32, 0, 0), out);
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
    if (!out) return E_POINTER;
    VariantInit(out);
    LONG id;
    if (!ReadChild(child, &id) || !ValidChild(id)) return E_INVALIDARG;
    if (!Alive()) return E_FAIL;
    SetChild(out, id == CHILDID_SELF ? Role() : ItemRole());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
    if (!out) return E_POINTER;
    VariantInit(out);
    LONG id;
    if (!ReadChild(child, &id) || !ValidChild(id)) return E_INVALIDARG;
    if (!Alive()) return E_FAIL;
    SetChild(out, id == CHILDID_SELF ? State() : ItemState(id - 1));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    LONG id;
    if (!ReadChild(child, &id) || !ValidChild(id)) return E_INVALIDARG;
    if (!Alive()) return E_FAIL;
    if (id != CHILDID_SELF) {
      if (kind_ == Kind::kTabControl) return ReturnText(u"Switch", out);
      return kind_ == Kind::kListBox || kind_ == Kind::kListView ? ReturnText(u"Double Click", out) : S_FALSE;
    }
    if (kind_ != Kind::kButton) return S_FALSE;
    switch (Role()) {
      case ROLE_SYSTEM_CHECKBUTTON:
        return ReturnText(SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED ? u"Uncheck" : u"Check", out);
      case ROLE_SYSTEM_RADIOBUTTON: return ReturnText(u"Check", out);
      case ROLE_SYSTEM_PUSHBUTTON: return ReturnText(u"Press", out);
      default: return S_FALSE;
    }
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    LONG id;
    if (!ReadChild(child, &id) || !ValidChild(id)) return E_INVALIDARG;
    if (!Alive()) return E_FAIL;
    if (id != CHILDID_SELF && kind_ == Kind::kTabControl) {  // posted, as a button's click
      return PostMessageW(hwnd_, TCM_SETCURFOCUS, static_cast<WPARAM>(id - 1), 0) ? S_OK : E_FAIL;
    }
    if (id != CHILDID_SELF || kind_ != Kind::kButton || Role() == ROLE_SYSTEM_GROUPING) return DISP_E_MEMBERNOTFOUND;
    if (!IsWindowEnabled(hwnd_)) return E_FAIL;
    // Posted: a button that opens a modal dialog must not hold the caller until the dialog ends.
    return PostMessageW(hwnd_, BM_CLICK, 0, 0) ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    LONG id;
    if (!ReadChild(child, &id) || !ValidChild(id)) return E_INVALIDARG;
    if (!Alive()) return E_FAIL;
    if (id == CHILDID_SELF) return ClientObject::accSelect(flags, child);
    if (kind_ != Kind::kListBox && kind_ != Kind::kListView && kind_ != Kind::kTabControl) return DISP_E_MEMBERNOTFOUND;
    if (flags & SELFLAG_TAKEFOCUS) SetFocus(hwnd_);
    const int index = static_cast<int>(id - 1);
    if (kind_ == Kind::kTabControl) {
      if (!(flags & (SELFLAG_TAKESELECTION | SELFLAG_TAKEFOCUS))) return S_FALSE;
      SendMessageW(hwnd_, TCM_SETCURFOCUS, static_cast<WPARAM>(index), 0);
      return S_OK;
    }
    if (kind_ == Kind::kListView) {
      LVITEMW item{};
      item.stateMask = 0;
      if (flags & (SELFLAG_TAKESELECTION | SELFLAG_ADDSELECTION)) item.stateMask |= LVIS_SELECTED, item.state |= LVIS_SELECTED;
      if (flags & SELFLAG_REMOVESELECTION) item.stateMask |= LVIS_SELECTED;
      if (flags & SELFLAG_TAKEFOCUS) item.stateMask |= LVIS_FOCUSED, item.state |= LVIS_FOCUSED;
      if (flags & SELFLAG_TAKESELECTION) {  // the others lose theirs first
        LVITEMW none{};
        none.stateMask = LVIS_SELECTED;
        SendMessageW(hwnd_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
      }
      if (!item.stateMask) return S_FALSE;
      return SendMessageW(hwnd_, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) ? S_OK
                                                                                                                  : S_FALSE;
    }
    const bool multiple = (StyleOf(hwnd_) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
    if (multiple && (flags & (SELFLAG_ADDSELECTION | SELFLAG_REMOVESELECTION))) {
      SendMessageW(hwnd_, LB_SETSEL, (flags & SELFLAG_ADDSELECTION) ? TRUE : FALSE, index);
      return S_OK;
    }
    if (flags & (SELFLAG_TAKESELECTION | SELFLAG_TAKEFOCUS)) {
      if (multiple) {
        if (flags & SELFLAG_TAKESELECTION) {
          SendMessageW(hwnd_, LB_SETSEL, FALSE, -1);
          SendMessageW(hwnd_, LB_SETSEL, TRUE, index);
        }
        SendMessageW(hwnd_, LB_SETCARETINDEX, static_cast<WPARAM>(index), FALSE);
      } else {
        SendMessageW(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
      }
      return S_OK;
    }
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT child) override {
    LONG id;
    if (!x || !y || !w || !h) return E_POINTER;
    if (!ReadChild(child, &id) || !ValidChild(id)) return E_INVALIDARG;
    if (id == CHILDID_SELF) return ClientObject::accLocation(x, y, w, h, child);
    *x = *y = *w = *h = 0;
    if (!Alive()) return E_FAIL;
    RECT r{};
    if (!ItemRect(id, &r)) return S_FALSE;
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    MapWindowPoints(hwnd_, nullptr, corners, 2);
    *x = corners[0].x;
    *y = corners[0].y;
    *w = corners[1].x - corners[0].x;
    *h = corners[1].y - corners[0].y;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long dir, VARIANT start, VARIANT* out) override {
    if (!HasItems()) return ClientObject::accNavigate(dir, start, out);
    if (!out) return E_POINTER;
    VariantInit(out);
    LONG id;
    if (!ReadChild(start, &id) || !ValidChild(id)) return E_INVALIDARG;
    if (!Alive()) return E_FAIL;
    const LONG to = NavigateAmongChildren(dir, id, ItemCount());
    if (!to) return S_FALSE;
    SetChild(out, to);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override {
    if (!HasItems()) return ClientObject::accHitTest(x, y, out);
    return HitTestWhole(Alive(), [this] { return Location(); }, x, y, out);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
    if (!HasItems()) return ClientObject::get_accFocus(out);
    if (!out) return E_POINTER;
    VariantInit(out);
    if (!Alive()) return E_FAIL;
    if (GetFocus() != hwnd_) return S_FALSE;
    const LONG focused = FocusedItem();
    SetChild(out, focused >= 0 ? focused + 1 : CHILDID_SELF);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
    if (!out) return E_POINTER;
    VariantInit(out);
    if (!HasItems()) return S_FALSE;
    if (!Alive()) return E_FAIL;
    const LONG count = ItemCount();
    for (LONG i = 0; i < count; ++i) {  // the first selected item
      if (ItemState(i) & STATE_SYSTEM_SELECTED) {
        SetChild(out, i + 1);
        return S_OK;
      }
    }
    return S_FALSE;
  }

 protected:
  LONG Role() override {
    switch (kind_) {
      case Kind::kEdit: return ROLE_SYSTEM_TEXT;
      case Kind::kButton: return ButtonRole(StyleOf(hwnd_));
      case Kind::kStatic: return ROLE_SYSTEM_STATICTEXT;
      case Kind::kListBox:
      case Kind::kListView: return ROLE_SYSTEM_LIST;
      case Kind::kComboBox: return ROLE_SYSTEM_COMBOBOX;
      case Kind::kTrackBar: return ROLE_SYSTEM_SLIDER;
      case Kind::kTreeView: return ROLE_SYSTEM_OUTLINE;
      case Kind::kUpDown: return ROLE_SYSTEM_SPINBUTTON;
      case Kind::kTabControl: return ROLE_SYSTEM_PAGETABLIST;
    }
    ZELORA_UNREACHABLE();
  }
  LONG State() override {
    const DWORD style = StyleOf(hwnd_);
    LONG state = WindowStateBits(hwnd_, kind_ != Kind::kStatic && ButtonRole(style) != ROLE_SYSTEM_GROUPING);
    switch (kind_) {
      case Kind::kEdit:
        if (style & ES_READONLY) state |= STATE_SYSTEM_READONLY;
        if (style & ES_PASSWORD) state |= STATE_SYSTEM_PROTECTED;
        break;
      case Kind::kButton: {
        if (ButtonRole(style) == ROLE_SYSTEM_GROUPING) break;
        const LRESULT check = SendMessageW(hwnd_, BM_GETCHECK, 0, 0);
        if (check == BST_CHECKED) state |= STATE_SYSTEM_CHECKED;
        if (check == BST_INDETERMINATE) state |= STATE_SYSTEM_MIXED;
        if (SendMessageW(hwnd_, BM_GETSTATE, 0, 0) & BST_PUSHED) state |= STATE_SYSTEM_PRESSED;
        if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) state |= STATE_SYSTEM_DEFAULT;
        break;
      }
      case Kind::kStatic: state |= STATE_SYSTEM_READONLY; break;
      case Kind::kListBox:
        if (IsFloatingList(hwnd_)) state |= STATE_SYSTEM_FLOATING;
        if (style & LBS_MULTIPLESEL) state |= STATE_SYSTEM_MULTISELECTABLE;
        if (style & LBS_EXTENDEDSEL) state |= STATE_SYSTEM_EXTSELECTABLE | STATE_SYSTEM_MULTISELECTABLE;
        break;
      case Kind::kListView:
      case Kind::kTrackBar:
      case Kind::kTreeView:
      case Kind::kUpDown:
      case Kind::kTabControl: break;
      case Kind::kComboBox:
        state |= SendMessageW(hwnd_, CB_GETDROPPEDSTATE, 0, 0) ? STATE_SYSTEM_EXPANDED : STATE_SYSTEM_COLLAPSED;
        break;
    }
    return state;
  }

 private:
  // The track bar's parts: the page before the thumb (1), the thumb (2), the page after it (3).
  static constexpr LONG kPageBefore = 1, kThumb = 2;

  bool HasItems() const {
    return kind_ == Kind::kListBox || kind_ == Kind::kListView || kind_ == Kind::kTrackBar || kind_ == Kind::kUpDown ||
           kind_ == Kind::kTabControl;
  }
  LONG ItemCount() {
    LRESULT n = 0;
    switch (kind_) {
      case Kind::kListBox: n = SendMessageW(hwnd_, LB_GETCOUNT, 0, 0); break;
      case Kind::kListView: n = SendMessageW(hwnd_, LVM_GETITEMCOUNT, 0, 0); break;
      case Kind::kTabControl: n = SendMessageW(hwnd_, TCM_GETITEMCOUNT, 0, 0); break;
      case Kind::kTrackBar: n = 3; break;
      case Kind::kUpDown: n = 2; break;
      default: break;
    }
    return static_cast<LONG>(std::clamp<LRESULT>(n, 0, kItemLimit));
  }
  LONG ItemRole() const {
    if (kind_ == Kind::kTabControl) return ROLE_SYSTEM_PAGETAB;
    if (kind_ == Kind::kTrackBar || kind_ == Kind::kUpDown) return ROLE_SYSTEM_PUSHBUTTON;
    return ROLE_SYSTEM_LISTITEM;
  }
  bool Vertical() const {
    return kind_ == Kind::kTrackBar ? (StyleOf(hwnd_) & TBS_VERT) != 0 : !(StyleOf(hwnd_) & UDS_HORZ);
  }
  // Where the item `id` is, in the window's client coordinates.
  bool ItemRect(LONG id, RECT* r) {
    const WPARAM index = static_cast<WPARAM>(id - 1);
    const LPARAM out = reinterpret_cast<LPARAM>(r);
    switch (kind_) {
      case Kind::kListView: return SendMessageW(hwnd_, LVM_GETITEMRECT, index, out) != 0;
      case Kind::kListBox: return SendMessageW(hwnd_, LB_GETITEMRECT, index, out) != LB_ERR;
      case Kind::kTabControl: return SendMessageW(hwnd_, TCM_GETITEMRECT, index, out) != 0;
      case Kind::kUpDown: {  // two halves, the first on top (on the left when horizontal)
        GetClientRect(hwnd_, r);
        if (Vertical()) (id == 1 ? r->bottom : r->top) = (r->top + r->bottom) / 2;
        else (id == 1 ? r->right : r->left) = (r->left + r->right) / 2;
        return true;
      }
      case Kind::kTrackBar: {
        RECT thumb{};
        SendMessageW(hwnd_, TBM_GETCHANNELRECT, 0, out);
        SendMessageW(hwnd_, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        const bool vertical = Vertical();
        if (id == kThumb) *r = thumb;
        else if (id == kPageBefore) (vertical ? r->bottom : r->right) = vertical ? thumb.top : thumb.left;
        else (vertical ? r->top : r->left) = vertical ? thumb.bottom : thumb.right;
        return true;
      }
      default: return false;
    }
  }
  bool ValidChild(LONG id) { return id == CHILDID_SELF || (HasItems() && id >= 1 && id <= ItemCount()); }
  std::u16string ItemText(LONG index) {
    if (kind_ == Kind::kTrackBar) {
      static const char16_t* const kNames[2][3] = {{u"Page left", u"Position", u"Page right"},
                                                   {u"Page up", u"Position", u"Page down"}};
      return kNames[Vertical() ? 1 : 0][index];
    }
    if (kind_ == Kind::kUpDown) {
      static const char16_t* const kNames[2][2] = {{u"Left", u"Right"}, {u"Up", u"Down"}};
      return kNames[Vertical() ? 1 : 0][index];
    }
    if (kind_ == Kind::kTabControl) {
      std::u16string buf(1024, u'\0');
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = reinterpret_cast<LPWSTR>(buf.data());
      item.cchTextMax = static_cast<int>(buf.size());
      if (!SendMessageW(hwnd_, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item))) return {};
      buf.resize(std::char_traits<char16_t>::length(buf.c_str()));
      return buf;
    }
    if (kind_ == Kind::kListView) {
      std::u16string buf(1024, u'\0');
      LVITEMW item{};
      item.iSubItem = 0;
      item.pszText = reinterpret_cast<LPWSTR>(buf.data());
      item.cchTextMax = static_cast<int>(buf.size());
      const LRESULT n = SendMessageW(hwnd_, LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
      buf.resize(static_cast<size_t>(std::clamp<LRESULT>(n, 0, static_cast<LRESULT>(buf.size() - 1))));
      return buf;
    }
    // The list box answers in the process code page.
    const LRESULT length = SendMessageA(hwnd_, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length <= 0 || length > kItemLimit) return {};
    std::string buf(static_cast<size_t>(length) + 1, '\0');
    const LRESULT n = SendMessageA(hwnd_, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf.data()));
    buf.resize(static_cast<size_t>(std::clamp<LRESULT>(n, 0, length)));
    return win::AnsiToWide(buf);
  }
  LONG ItemState(LONG index) {
    const bool parts = kind_ == Kind::kTrackBar || kind_ == Kind::kUpDown;
    LONG state = parts ? 0 : STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
    if (!IsWindowVisible(hwnd_)) state |= STATE_SYSTEM_INVISIBLE;
    if (!IsWindowEnabled(hwnd_)) state |= STATE_SYSTEM_UNAVAILABLE;
    if (parts) {
      RECT r{};
      if (kind_ == Kind::kTrackBar && index + 1 != kThumb && ItemRect(index + 1, &r) &&
          (r.right <= r.left || r.bottom <= r.top)) {
        state |= STATE_SYSTEM_INVISIBLE;  // no page on the side where the thumb is at the end
      }
      return state;
    }
    const bool focused = GetFocus() == hwnd_;
    if (kind_ == Kind::kTabControl) {
      if (SendMessageW(hwnd_, TCM_GETCURSEL, 0, 0) == index) state |= STATE_SYSTEM_SELECTED;
      if (focused && FocusedItem() == index) state |= STATE_SYSTEM_FOCUSED;
      return state;
    }
    if (kind_ == Kind::kListView) {
      const UINT s = static_cast<UINT>(SendMessageW(hwnd_, LVM_GETITEMSTATE, static_cast<WPARAM>(index),
                                                    LVIS_SELECTED | LVIS_FOCUSED | LVIS_STATEIMAGEMASK));
      if (s & LVIS_SELECTED) state |= STATE_SYSTEM_SELECTED;
      if ((s & LVIS_FOCUSED) && focused) state |= STATE_SYSTEM_FOCUSED;
      const DWORD extended = static_cast<DWORD>(SendMessageW(hwnd_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
      if ((extended & LVS_EX_CHECKBOXES) && ((s & LVIS_STATEIMAGEMASK) >> 12) == 2) state |= STATE_SYSTEM_CHECKED;
      return state;
    }
    if (SendMessageW(hwnd_, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0) state |= STATE_SYSTEM_SELECTED;
    if (focused && FocusedItem() == index) state |= STATE_SYSTEM_FOCUSED;
    return state;
  }
  LONG FocusedItem() {
    if (kind_ == Kind::kTrackBar || kind_ == Kind::kUpDown) return -1;
    if (kind_ == Kind::kTabControl) return static_cast<LONG>(SendMessageW(hwnd_, TCM_GETCURFOCUS, 0, 0));
    if (kind_ == Kind::kListView) {
      return static_cast<LONG>(SendMessageW(hwnd_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_FOCUSED, 0)));
    }
    return static_cast<LONG>(SendMessageW(hwnd_, LB_GETCARETINDEX, 0, 0));
  }

  Kind kind_;
};

}  // namespace

void SetChild(VARIANT* out, LONG id) {
  VariantInit(out);
  out->vt = VT_I4;
  out->lVal = id;
}

HRESULT HitTestWhole(bool alive, const std::function<RECT()>& where, long x, long y, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  if (!alive) return E_FAIL;
  if (!Contains(where(), POINT{static_cast<LONG>(x), static_cast<LONG>(y)})) return S_FALSE;
  SetChild(out, CHILDID_SELF);
  return S_OK;
}

com::ComPtr<IAccessible> MakeControlObject(HWND hwnd) {
  Kind kind;
  if (!KindOf(hwnd, &kind)) return nullptr;
  if (kind == Kind::kTreeView) return MakeTreeViewObject(hwnd);
  return com::Make<ControlObject>(hwnd, kind);
}

std::u16string TitleText(HWND hwnd) {
  Kind kind;
  return KindOf(hwnd, &kind) && kind == Kind::kEdit && IsPasswordField(hwnd) ? std::u16string() : WindowText(hwnd);
}

std::u16string WindowObjectName(HWND hwnd) {
  Kind kind;
  if (!KindOf(hwnd, &kind)) return WindowText(hwnd);
  switch (kind) {
    case Kind::kButton: return WithoutMnemonic(WindowText(hwnd));
    case Kind::kStatic:
      return (StyleOf(hwnd) & SS_NOPREFIX) ? WindowText(hwnd) : WithoutMnemonic(WindowText(hwnd));
    case Kind::kListBox:
      if (IsFloatingList(hwnd)) {  // a drop-down list: its combo box's name
        HWND combo = GetWindow(hwnd, GW_OWNER);
        return combo && !IsFloatingList(combo) ? WindowObjectName(combo) : std::u16string();
      }
      return LabelOf(hwnd);
    case Kind::kUpDown: {  // the name of the field it steps
      HWND buddy = reinterpret_cast<HWND>(SendMessageW(hwnd, UDM_GETBUDDY, 0, 0));
      return buddy && buddy != hwnd && IsWindow(buddy) ? LabelOf(buddy) : LabelOf(hwnd);
    }
    default: return LabelOf(hwnd);
  }
}

bool IsFloatingList(HWND hwnd) {
  return !(StyleOf(hwnd) & WS_CHILD) && ClassIs(hwnd, u"combolbox");
}

bool ClassIs(HWND hwnd, std::u16string_view lower) { return Lower(ClassNameOf(hwnd)) == lower; }

}  // namespace zelora::msaa
