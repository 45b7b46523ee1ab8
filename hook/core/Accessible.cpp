#include "Accessible.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "com/bstr.h"
#include "ComError.h"
#include "ResourceUtils.h"
#include "TovException.h"
#include "tovres/StringIds.h"
#include "win/display.h"
#include "win/user.h"

using zelora::com::ComPtr;
using zelora::com::ComVariant;

namespace {

// Static control styles that give a window type of their own.
constexpr LONG kStaticTypeMask = 0x1F;
constexpr LONG kStaticIcon = 0x03;
constexpr LONG kStaticBitmap = 0x0E;

// Placeholder names some applications give objects they have not named.
constexpr const char16_t* kPlaceholderNames[] = {u"AAAAA", u"ZZZZZ"};

CWideString FromView(std::u16string_view text) { return CWideString(std::u16string(text)); }

// Takes the BSTR a call filled: its text only when the call answered exactly S_OK with a string.
CWideString TakeText(HRESULT hr, BSTR text) {
  CWideString out;
  if (hr == S_OK && text) out = FromView(zelora::com::BstrView(text));
  SysFreeString(text);
  return out;
}

bool BeginsWithLineFeed(const CWideString& text) { return !text.IsEmpty() && text.c_str()[0] == u'\n'; }

}  // namespace

CAccessible::CAccessible(IAccessible* acc) : acc_(acc) { Init(); }

CAccessible::CAccessible(IAccessible* acc, LONG child) : acc_(acc), child_(child) { Init(); }

CAccessible::CAccessible(HWND hwnd) : hwnd_(hwnd) { Init(); }

CAccessible::CAccessible(HWND hwnd, LONG objectId) : hwnd_(hwnd) {
  HRESULT hr = AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(objectId), IID_IAccessible,
                                          reinterpret_cast<void**>(acc_.Out()));
  if (FAILED(hr) || !acc_) throw CTovException(u"Accessible", 85);
  Init();
}

CAccessible::CAccessible(POINT screen) {
  ComVariant child;
  if (SUCCEEDED(AccessibleObjectFromPoint(screen, acc_.Out(), &child)) && acc_) {
    child_ = child.vt == VT_I4 ? child.lVal : CHILDID_SELF;
    Init();
  } else {
    acc_ = nullptr;
  }
}

CAccessible::~CAccessible() = default;

void CAccessible::Init() {
  if (hwnd_ && !acc_) {
    for (LONG id : {OBJID_WINDOW, OBJID_CLIENT}) {
      HRESULT hr = AccessibleObjectFromWindow(hwnd_, static_cast<DWORD>(id), IID_IAccessible,
                                              reinterpret_cast<void**>(acc_.Out()));
      if (SUCCEEDED(hr) && acc_) break;
      acc_ = nullptr;
    }
  } else if (!hwnd_ && acc_) {
    HWND found = nullptr;
    if (SUCCEEDED(WindowFromAccessibleObject(acc_.Get(), &found))) hwnd_ = found;
  }
}

IAccessible* CAccessible::Checked() const {
  if (!acc_) throw CComError(E_POINTER);
  return acc_.Get();
}

CWideString CAccessible::TextOf(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) const {
  IAccessible* acc = Checked();
  BSTR text = nullptr;
  HRESULT hr = (acc->*get)(ComVariant(child_), &text);
  return TakeText(hr, text);
}

CWideString CAccessible::GetName() const { return TextOf(&IAccessible::get_accName); }

CWideString CAccessible::GetValue() const {
  CWideString value = TextOf(&IAccessible::get_accValue);
  // A password field's text never leaves it, whatever its object answers.
  if (!value.IsEmpty() && (GetState() & STATE_SYSTEM_PROTECTED)) return CWideString();
  return value;
}

int CAccessible::GetValueLength() const {
  IAccessible* acc = Checked();
  BSTR text = nullptr;
  int length = 0;
  if (acc->get_accValue(ComVariant(child_), &text) == S_OK && text) {
    const UINT units = SysStringLen(text);
    for (UINT i = 0; i < units; ++i) {
      const bool trail = text[i] >= 0xDC00 && text[i] <= 0xDFFF && i > 0 && text[i - 1] >= 0xD800 &&
                         text[i - 1] <= 0xDBFF;
      if (!trail) ++length;
    }
    std::fill(text, text + units, u'\0');
  }
  SysFreeString(text);
  return length;
}

CWideString CAccessible::GetDescription() const { return TextOf(&IAccessible::get_accDescription); }

CWideString CAccessible::GetKeyboardShortcut() const {
  CWideString shortcut = TextOf(&IAccessible::get_accKeyboardShortcut);
  shortcut.MakeUpper();
  return shortcut;
}

bool CAccessible::ReadValue(CWideString* value) const {
  IAccessible* acc = Checked();
  BSTR text = nullptr;
  const HRESULT hr = acc->get_accValue(ComVariant(child_), &text);
  const bool has = SUCCEEDED(hr) && text;
  // Into the memory the value already has (it may be a whole document, read again and again).
  value->Assign(hr == S_OK && text ? zelora::com::BstrView(text) : std::u16string_view());
  SysFreeString(text);
  // A password field's text never leaves it, whatever its object answers.
  if (!value->IsEmpty() && (GetState() & STATE_SYSTEM_PROTECTED)) value->Empty();
  return has;
}

bool CAccessible::HasValue() const {
  IAccessible* acc = Checked();
  BSTR text = nullptr;
  HRESULT hr = acc->get_accValue(ComVariant(child_), &text);
  bool has = SUCCEEDED(hr) && text;
  SysFreeString(text);
  return has;
}

long CAccessible::GetRole() const {
  IAccessible* acc = Checked();
  ComVariant role;
  HRESULT hr = acc->get_accRole(ComVariant(child_), &role);
  if (SUCCEEDED(hr) && role.vt == VT_I4) return role.lVal;
  if (SUCCEEDED(hr) && role.vt == VT_BSTR) {
    std::u16string_view name = zelora::com::BstrView(role.bstrVal);
    if (name == u"Page") return kRolePage;
    if (name == u"Signature") return kRoleSignature;
    // Any other role string: an object of no known role, described by its name.
    return 0;
  }
  throw CTovException(u"Accessible", 447);
}

CWideString CAccessible::GetRoleText() const { return GetRoleTextOf(GetRole()); }

long CAccessible::GetState() const {
  IAccessible* acc = Checked();
  ComVariant state;
  if (FAILED(acc->get_accState(ComVariant(child_), &state)) || state.vt != VT_I4) return 0;
  return state.lVal;
}

long CAccessible::GetChildCount() const {
  IAccessible* acc = Checked();
  if (child_ != CHILDID_SELF) return 0;
  long count = 0;
  if (FAILED(acc->get_accChildCount(&count))) return 0;
  return count;
}

CAccessible CAccessible::GetParent() const {
  IAccessible* acc = Checked();
  if (child_ != CHILDID_SELF) return CAccessible(acc, CHILDID_SELF);
  ComPtr<IDispatch> parent;
  if (FAILED(acc->get_accParent(parent.Out())) || !parent) return CAccessible();
  ComPtr<IAccessible> object = parent.As<IAccessible>();
  if (!object) return CAccessible();
  return CAccessible(object.Get(), CHILDID_SELF);
}

CAccessible CAccessible::GetSelection() const {
  IAccessible* acc = Checked();
  ComVariant selection;
  if (FAILED(acc->get_accSelection(&selection))) return CAccessible();
  if (selection.vt == VT_I4) return CAccessible(acc, selection.lVal);
  if (selection.vt == VT_DISPATCH && selection.pdispVal) {
    ComPtr<IAccessible> object;
    if (SUCCEEDED(selection.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(object.Out()))) &&
        object) {
      return CAccessible(object.Get(), CHILDID_SELF);
    }
  }
  return CAccessible();
}

CWideString CAccessible::GetSpokenName() const {
  CWideString name = GetName();
  for (const char16_t* placeholder : kPlaceholderNames) {
    if (name == placeholder) return CResourceUtils::LoadString(TovStringId::kUnknown);
  }
  if (name.IsEmpty() || BeginsWithLineFeed(name)) return CResourceUtils::LoadString(TovStringId::kBlank);
  return name;
}

CWideString CAccessible::GetSpokenValue() const {
  CWideString value = GetValue();
  if (value.IsEmpty() || BeginsWithLineFeed(value)) return CResourceUtils::LoadString(TovStringId::kBlank);
  return value;
}

RECT CAccessible::GetLocation() const {
  if (acc_) {
    long left = 0, top = 0, width = 0, height = 0;
    if (SUCCEEDED(acc_->accLocation(&left, &top, &width, &height, ComVariant(child_)))) {
      return RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + width),
                  static_cast<LONG>(top + height)};
    }
  }
  if (hwnd_) {
    WINDOWINFO info{};
    info.cbSize = sizeof(info);
    if (GetWindowInfo(hwnd_, &info)) return info.rcWindow;
  }
  return RECT{-1, -1, -1, -1};
}

CWideString CAccessible::GetClassName() const { return GetWindowClassName(hwnd_); }

CWideString CAccessible::GetParentWindowClassName() const {
  HWND parent = hwnd_ ? GetAncestor(hwnd_, GA_PARENT) : nullptr;
  return parent ? GetWindowClassName(parent) : CWideString();
}

HWND CAccessible::GetRootWindow() const { return hwnd_ ? GetAncestor(hwnd_, GA_ROOT) : nullptr; }

CWideString CAccessible::GetRootWindowClassName() const {
  HWND root = GetRootWindow();
  return root ? GetWindowClassName(root) : CWideString();
}

int CAccessible::GetWindowType() const { return ::GetWindowType(hwnd_, GetClassName()); }

bool CAccessible::IsLink() const { return GetRole() == ROLE_SYSTEM_LINK; }

bool CAccessible::IsControlRole() const {
  switch (GetRole()) {
    case ROLE_SYSTEM_MENUBAR:
    case ROLE_SYSTEM_MENUPOPUP:
    case ROLE_SYSTEM_LINK:
    case ROLE_SYSTEM_LIST:
    case ROLE_SYSTEM_LISTITEM:
    case ROLE_SYSTEM_OUTLINE:
    case ROLE_SYSTEM_PAGETAB:
    case ROLE_SYSTEM_PUSHBUTTON:
    case ROLE_SYSTEM_CHECKBUTTON:
    case ROLE_SYSTEM_RADIOBUTTON:
    case ROLE_SYSTEM_COMBOBOX:
    case ROLE_SYSTEM_DROPLIST:
    case ROLE_SYSTEM_DIAL:
    case ROLE_SYSTEM_HOTKEYFIELD:
    case ROLE_SYSTEM_SLIDER:
    case ROLE_SYSTEM_SPINBUTTON:
    case ROLE_SYSTEM_BUTTONDROPDOWN:
    case ROLE_SYSTEM_BUTTONMENU:
    case ROLE_SYSTEM_BUTTONDROPDOWNGRID:
    case ROLE_SYSTEM_SPLITBUTTON:
    case ROLE_SYSTEM_IPADDRESS:
    case ROLE_SYSTEM_OUTLINEBUTTON:
      return true;
    case ROLE_SYSTEM_TEXT:
      return (GetState() & STATE_SYSTEM_READONLY) == 0;
    default:
      return false;
  }
}

bool CAccessible::IsShown() const {
  if (GetState() & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) return false;
  long role = GetRole();
  return role != ROLE_SYSTEM_SCROLLBAR && role != ROLE_SYSTEM_INDICATOR;
}

bool CAccessible::IsComboBoxPart() const {
  long role = GetRole();
  if (role != ROLE_SYSTEM_PUSHBUTTON && role != ROLE_SYSTEM_TEXT && role != ROLE_SYSTEM_STATICTEXT) return false;
  auto combo = [](const CWideString& name) { return name == u"ComboBox" || name == u"ComboLBox"; };
  return combo(GetClassName()) || combo(GetParentWindowClassName());
}

bool CAccessible::IsFocused() const {
  if (acc_) return (GetState() & STATE_SYSTEM_FOCUSED) != 0;
  return GetFocus() == hwnd_;
}

bool CAccessible::IsSameObject(const CAccessible& other) const {
  int held = (acc_ ? 1 : 0) + (other.acc_ ? 1 : 0);
  if (held == 1) return false;
  if (held == 0) return hwnd_ == other.hwnd_ && child_ == other.child_;
  if (acc_.Get() == other.acc_.Get() && child_ == other.child_) return true;
  ComPtr<IUnknown> mine = acc_.As<IUnknown>();
  ComPtr<IUnknown> theirs = other.acc_.As<IUnknown>();
  if (mine && theirs && mine.Get() == theirs.Get() && child_ == other.child_) return true;
  if (hwnd_ != other.hwnd_ || child_ != other.child_) return false;
  if (!(GetName() == other.GetName())) return false;
  if (GetRole() != other.GetRole() || GetState() != other.GetState()) return false;
  if (!(GetValue() == other.GetValue()) || GetChildCount() != other.GetChildCount()) return false;
  RECT a = GetLocation(), b = other.GetLocation();
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool CAccessible::IsInside(const CAccessible& other) const {
  RECT mine = GetLocation(), theirs = other.GetLocation();
  return mine.top >= theirs.top && mine.bottom <= theirs.bottom && mine.left >= theirs.left &&
         mine.right <= theirs.right;
}

bool CAccessible::IsBefore(const CAccessible& other) const {
  RECT mine = GetLocation(), theirs = other.GetLocation();
  if (mine.bottom != theirs.bottom) return mine.bottom < theirs.bottom;
  return mine.left < theirs.left;
}

bool CAccessible::Select(long flags) const { return SUCCEEDED(Checked()->accSelect(flags, ComVariant(child_))); }

void CAccessible::DoDefaultAction() const {
  if (acc_) acc_->accDoDefaultAction(ComVariant(child_));
}

void CAccessible::MoveMouseTo(int dx, int dy) const {
  RECT where = GetLocation();
  SetCursorPos(where.left + dx, where.top + dy);
}

void CAccessible::FocusWindow() const {
  if (hwnd_) SetFocus(hwnd_);
}

CWideString GetWindowTextString(HWND hwnd) {
  int length = GetWindowTextLengthW(hwnd);
  if (length < 0) length = 0;
  std::u16string buffer(static_cast<size_t>(length) + 2, u'\0');
  int read = GetWindowTextW(hwnd, buffer.data(), static_cast<int>(buffer.size()));
  if (read <= 0) return CWideString();
  buffer.resize(static_cast<size_t>(std::min(read, length + 1)));
  return FromView(std::u16string_view(buffer.c_str()));
}

CWideString GetWindowClassName(HWND hwnd) {
  if (!hwnd) return CWideString();
  std::array<char16_t, 256> buffer{};
  if (GetClassNameW(hwnd, buffer.data(), 255) <= 0) return CWideString();
  return FromView(std::u16string_view(buffer.data()));
}

CWideString GetRoleTextOf(long role) {
  std::array<char16_t, 256> buffer{};
  GetRoleTextW(static_cast<DWORD>(role), buffer.data(), static_cast<UINT>(buffer.size()));
  return FromView(std::u16string_view(buffer.data()));
}

int GetWindowType(HWND hwnd, const CWideString& name) {
  struct Entry {
    const char16_t* name;
    int type;
  };
  static constexpr Entry kTypes[] = {
      {u"WT_EDIT", 9},
      {u"Edit", 9},
      {u"Notepad", 9},
      {u"WT_RICHEDIT", 10},
      {u"WT_RICHEDIT2", 11},
      {u"RichEdit20W", 11},
      {u"RichEdit20A", 11},
      {u"RICHEDIT", 11},
      {u"Wordpad", 11},
      {u"WT_DIALOG", 2},
      {u"WT_BUTTON", 3},
      {u"WT_LISTBOX", 12},
      {u"WT_COMBOBOX", 13},
      {u"WT_LISTVIEW", 15},
      {u"WT_TREEVIEW", 17},
      {u"WT_TABCTRL", 19},
      {u"WT_LISTVIEW16", 16},
      {u"WT_TREEVIEW16", 18},
      {u"WT_TABCTRL16", 20},
      {u"WT_SCROLLBAR", 14},
      {u"WT_TRACKBAR", 22},
      {u"WT_UPDOWN", 23},
      {u"WT_STATUSBAR", 21},
      {u"WT_LINKWINDOW", 32},
      {u"WT_MSAA", 25},
      {u"IE_FRAME", 37},
      {u"MacromediaFlashPlayerActiveX", 38},
      {u"Shell DocObject View", 39},
      {u"Internet Explorer_Server", 40},
      {u"Outlook Express Browser Class", 41},
      {u"AVL_AVView", 42},
      {u"Internet Explorer_TridentDlgFrame", 43},
  };
  if (name == u"WT_STATIC") {
    LONG kind = GetWindowLongW(hwnd, GWL_STYLE) & kStaticTypeMask;
    return kind == kStaticIcon ? 5 : kind == kStaticBitmap ? 6 : 4;
  }
  for (const Entry& entry : kTypes) {
    if (name == entry.name) return entry.type;
  }
  return 1;
}
