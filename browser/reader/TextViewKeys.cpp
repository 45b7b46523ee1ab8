// The text view's key-down: the dispatcher of the main keyboard's keys, which hands the keypad's keys to
// TextViewKeypad.cpp and NumLock to TextViewNumLock.cpp, and the small helpers every key command uses. The keys
// themselves are looked up in the tables of TextViewKeyTable.cpp.
//
// Decisions:
// - Keys waiting for a page event are the page reader's pending key: it is cleared when a key is taken.
#include <algorithm>
#include <cctype>
#include <string>

#include "browser/reader/Announcer.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageReader.h"
#include "browser/reader/SettingsMenu.h"
#include "browser/reader/TextView.h"
#include "browser/reader/TextViewKeyConstants.h"
#include "media/sound.h"
#include "speech_services/settings/Settings.h"
#include "speech_services/speech/SpeechManager.h"
#include "win/keys.h"
#include "win/user.h"
#include "zelres/StringIds.h"

namespace {

// The letter commands: two resource strings per jump unit.
constexpr DAXUNIT kKeysLetterUnits[] = {DAXUNIT_ITEM, DAXUNIT_TABLE, DAXUNIT_HEADING, DAXUNIT_FORMCONTROL, DAXUNIT_BLOCK};

constexpr UINT kKeyExtended = 0x100;  // KF_EXTENDED in the high word of a key message's lParam

bool KeyIsDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

}  // namespace

// ---- Small helpers ----

void CTextView::PlayErrorSound() {
  if (!settings_) return;
  const std::string path = settings_->GetString(StringSetting::kProgramFolder) + "zelerror.wav";
  PlaySoundA(path.c_str(), nullptr, SND_ASYNC | SND_FILENAME | SND_NODEFAULT);
}

void CTextView::SayKeyString(UINT id) {
  if (announcer_) announcer_->Speak(KeyResText(id), /*flush=*/true);
}

void CTextView::FrameCommand(UINT id) {
  if (frame_) frame_->SendFrameMessage(WM_COMMAND, id, 0);
}

bool CTextView::IsActiveView() {
  auto* frame = dynamic_cast<CFrameWnd*>(GetParentFrame());
  return !frame || !frame->GetActiveView() || frame->GetActiveView() == this;
}

void CTextView::KeyJump(int direction, int unit, bool describe) {
  if (!pageReader_) return;
  if (!describe) {
    pageReader_->Jump(static_cast<DAXNAVDIRECTION>(direction), static_cast<DAXUNIT>(unit));
    return;
  }
  const int before = settings_->GetBool(BoolSetting::kSpeakCharacterName);
  settings_->SetBool(BoolSetting::kSpeakCharacterName, 1);
  pageReader_->Jump(static_cast<DAXNAVDIRECTION>(direction), static_cast<DAXUNIT>(unit));
  settings_->SetBool(BoolSetting::kSpeakCharacterName, before);
}

void CTextView::KeyJumpInMode(int mode, int direction, int unit, bool describe) {
  const int saved = settings_->GetInt(IntSetting::kReadingMode);
  settings_->SetInt(IntSetting::kReadingMode, mode);
  KeyJump(direction, unit, describe);
  settings_->SetInt(IntSetting::kReadingMode, saved);
  settings_->Save();
}

void CTextView::KeyTableMove(int move) {
  if (pageReader_) pageReader_->JumpTableCell(static_cast<DAXNAVATRDIRECTION>(move));
}

void CTextView::KeyRoam(int edge, int move) {
  if (!pageReader_) return;
  if (!tableRoaming_) {
    pageReader_->SetTableRoam(/*on=*/true);
    tableRoaming_ = 1;
    KeyTableMove(edge);
  } else {
    KeyTableMove(move);
  }
}

void CTextView::KeyRoamCurrent() {
  if (!pageReader_) return;
  if (!tableRoaming_) {
    pageReader_->SetTableRoam(/*on=*/true);
    tableRoaming_ = 1;
  }
  KeyTableMove(DAXNAV_ATR_CURRENT);
}

void CTextView::ReadFrom(int from) {
  if (pageReader_) pageReader_->PlayFrom(from, /*noSync=*/false);
}

void CTextView::KillKeyTimer(UINT_PTR id) {
  if (m_hWnd) KillTimer(id);
}

void CTextView::StartKeyTimer(UINT_PTR id, UINT period) {
  if (m_hWnd) SetTimer(id, period);
}

// ---- Key-down ----

void CTextView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  TakeParts();
  if (!settings_ || !pageReader_ || !cursor_ || !browser_) {
    Default();
    return;
  }
  // The modifiers as the keyboard holds them now: a release that went to a menu or another window never
  // reached this view's key-up.
  ctrlDown_ = KeyIsDown(VK_CONTROL) ? 1 : 0;
  shiftDown_ = KeyIsDown(VK_SHIFT) ? 1 : 0;
  altDown_ = KeyIsDown(VK_MENU) ? 1 : 0;

  // An embedded object has the window: only Ctrl+Tab, which takes it back.
  if (frame_ && frame_->IsObjectMode()) {
    if (key == VK_TAB && ctrlDown_) LeaveObjectModeByKey();
    return;
  }

  // The page waits for a key for one of its events: the key is the event's.
  if (pageReader_->IsPendingKeyEvent() && key != 0) {
    pageReader_->SetPendingKeyEvent(/*pending=*/false);
    cursor_->Stop();
    pageReader_->SetEventKeyCode(static_cast<LONG>(key));
    lastKey_ = -1;
    return;
  }

  // The key after a captured event key is dropped.
  const int previous = lastKey_;
  lastKey_ = static_cast<int>(key);
  if (previous == -1) return;

  wasSpeaking_ = speechManager_ && speechManager_->IsSpeaking() ? 1 : 0;
  if (frame_)
    if (ReaderPaneSizing* sizing = frame_->GetPaneSizing()) sizing->layoutPending = false;
  if (key != VK_SPACE && key != VK_NUMPAD0 && key != VK_INSERT) {
    settings_->SetBool(BoolSetting::kSpaceReading, 0);
    spaceReading_ = 0;
  }
  if (key != VK_RETURN) closeArmed_ = 0;

  // The spoken settings menu takes every key while it is open.
  if (settingsMenu_) {
    if (settingsMenu_->OnKey(key) == 0) {
      delete settingsMenu_;
      settingsMenu_ = nullptr;
      settings_->SetInt(IntSetting::kReadingMode, savedReadingMode_);
      settings_->Save();
    }
    return;
  }

  if (!keepSpeaking_) cursor_->Stop();
  keepSpeaking_ = 0;

  if (key == VK_MENU) {
    altDown_ = 1;
    if (IsActiveView()) Default();
    return;
  }
  if (altDown_) return;

  const bool keypadOn = settings_->GetBool(BoolSetting::kKeypadReading) != 0;
  const int mode = settings_->GetInt(IntSetting::kReadingMode);

  // Letter commands.
  bool letterDone = false;
  if (!keypadOn && mode != kKeysModeTable && key >= '0' && key <= 'Z') {
    for (int i = 0; i < 10; ++i) {
      const std::string letter = LoadResString(StringId::kFirstLetterName + i);
      if (letter.size() != 1 || std::toupper(static_cast<unsigned char>(letter[0])) != static_cast<int>(key)) continue;
      if (!ctrlDown_) {
        readingStarted_ = 0;
        const bool back = shiftDown_ != 0;
        shiftDown_ = 0;
        KeyJump(back ? DAXNAV_PREVIOUS : DAXNAV_NEXT, kKeysLetterUnits[i / 2], /*describe=*/false);
        letterDone = true;
      }
      break;
    }
  }

  if (key == VK_NUMLOCK) {
    if (keypadOn)
      NumLockDown();
    else
      PlayErrorSound();
    return;
  }

  const bool extended = (flags & kKeyExtended) != 0;
  KeypadKey pad;
  if (KeypadKeyOf(key, extended, &pad)) {
    const bool navigationKey = (key < VK_NUMPAD0 || key > VK_DIVIDE);  // Num Lock off, or the keypad's Enter
    if (keypadOn) {
      KeypadKeyDown(pad, repeat);
      return;
    }
    if (!navigationKey) {
      PlayErrorSound();
      return;
    }
  }

  if (key == VK_SHIFT || key == VK_CONTROL) {
    (key == VK_SHIFT ? shiftDown_ : ctrlDown_) = 1;
    if (IsActiveView()) Default();
    return;
  }

  const MainColumn column = ctrlDown_ ? (shiftDown_ ? MainColumn::kCtrlShift : MainColumn::kCtrl)
                                      : (shiftDown_ ? MainColumn::kShift : MainColumn::kPlain);
  if (column == MainColumn::kPlain && (key == VK_DOWN || key == VK_UP) && MoveInOpenList(key, mode)) return;
  if (column == MainColumn::kPlain && key == VK_ESCAPE && CloseOpenList(mode)) return;
  const KeyCommand command = zelora::reader::MainKeyCommand(key, column, mode);
  if (command.act == KeyAct::kNone) {
    if (IsActiveView()) {
      Default();
      if (!letterDone) PlayErrorSound();
    }
    return;
  }
  if (!command.keepStarted) readingStarted_ = 0;
  RunKeyCommand(command, repeat, mode);
}

void CTextView::RunKeyCommand(const KeyCommand& c, UINT repeat, int mode) {
  int direction = c.a;
  if (c.select && !selectionActive_) {
    BeginSelection();
    selectionActive_ = 1;
    if (c.selectCurrent) direction = DAXNAV_CURRENT;
  }
  switch (c.act) {
    case KeyAct::kNone:
    case KeyAct::kNothing: break;
    case KeyAct::kError: PlayErrorSound(); break;
    case KeyAct::kJump: KeyJump(direction, c.b, /*describe=*/false); break;
    case KeyAct::kJumpDescribe: KeyJump(direction, c.b, /*describe=*/true); break;
    case KeyAct::kTable:
      if (c.b >= 0) tableSpan_ = c.b;
      KeyTableMove(c.a);
      break;
    case KeyAct::kRoam: KeyRoam(c.a, c.b); break;
    case KeyAct::kRoamCurrent: KeyRoamCurrent(); break;
    case KeyAct::kTableSpan: {
      static constexpr int kSpanMoves[] = {DAXNAV_ATR_SPANUP, DAXNAV_ATR_SPANDOWN, DAXNAV_ATR_SPANLEFT,
                                           DAXNAV_ATR_SPANRIGHT};
      KeyTableMove(kSpanMoves[std::clamp(tableSpan_, 0, 3)]);
      break;
    }
    case KeyAct::kNextLine: NextLine(); break;
    case KeyAct::kPreviousLine: PreviousLine(); break;
    case KeyAct::kFirstWord: FirstWordOfLine(); break;
    case KeyAct::kLastWord: LastWordOfLine(); break;
    case KeyAct::kUndoJump: UndoJumpKey(); break;
    case KeyAct::kFrame: NextFrameKey(c.a); break;
    case KeyAct::kRead: ReadKey(repeat, mode); break;
    case KeyAct::kReadWhileHeld: ReadWhileHeld(mode); break;
    case KeyAct::kActivate: ActivateKey(c.b != 0); break;
    case KeyAct::kEventMenu: ShowEventMenu(); break;
    case KeyAct::kHelp: OnKeyF1(lastKey_ == VK_F2); break;
    default: break;
  }
}

