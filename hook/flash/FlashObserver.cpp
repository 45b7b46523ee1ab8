#include "FlashObserver.h"

#include <cwctype>

#include "DllInstance.h"
#include "ErrorSound.h"
#include "ResourceUtils.h"
#include "Speech.h"
#include "TovException.h"
#include "ZELRegistry.h"
#include "tovres/StringIds.h"
#include "win/keys.h"
#include "win/hooks.h"
#include "win/user.h"
#include "zelora/messages.h"

namespace {

// Data and key data marked with bit 28 are the library's own.
constexpr LPARAM kPlayerOwnBit = 0x10000000;

// Reading modes (INT setting 114).
constexpr int kPlayerModeItem = 0, kPlayerModeCharacter = 1, kPlayerModeWord = 2, kPlayerModeCharacter2 = 3,
              kPlayerModeLink = 4, kPlayerModeFormControl = 5;

UINT PlayerEmbeddedObjectActivatedMessage() {
  static const UINT message = RegisterWindowMessageW(zelora::messages::kEmbeddedObjectActivated);
  return message;
}

bool PlayerIsOneOf(HookCommand code, std::initializer_list<HookCommand> codes) {
  for (HookCommand c : codes) {
    if (c == code) return true;
  }
  return false;
}

bool PlayerIsHeld(int virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

}  // namespace

CFlashObserver::CFlashObserver(HWND hwnd) : CObserver(hwnd, /*withoutReader=*/true), reader_(hwnd) {
  PlayerEmbeddedObjectActivatedMessage();
  CZELRegistry::SaveInt114();
  CZELRegistry::SetBool88(false);
}

CFlashObserver::~CFlashObserver() { CZELRegistry::SetBool88(false); }

int CFlashObserver::GetKind() { return kKindFlash; }

void CFlashObserver::StopAndErrorSound() {
  CDllInstance::The().GetSpeech().Stop();
  PlayErrorSound();
}

void CFlashObserver::OnEvent(const CAccessible& object, DWORD event) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  switch (event) {
    case EVENT_SYSTEM_CAPTURESTART:
      mouseCapture_ = true;
      break;
    case EVENT_SYSTEM_CAPTUREEND:
      mouseCapture_ = false;
      break;
    case EVENT_OBJECT_FOCUS:
      if (object.IsValid() && object.GetRole() == ROLE_SYSTEM_CLIENT) {
        OnMovieFocus();
      } else if (mouseCapture_ || lastCode_ == HookCommand::kTab || lastCode_ == HookCommand::kShiftTab) {
        reader_.SetCurrent(object, 0);
        reader_.MoveAndRead(object, CFlashReader::kStay, mouseCapture_);
      }
      break;
    case EVENT_OBJECT_SELECTION:
      if ((reader_.AreUpKeysPending() || reader_.AreDownKeysPending()) && reader_.IsCurrentItemSelected()) {
        reader_.SetUpKeysPending(/*pending=*/false);
        reader_.SetDownKeysPending(/*pending=*/false);
        reader_.MoveAndRead(reader_.GetCurrent(), CFlashReader::kStay, /*noScroll=*/false);
      }
      break;
    case EVENT_OBJECT_STATECHANGE:
      if (mouseCapture_) {
        reader_.SetCurrent(object, 0);
        reader_.MoveAndRead(object, CFlashReader::kStay, /*noScroll=*/true);
      }
      break;
    case EVENT_OBJECT_LOCATIONCHANGE:
      if (reader_.IsScrollPending()) reader_.PointMouse();
      break;
    default:
      break;
  }
}

void CFlashObserver::OnMovieFocus() {
  if (firstFocus_) {
    // Only the browser frame that holds this player is told: the frame in front must be its own root window.
    HWND foreground = GetForegroundWindow();
    CWideString title = GetWindowTextString(foreground).Left(256);
    const int length = title.GetLength();
    if (foreground && length >= 5 && title.Mid(length - 5, 5) == u"- ZEL" &&
        GetAncestor(GetWindow(), GA_ROOT) == foreground) {
      PostMessageW(foreground, PlayerEmbeddedObjectActivatedMessage(), reinterpret_cast<WPARAM>(GetWindow()), 0);
    }
    reader_.SurveyMovie();
  }
  reader_.PointMouse();
  reader_.FocusCurrent();
  CDllInstance::The().GetSpeech().Speak(CResourceUtils::LoadString(TovStringId::kMovie), TEXT_AS_IS, /*interrupt=*/true,
                                        /*notify=*/true, GetWindow());
  awaitingNotice_ = true;
  chainActive_ = true;
  chainState_ = firstFocus_ ? ChainStep::kReadFirst : ChainStep::kReadCurrent;
  firstFocus_ = false;
}

void CFlashObserver::RunChain() {
  switch (chainState_) {
    case ChainStep::kReadFirst:
      awaitingNotice_ = reader_.ReadChainStep(reader_.GetCurrent(), /*stay=*/true);
      if (awaitingNotice_) {
        chainState_ = ChainStep::kReadOn;
      } else {
        chainActive_ = false;
      }
      break;
    case ChainStep::kReadOn:
      awaitingNotice_ = reader_.ReadChainStep(reader_.GetCurrent(), /*stay=*/false);
      if (!awaitingNotice_) chainActive_ = false;
      break;
    case ChainStep::kReadCurrent:
      chainActive_ = false;
      reader_.MoveAndRead(reader_.GetCurrent(), CFlashReader::kStay, /*noScroll=*/false);
      break;
    default:
      chainActive_ = false;
      throw CTovException(u"FlashObserver", 131);
  }
}

void CFlashObserver::OnRequest(const CAccessible&, int requestCode, LPARAM data) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (data & kPlayerOwnBit) return;
  const HookCommand code = ToHookCommand(requestCode);
  if (code == HookCommand::kDoneSpeaking) {
    // Only the notice the chain asked for reads on; a stray one changes nothing.
    if (!chainActive_ || !awaitingNotice_) return;
    lastCode_ = code;
    awaitingNotice_ = false;
    RunChain();
    return;
  }
  lastCode_ = code;
  chainActive_ = false;
  awaitingNotice_ = false;
  HandleCode(code, data);
}

void CFlashObserver::ByMode(int mode, CFlashReader::Direction direction) {
  const CAccessible current = reader_.GetCurrent();
  switch (mode) {
    case kPlayerModeItem:
      reader_.MoveAndRead(current, direction, /*noScroll=*/false);
      break;
    case kPlayerModeCharacter:
    case kPlayerModeCharacter2:
      reader_.ReadWordOrCharacter(direction, CFlashReader::kCharacter);
      break;
    case kPlayerModeWord:
      reader_.ReadWordOrCharacter(direction, CFlashReader::kWord);
      break;
    case kPlayerModeLink:
      reader_.MoveToControl(current, direction);
      break;
    case kPlayerModeFormControl:
      reader_.MoveToFormControl(current, direction);
      break;
    default:
      break;
  }
}

void CFlashObserver::FirstOrLastByMode(int mode, bool last) {
  const CAccessible current = reader_.GetCurrent();
  switch (mode) {
    case kPlayerModeItem:
      reader_.ReadFirstOrLast(current, CFlashReader::kAnyObject, last);
      break;
    case kPlayerModeCharacter:
    case kPlayerModeWord:
      if (last) {
        reader_.ReadLastWord();
      } else {
        reader_.ReadFirstWord();
      }
      break;
    case kPlayerModeCharacter2:
      if (last) {
        reader_.ReadLastCharacter();
      } else {
        reader_.ReadFirstCharacter();
      }
      break;
    case kPlayerModeLink:
      reader_.ReadFirstOrLast(current, CFlashReader::kControl, last);
      break;
    case kPlayerModeFormControl:
      reader_.ReadFirstOrLast(current, CFlashReader::kFormControl, last);
      break;
    default:
      break;
  }
}

void CFlashObserver::HandleCode(HookCommand code, LPARAM data) {
  if (PlayerIsOneOf(code, {HookCommand::kCurrentObject, HookCommand::kToggleMode, HookCommand::kSayLine,
                           HookCommand::kSayAll, HookCommand::kSayToCaret, HookCommand::kSayFromCaret,
                           HookCommand::kSayLineToCaret, HookCommand::kSayLineFromCaret, HookCommand::kRepeat,
                           HookCommand::kKeypadSayAll, HookCommand::kLinksList, HookCommand::kDelete,
                           HookCommand::kSelectPageUp, HookCommand::kSelectPageDown})) {
    StopAndErrorSound();
    return;
  }
  if (code == HookCommand::kBackspace) {
    if (!reader_.IsCommitPending()) StopAndErrorSound();
    return;
  }
  if (reader_.IsListOpen() &&
      !PlayerIsOneOf(code,
                     {HookCommand::kStop, HookCommand::kParagraphDown, HookCommand::kPreviousCharacter,
                      HookCommand::kNextCharacter, HookCommand::kDown, HookCommand::kEnter, HookCommand::kLinkActivate,
                      HookCommand::kParagraphUp, HookCommand::kSelectParagraphUp, HookCommand::kSelectParagraphDown,
                      HookCommand::kMovieLinksList, HookCommand::kLinkMoveTo, HookCommand::kCancel})) {
    reader_.SetListOpen(/*open=*/false);
  }
  const CAccessible current = reader_.GetCurrent();
  switch (code) {
    case HookCommand::kPreviousWord:
    case HookCommand::kSelectPreviousWord:
      reader_.ReadWordOrCharacter(CFlashReader::kPrevious, CFlashReader::kWord);
      break;
    case HookCommand::kNextWord:
    case HookCommand::kSelectNextWord:
      reader_.ReadWordOrCharacter(CFlashReader::kNext, CFlashReader::kWord);
      break;
    case HookCommand::kParagraphDown:
    case HookCommand::kSelectParagraphDown:
    case HookCommand::kParagraphUp:
    case HookCommand::kSelectParagraphUp: {
      const bool down = code == HookCommand::kParagraphDown || code == HookCommand::kSelectParagraphDown;
      if (reader_.IsListOpen()) {
        reader_.MoveToListEnd(down);
        reader_.MoveAndRead(reader_.GetCurrent(), CFlashReader::kStay, /*noScroll=*/false);
      } else {
        reader_.MoveToOtherKind(down);
      }
      break;
    }
    case HookCommand::kPreviousCharacter:
    case HookCommand::kSelectPreviousCharacter:
      ByMode(CZELRegistry::GetInt114(), CFlashReader::kPrevious);
      break;
    case HookCommand::kNextCharacter:
    case HookCommand::kSelectNextCharacter:
      ByMode(CZELRegistry::GetInt114(), CFlashReader::kNext);
      break;
    case HookCommand::kDown:
    case HookCommand::kSelectDown: {
      if (code == HookCommand::kDown && reader_.AreDownKeysPending()) break;
      const int mode = CZELRegistry::GetInt114();
      if (mode == kPlayerModeCharacter) {
        reader_.MoveAndRead(current, CFlashReader::kNext, /*noScroll=*/false);
      } else if (mode == kPlayerModeWord) {
        reader_.ReadWordOrCharacter(CFlashReader::kStay, CFlashReader::kWord);
      } else if (mode == kPlayerModeCharacter2) {
        reader_.ReadWordOrCharacter(CFlashReader::kStay, CFlashReader::kCharacter);
      } else {
        ByMode(mode, CFlashReader::kStay);
      }
      break;
    }
    case HookCommand::kUp:
    case HookCommand::kSelectUp:
      if (code == HookCommand::kUp && reader_.AreUpKeysPending()) break;
      if (CZELRegistry::GetInt114() == kPlayerModeCharacter) {
        reader_.MoveAndRead(current, CFlashReader::kPrevious, /*noScroll=*/false);
      } else {
        StopAndErrorSound();
      }
      break;
    case HookCommand::kHome:
    case HookCommand::kSelectHome:
      FirstOrLastByMode(CZELRegistry::GetInt114(), /*last=*/false);
      break;
    case HookCommand::kEnd:
    case HookCommand::kSelectEnd:
      FirstOrLastByMode(CZELRegistry::GetInt114(), /*last=*/true);
      break;
    case HookCommand::kTextStart:
    case HookCommand::kSelectTextStart:
      reader_.ReadFirstOrLast(current, CFlashReader::kAnyObject, /*last=*/false);
      break;
    case HookCommand::kTextEnd:
    case HookCommand::kSelectTextEnd:
      reader_.ReadFirstOrLast(current, CFlashReader::kAnyObject, /*last=*/true);
      break;
    case HookCommand::kEnter:
      CDllInstance::The().GetSpeech().Stop();
      reader_.Activate(current);
      break;
    case HookCommand::kLinkActivate:
    case HookCommand::kLinkMoveTo:
      reader_.DoLinkRequest(current, code, static_cast<int>(data & 0xFFFF));
      break;
    case HookCommand::kSpace:
      chainActive_ = true;
      chainState_ = ChainStep::kReadOn;
      awaitingNotice_ = reader_.ReadChainStep(current, /*stay=*/false);
      if (!awaitingNotice_) chainActive_ = false;
      break;
    case HookCommand::kMovieLinksList:
      reader_.ReportText(current);
      break;
    case HookCommand::kEditOk:
      reader_.ReturnEditedText(current);
      break;
    case HookCommand::kCancel:
      reader_.CloseHandOver();
      SetFocus(GetWindow());
      break;
    case HookCommand::kExitObject:
      firstFocus_ = true;
      break;
    case HookCommand::kDescribeObject:
      reader_.SpeakObjectDescription(current);
      break;
    case HookCommand::kTextReturned:
      reader_.OpenEditDialog();
      break;
    default:
      break;
  }
}

void CFlashObserver::OnMessage(const CAccessible&, UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (lParam & kPlayerOwnBit) return;
  if (message == WM_KEYDOWN) reader_.OnKeyDown(static_cast<int>(wParam));
  if (message == WM_KEYUP) reader_.OnKeyUp(static_cast<int>(wParam));
}

bool CFlashObserver::KeyToText(int keyCommand, UINT virtualKey, DWORD keyData) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (keyData & kPlayerOwnBit) return true;
  const HookCommand command = ToHookCommand(keyCommand);
  if (command == HookCommand::kEnter) return reader_.IsCommitPending() || reader_.IsBackspaceSent();
  if (command == HookCommand::kBackspace) return reader_.IsBackspaceSent();
  // The movie's own reading commands never reach the player.
  if (PlayerIsOneOf(command, {HookCommand::kCurrentObject, HookCommand::kPreviousWord, HookCommand::kNextWord,
                              HookCommand::kParagraphDown, HookCommand::kPreviousCharacter,
                              HookCommand::kNextCharacter, HookCommand::kSayLine, HookCommand::kSayAll,
                              HookCommand::kSayToCaret, HookCommand::kSayFromCaret, HookCommand::kSayLineToCaret,
                              HookCommand::kSayLineFromCaret, HookCommand::kKeypadSayAll, HookCommand::kLinksList,
                              HookCommand::kDelete, HookCommand::kSelectPageUp, HookCommand::kSelectPageDown,
                              HookCommand::kMovieLinksList, HookCommand::kDescribeObject}) ||
      // Home to Ctrl+Shift+End: the moving and selecting keys.
      (ToCode(command) >= ToCode(HookCommand::kHome) && ToCode(command) <= ToCode(HookCommand::kSelectTextEnd))) {
    return false;
  }
  const CAccessible& current = reader_.GetCurrent();
  if (current.IsValid() && current.GetRole() == ROLE_SYSTEM_TEXT &&
      (current.GetState() & STATE_SYSTEM_READONLY) == 0 && reader_.GetTypedKeysPending() == 0) {
    if (virtualKey == VK_TAB) return true;
    HKL layout = GetKeyboardLayout(0);
    BYTE state[256] = {};
    GetKeyboardState(state);
    const UINT scan = MapVirtualKeyExW(virtualKey, MAPVK_VK_TO_VSC, layout);
    char16_t characters[10] = {};
    const int count = ToUnicodeEx(virtualKey, scan, state, characters, 10, 0, layout);
    for (int i = 0; i < count && i < 10; ++i) {
      const wint_t c = static_cast<wint_t>(characters[i]);
      if (!std::iswprint(c) && !std::iswspace(c)) continue;
      if (virtualKey != VK_SPACE) CDllInstance::The().GetSpeech().SpeakString(TovStringId::kPressEnterToEdit);
      return false;
    }
  }
  if (PlayerIsHeld(VK_DOWN)) return reader_.AreDownKeysPending();
  if (PlayerIsHeld(VK_UP)) return reader_.AreUpKeysPending();
  return true;
}
