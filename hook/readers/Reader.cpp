#include "Reader.h"

#include <cwctype>

#include "ControlReader.h"
#include "DllInstance.h"
#include "EventRouter.h"
#include "MsaaWalker.h"
#include "SharedSection.h"
#include "Speech.h"
#include "TovException.h"
#include "WinWalker.h"
#include "win/display.h"
#include "win/hooks.h"
#include "win/user.h"

namespace {

// The reading mode shared by all processes (0 when the section cannot be had).
bool ReadingModeOn() {
  TovSharedRecord* record = CSharedSection::The().Record();
  return record && __atomic_load_n(&record->bMode, __ATOMIC_RELAXED) != 0;
}

void SetReadingMode(TovSharedRecord* record, bool on) {
  __atomic_store_n(&record->bMode, static_cast<std::uint8_t>(on ? 1 : 0), __ATOMIC_RELAXED);
  record->tickMode = GetTickCount();  // the high half 0; read by the reading program only as a time stamp
}

POINT TopLeftOf(const CAccessible& object) {
  RECT where = object.GetLocation();
  return POINT{where.left, where.top};
}

}  // namespace

CReader::CReader() = default;

CReader::~CReader() = default;

void CReader::Speak(const CWideString& text, int eventCode) {
  CDllInstance::The().GetSpeech().Speak(text, eventCode, /*interrupt=*/true, /*notify=*/false, nullptr);
}

void CReader::SpeakString(unsigned id) { CDllInstance::The().GetSpeech().SpeakString(id); }

CWideString CReader::Describe(const CAccessible& object) {
  CWideString text;
  CControlReader(object).Describe(text);
  return text;
}

bool CReader::IsOldVolumeControl() { return CControlReader::IsOldVolumeControl(); }

void CReader::OnEvent(const CAccessible& object, DWORD event) {
  switch (event) {
    case EVENT_SYSTEM_FOREGROUND:
      foregroundTick_ = GetTickCount();
      break;
    case EVENT_SYSTEM_MENUPOPUPSTART:
      SpeakControl(object);
      break;
    case EVENT_OBJECT_SHOW:
      OnShow(object);
      break;
    case EVENT_OBJECT_FOCUS:
      OnFocus(object);
      break;
    case EVENT_OBJECT_SELECTION:
    case EVENT_OBJECT_SELECTIONADD:
    case EVENT_OBJECT_SELECTIONREMOVE:
      if (object.GetRole() == ROLE_SYSTEM_LISTITEM) OnListItemSelected(object);
      break;
    case EVENT_OBJECT_STATECHANGE:
      SpeakIfControl(object);
      break;
    case EVENT_OBJECT_NAMECHANGE:
      OnNameChange(object);
      break;
    case EVENT_OBJECT_VALUECHANGE:
      OnValueChange(object, object.GetRole() == ROLE_SYSTEM_COMBOBOX);
      break;
    default:
      break;
  }
}

void CReader::OnRequest(const CAccessible& object, int requestCode) {
  const HookCommand code = ToHookCommand(requestCode);
  if (code == HookCommand::kToggleMode) {
    ToggleMode(object);
    return;
  }
  if (!ReadingModeOn()) return;
  switch (code) {
    case HookCommand::kPreviousObject:
    case HookCommand::kNextObject:
    case HookCommand::kCurrentObject:
      Read(object, code, /*listItems=*/false);
      break;
    case HookCommand::kPreviousWord:
    case HookCommand::kNextWord:
    case HookCommand::kCurrentWord: {
      CMsaaWalker walker(current_, /*listItems=*/false);
      SpeakDescription2(walker, code);
      break;
    }
    case HookCommand::kPreviousCharacter:
    case HookCommand::kNextCharacter:
    case HookCommand::kDescribeCharacter: {
      CMsaaWalker walker(current_, /*listItems=*/false);
      SpeakDescription(walker, code, code == HookCommand::kDescribeCharacter);
      break;
    }
    case HookCommand::kRepeat:
      // The reading program says its last text again; only a live reading program is told.
      CSpeech::PostCommand(AC_REPEAT, static_cast<WPARAM>(object.GetWindowType() & 0xFFFF), 0);
      break;
    default:
      break;
  }
}

void CReader::SetCurrent(const CAccessible& object, int position) {
  current_ = object;
  position_ = position;
}

bool CReader::IsRecentForeground() { return GetTickCount() - foregroundTick_ < 1000; }

void CReader::Read(const CAccessible& object, HookCommand code, bool listItems) {
  if (current_.IsEmpty()) return;
  HWND top = object.GetHwnd() ? GetAncestor(object.GetHwnd(), GA_ROOT) : nullptr;
  if (!top || !CEventRouter::The().FindObserver(top)) throw CTovException(u"Reader", 832);
  CAccessible root(top);
  CMsaaWalker walker(current_, root, /*listItems=*/true);
  walker.SetFlags(listItems);
  bool found = code == HookCommand::kCurrentObject;
  if (code == HookCommand::kPreviousObject) found = walker.FindReadable(NAVDIR_PREVIOUS);
  if (code == HookCommand::kNextObject) found = walker.FindReadable(NAVDIR_NEXT);
  if (!found) {
    SpeakString(code == HookCommand::kPreviousObject ? 40 : 41);
    return;
  }
  current_ = static_cast<const CAccessible&>(walker);
  position_ = 0;
  current_.MoveMouseTo(0, 0);
  SpeakControl(current_);
}

int CReader::ToggleMode(const CAccessible& object) {
  TovSharedRecord* record = CSharedSection::The().Record();
  if (!record) throw CTovException(u"Reader", 785);
  const bool on = !ReadingModeOn();
  SetReadingMode(record, on);
  if (on) {
    try {
      HWND top = object.GetHwnd() ? GetAncestor(object.GetHwnd(), GA_ROOT) : nullptr;
      HWND target = nullptr;
      HWND focus = GetFocus();
      if (top && focus && IsWindowWithin(focus, top)) {
        target = focus;
      } else if (top && lastFocusWindow_ && IsWindow(lastFocusWindow_) && IsWindowWithin(lastFocusWindow_, top)) {
        target = lastFocusWindow_;
      } else {
        target = top;
      }
      if (!target) throw CTovException(u"Reader", 785);
      CAccessible client(target, OBJID_CLIENT);
      if (client.IsEmpty()) throw CTovException(u"Reader", 788);
      saved_ = client;
      current_ = client;
      position_ = 0;
      POINT corner = TopLeftOf(client);
      SetCursorPos(corner.x, corner.y);
    } catch (...) {
      SetReadingMode(record, /*on=*/false);
      throw;
    }
  } else if (!saved_.IsEmpty()) {
    // A reader that never switched the mode on has nothing to give the focus back to: it leaves the focus
    // and the pointer where they are rather than taking the focus from the application.
    if (saved_.GetHwnd() && IsWindow(saved_.GetHwnd())) SetFocus(saved_.GetHwnd());
    POINT corner = TopLeftOf(saved_);
    SetCursorPos(corner.x, corner.y);
  }
  SpeakString(on ? 84 : 85);
  return 1;
}

CWideString CReader::GetObjectText(const CAccessible&, int* initialIndex) {
  if (initialIndex) *initialIndex = 0;
  return CWideString();
}

CWideString CReader::DescribeControl(const CAccessible& object) { return Describe(object); }

void CReader::SpeakControl(const CAccessible& object) { Speak(Describe(object)); }

void CReader::ReportText(const CAccessible& object) {
  int index = 0;
  CWideString text = GetObjectText(object, &index);
  if (text.IsEmpty()) {
    SpeakString(131);
    return;
  }
  int length = text.GetLength();
  while (length > 0 && std::iswspace(static_cast<wint_t>(text[length - 1]))) --length;
  text = text.Left(length);
  std::string ansi = text.ToAnsi();
  if (ansi.size() + 1 > TovSharedRecord::kExchangeBytes) throw CTovException(u"Reader", 878);
  CSpeech::PostExchange(ansi, object.GetHwnd(), AC_LINKS_LIST, index);
}
