#include "EditObserver.h"

#include <atomic>

#include "DllInstance.h"
#include "EventRouter.h"
#include "Reader.h"
#include "ResourceUtils.h"
#include "SharedSection.h"
#include "WinWalker.h"
#include "ZELRegistry.h"
#include "tovres/StringIds.h"
#include "win/controls.h"
#include "win/keys.h"
#include "win/time.h"
#include "win/user.h"

namespace {

constexpr DWORD kExtendedKey = 0x01000000;
constexpr DWORD kEchoQuietMs = 500;     // after the focus, and after Up or Down in a spin box
constexpr DWORD kUpDownWaitMs = 3000;   // a spin box's number not yet changed after Up or Down (a busy program)
constexpr DWORD kLoadWatchMs = 3000;    // text the application puts into a new field
constexpr DWORD kBlinkWindowMs = 800;   // a rich edit's caret blinking while it loads text
constexpr int kBlinks = 12;
constexpr int kParentSteps = 1000;

bool ReadingMode() {
  TovSharedRecord* record = CSharedSection::The().Record();
  return record && std::atomic_ref<std::uint8_t>(record->bMode).load(std::memory_order_relaxed) != 0;
}

bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

}  // namespace

CEditObserver::CEditObserver(HWND hwnd) : CObserver(hwnd, /*withoutReader=*/false), watchStart_(GetTickCount()) {
  CWideString cls = GetWindowClassName(hwnd);
  cls.MakeLower();
  reader_.SetRichEdit(cls.Left(8) == u"richedit");
}

CEditObserver::~CEditObserver() = default;

int CEditObserver::GetKind() { return kKindEdit; }

void CEditObserver::FindParentObserver() {
  CWinWalker walker(GetWindow(), GetDesktopWindow());
  for (int step = 0; step < kParentSteps && walker.MoveToParent(); ++step) {
    if (CObserverRef found = CEventRouter::The().FindObserver(walker.GetCurrent())) {
      parent_ = found;
      break;
    }
  }
  if (parent_) FindCompanion();
}

void CEditObserver::FindCompanion() {
  if (GetWindowClassName(GetParent(GetWindow())) == u"ComboBox") {
    companion_ = kCompanionCombo;
    return;
  }
  RECT rect{};
  if (!GetWindowRect(GetWindow(), &rect)) return;
  POINT right{rect.right + 8, rect.top + (rect.bottom - rect.top) / 2};
  if (GetWindowClassName(WindowFromPoint(right)) == u"msctls_updown32") {
    companion_ = kCompanionUpDown;
    return;
  }
  // Another program's window may stand over the arrows on the desktop: the field's own neighbours are looked at.
  const HWND parent = GetParent(GetWindow());
  if (!parent) return;
  for (HWND arrows = FindWindowExW(parent, nullptr, u"msctls_updown32", nullptr); arrows;
       arrows = FindWindowExW(parent, arrows, u"msctls_updown32", nullptr)) {
    RECT at{};
    if (IsWindowVisible(arrows) && GetWindowRect(arrows, &at) && right.x >= at.left && right.x < at.right &&
        right.y >= at.top && right.y < at.bottom) {
      companion_ = kCompanionUpDown;
      return;
    }
  }
}

bool CEditObserver::OfferToParentReader(const CAccessible& object, DWORD event) {
  if (!parent_) return false;
  CReader* reader = parent_->GetReader();
  return reader && reader->OnMessage(object, event, this);
}

CAccessible CEditObserver::ClientObject() { return CAccessible(GetWindow(), OBJID_CLIENT); }

bool CEditObserver::IsUpDownEcho() const {
  if (companion_ != kCompanionUpDown) return false;
  const DWORD elapsed = zelora::win::TickElapsed(GetTickCount(), upDownTick_);
  return elapsed < kEchoQuietMs || (upDownPending_ && elapsed < kUpDownWaitMs);
}

void CEditObserver::ArmUpDownEcho() {
  upDownTick_ = GetTickCount();
  upDownPending_ = true;
  lastCommand_ = HookCommand::kNone;
}

void CEditObserver::OnEvent(const CAccessible& object, DWORD event) {
  if (!parent_) FindParentObserver();
  if (!parent_) return;
  const long role = object.GetRole();
  if (role == ROLE_SYSTEM_SCROLLBAR && !(event == EVENT_OBJECT_VALUECHANGE && pageKeySeen_)) return;
  if (event == EVENT_OBJECT_FOCUS) {
    reader_.ReadObjectText(object);
    reader_.RememberText();
    reader_.RefreshText(object);
    textRead_ = true;
    focusTick_ = GetTickCount();
    if (!OfferToParentReader(object, EVENT_OBJECT_FOCUS)) {
      if (CReader* reader = GetReader()) reader->SpeakControl(object);
    }
    return;
  }
  if (event != EVENT_OBJECT_VALUECHANGE) ReadTextOnce();
  if (role == ROLE_SYSTEM_SCROLLBAR) {  // a value change after a page key
    if (reader_.IsRichEdit()) lastCommand_ = HookCommand::kPageUp;
    else scrollSeen_ = true;
    return;
  }
  const bool caret = role == ROLE_SYSTEM_CARET;
  if (!reader_.IsRichEdit()) {
    if (caret && event == EVENT_OBJECT_LOCATIONCHANGE && lastCommand_ != HookCommand::kBackspace) {
      if (scrollSeen_) scrollSeen_ = false;
      else OnCaretMove(object);
    } else if (event == EVENT_OBJECT_VALUECHANGE) {
      OnValueChange(object);
    } else if (event == EVENT_OBJECT_SHOW) {
      OnCaretShown(object);
    }
    return;
  }
  if (caret && event == EVENT_OBJECT_LOCATIONCHANGE) {
    const bool changing = lastCommand_ == HookCommand::kBackspace || lastCommand_ == HookCommand::kDelete ||
                          lastCommand_ == HookCommand::kEnter || lastCommand_ == HookCommand::kTab ||
                          lastCommand_ == HookCommand::kSpace ||
                          (lastCommand_ == HookCommand::kNone && CDllInstance::The().GetLastKey() != 0);
    if (changing) OnValueChange(ClientObject());
    else OnCaretMove(object);
  } else if (event == EVENT_OBJECT_SHOW) {
    OnCaretShown(object);
  }
}

void CEditObserver::ReadTextOnce() {
  if (textRead_) return;
  // The field had the focus before the observer began (its focus was told while its window was hidden, or
  // before the library came in): what a key does is judged from the text and caret as they stand.
  const CAccessible client = ClientObject();
  reader_.ReadObjectText(client);
  reader_.RefreshSelection(client);
  reader_.RememberText();
  textRead_ = true;
}

void CEditObserver::OnValueChange(const CAccessible& object) {
  if (OfferToParentReader(object, EVENT_OBJECT_VALUECHANGE)) return;
  if (!settled_ && !IsUserEditing() && !reader_.IsRichEdit() && object.GetRole() == ROLE_SYSTEM_TEXT) {
    if (!CheckLoadedText(object)) OfferToParentReader(object, kNewTextEvent);
    return;
  }
  reader_.RememberText();
  reader_.ReadObjectText(object);
  if (IsUpDownEcho()) {
    // A program may tell one change of the number in several events, which need not come together, while the
    // number is read as it stands when each is handled: it is said once, when it has changed.
    // The events that follow the change are as quiet as those before it, however late the program was.
    if (reader_.TextChanged()) {
      reader_.SpeakAll(object);
      upDownTick_ = GetTickCount();
      upDownPending_ = false;
    }
  } else if (object.IsFocused()) {
    reader_.EchoCaret(object, lastCommand_);
    keyChangeSaid_ = lastCommand_ != HookCommand::kNone;
  }
  lastCommand_ = HookCommand::kNone;
  reader_.RememberText();
}

void CEditObserver::OnCaretMove(const CAccessible& object) {
  timerPending_ = false;  // the caret moved before the page timer fired
  if (OfferToParentReader(object, EVENT_OBJECT_LOCATIONCHANGE)) return;
  if (zelora::win::TickElapsed(GetTickCount(), focusTick_) < kEchoQuietMs) {
    // Not echoed, but where the caret went is known: an application that puts its caret elsewhere as its
    // field takes the focus would otherwise leave the edges of the next key judged from where it was.
    reader_.RefreshSelection(object);
    return;
  }
  if (IsUpDownEcho()) return;
  if (selectAllSaid_ && lastCommand_ == HookCommand::kSelectAll) {
    // Ctrl+A has said the whole text selected; a toolkit that then moves its caret to the start of the selection
    // it made (GTK) would have it said again.
    selectAllSaid_ = false;
    lastCommand_ = HookCommand::kNone;
    reader_.RefreshSelection(object);
    return;
  }
  if (keyChangeSaid_ && lastCommand_ == HookCommand::kNone) {
    // The caret's move told after the change the key made, which has been said: echoing it again would talk
    // over what was deleted ("empty" once Backspace has cleared the field).
    keyChangeSaid_ = false;
    reader_.RefreshSelection(object);
    return;
  }
  if (skipNextCaretEcho_) skipNextCaretEcho_ = false;
  else reader_.EchoCaret(object, lastCommand_);
  lastCommand_ = HookCommand::kNone;
}

void CEditObserver::OnCaretShown(const CAccessible& object) {
  if (object.GetRole() != ROLE_SYSTEM_CARET) return;
  const DWORD now = GetTickCount();
  if (reader_.IsRichEdit() && !new_) {
    if (!blinkCounting_) {
      blinkCounting_ = true;
      blinkStart_ = now;
      blinkCount_ = 0;
      savedText_ = reader_.GetText();
    } else if (zelora::win::TickElapsed(now, blinkStart_) >= kBlinkWindowMs) {
      blinkCounting_ = false;
    } else if (++blinkCount_ >= kBlinks) {
      watchStart_ = now;
      settled_ = false;
      blinkCounting_ = false;
    }
  }
  if (reader_.HasRichClipboard()) {
    watchStart_ = now;
    settled_ = false;
  }
  if (!settled_ && !IsUserEditing() && CheckLoadedText(object)) {
    reader_.RefreshSelection(object);
    if (reader_.GetSelectionLength() != 0) reader_.SetSelecting(/*selecting=*/true);
  }
  if (reader_.IsRichEdit() && lastCommand_ == HookCommand::kDelete) OnValueChange(ClientObject());
}

bool CEditObserver::IsUserEditing() {
  if (!new_) return false;
  if (ClientObject().GetState() & STATE_SYSTEM_READONLY) return false;
  return CDllInstance::The().GetLastKeyWindow() == GetWindow();
}

bool CEditObserver::CheckLoadedText(const CAccessible&) {
  bool taken = false;
  if (!settled_) {
    if (zelora::win::TickElapsed(GetTickCount(), watchStart_) >= kLoadWatchMs) settled_ = true;
    else taken = TakeWindowText();
  }
  if (taken) {
    if (!reader_.HasRichClipboard()) OfferToParentReader(ClientObject(), kNewTextEvent);
    settled_ = true;
    if (reader_.IsRichEdit() && reader_.GetText() == u"\r") skipNextCaretEcho_ = true;
  }
  if (settled_) {
    new_ = false;
    reader_.ClearRichClipboard();
  }
  return taken;
}

bool CEditObserver::TakeWindowText() {
  const CWideString& text = reader_.GetText();
  const bool look = new_ ? (text.IsEmpty() || (reader_.IsRichEdit() && text == u"\r")) : text == savedText_;
  if (!look) return false;
  CWideString window = reader_.WindowText(ClientObject());
  if (window == text) return false;
  reader_.SetText(window);
  reader_.RememberText();
  return true;
}

void CEditObserver::SpeakString(unsigned id) {
  CDllInstance::The().GetSpeech().Speak(CResourceUtils::LoadString(id), TEXT_AS_IS, /*interrupt=*/true,
                                        /*notify=*/false, nullptr);
}

void CEditObserver::PassToParent(const CAccessible& object, HookCommand code, LPARAM data) {
  if (parent_) parent_->OnRequest(object, ToCode(code), data);
}

void CEditObserver::BackwardEdgeCheck(HookCommand code) {
  const CWideString& text = reader_.GetText();
  const int length = text.GetLength();
  const int caret = reader_.GetCaret();
  const bool rich = reader_.IsRichEdit();
  if (code == HookCommand::kPreviousCharacter && rich && length == 1) return;
  const bool oneBreak = rich && length == 1 && IsLineBreak(text[0]);
  if (caret == 0 || oneBreak) {
    SpeakString(TovStringId::kTop);
    lastCommand_ = HookCommand::kNone;
    if (oneBreak && caret > 0) reader_.MoveSelection(-1);
    return;
  }
  // Backspace removing an empty line of a rich edit: the control tells nothing, so it is said here.
  if (rich && code == HookCommand::kBackspace && caret > 0 && caret <= length &&
      (caret == length || IsLineBreak(reader_.At(caret))) && IsLineBreak(reader_.At(caret - 1)) &&
      (length == 1 || IsLineBreak(reader_.At(caret - 2)))) {
    reader_.RememberText();
    reader_.SetText(text.Left(length - 1));
    reader_.MoveSelection(-1);
    CDllInstance::The().GetSpeech().Speak(
        CResourceUtils::LoadString(TovStringId::kDeleted) + u" " + CResourceUtils::LoadString(TovStringId::kNewLine),
        TEXT_AS_IS,
        /*interrupt=*/true,
        /*notify=*/false, nullptr);
  }
}

void CEditObserver::ForwardEdgeCheck(HookCommand code) {
  if (reader_.IsRichEdit() &&
      (code == HookCommand::kSelectNextCharacter ||
       (reader_.IsSelecting() && (code == HookCommand::kNextCharacter || code == HookCommand::kNextWord)))) {
    return;
  }
  if (reader_.GetCaret() >= reader_.GetText().GetLength() - 1) {
    SpeakString(TovStringId::kEndOfText);
    lastCommand_ = HookCommand::kNone;
  }
}

void CEditObserver::RightwardCheck(const CAccessible& object, HookCommand code, LPARAM data, bool keypadSix) {
  if (keypadSix) reader_.SpeakFromCaret(object);
  else if (code == HookCommand::kNextCharacter && ReadingMode() && parent_) PassToParent(object, code, data);
  else ForwardEdgeCheck(code);
}

void CEditObserver::LeftwardSelectionCheck(HookCommand, bool directionChanged) {
  const int caret = reader_.GetCaret();
  const int length = reader_.GetSelectionLength();
  if (directionChanged && caret > 0 && IsLineBreak(reader_.At(caret - 1)) &&
      (length >= 2 || (length == 1 && caret == reader_.GetSelectionStart()))) {
    SpeakString(TovStringId::kEndOfText);
    lastCommand_ = HookCommand::kNone;
    boundarySaid_ = true;
  }
}

void CEditObserver::RightwardSelectionCheck(bool directionChanged) {
  const int caret = reader_.GetCaret();
  const int length = reader_.GetSelectionLength();
  if (!IsLineBreak(reader_.At(caret))) return;
  const bool afterBreak = caret > 0 && IsLineBreak(reader_.At(caret - 1));
  const bool edge = directionChanged ? (length >= 2 || (length == 1 && caret == reader_.GetSelectionEnd()))
                                     : (!afterBreak && reader_.GetSelectionStart() == reader_.GetPreviousStart());
  if (edge) {
    SpeakString(TovStringId::kEndOfText);
    lastCommand_ = HookCommand::kNone;
    boundarySaid_ = true;
  }
}

void CEditObserver::OnEnter(const CAccessible& object) {
  CWideString cls = GetWindowClassName(GetWindow());
  cls.MakeLower();
  if (cls != u"richedit50w" || object.GetRole() != ROLE_SYSTEM_WINDOW) return;
  const CWideString& text = reader_.GetText();
  const int length = text.GetLength();
  const int caret = reader_.GetCaret();
  const bool lineStart = length == 0 || caret == 0 || IsLineBreak(reader_.At(caret - 1));
  const bool lineEnd = length == 0 || caret >= length || IsLineBreak(reader_.At(caret));
  if (!lineStart || !lineEnd) return;
  reader_.RememberText();
  reader_.SetText(text + u"\r");
  reader_.MoveSelection(1);
  SpeakString(TovStringId::kNewLine);
}

void CEditObserver::OnRequest(const CAccessible& object, int requestCode, LPARAM data) {
  Request request;
  request.code = ToHookCommand(requestCode);
  request.data = data;
  request.extended = (static_cast<DWORD>(data) & kExtendedKey) != 0;
  request.keypad = CZELRegistry::GetBool1();
  request.lastKey = CDllInstance::The().GetLastKey();
  request.passOn = ReadingMode() && parent_;
  request.rich = reader_.IsRichEdit();
  if (IsIdleHere(request)) return;
  ReadTextOnce();
  request.directionChanged = TurnSelectionDirection(request.code);
  NoteCommand(request.code);
  // A line move is judged from the caret where it stands: a program may have moved its caret without telling
  // (GTK does not tell the first move to the start of a text it has filled itself), and Down read at once as
  // the last line's would read the line the caret is leaving.
  if (request.code == HookCommand::kUp || request.code == HookCommand::kDown) {
    reader_.RefreshSelection(object);
    // Arrows laid out after the field was first seen (a dialog the window manager placed later) are looked for
    // again: their Up and Down change the number, which is said whole. A field of several lines is no number (the
    // look costs a walk over every window of the desktop at each line move).
    if (parent_ && companion_ == 0 && reader_.GetText().Find(u'\r') < 0) FindCompanion();
  }
  // The caret as the key found it: the selection is read again below only at a boundary already said.
  request.length = reader_.GetText().GetLength();
  request.start = reader_.GetSelectionStart();
  request.selectionChecks = request.rich && reader_.IsSelecting();
  RenewSaidBoundary(object, request);
  Serve(object, request);
}

bool CEditObserver::IsIdleHere(const Request& request) {
  switch (request.code) {
    case HookCommand::kDown:
    case HookCommand::kDelete:
    case HookCommand::kHome:
    case HookCommand::kEnd:
    case HookCommand::kPageUp:
    case HookCommand::kPageDown:
      if (!request.extended && request.keypad) {
        SpeakString(TovStringId::kKeypadKeyNotHere);
        return true;
      }
      return false;
    case HookCommand::kKeypadOther:
      if (request.keypad) {
        SpeakString(TovStringId::kKeypadKeyNotHere);
        return true;
      }
      return false;
    case HookCommand::kKeypadSayAll:
      return request.extended;  // the Insert key
    case HookCommand::kKeypadSayToCaret:
    case HookCommand::kKeypadSayLine:
    case HookCommand::kKeypadSayFromCaret:
      return !request.keypad;
    default:
      return false;
  }
}

bool CEditObserver::TurnSelectionDirection(HookCommand code) {
  bool changed = false;
  if (code == HookCommand::kSelectPreviousWord || code == HookCommand::kSelectPreviousCharacter) {
    changed = direction_ == SelectionDirection::kRightward;
    direction_ = SelectionDirection::kLeftward;
  } else if (code == HookCommand::kSelectNextWord || code == HookCommand::kSelectNextCharacter) {
    changed = direction_ == SelectionDirection::kLeftward;
    direction_ = SelectionDirection::kRightward;
  } else {
    direction_ = SelectionDirection::kNone;
  }
  return changed;
}

void CEditObserver::NoteCommand(HookCommand code) {
  lastCommand_ = code;
  keyChangeSaid_ = false;
  upDownPending_ = false;  // another key: what it changes is its own
  if (code == HookCommand::kPageUp || code == HookCommand::kPageDown) {
    pageKeySeen_ = true;
    timerPending_ = true;
    SetTimer(GetWindow(), kPageTimerId, 100, nullptr);
  }
}

void CEditObserver::RenewSaidBoundary(const CAccessible& object, const Request& request) {
  if (!request.selectionChecks) return;
  switch (request.code) {
    case HookCommand::kSelectPreviousWord:
    case HookCommand::kSelectPreviousCharacter:
    case HookCommand::kSelectNextWord:
    case HookCommand::kSelectNextCharacter:
    case HookCommand::kPreviousCharacter:
      if (boundarySaid_) reader_.RefreshSelection(object);
      boundarySaid_ = false;
      break;
    default:
      break;
  }
}

void CEditObserver::Serve(const CAccessible& object, const Request& request) {
  const HookCommand code = request.code;
  switch (code) {
    case HookCommand::kPreviousObject:
    case HookCommand::kNextObject:
    case HookCommand::kCurrentObject:
    case HookCommand::kToggleMode:
    case HookCommand::kRepeat:
      PassToParent(object, code, request.data);
      break;
    case HookCommand::kPreviousWord:
      if (request.passOn) PassToParent(object, code, request.data);
      else BackwardEdgeCheck(code);
      break;
    case HookCommand::kBackspace:
    case HookCommand::kSelectParagraphUp:
    case HookCommand::kSelectUp:
    case HookCommand::kSelectHome:
    case HookCommand::kSelectTextStart:
      BackwardEdgeCheck(code);
      break;
    case HookCommand::kNextWord:
      if (request.passOn) PassToParent(object, code, request.data);
      else ForwardEdgeCheck(code);
      break;
    case HookCommand::kSelectParagraphDown:
    case HookCommand::kSelectDown:
    case HookCommand::kSelectEnd:
    case HookCommand::kSelectTextEnd:
      ForwardEdgeCheck(code);
      break;
    case HookCommand::kParagraphDown:
      if (request.passOn) {
        PassToParent(object, code, request.data);
      } else if (request.rich && request.start >= request.length) {
        SpeakString(TovStringId::kEndOfText);
        lastCommand_ = HookCommand::kNone;
      }
      break;
    case HookCommand::kPreviousCharacter:
    case HookCommand::kSelectPreviousWord:
    case HookCommand::kSelectPreviousCharacter:
      MoveLeft(object, request);
      break;
    case HookCommand::kNextCharacter:
    case HookCommand::kSelectNextWord:
    case HookCommand::kSelectNextCharacter:
      if (request.selectionChecks && code != HookCommand::kNextCharacter) {
        RightwardSelectionCheck(request.directionChanged);
        if (lastCommand_ == HookCommand::kNone) break;
      }
      RightwardCheck(object, code, request.data,
                     request.keypad && request.lastKey == VK_RIGHT && !request.extended);
      break;
    case HookCommand::kDown:
      LineDown(object, request);
      break;
    case HookCommand::kUp:
      LineUp(object, request);
      break;
    case HookCommand::kHome:
    case HookCommand::kEnd:
    case HookCommand::kTextStart:
    case HookCommand::kTextEnd:
    case HookCommand::kParagraphUp:
      AtTextEdge(object, request);
      break;
    case HookCommand::kKeypadSlash:
      SpeakString(TovStringId::kNoCommand);
      break;
    case HookCommand::kEnter:
      OnEnter(object);
      break;
    case HookCommand::kDoneSpeaking:  // the reading program finished the text that asked for it
      CDllInstance::The().GetSpeech().FlushPending();
      lastCommand_ = HookCommand::kNone;
      break;
    case HookCommand::kSelectAll:
      SelectAll(request);
      break;
    default:
      SayPart(object, code);
      break;
  }
}

void CEditObserver::MoveLeft(const CAccessible& object, const Request& request) {
  const HookCommand code = request.code;
  if (code == HookCommand::kPreviousCharacter && request.keypad && request.lastKey == VK_LEFT && !request.extended) {
    reader_.SpeakToCaret(object);
    return;
  }
  if (code == HookCommand::kPreviousCharacter && request.passOn) {
    PassToParent(object, code, request.data);
    return;
  }
  if (request.rich && code != HookCommand::kPreviousCharacter && request.length == 0 &&
      reader_.GetSelectionLength() == 0) {
    SpeakString(TovStringId::kTop);
    lastCommand_ = HookCommand::kNone;
    return;
  }
  if (request.selectionChecks) {
    LeftwardSelectionCheck(code, request.directionChanged);
    if (lastCommand_ == HookCommand::kNone) return;
  }
  BackwardEdgeCheck(code);
}

void CEditObserver::LineDown(const CAccessible& object, const Request& request) {
  if (request.passOn) {
    PassToParent(object, request.code, request.data);
  } else if (companion_ == kCompanionUpDown) {
    ArmUpDownEcho();
  } else {
    const int lastBreak = reader_.GetText().ReverseFind(u'\r');
    if (lastBreak < 0 || (request.rich && request.length == 1) ||
        (request.start <= request.length && lastBreak < request.start)) {
      reader_.SpeakLine(object);
      lastCommand_ = HookCommand::kNone;
    }
  }
}

void CEditObserver::LineUp(const CAccessible& object, const Request& request) {
  if (companion_ == kCompanionUpDown) {
    ArmUpDownEcho();
  } else if (request.keypad &&
             (request.lastKey == VK_NUMPAD8 || (request.lastKey == VK_UP && !request.extended))) {
    reader_.SpeakCharacter(HookCommand::kUp, /*interrupt=*/true, /*describe=*/true);
  } else {
    const int firstBreak = reader_.GetText().Find(u'\r');
    if (firstBreak < 0 ? request.start <= request.length : request.start <= firstBreak) {
      reader_.SpeakLine(object);
      lastCommand_ = HookCommand::kNone;
    }
  }
}

void CEditObserver::AtTextEdge(const CAccessible& object, const Request& request) {
  const CWideString& text = reader_.GetText();
  const int start = request.start;
  const int length = request.length;
  bool said = false;
  switch (request.code) {
    case HookCommand::kHome:
      said = start == 0 || reader_.At(start - 1) == u'\n';
      if (said) reader_.SpeakWordAtCaret();
      break;
    case HookCommand::kEnd:
      said = start >= length || reader_.At(start) == u'\r';
      if (said) reader_.SpeakWordBefore(0);
      break;
    case HookCommand::kTextStart:
      said = start == 0;
      if (said && text.Find(u'\r') < 0) reader_.SpeakWordAtCaret();
      else if (said) reader_.SpeakLine(object);
      break;
    case HookCommand::kTextEnd:
      said = start == length;
      if (said && text.Find(u'\r') < 0) reader_.SpeakWordBefore(0);
      else if (said) reader_.SpeakLine(object);
      break;
    case HookCommand::kParagraphUp:
      said = request.rich && start == 0;
      if (said) SpeakString(TovStringId::kTop);
      break;
    default:
      break;
  }
  if (said) lastCommand_ = HookCommand::kNone;
}

void CEditObserver::SayPart(const CAccessible& object, HookCommand code) {
  switch (code) {
    case HookCommand::kSayLine:
    case HookCommand::kKeypadSayLine:
      reader_.SpeakLine(object);
      break;
    case HookCommand::kSayAll:
    case HookCommand::kKeypadSayAll:
      reader_.SpeakAll(object);
      break;
    case HookCommand::kSayToCaret:
    case HookCommand::kKeypadSayToCaret:
      reader_.SpeakToCaret(object);
      break;
    case HookCommand::kSayFromCaret:
    case HookCommand::kKeypadSayFromCaret:
      reader_.SpeakFromCaret(object);
      break;
    case HookCommand::kSayLineToCaret:
      reader_.SpeakLineToCaret(object);
      break;
    case HookCommand::kSayLineFromCaret:
      reader_.SpeakLineFromCaret(object);
      break;
    default:
      break;
  }
}

void CEditObserver::SelectAll(const Request& request) {
  const int length = request.length;
  selectAllSaid_ = false;
  if (reader_.GetCaret() < length && !(request.start == 0 && reader_.GetSelectionEnd() == length)) return;
  reader_.SetSelecting(/*selecting=*/true);
  selectAllSaid_ = true;
  CDllInstance::The().GetSpeech().Speak(CResourceUtils::LoadString(TovStringId::kSelected) + u" " + reader_.GetText(),
                                        TEXT_AS_IS, /*interrupt=*/true, /*notify=*/false, nullptr);
}

void CEditObserver::OnMessage(const CAccessible& object, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == EN_CHANGE && reader_.HasInputMethodResult() && !ime_.IsComposing()) {
        reader_.RefreshText(object);
      }
      return;
    case WM_KEYUP:
      reader_.SetInputMethodResult(/*set=*/false);
      return;
    case WM_TIMER:
      // Only the library's own page timer: the application's timers are not ours to kill.
      if (wParam != kPageTimerId) return;
      KillTimer(GetWindow(), kPageTimerId);
      if (timerPending_) {
        reader_.EchoCaret(object, HookCommand::kPageDown);
        timerPending_ = false;
      }
      return;
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
      reader_.OnClipboard(object, message);
      return;
    default:
      if (CInputMethodEcho::Handles(message)) ime_.OnMessage(GetWindow(), message, wParam, lParam, reader_);
      return;
  }
}
