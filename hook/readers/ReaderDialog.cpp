// Window and dialog announcements: a dialog box shown is read with its title and either its focused control
// (with its context) or all its content; a message box, or any dialog of a setup program, is read from the top
// down to the focused button; a combo box's drop-down list, the volume control and help notes as they open.
#include "ControlReader.h"
#include "DllInstance.h"
#include "MsaaWalker.h"
#include "Reader.h"
#include "TovException.h"
#include "WinWalker.h"
#include "win/user.h"

namespace {

constexpr DWORD kReadingProgramQuietMs = 3000;
constexpr int kMessageBoxObjects = 7;
constexpr int kClientSiblings = 6;
constexpr int kDialogMaxSteps = 1000;

// The client object of the focus window when the focus lies in the dialog; empty otherwise, or when that
// object cannot be had.
CAccessible FocusedObjectOf(const CAccessible& dialog) {
  HWND focus = GetFocus();
  HWND hwnd = dialog.GetHwnd();
  if (!focus || !hwnd || !IsWindowWithin(focus, hwnd)) return CAccessible();
  try {
    return CAccessible(focus, OBJID_CLIENT);
  } catch (const CTovException&) {
    return CAccessible();
  }
}

// Where a dialog's content starts: at its client, when one of its first children is one, whose name is the
// dialog's title again; otherwise at the window object itself.
CAccessible ContentStart(const CAccessible& window) {
  CMsaaWalker child(window, window, /*listItems=*/true);
  if (child.MoveFirstChild()) {
    for (int i = 0; i < kClientSiblings; ++i) {
      if (child.GetRole() == ROLE_SYSTEM_DIALOG) return static_cast<const CAccessible&>(child);
      if (!child.MoveNextSibling()) break;
    }
  }
  return window;
}

}  // namespace

void CReader::OnShow(const CAccessible& object) {
  if (object.GetRole() != ROLE_SYSTEM_WINDOW) return;
  CDllInstance& process = CDllInstance::The();
  if (process.IsReadingProcess() && process.GetElapsedTicks() < kReadingProgramQuietMs) return;
  const CWideString cls = object.GetClassName();
  if (cls == u"#32770" && IsTopLevelWindow(object.GetHwnd())) {
    if (process.IsSetupOrKavoder() || IsSimpleMessageBox(object)) {
      ReadDialog(object);
    } else {
      ReadDialogFromFocus(object);
    }
  } else if (cls == u"ComboLBox") {
    if (object.GetState() & STATE_SYSTEM_FLOATING) OnComboListShown(object);
  } else if (cls == u"Volume Control") {
    OnVolumeControlShown(object);
  } else if (cls == u"MS_WINNOTE") {
    SpeakControl(object);
  }
}

bool CReader::IsSimpleMessageBox(const CAccessible& window) {
  CMsaaWalker walker(window, window, /*listItems=*/true);
  for (int i = 0; i < kMessageBoxObjects; ++i) {
    if (!walker.FindReadable(NAVDIR_NEXT)) return true;
    const long role = walker.GetRole();
    // The box's icon, which reading the dialog leaves out, is no content of its own (toolkits name it).
    if (role != ROLE_SYSTEM_STATICTEXT && role != ROLE_SYSTEM_PUSHBUTTON && role != ROLE_SYSTEM_DIALOG &&
        role != ROLE_SYSTEM_GRAPHIC)
      return false;
  }
  return true;
}

CWideString CReader::TitleLine(const CAccessible& window) {
  const CWideString title = window.GetName();
  return title.IsEmpty() ? title : title + u"\n";
}

void CReader::ReadDialog(const CAccessible& window) {
  dialogReadTick_ = GetTickCount();
  CWideString text = TitleLine(window);
  const CAccessible focused = FocusedObjectOf(window);

  const CAccessible start = ContentStart(window);
  const bool setup = CDllInstance::The().IsSetupProcess();
  CMsaaWalker walker(start, start, /*listItems=*/true);
  CWideString last;
  for (int step = 0; step < kDialogMaxSteps && walker.FindReadable(NAVDIR_NEXT); ++step) {
    const long role = walker.GetRole();
    if (role == ROLE_SYSTEM_WINDOW || role == ROLE_SYSTEM_GRAPHIC) continue;
    if (role == ROLE_SYSTEM_STATICTEXT && CControlReader(walker).IsNameInTextBelow()) continue;
    if (setup && role == ROLE_SYSTEM_TEXT && (walker.GetState() & STATE_SYSTEM_READONLY)) continue;
    CWideString piece;
    if (role == ROLE_SYSTEM_STATICTEXT) {
      piece = u" " + walker.GetName() + u" " + walker.GetValue() + u" ";
    } else {
      piece = Describe(walker);
    }
    if (!(piece == last)) {
      text += piece;
      last = piece;
    }
    if ((focused.IsValid() && walker.IsSameObject(focused)) || walker.IsFocused()) break;
  }
  Speak(text);
}

void CReader::ReadDialogFromFocus(const CAccessible& window) {
  CWideString text = TitleLine(window);
  const CAccessible focused = FocusedObjectOf(window);
  if (focused.IsValid() && focused.IsControlRole()) {
    text += GetControlContext(focused);
    text += Describe(focused);
  } else {
    // All its content, after the title said once.
    const CAccessible start = ContentStart(window);
    CMsaaWalker walker(start, start, /*listItems=*/true);
    for (int step = 0; step < kDialogMaxSteps && walker.FindReadable(NAVDIR_NEXT); ++step) text += Describe(walker);
  }
  Speak(text);
}

void CReader::OnComboListShown(const CAccessible& object) {
  CAccessible list = object;
  if (list.GetRole() != ROLE_SYSTEM_LIST) {
    list = CAccessible(object.GetHwnd(), OBJID_CLIENT);
    if (list.GetRole() != ROLE_SYSTEM_LIST) return;
  }
  SpeakControl(list);
}

void CReader::OnVolumeControlShown(const CAccessible& object) {
  CWideString text = object.GetName() + u"\n";
  HWND focus = GetFocus();
  if (focus && object.GetHwnd() && IsWindowWithin(focus, object.GetHwnd())) {
    CAccessible client(focus, OBJID_CLIENT);
    if (client.IsValid() && client.IsControlRole()) text += Describe(client);
  }
  Speak(text);
}
