// Focus announcements: what is said when the keyboard focus moves (the window title after a window switch, the
// tab of a notebook's page the focus moved into from another, the property page, group box and labels around a
// dialog's control, a list's name, the task-bar prefix, then the control), and when a focused control changes its
// state, name or value, or a dialog's status text changes; echoes of a combo box's list kept from being said twice.
#include <cstdlib>

#include "DllInstance.h"
#include "EventRouter.h"
#include "MsaaWalker.h"
#include "Reader.h"
#include "ResourceUtils.h"
#include "TovException.h"
#include "WinWalker.h"
#include "tovres/StringIds.h"
#include "win/time.h"
#include "win/hooks.h"
#include "win/user.h"

namespace {

constexpr DWORD kEditFocusCode = 1291;
constexpr int kStartButtonId = 304;
constexpr int kFocusMaxSteps = 1000;

// Kept per process, for every reader of it.
struct ProcessValues {
  LONG lastListChild = 0;
  bool inTaskbar = false;
  bool firstSetupButtonPending = true;
};
ProcessValues gProcess;

// How long after a slider's value was said the same value told by another slider is the same change.
constexpr DWORD kSharedSliderMs = 1000;

// |now - then| of two tick counts, as the difference of signed values.
DWORD TickDistance(DWORD now, DWORD then) {
  return static_cast<DWORD>(std::abs(static_cast<long long>(static_cast<std::int32_t>(now - then))));
}

// How far up from a text the tool bar it stands in is looked for (a bar's item holds the text).
constexpr int kBarTextDepth = 2;

// Whether a text stands in the tool bar that holds the control with the keyboard focus: the count of what an
// editor's find bar finds, beside the field being typed into. A window's other texts (its status bar's line and
// column, changing at every key) are not.
bool IsStatusOfFocusedBar(const CAccessible& text) {
  HWND focus = GetFocus();
  if (!focus) return false;
  CAccessible bar = text;
  for (int depth = 0; depth < kBarTextDepth; ++depth) {
    bar = bar.GetParent();
    if (!bar.IsValid()) return false;
    if (bar.GetRole() != ROLE_SYSTEM_TOOLBAR) continue;
    CAccessible focused(focus);
    return focused.IsValid() && focused.IsInside(bar);
  }
  return false;
}

}  // namespace

void CReader::ResetProcessValues() { gProcess = ProcessValues(); }

void CReader::OnFocus(const CAccessible& object) {
  CDllInstance& process = CDllInstance::The();
  HWND top = object.GetHwnd() ? GetAncestor(object.GetHwnd(), GA_ROOT) : nullptr;
  if (process.IsSetupProcess() && gProcess.firstSetupButtonPending && object.IsShown() &&
      object.GetRole() == ROLE_SYSTEM_PUSHBUTTON) {
    gProcess.firstSetupButtonPending = false;
    ReadDialog(CAccessible(top, OBJID_WINDOW));
    return;
  }
  CObserverRef observer = top ? CEventRouter::The().FindObserver(top) : CObserverRef();
  if (!observer) throw CTovException(u"Reader", 312);
  CWideString text;
  CReader* reader = observer->GetReader();
  if (reader && reader->IsRecentForeground()) text = TitleLine(CAccessible(top));
  text += GetPageChange(object, top);
  if (GetWindowClassName(top) == u"#32770") text += GetControlContext(object);
  const long role = object.GetRole();
  // A list's item that the user checks is read as a check box, and is named with its list as an item is.
  if (role == ROLE_SYSTEM_LISTITEM || (role == ROLE_SYSTEM_CHECKBUTTON && object.GetChildId() != CHILDID_SELF))
    text += GetListPrefix(object);
  if (process.IsExplorerProcess()) text += GetTaskbarPrefix(object);
  text += Describe(object);
  Speak(text);
  lastFocusWindow_ = object.GetHwnd();
}

CWideString CReader::GetControlContext(const CAccessible& object) {
  CWideString context;
  // The property page, named in its first 1.5 seconds.
  CMsaaWalker page(object, /*listItems=*/true);
  if (page.FindAncestorByRole(ROLE_SYSTEM_PROPERTYPAGE)) {
    const DWORD now = GetTickCount();
    bool announce = true;
    if (page.GetHwnd() == lastPageWindow_) {
      announce = TickDistance(now, pageTick_) < 1500;
    } else {
      lastPageWindow_ = page.GetHwnd();
      pageTick_ = now;
    }
    if (announce) context += Describe(page) + u"\n";
  }

  // The group box, once: only when the walk from it reaches the control before any other control.
  const bool checkedRadio =
      object.GetRole() == ROLE_SYSTEM_RADIOBUTTON && (object.GetState() & STATE_SYSTEM_CHECKED) != 0;
  CMsaaWalker group(object, /*listItems=*/true);
  if (group.FindPreviousByRole(ROLE_SYSTEM_GROUPING) && object.IsInside(group)) {
    CMsaaWalker walk(group);
    for (int step = 0; step < kFocusMaxSteps && walk.FindReadable(NAVDIR_NEXT); ++step) {
      if (walk.IsSameObject(object)) {
        CWideString description = Describe(group);
        if (!(description == object.GetName())) context += description + u"\n";
        break;
      }
      if (walk.IsControlRole() && !(checkedRadio && walk.GetRole() == ROLE_SYSTEM_RADIOBUTTON)) break;
    }
  }

  // The labels just before the control, in dialog order.
  CWideString labels;
  const CWideString name = object.GetName();
  CMsaaWalker label(object, /*listItems=*/true);
  for (int step = 0; step < kFocusMaxSteps && label.FindReadable(NAVDIR_PREVIOUS); ++step) {
    const long role = label.GetRole();
    if (role == ROLE_SYSTEM_STATICTEXT) {
      if (!(label.GetName() == name)) labels = Describe(label) + u"\n" + labels;
    } else if (!(checkedRadio && role == ROLE_SYSTEM_RADIOBUTTON)) {
      break;
    }
  }
  return context + labels;
}

CWideString CReader::GetPageChange(const CAccessible& object, HWND top) {
  const bool onTab = object.GetRole() == ROLE_SYSTEM_PAGETAB;
  CAccessible page;
  if (onTab) {
    page = object;
  } else {
    CMsaaWalker walker(object, /*listItems=*/true);
    if (walker.FindAncestorByRole(ROLE_SYSTEM_PAGETAB)) page = static_cast<const CAccessible&>(walker);
  }
  const CAccessible last = lastTabPage_;
  const bool sameWindow = top == lastTabPageTop_;
  lastTabPage_ = page;
  lastTabPageTop_ = top;
  if (onTab || page.IsEmpty() || last.IsEmpty() || !sameWindow || page.GetName().IsEmpty()) return CWideString();
  // A page is known by its tab's name, which may change while the focus is in it (an editor marks its
  // document changed).
  if (page.IsSameObject(last) || page.GetName() == last.GetName()) return CWideString();
  return Describe(page) + u"\n";
}

CWideString CReader::GetListPrefix(const CAccessible& object) {
  const bool due = object.GetHwnd() != lastFocusWindow_ || object.GetChildId() == gProcess.lastListChild;
  gProcess.lastListChild = object.GetChildId();
  if (!due) return CWideString();
  CAccessible parent = object.GetParent();
  if (parent.IsValid() && parent.GetRole() == ROLE_SYSTEM_LIST) return parent.GetName() + u" ";
  return CWideString();
}

CWideString CReader::GetTaskbarPrefix(const CAccessible& object) {
  bool onTaskbar = false;
  HWND hwnd = object.GetHwnd();
  if (!hwnd || GetDlgCtrlID(hwnd) != kStartButtonId) {
    const long role = object.GetRole();
    if (hwnd && (role == ROLE_SYSTEM_PUSHBUTTON || role == ROLE_SYSTEM_PAGETAB)) {
      onTaskbar = CWinWalker(hwnd).FindAncestorByClass(u"Shell_TrayWnd", 35);
    }
  }
  CWideString prefix;
  if (onTaskbar && !gProcess.inTaskbar) prefix = CResourceUtils::LoadString(TovStringId::kTaskBar) + u" ";
  gProcess.inTaskbar = onTaskbar;
  return prefix;
}

void CReader::SpeakIfControl(const CAccessible& object) {
  if (!object.IsFocused()) return;
  switch (object.GetRole()) {
    case ROLE_SYSTEM_CHECKBUTTON:
    case ROLE_SYSTEM_RADIOBUTTON:
    case ROLE_SYSTEM_OUTLINEITEM:
      SpeakControl(object);
      break;
    case ROLE_SYSTEM_LISTITEM:
      if (IsOldVolumeControl()) SpeakControl(object);
      break;
    default:
      break;
  }
}

void CReader::OnNameChange(const CAccessible& object) {
  const long role = object.GetRole();
  if (role == ROLE_SYSTEM_CHECKBUTTON) {
    SpeakControl(object);
    return;
  }
  // A dialog's status text (how many places a search finds, what a replacement did, the step a long task is at)
  // is said when it changes while shown, after what is being said: the letter just typed, the button pressed. So
  // is the status text of a find bar whose field is being typed into.
  if (role != ROLE_SYSTEM_STATICTEXT || !object.IsShown()) return;
  HWND top = object.GetHwnd() ? GetAncestor(object.GetHwnd(), GA_ROOT) : nullptr;
  if (!top || !(GetWindowClassName(top) == u"#32770" || IsStatusOfFocusedBar(object))) return;
  const CWideString text = object.GetName();
  if (text.IsEmpty() || (text == lastStatusText_ && object.IsSameObject(lastStatusObject_))) return;
  lastStatusText_ = text;
  lastStatusObject_ = object;
  CDllInstance::The().GetSpeech().Speak(text, 28, /*interrupt=*/false, /*notify=*/false, nullptr);
}

void CReader::OnValueChange(const CAccessible& object, bool focusRequired) {
  if (focusRequired && !object.IsFocused()) return;
  const long role = object.GetRole();
  if (role == ROLE_SYSTEM_COMBOBOX) Speak(object.GetSpokenValue());
  if (role != ROLE_SYSTEM_SLIDER) return;
  const CWideString value = object.GetSpokenValue();
  const DWORD now = GetTickCount();
  if (value == lastSliderValue_ && TickDistance(now, lastSliderTick_) < kSharedSliderMs) return;
  lastSliderValue_ = value;
  lastSliderTick_ = now;
  Speak(value);
}

void CReader::OnListItemSelected(const CAccessible& object) {
  if (IsOldVolumeControl()) return;
  Speak(object.GetName());
  CMsaaWalker combo(object, /*listItems=*/true);
  if (combo.FindAncestorByRole(ROLE_SYSTEM_COMBOBOX)) {
    comboDeadlines_[combo.GetHwnd()] = zelora::win::ProcessClockMs() + 1000;
  }
}

CAccessible CReader::FindComboOfEdit(const CAccessible& object) {
  // An edit field of a combo box: its window's parent is the combo box's window.
  HWND hwnd = object.GetHwnd();
  HWND parent = hwnd ? GetAncestor(hwnd, GA_PARENT) : nullptr;
  if (!parent || !(GetWindowClassName(parent) == u"ComboBox")) return CAccessible();
  CMsaaWalker combo(object, /*listItems=*/true);
  if (!combo.FindAncestorByRole(ROLE_SYSTEM_COMBOBOX)) throw CTovException(u"Reader", 640);
  return static_cast<const CAccessible&>(combo);
}

bool CReader::OnMessage(const CAccessible& object, DWORD event, CEditObserver*) {
  CDllInstance& process = CDllInstance::The();
  const CAccessible combo = FindComboOfEdit(object);
  const bool comboEdit = combo.IsValid();
  bool recent = false;
  if (comboEdit) {
    auto deadline = comboDeadlines_.find(combo.GetHwnd());
    recent = deadline != comboDeadlines_.end() && zelora::win::ProcessClockMs() < deadline->second;
  }
  switch (event) {
    case EVENT_OBJECT_LOCATIONCHANGE:
      if (comboEdit && recent) return true;
      return process.IsSetupProcess() && TickDistance(GetTickCount(), dialogReadTick_) < 1000;
    case kEditFocusCode:
      if (object.IsFocused() && !process.IsSetupProcess()) {
        foregroundTick_ = GetTickCount();
        OnFocus(object);
      }
      return false;
    case EVENT_OBJECT_FOCUS:
      if (comboEdit && combo.GetHwnd() != lastFocusWindow_) {
        OnFocus(combo);
      } else {
        OnFocus(object);
      }
      return true;
    case EVENT_OBJECT_VALUECHANGE:
      if (comboEdit && recent) {
        OnValueChange(combo, /*focusRequired=*/false);
        return true;
      }
      return false;
    default:
      return false;
  }
}
