#include "ControlReader.h"

#include <array>

#include "CharWordReader.h"
#include "DllInstance.h"
#include "MsaaWalker.h"
#include "ResourceUtils.h"
#include "win/controls.h"
#include "win/user.h"

namespace {

// The browser's address field.
constexpr int kAddressFieldId = 0xE801;
// The tree view whose selected item's image 3 is announced.
constexpr int kMarkedTreeId = 100;
constexpr int kMarkedTreeImage = 3;
// How far above a control its label is looked for in the old antivirus program's dialogs.
constexpr int kLabelDistance = 10;
// Steps of the walk that finds a combo box's edit field.
constexpr int kComboValueSteps = 4;
constexpr LONG kStateMultiSelectable = 0x1000000;

std::optional<bool> g_forcedOldVolumeControl;

CWideString String(unsigned id) { return CResourceUtils::LoadString(id); }
CWideString Format(unsigned id, const CWideString& text) {
  return CResourceUtils::FormatString(id, text, CWideString(), CWideString());
}

CWideString StateText(DWORD bit) {
  std::array<char16_t, 260> buffer{};
  GetStateTextW(bit, buffer.data(), static_cast<UINT>(buffer.size()));
  return CWideString(std::u16string_view(buffer.data()));
}

bool IsKavoder() { return CDllInstance::The().IsKavoderProcess(); }

// The text of the window `steps` places before `from` in z-order (empty when the chain ends); `from` moves on.
CWideString TextOfPrevious(HWND& from, int steps) {
  for (int i = 0; i < steps && from; ++i) from = GetWindow(from, GW_HWNDPREV);
  return from ? GetWindowTextString(from) : CWideString();
}

}  // namespace

void CControlReader::Describe(CWideString& text) const {
  text = Compose();
}

CWideString CControlReader::ComboValue() const {
  CWideString value = object_.GetValue();
  if (!value.IsEmpty()) return value;
  CMsaaWalker walker(object_, object_, /*listItems=*/true);
  for (int step = 0; step < kComboValueSteps && walker.MoveNext(); ++step) {
    if (walker.GetRole() == ROLE_SYSTEM_TEXT) return walker.GetSpokenValue();
  }
  return object_.GetSpokenValue();
}

bool CControlReader::IsPassword(long role, long state) const {
  if (state & STATE_SYSTEM_PROTECTED) return true;
  // An edit field that hides its characters is a password field even when its object does not say so.
  HWND hwnd = object_.GetHwnd();
  return role == ROLE_SYSTEM_TEXT && hwnd && SendMessageW(hwnd, EM_GETPASSWORDCHAR, 0, 0) != 0;
}

CWideString CControlReader::Compose() const {
  const CAccessible& o = object_;
  const long role = o.GetRole();
  HWND hwnd = o.GetHwnd();
  if (hwnd && IsWindow(hwnd) && GetDlgCtrlID(hwnd) == kAddressFieldId && CDllInstance::The().IsBrowserProcess()) {
    CWideString text = String(94);
    if (role == ROLE_SYSTEM_COMBOBOX) text += ComboValue();
    else if (role == ROLE_SYSTEM_TEXT) text += o.GetSpokenValue();
    return text;
  }
  const long state = o.GetState();
  const CWideString blank(u" ");
  CWideString text;
  switch (role) {
    case ROLE_SYSTEM_WINDOW:
      return o.GetClassName() == u"tooltips_class32" ? CWideString() : o.GetName();
    case ROLE_SYSTEM_CLIENT:
      return CWideString();
    case ROLE_SYSTEM_MENUPOPUP: {
      // A menu that pops up by itself (a context menu) has no item to be named after: it is said as the kind of
      // menu it is, not as a submenu of nothing.
      CWideString name = o.GetName();
      return name.IsEmpty() ? o.GetRoleText() : Format(22, name);
    }
    case ROLE_SYSTEM_MENUITEM:
      return MenuItem(state);
    case ROLE_SYSTEM_ROW:
      return o.GetRoleText();
    case ROLE_SYSTEM_LINK:
      text = o.GetSpokenName() + blank + o.GetRoleText() + blank;
      break;
    case ROLE_SYSTEM_LIST: {
      text = o.GetName() + blank + o.GetRoleText();
      CAccessible selected = o.GetSelection();
      if (selected.IsValid()) text += blank + selected.GetSpokenName() + blank + String(1);
      break;
    }
    case ROLE_SYSTEM_LISTITEM:
      if (IsOldVolumeControl()) {
        LRESULT image = SendMessageW(hwnd, LVM_GETITEMSTATE, static_cast<WPARAM>(o.GetChildId() - 1),
                                     LVIS_STATEIMAGEMASK);
        return o.GetName() + blank + String(178) + blank + String(((image >> 12) - 1) == 0 ? 36 : 35);
      }
      text = o.GetSpokenName();
      if (text.IsEmpty()) return text;
      text += o.GetDescription() + blank;
      if (state & STATE_SYSTEM_SELECTED) text += String(1);
      else if (state & kStateMultiSelectable) text += String(2);
      break;
    case ROLE_SYSTEM_OUTLINE:
    case ROLE_SYSTEM_PAGETAB:
    case ROLE_SYSTEM_PROPERTYPAGE:
      return o.GetSpokenName() + blank + o.GetRoleText();
    case ROLE_SYSTEM_OUTLINEITEM:
      text = OutlineItem(state);
      break;
    case ROLE_SYSTEM_STATICTEXT:
    case ROLE_SYSTEM_TEXT:
      return Text(role, state);
    case ROLE_SYSTEM_PUSHBUTTON: {
      CWideString name = o.GetSpokenName();
      if (!name.IsEmpty()) text = name + blank;
      CWideString shortcut = o.GetKeyboardShortcut();
      if (!shortcut.IsEmpty()) text += shortcut + u", ";
      text += o.GetRoleText() + blank;
      break;
    }
    case ROLE_SYSTEM_CHECKBUTTON:
    case ROLE_SYSTEM_RADIOBUTTON: {
      if (!IsKavoder()) {
        text = o.GetName() + blank;
      } else {
        CAccessible label = GetLabelAbove(kLabelDistance);
        if (label.IsValid()) text = label.GetName() + blank;
      }
      CWideString shortcut = o.GetKeyboardShortcut();
      if (!shortcut.IsEmpty()) text += shortcut + blank;
      text += o.GetRoleText() + blank + String(state & STATE_SYSTEM_CHECKED ? 35 : 36) + blank;
      break;
    }
    case ROLE_SYSTEM_COMBOBOX: {
      CWideString name = o.GetName();
      if (name.IsEmpty() && IsKavoder()) {
        CAccessible label = GetLabelAbove(kLabelDistance);
        if (label.IsValid()) name = label.GetName();
      }
      if (!name.IsEmpty()) text = name + blank;
      text += o.GetDescription() + blank + o.GetKeyboardShortcut() + blank + o.GetRoleText() + blank + ComboValue() +
              blank;
      break;
    }
    case ROLE_SYSTEM_SLIDER:
      text = (IsOldVolumeControl() ? VolumeLabel() : o.GetName()) + blank + o.GetValue() + u", " + o.GetRoleText() +
             blank;
      break;
    case ROLE_SYSTEM_SPINBUTTON: {
      CWideString name = o.GetSpokenName();
      if (!name.IsEmpty()) text = name + blank;
      text += o.GetValue() + blank;
      break;
    }
    default:
      return o.GetName();
  }
  return UnavailableWrap(text, state);
}

CWideString CControlReader::UnavailableWrap(const CWideString& text, long state) {
  if (!(state & STATE_SYSTEM_UNAVAILABLE)) return text;
  return CResourceUtils::FormatString(160, text, CWideString(), CWideString());
}

CWideString CControlReader::MenuItem(long state) const {
  const CAccessible& o = object_;
  CWideString text;
  if (state & STATE_SYSTEM_HASPOPUP) {
    text = Format(22, o.GetName());
  } else {
    text = o.GetName();
    if (text.IsEmpty()) text = o.GetRoleText();
  }
  int dots = text.Find(u"...");
  if (dots >= 0) text = text.Left(dots) + u" " + String(97) + text.Mid(dots);
  CWideString shortcut = o.GetKeyboardShortcut();
  if (!shortcut.IsEmpty()) text += u" " + Format(81, shortcut);
  if (state & STATE_SYSTEM_CHECKED) text += u" " + String(35);
  if (state & STATE_SYSTEM_UNAVAILABLE) text = Format(20, text);
  return text;
}

CWideString CControlReader::OutlineItem(long state) const {
  const CAccessible& o = object_;
  CWideString text = o.GetSpokenName();
  HWND hwnd = o.GetHwnd();
  CWideString cls = o.GetClassName();
  if ((cls == u"SysTreeView32" || cls == u"SysTreeView") && GetDlgCtrlID(hwnd) == kMarkedTreeId) {
    auto item = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (item) {
      TVITEMW data{};
      data.mask = TVIF_IMAGE;
      data.hItem = item;
      if (SendMessageW(hwnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data)) && data.iImage == kMarkedTreeImage)
        text += String(95);
    }
  }
  text += u" " + String(100) + u" " + o.GetValue();
  if (state & STATE_SYSTEM_EXPANDED) text += u" " + StateText(STATE_SYSTEM_EXPANDED);
  if (state & STATE_SYSTEM_COLLAPSED) text += u" " + StateText(STATE_SYSTEM_COLLAPSED);
  return text + u" ";
}

CWideString CControlReader::Text(long role, long state) const {
  const CAccessible& o = object_;
  const bool password = IsPassword(role, state);
  CWideString name = o.GetName();
  // A named read-only text without a value is its name.
  if (!name.IsEmpty() && (state & STATE_SYSTEM_READONLY) && (password || o.GetValue().IsEmpty()))
    return name + u" ";
  if (name.IsEmpty() && IsKavoder()) {
    CAccessible label = GetLabelAbove(kLabelDistance);
    if (label.IsValid()) name = label.GetName();
  }
  CWideString text;
  if (!name.IsEmpty()) text = name + u" ";
  if (password) text += String(175);
  else if (role == ROLE_SYSTEM_TEXT) text += String(179);
  else text += o.GetRoleText();
  text += u" ";
  CWideString shortcut = o.GetKeyboardShortcut();
  if (!shortcut.IsEmpty()) text += shortcut + u" ";
  if (password) {
    // Only the length of a password is told; its characters are never read.
    int length = GetWindowTextLengthW(o.GetHwnd());
    for (int i = 0; i < length; ++i) text += u"* ";
    text += u" ";
  } else {
    CWideString value = o.GetSpokenValue();
    if (role == ROLE_SYSTEM_TEXT && !(state & (STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_READONLY))) {
      CCharWordReader line(value);
      line.KeepLineAt(0);
      value = line.GetText();
      if (value.IsEmpty()) value += String(54);
    }
    text += value + u" ";
  }
  return UnavailableWrap(text, state);
}

CWideString CControlReader::VolumeLabel() const {
  HWND from = object_.GetHwnd();
  CWideString a = TextOfPrevious(from, 2);
  CWideString b = TextOfPrevious(from, object_.GetName().IsEmpty() ? 2 : 1);
  return b + u" " + a;
}

bool CControlReader::IsOldVolumeControl() {
  if (g_forcedOldVolumeControl) return *g_forcedOldVolumeControl;
  if (!(CDllInstance::The().GetModuleTitle() == u"sndvol32")) return false;
  // The old volume control is told by its version information, which programs here do not carry: a program
  // without it is not the old volume control (answering with an error would silence every description in it).
  return false;
}

void CControlReader::ForceOldVolumeControl(std::optional<bool> forced) { g_forcedOldVolumeControl = forced; }

CAccessible CControlReader::ObjectAt(int y, std::initializer_list<long> roles) const {
  RECT where = object_.GetLocation();
  POINT point{where.left + (where.right - where.left) / 4, y};
  CAccessible found(point);
  if (found.IsEmpty()) return found;
  long role = found.GetRole();
  for (long wanted : roles) {
    if (role == wanted) return found;
  }
  return CAccessible();
}

CAccessible CControlReader::GetLabelAbove(int distance) const {
  return ObjectAt(object_.GetLocation().top - distance, {ROLE_SYSTEM_STATICTEXT});
}

CAccessible CControlReader::GetTextBelow() const {
  return ObjectAt(object_.GetLocation().bottom + 10, {ROLE_SYSTEM_STATICTEXT, ROLE_SYSTEM_TEXT});
}

bool CControlReader::IsNameInTextBelow() const {
  CAccessible below = GetTextBelow();
  if (below.IsEmpty()) return false;
  return CControlReader(below).Describe().Find(object_.GetName().view()) >= 0;
}
