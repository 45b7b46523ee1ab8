#include "PdfReader.h"

#include <cstdlib>
#include <limits>

#include "ControlReader.h"
#include "DllInstance.h"
#include "ErrorSound.h"
#include "PdfEditReader.h"
#include "PdfMsaaWalker.h"
#include "ResourceUtils.h"
#include "SharedSection.h"
#include "Speech.h"
#include "TovException.h"
#include "com/ptr.h"
#include "tovres/StringIds.h"
#include "win/time.h"
#include "win/hooks.h"
#include "win/user.h"

namespace {

constexpr const char16_t* kReaderSource = u"PdfReader";
constexpr int kPdfWalkLimit = 1000;
constexpr std::int64_t kPdfNever = std::numeric_limits<std::int32_t>::min();
constexpr char16_t kPdfSeparator[] = u".\n";

// The view kind of the last focus event handled by any PDF reader of this process (one thread uses it).
int gLastViewKind = CPdfReader::kViewOther;

std::int64_t PdfNow() { return zelora::win::ProcessClockMs(); }

bool PdfReadingModeOn() {
  TovSharedRecord* record = CSharedSection::The().Record();
  return record && __atomic_load_n(&record->bMode, __ATOMIC_RELAXED) != 0;
}

CSpeech& ReaderSpeech() { return CDllInstance::The().GetSpeech(); }

}  // namespace

CPdfReader::CPdfReader(HWND window)
    : window_(window), viewChangeTime_(kPdfNever), pageSwitchTime_(kPdfNever) {
  const CWideString text = GetWindowTextString(window);
  if (text == u"AVPageView") viewKind_ = kViewPage;
  else if (text == u"AVOverView") viewKind_ = kViewOverview;
}

CPdfReader::~CPdfReader() {
  // Runs when the observer goes (a destroyed window, the hooks stopping, detach): nothing may escape into the
  // hooked application.
  try {
    readingWalker_.reset();
    root_ = CAccessible();
    stopObject_ = CAccessible();
  } catch (...) {
  }
}

void CPdfReader::ResetProcessValues() { gLastViewKind = kViewOther; }

void CPdfReader::RefreshRoot() { root_ = CAccessible(window_, OBJID_CLIENT); }

CWideString CPdfReader::DescribeControl(const CAccessible& object) { return CPdfMsaaWalker::TextOf(object); }

CWideString CPdfReader::ComposeWalkerText(CPdfMsaaWalker& walker) {
  if (walker.GetRole() == ROLE_SYSTEM_ROW) {
    CWideString text;
    text.Format(u"%s %d", walker.GetRoleText(), walker.GetIndex() + 1);
    return text;
  }
  return DescribeControl(walker);
}

bool CPdfReader::IsInTaskView(const CAccessible& object) {
  static const char16_t* const kChain[] = {u"AVTableContainerView", u"AVFlipContainerView", u"AVTaskView"};
  HWND at = object.GetHwnd();
  int matched = 0;
  for (int level = 0; at && level < kPdfWalkLimit; ++level) {
    if (level > 0 && !(GetWindowClassName(at) == u"AVL_AVView")) break;
    const CWideString text = GetWindowTextString(at);
    if (text == kChain[matched]) {
      if (++matched == 3) return true;
    } else {
      matched = text == kChain[0] ? 1 : 0;
    }
    at = GetAncestor(at, GA_PARENT);
  }
  return false;
}

CWideString CPdfReader::GetViewAnnouncement(const CAccessible& object) {
  if (viewKind_ == kViewUnsettled) viewKind_ = IsInTaskView(object) ? kViewTask : kViewOther;
  unsigned id = 172;
  if (viewKind_ == kViewPage) id = 169;
  if (viewKind_ == kViewOverview) id = 170;
  if (viewKind_ == kViewTask) id = 171;
  return CResourceUtils::LoadString(id);
}

void CPdfReader::OnEvent(const CAccessible& object, DWORD event) {
  switch (event) {
    case EVENT_OBJECT_SHOW:
      // A page was shown: the page view's own object.
      if (viewKind_ == kViewPage && object.IsSameObject(CAccessible(window_, OBJID_CLIENT))) {
        quietUntil_ = PdfNow() + 5000;
        saved_ = CAccessible();
        ReadFrom(object, ReadKind::kWholePage, /*shownOnly=*/false);
      }
      break;
    case EVENT_OBJECT_FOCUS:
      OnFocus(object);
      break;
    case EVENT_OBJECT_STATECHANGE:
      SpeakIfControl(object);
      break;
    case EVENT_OBJECT_LOCATIONCHANGE:
      if (object.GetRole() == ROLE_SYSTEM_CARET) {
        CPdfEditReader(saved_, this).OnCaretMoved(object, lastCode_);
        lastCode_ = HookCommand::kNone;
      }
      break;
    case EVENT_OBJECT_VALUECHANGE:
      if (object.GetRole() != ROLE_SYSTEM_TEXT) OnValueChange(object);
      break;
    default:
      break;
  }
}

bool CPdfReader::OnMessage(const CAccessible&, DWORD, CEditObserver*) { return false; }

void CPdfReader::OnFocus(const CAccessible& object) {
  const std::int64_t now = PdfNow();
  if (viewKind_ != gLastViewKind) {
    viewChangeTime_ = now;
    if (viewKind_ == kViewPage && gLastViewKind == kViewOverview) pageSwitchTime_ = now;
    gLastViewKind = viewKind_;
  }
  if (viewKind_ == kViewPage && now < quietUntil_) return;
  if (!PdfReadingModeOn()) saved_ = object;
  CWideString text;
  if (std::llabs(now - viewChangeTime_) < 250) text = GetViewAnnouncement(object) + kPdfSeparator;
  text += DescribeControl(object);
  Speak(text);
}

void CPdfReader::OnValueChange(const CAccessible& object) {
  if (viewKind_ != kViewPage) return;
  if (pageTimer_) {
    KillTimer(window_, kPageTimerId);
    pageTimer_ = 0;
  }
  ReadFrom(object, ReadKind::kWholePage, std::llabs(PdfNow() - pageSwitchTime_) < 5000);
}

bool CPdfReader::IsCaretInEditableText() {
  if (viewKind_ != kViewPage) return false;
  try {
    CAccessible caret(window_, OBJID_CARET);
    CAccessible field = caret.GetParent();
    return field.IsValid() && field.GetRole() == ROLE_SYSTEM_TEXT && !(field.GetState() & STATE_SYSTEM_READONLY);
  } catch (const CTovException&) {
    return false;  // no caret
  }
}

void CPdfReader::StartPageTimer() {
  if (SetTimer(window_, kPageTimerId, kPageTimerMs, nullptr)) pageTimer_ = kPageTimerId;
}

void CPdfReader::OnRequest(const CAccessible& object, int requestCode, LPARAM data) {
  const HookCommand code = ToHookCommand(requestCode);
  lastCode_ = code;
  if (code != HookCommand::kDoneSpeaking) ReleaseReadingWalker();
  if (IsCaretInEditableText()) {
    CPdfEditReader navigator(saved_, this);
    navigator.OnRequest(object, requestCode, data);
    // A key at the edge moves no caret: the next caret movement (a typed character) is not this key's.
    if (navigator.KeyMovesNothing()) lastCode_ = HookCommand::kNone;
    return;
  }
  const bool review = PdfReadingModeOn();
  switch (code) {
    case HookCommand::kPreviousCharacter: case HookCommand::kNextCharacter: case HookCommand::kDown:
      if (review) {
        if (current_.IsEmpty()) throw CTovException(kReaderSource, 330);
        RefreshRoot();
        CPdfMsaaWalker walker(current_, root_);
        SpeakDescription(walker, code, code == HookCommand::kDescribeCharacter);
      } else if (code != HookCommand::kDown) {
        StartPageTimer();
      }
      break;
    case HookCommand::kPreviousWord: case HookCommand::kNextWord: case HookCommand::kParagraphDown:
      if (review) {
        if (current_.IsEmpty()) throw CTovException(kReaderSource, 330);
        RefreshRoot();
        CPdfMsaaWalker walker(current_, root_);
        SpeakDescription2(walker, code);
      }
      break;
    case HookCommand::kPageUp: case HookCommand::kPageDown:
      StartPageTimer();
      break;
    case HookCommand::kSayAll:
      ReadFrom(object, ReadKind::kWholePage, /*shownOnly=*/false);
      break;
    case HookCommand::kSayToCaret:
      ReadFrom(object, ReadKind::kTopToPosition, /*shownOnly=*/false);
      break;
    case HookCommand::kSayFromCaret:
      ReadFrom(object, ReadKind::kPositionToEnd, /*shownOnly=*/false);
      break;
    case HookCommand::kSayLine: case HookCommand::kSayLineToCaret: case HookCommand::kSayLineFromCaret:
      SpeakString(83);
      break;
    case HookCommand::kLinksList:
      ReportText(object);
      break;
    case HookCommand::kLinkActivate: case HookCommand::kLinkMoveTo:
      DoLinkRequest(object, static_cast<int>(data & 0xFFFF), code);
      break;
    case HookCommand::kDoneSpeaking:
      // Only the notice continuous reading asked for reads on.
      if (awaitingNotice_) {
        awaitingNotice_ = false;
        ReadOn(/*interrupt=*/false, /*shownOnly=*/false);
      }
      CReader::OnRequest(object, requestCode);
      break;
    default:
      CReader::OnRequest(object, requestCode);
      break;
  }
}

void CPdfReader::OnWindowMessage(const CAccessible& object, UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_TIMER || wParam != kPageTimerId || !pageTimer_ || object.GetHwnd() != window_) return;
  KillTimer(window_, kPageTimerId);
  pageTimer_ = 0;
  SpeakString(lastCode_ == HookCommand::kPageUp || lastCode_ == HookCommand::kPreviousCharacter ? 40 : 41);
}

void CPdfReader::ReleaseReadingWalker() {
  readingWalker_.reset();
  stopObject_ = CAccessible();
  awaitingNotice_ = false;
}

void CPdfReader::ReadFrom(const CAccessible&, ReadKind kind, bool shownOnly) {
  ReleaseReadingWalker();
  RefreshRoot();
  CAccessible start = root_;
  CAccessible stop = root_;
  const bool placed = saved_.IsValid() && saved_.IsShown();
  if (placed && kind == ReadKind::kTopToPosition) stop = saved_;
  if (placed && kind == ReadKind::kPositionToEnd) start = saved_;
  readingWalker_ = std::make_unique<CPdfMsaaWalker>(start, root_);
  stopObject_ = stop;
  ReadOn(/*interrupt=*/true, shownOnly);
}

void CPdfReader::ReadOn(bool interrupt, bool shownOnly) {
  if (!readingWalker_) return;
  CPdfMsaaWalker& walker = *readingWalker_;
  saved_ = static_cast<const CAccessible&>(walker);
  CWideString text;
  bool atStop = false;
  for (int step = 0; step < kPdfWalkLimit; ++step) {
    if (!walker.FindReadable(NAVDIR_NEXT)) break;
    if (!shownOnly || walker.IsShown()) text += ComposeWalkerText(walker);
    if (walker.IsSameObject(stopObject_)) {
      atStop = true;
      break;
    }
    if (!text.IsEmpty()) break;
  }
  if (atStop || text.IsEmpty()) {
    // The end: the last piece is said without a notice (an empty one is not said).
    ReleaseReadingWalker();
    Speak(text);
    return;
  }
  awaitingNotice_ = true;
  ReaderSpeech().SpeakNow(text, TEXT_AS_IS, interrupt, window_);
}

int CPdfReader::ToggleMode(const CAccessible& object) {
  TovSharedRecord* record = CSharedSection::The().Record();
  if (!record) throw CTovException(kReaderSource, 560);
  const bool on = !PdfReadingModeOn();
  auto setMode = [record](bool value) {
    __atomic_store_n(&record->bMode, static_cast<std::uint8_t>(value ? 1 : 0), __ATOMIC_RELAXED);
    record->tickMode = GetTickCount();
  };
  setMode(on);
  if (on) {
    try {
      RefreshRoot();
      current_ = saved_.IsValid() ? saved_ : root_;
      try {
        CPdfMsaaWalker check(current_, root_);
      } catch (const CTovException&) {
        if (current_.IsSameObject(root_)) throw CTovException(kReaderSource, 571);
        current_ = root_;
      }
      if (viewKind_ == kViewPage && current_.IsSameObject(root_)) {
        CPdfMsaaWalker walker(root_, root_);
        if (walker.FindReadable(NAVDIR_NEXT)) current_ = static_cast<const CAccessible&>(walker);
      }
      position_ = 0;
      current_.MoveMouseTo(0, 0);
    } catch (...) {
      setMode(false);
      throw;
    }
  } else if (saved_.IsValid()) {
    if (saved_.GetHwnd() && IsWindow(saved_.GetHwnd())) saved_.FocusWindow();
    saved_.MoveMouseTo(0, 0);
  }
  if (on) {
    Speak(CResourceUtils::LoadString(TovStringId::kReadingModeOn) + kPdfSeparator + GetViewAnnouncement(object));
  } else {
    SpeakString(85);
  }
  return 1;
}

void CPdfReader::Read(const CAccessible&, HookCommand code, bool) {
  if (current_.IsEmpty()) throw CTovException(kReaderSource, 620);
  RefreshRoot();
  std::unique_ptr<CMsaaWalker> walker;
  if (UsesPdfWalker()) {
    walker = std::make_unique<CPdfMsaaWalker>(current_, root_);
  } else {
    walker = std::make_unique<CMsaaWalker>(current_, root_, /*listItems=*/true);
  }
  bool found = code == HookCommand::kCurrentObject;
  if (code == HookCommand::kPreviousObject) found = walker->FindReadable(NAVDIR_PREVIOUS);
  if (code == HookCommand::kNextObject) found = walker->FindReadable(NAVDIR_NEXT);
  if (!found) {
    if (code != HookCommand::kCurrentObject) SpeakString(code == HookCommand::kPreviousObject ? 40 : 41);
    return;
  }
  current_ = static_cast<const CAccessible&>(*walker);
  position_ = 0;
  if (current_.IsShown()) current_.MoveMouseTo(0, 0);
  if (viewKind_ == kViewPage) {
    Speak(ComposeWalkerText(static_cast<CPdfMsaaWalker&>(*walker)));
  } else {
    Speak(DescribeControl(current_));
  }
}

CWideString CPdfReader::ComposeLinkEntry(const CAccessible& object) {
  CWideString text = CControlReader(object).Describe();
  const int end = text.Find(u'\r');
  return end >= 0 ? text.Left(end) : text;
}

CWideString CPdfReader::GetObjectText(const CAccessible&, int* initialIndex) {
  RefreshRoot();
  SpeakString(176);
  CPdfMsaaWalker walker(root_, root_);
  CWideString list;
  int lines = 0, atPosition = -1, after = -1, before = -1;
  bool passed = false;
  const bool placed = saved_.IsValid();
  for (int step = 0; step < kPdfWalkLimit && walker.MoveNext(); ++step) {
    const bool isPosition = placed && walker.IsSameObject(saved_);
    if (walker.IsControlRole()) {
      const int line = lines++;
      if (isPosition) atPosition = line;
      else if (passed && after < 0) after = line;
      else if (!passed) before = line;
      list += ComposeLinkEntry(walker) + u"\r\n";
    }
    if (isPosition) passed = true;
  }
  int initial = 0;
  if (atPosition >= 0) initial = atPosition;
  else if (after >= 0) initial = after;
  else if (passed && before >= 0) initial = before;
  if (initialIndex) *initialIndex = initial;
  return list;
}

void CPdfReader::DoLinkRequest(const CAccessible&, int line, HookCommand code) {
  RefreshRoot();
  CPdfMsaaWalker walker(root_, root_);
  int controls = 0;
  for (int step = 0; step < kPdfWalkLimit && walker.MoveNext(); ++step) {
    if (!walker.IsControlRole()) continue;
    if (controls++ != line) continue;
    const CAccessible control(walker);
    if (code == HookCommand::kLinkActivate) {
      // A failed activation is told by the error sound; nothing is said to have happened.
      if (FAILED(control.GetIAccessible()->accDoDefaultAction(zelora::com::ComVariant(control.GetChildId()))))
        PlayErrorSound();
    } else {
      control.Select(SELFLAG_TAKEFOCUS);
      if (!PdfReadingModeOn()) saved_ = control;
      quietUntil_ = PdfNow() + 1000;
    }
    return;
  }
}
