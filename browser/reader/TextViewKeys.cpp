// The text view's keyboard commands: the key dispatcher of the main keyboard and of the numeric keypad, the
// keypad's prefixes (Decimal, Add, Enter, NumLock) and second presses on the view's timers, the event menu of
// Enter, the hand-off to the spoken settings menu and the favourites commands of keypad Subtract. The keys
// themselves are looked up in the tables at the end of this file (TextViewKeyTable.h).
//
// Decisions:
// - NumLock and keypad Enter twice closes the frame as its close box would (WM_CLOSE to the frame), so the first
//   frame only hides while other windows are open.
// - The event menu's choice goes to this view's own frame, which may not be the thread's main window.
// - Keys waiting for a page event are the page reader's pending key: it is cleared when a key is taken. The
//   flag cleared after every key-up is the speech output manager's throttle.
// - In advanced table reading the keypad's 1, 3, 7, 9, Divide and the prefixed digits say 1164 unless the table
//   names a move; the NumLock and Ctrl columns keep their commands.
#include <algorithm>
#include <cctype>
#include <string>

#include "browser/reader/Announcer.h"
#include "browser/reader/Favorites.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageReader.h"
#include "browser/reader/PageSummary.h"
#include "browser/reader/SettingsMenu.h"
#include "browser/reader/TextView.h"
#include "browser/reader/TextViewKeyTable.h"
#include "com/com.h"
#include "media/sound.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "speech_services/speech/SpeechManager.h"
#include "win/keys.h"
#include "win/menus.h"
#include "win/time.h"
#include "win/user.h"
#include "zelora/messages.h"
#include "zelres/StringIds.h"

using zelora::reader::HistoryStep;
using zelora::reader::KeyAct;
using zelora::reader::KeyCommand;
using zelora::reader::KeypadColumn;
using zelora::reader::KeypadKey;
using zelora::reader::MainColumn;

namespace {

// Settings the keys read and write.
constexpr int kKeysJapanese = 1041;
constexpr int kKeysModeTable = 8;
constexpr int kKeysModeMenu = 9;

// The view's key timers and their periods.
constexpr UINT_PTR kKeysTimerSecond2 = 1;
constexpr UINT_PTR kKeysTimerAdd = 2;
constexpr UINT_PTR kKeysTimerEnter = 3;
constexpr UINT_PTR kKeysTimerDecimal = 4;
constexpr UINT_PTR kKeysTimerSecond5 = 5;
constexpr UINT_PTR kKeysTimerSecond8 = 6;
constexpr UINT kKeysSecondPeriod = 400;
constexpr UINT kKeysEnterPeriod = 400;
constexpr UINT kKeysPrefixPeriod = 2000;

// Frame commands.
constexpr UINT kKeysCmdTableReading = 862;
constexpr UINT kKeysCmdRefresh = 836;
constexpr UINT kKeysCmdBack = 842;
constexpr UINT kKeysCmdElementInfo = 894;
constexpr UINT kKeysCmdOpenLocation = 57601;

// The event menu: mask bits, text and registered command of each item, in menu order.
struct KeyEventMenuItem {
  LONG mask;
  UINT text;
  const char* command;
};
constexpr KeyEventMenuItem kKeysEventMenuItems[] = {
    {0x0C | 0x10, 159, "ID_MENU_JSEVENT_MOUSECLICK"}, {0x20, 160, "ID_MENU_JSEVENT_MOUSEDBCLICK"},
    {0x400, 162, "ID_MENU_JSEVENT_MOUSEOVER"},        {0x200, 164, "ID_MENU_JSEVENT_MOUSEMOVE"},
    {0x800, 165, "ID_MENU_JSEVENT_MOUSEOUT"},         {0x01 | 0x02, 169, "ID_MENU_JSEVENT_FOCUSBLUR"},
    {0x100 | 0x40 | 0x80, 167, "ID_MENU_JSEVENT_KEYPRESS"},
};
constexpr LONG kKeysEventsActivateable = 1052;
constexpr LONG kKeysEventsMouseBits = 0x1C;

// The letter commands: two resource strings per jump unit.
constexpr DAXUNIT kKeysLetterUnits[] = {DAXUNIT_ITEM, DAXUNIT_TABLE, DAXUNIT_HEADING, DAXUNIT_FORMCONTROL, DAXUNIT_BLOCK};

// The confirmation of each voice language command, by the language INT 117 holds.
struct KeyVoiceText {
  int language;
  UINT text;
};
constexpr KeyVoiceText kKeysVoiceTexts[] = {{0, 1102},    {1033, 1125}, {2057, 1126}, {1034, 1127}, {1036, 1128},
                                                     {1031, 1129}, {1040, 1130}, {1046, 1131}, {1035, 1132}};

constexpr UINT kKeyExtended = 0x100;  // KF_EXTENDED in the high word of a key message's lParam

bool KeyIsDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

CString KeyResText(UINT id) { return CString(LoadResString(id)); }

}  // namespace

// ---- Small helpers ----

void CTextView::PlayErrorSound() {
  if (!settings_) return;
  const std::string path = settings_->GetString(StringSetting::kProgramFolder) + "zelerror.wav";
  PlaySoundA(path.c_str(), nullptr, SND_ASYNC | SND_FILENAME | SND_NODEFAULT);
}

void CTextView::SayKeyString(UINT id) {
  if (announcer_) announcer_->Speak(KeyResText(id), true);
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
    pageReader_->SetTableRoam(true);
    tableRoaming_ = 1;
    KeyTableMove(edge);
  } else {
    KeyTableMove(move);
  }
}

void CTextView::KeyRoamCurrent() {
  if (!pageReader_) return;
  if (!tableRoaming_) {
    pageReader_->SetTableRoam(true);
    tableRoaming_ = 1;
  }
  KeyTableMove(DAXNAV_ATR_CURRENT);
}

void CTextView::ReadFrom(int from) {
  if (pageReader_) pageReader_->PlayFrom(from, false);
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
    pageReader_->SetPendingKeyEvent(false);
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

// ---- The main keyboard's commands ----

void CTextView::LeaveObjectModeByKey() {
  const HWND object = frame_->LeaveObjectMode();
  if (HWND reader = FindWindowA(nullptr, "Varnook"))
    PostMessageA(reader, RegisterWindowMessageW(zelora::messages::kExitObject), reinterpret_cast<WPARAM>(object), 0);
  frame_->ActivateTextView();
  if (m_hWnd) SetFocus();
  settings_->SetBool(BoolSetting::kEmbeddedObjectHasKeys, 0);
  frame_->SetReadingMode(settings_->GetInt(IntSetting::kDefaultReadingMode) == 1 ? 1 : 0);
  KeyJump(DAXNAV_CURRENT, DAXUNIT_ITEM, /*describe=*/false);
}

void CTextView::ReadKey(UINT repeat, int mode) {
  if (repeat > 1 && !shiftDown_) repeatGuard_ = 1;
  if (mode == kKeysModeTable) {
    KeyTableMove(DAXNAV_ATR_CURRENT);
    return;
  }
  if (repeatGuard_) return;
  readingStarted_ = 1;
  if (wasSpeaking_) {
    if (spaceReading_) {
      cursor_->Stop();
      settings_->SetBool(BoolSetting::kSpaceReading, 1);
    }
    ReadFrom(PLAY_FROM_NEXTITEM);
  } else {
    ReadFrom(PLAY_FROM_POR);
  }
}

void CTextView::ReadWhileHeld(int mode) {
  if (mode == kKeysModeTable) {
    KeyTableMove(DAXNAV_ATR_CURRENT);
    return;
  }
  if (spaceReading_) return;
  spaceReading_ = 1;
  readingStarted_ = 1;
  settings_->SetBool(BoolSetting::kSpaceReading, 1);
  ReadFrom(PLAY_FROM_POR);
}

void CTextView::UndoJumpKey() {
  const HRESULT hr = browser_->MovePorToUndoJump();
  cursor_->ResetPositions();
  if (SUCCEEDED(hr)) {
    KeyJump(DAXNAV_CURRENT, DAXUNIT_ITEM, /*describe=*/false);
    return;
  }
  const int error = pageReader_->LastError();
  if (error == DAXERR_InATRMode)
    announcer_->SpeakAndShow(KeyResText(StringId::kNotAvailableHere), true);
  else if (error == DAXERR_EmptyJumpHistory)
    announcer_->SpeakAndShow(KeyResText(StringId::kNoJumpToUndo), true);
}

void CTextView::NextFrameKey(int direction) {
  LONG documents = 0;
  if (FAILED(browser_->get_NumberOfDocuments(&documents)) || documents <= 1) {
    PlayErrorSound();
    return;
  }
  if (FAILED(browser_->NextFrame(static_cast<DAXNAVDIRECTION>(direction)))) return;
  cursor_->Stop();
  zelora::com::ComPtr<IDispatch> summary;
  if (FAILED(browser_->get_QuickSummary(summary.Out()))) summary.Reset();
  const CPageSummary page(summary.Get());
  if (page.Frames > 1) {
    LONG frame = 0;
    browser_->get_CurrentFrame(&frame);
    CString title = page.Title;
    title.Trim();
    if (title.IsEmpty()) title = KeyResText(StringId::kUntitled);
    const std::string text = FormatResText(LoadResString(StringId::kFrameOf),
                                           {std::to_string(frame + 1), std::to_string(page.Frames)}) +
                             " " + title.Str();
    announcer_->SpeakAndShow(CString(text), false);
  }
  if (settings_->GetBool(BoolSetting::kReadOnLoad)) {
    browser_->ResetPOR(DAXNAV_FIRST);
    pageReader_->PlayFrom(PLAY_FROM_POR, true);
    readingStarted_ = 1;
  }
}

void CTextView::ActivateKey(bool withCtrl) {
  browser_->put_ActivateableJSEvents(kKeysEventsActivateable);
  zelora::com::ComPtr<IDaxNode> node;
  if (IDispatch* at = cursor_->GetPosition().GetNode()) {  // GetNode adds a reference
    at->QueryInterface(IID_IDaxNode, reinterpret_cast<void**>(node.Out()));
    at->Release();
  }
  const int result = pageReader_->EditFormField(node.Get(), withCtrl);
  browser_->put_ActivateableJSEvents(kKeysEventsActivateable);
  if (result == 0) {
    readingStarted_ = 0;
    return;
  }
  ShowEventMenu();
}

void CTextView::ShowEventMenu() {
  LONG mask = 0;
  const HRESULT hr = browser_->CollectEventHandlers(&mask);
  int items = 0;
  if (SUCCEEDED(hr) && mask != 0) {
    if (mask & kKeysEventsMouseBits) browser_->put_ActivateableJSEvents(kKeysEventsActivateable);
    if (!contextMenu_.GetSafeHmenu()) contextMenu_.CreatePopupMenu();
    while (contextMenu_.GetMenuItemCount() > 0) contextMenu_.DeleteMenu(0, MF_BYPOSITION);
    for (const KeyEventMenuItem& item : kKeysEventMenuItems) {
      if (!(mask & item.mask)) continue;
      contextMenu_.AppendMenu(MF_STRING, RegisterWindowMessageA(item.command), LoadResString(item.text).c_str());
      ++items;
    }
  }
  if (items > 0) {
    announcer_->SpeakAndShow(KeyResText(StringId::kEventsMenuTitle), true);
    keepSpeaking_ = 1;
    RECT frame{};
    if (frame_) frame_->GetWindowRect(&frame);
    CWnd* main = AfxGetMainWnd();
    eventMenuOpen_ = 1;
    const UINT chosen = static_cast<UINT>(::TrackPopupMenu(
        contextMenu_.GetSafeHmenu(), TPM_LEFTBUTTON | TPM_RETURNCMD, (frame.left + frame.right) / 2,
        (frame.top + frame.bottom) / 2, 0, main ? main->GetSafeHwnd() : m_hWnd, nullptr));
    eventMenuOpen_ = 0;
    if (chosen) FrameCommand(chosen);
  } else if (SUCCEEDED(hr) || shiftDown_) {
    announcer_->SpeakStatus(KeyResText(StringId::kNoEvents), true);
  }
  readingStarted_ = 0;
}

// ---- The keypad ----

void CTextView::KeypadKeyDown(KeypadKey key, UINT repeat) {
  const int mode = settings_->GetInt(IntSetting::kReadingMode);
  const bool digit = static_cast<int>(key) <= 9;

  if (key == KeypadKey::kSubtract) {
    FavoritesKey(mode);
    return;
  }

  // Keypad 2 with Enter and Add both down: activation with the Ctrl key combination.
  if (key == static_cast<KeypadKey>(2) && ((enterPressed_ && addPressed_) || (enterHeld_ && addHeld_))) {
    enterPressed_ = addPressed_ = enterHeld_ = addHeld_ = 0;
    KillKeyTimer(kKeysTimerEnter);
    KillKeyTimer(kKeysTimerAdd);
    descriptionAlternation_ = 0;
    readingStarted_ = 0;
    ActivateKey(true);
    return;
  }

  KeypadColumn column = KeypadColumn::kPlain;
  if (decimalPressed_ || decimalHeld_) {
    column = KeypadColumn::kDecimal;
  } else if (addPressed_ || addHeld_) {
    column = KeypadColumn::kAdd;
  } else if (enterPressed_ || enterHeld_) {
    column = KeypadColumn::kEnter;
  } else if (numLockHeld_) {
    column = KeypadColumn::kNumLock;
  } else if (ctrlDown_) {
    column = KeypadColumn::kCtrl;
  }
  KeyCommand c = zelora::reader::KeypadKeyCommand(key, column, mode);
  if (c.act == KeyAct::kRoamIfHeld) {
    if (enterHeld_) {
      c = c.a == DAXNAV_ATR_CURRENT ? KeyCommand{KeyAct::kRoamCurrent} : KeyCommand{KeyAct::kRoam, c.a, c.b};
    } else {
      c = zelora::reader::KeypadKeyCommand(key, column, 0);
    }
  }
  // Open location works only while Add is pressed, not merely held.
  const bool addWasPressed = addPressed_ != 0;

  // A prefix is used up by the key it leads.
  switch (column) {
    case KeypadColumn::kDecimal:
      decimalPressed_ = 0;
      KillKeyTimer(kKeysTimerDecimal);
      break;
    case KeypadColumn::kAdd:
      addPressed_ = 0;
      KillKeyTimer(kKeysTimerAdd);
      break;
    case KeypadColumn::kEnter:
      enterPressed_ = 0;
      KillKeyTimer(kKeysTimerEnter);
      break;
    default: break;
  }
  if (key != KeypadKey::kDecimal && key != KeypadKey::kAdd && c.act != KeyAct::kKeypad8 &&
      c.act != KeyAct::kKeypad8First)
    descriptionAlternation_ = 0;
  if (digit || c.act == KeyAct::kJump) readingStarted_ = 0;

  switch (c.act) {
    case KeyAct::kSpeak: SayKeyString(static_cast<UINT>(c.a)); break;
    case KeyAct::kCommand: FrameCommand(static_cast<UINT>(c.a)); break;
    case KeyAct::kJumpWordEdge: KeyJump(c.a, wordMode_ ? DAXUNIT_WORD : DAXUNIT_CHARACTER, /*describe=*/false); break;
    case KeyAct::kStepWord:
      KeyJumpInMode(wordMode_ ? 2 : 3, c.a, wordMode_ ? DAXUNIT_WORD : DAXUNIT_CHARACTER, false);
      break;
    case KeyAct::kKeypad8:
      if (secondPress6_) {
        secondPress6_ = 0;
        KillKeyTimer(kKeysTimerSecond8);
        ToggleWordMode();
      } else {
        Keypad8FirstPress();
      }
      break;
    case KeyAct::kKeypad8First: Keypad8FirstPress(); break;
    case KeyAct::kToggleWordMode: ToggleWordMode(); break;
    case KeyAct::kKeypad5:
      if (secondPress5_) {
        secondPress5_ = 0;
        KillKeyTimer(kKeysTimerSecond5);
        pageReader_->SpeakWhereAmI();
      } else {
        KeyJump(DAXNAV_CURRENT, DAXUNIT_ITEM, /*describe=*/false);
        secondPress5_ = 1;
        StartKeyTimer(kKeysTimerSecond5, kKeysSecondPeriod);
      }
      break;
    case KeyAct::kKeypad2:
      if (secondPress1_) {
        secondPress1_ = 0;
        KillKeyTimer(kKeysTimerSecond2);
        ActivateKey(false);
        break;
      }
      [[fallthrough]];
    case KeyAct::kKeypad2First:
      KeyJump(DAXNAV_CURRENT, DAXUNIT_LINK, /*describe=*/false);
      secondPress1_ = 1;
      StartKeyTimer(kKeysTimerSecond2, kKeysSecondPeriod);
      break;
    case KeyAct::kJumpAndRead:
      KeyJump(DAXNAV_FIRST, DAXUNIT_ITEM, /*describe=*/false);
      ReadFrom(PLAY_FROM_NEXTITEM);
      readingStarted_ = 1;
      break;
    case KeyAct::kSummary: pageReader_->SpeakPageSummary(); break;
    case KeyAct::kWhereAmI: pageReader_->SpeakWhereAmI(); break;
    case KeyAct::kPageTitle: {
      zelora::com::ComPtr<IDispatch> summary;
      if (FAILED(browser_->get_QuickSummary(summary.Out()))) summary.Reset();
      announcer_->Speak(CPageSummary(summary.Get()).Title, true);
      break;
    }
    case KeyAct::kHistory: HistoryKey(static_cast<HistoryStep>(c.a)); break;
    case KeyAct::kNextFrameKeypad: {
      LONG documents = 0;
      if (FAILED(browser_->get_NumberOfDocuments(&documents)) || documents <= 1) {
        announcer_->SpeakStatus(KeyResText(StringId::kPageHasNoFrames), true);
      } else if (SUCCEEDED(browser_->NextFrame(DAXNAV_NEXT)) && graphicsView_) {
        graphicsView_->UpdatePageAtCurrentLocation();
      }
      break;
    }
    case KeyAct::kStoreForm:
      if (StoreFormAsSearchEngine(true)) {
        zelora::com::ComPtr<IDispatch> summary;
        if (FAILED(browser_->get_QuickSummary(summary.Out()))) summary.Reset();
        announcer_->Speak(CString(FormatResText(LoadResString(StringId::kEngineStored), {CPageSummary(summary.Get()).Title.Str()})),
                          true);
      } else {
        announcer_->SpeakStatus(KeyResText(StringId::kFormNotStoredAsEngine), true);
      }
      break;
    case KeyAct::kOpenLocation:
      if (addWasPressed) FrameCommand(kKeysCmdOpenLocation);
      break;
    case KeyAct::kVoiceLanguage: {
      const int language = settings_->GetInt(IntSetting::kCurrentLanguage);
      for (const KeyVoiceText& v : kKeysVoiceTexts)
        if (v.language == language) SayKeyString(v.text);
      break;
    }
    case KeyAct::kDecimalPrefix:
      decimalPressed_ = decimalHeld_ = 1;
      StartKeyTimer(kKeysTimerDecimal, kKeysPrefixPeriod);
      break;
    case KeyAct::kAddPrefix:
      addPressed_ = addHeld_ = 1;
      StartKeyTimer(kKeysTimerAdd, kKeysPrefixPeriod);
      break;
    case KeyAct::kEnterPrefix:
      enterPressed_ = enterHeld_ = 1;
      StartKeyTimer(kKeysTimerEnter, kKeysEnterPeriod);
      break;
    case KeyAct::kElementInfo: ElementInfoKey(); break;
    case KeyAct::kCloseArm:
      // The frame closes as its close box would (the first frame only hides while others are open).
      if (closeArmed_) {
        closeArmed_ = 0;
        if (frame_) frame_->PostFrameMessage(WM_CLOSE, 0, 0);
      } else {
        SayKeyString(StringId::kPressEnterToClose);
        closeArmed_ = 1;
      }
      break;
    case KeyAct::kLeaveTable:
      if (frame_) frame_->SetReadingMode(settings_->GetInt(IntSetting::kDefaultReadingMode) == 1 ? 1 : 0);
      SayKeyString(StringId::kTableModeOff);
      break;
    case KeyAct::kTableModeOn:
      FrameCommand(kKeysCmdTableReading);
      tableSpan_ = 3;
      break;
    case KeyAct::kSettingsMenu:
      savedReadingMode_ = mode;
      settingsMenu_ = new CSettingsMenu(settings_, announcer_, browser_, history_);
      settings_->SetInt(IntSetting::kReadingMode, kKeysModeMenu);
      settings_->Save();
      break;
    case KeyAct::kNavigateHelp:
      if (graphicsView_)
        graphicsView_->Navigate(
            CString(settings_->GetString(StringSetting::kProgramFolder) + (c.a ? "keyshort.html" : "zel4hlp.html")));
      break;
    default: RunKeyCommand(c, repeat, mode); break;
  }
  if (column == KeypadColumn::kNumLock) historyChord_ = 0;
}

void CTextView::ToggleWordMode() {
  wordMode_ = wordMode_ ? 0 : 1;
  SayKeyString(wordMode_ ? StringId::kWordMode : StringId::kCharacterMode);
}

void CTextView::Keypad8FirstPress() {
  if (wordMode_) {
    KeyJumpInMode(2, DAXNAV_CURRENT, DAXUNIT_WORD, false);
  } else {
    bool describe = true;
    if (settings_->GetInt(IntSetting::kSpeechLanguage) == kKeysJapanese) {
      describe = descriptionAlternation_ != 0;
      descriptionAlternation_ = describe ? 0 : 1;
    }
    KeyJumpInMode(3, DAXNAV_CURRENT, DAXUNIT_CHARACTER, describe);
  }
  secondPress6_ = 1;
  StartKeyTimer(kKeysTimerSecond8, kKeysSecondPeriod);
}

void CTextView::HistoryKey(HistoryStep step) {
  if (!history_) {
    SayKeyString(StringId::kHistoryEmpty);
    return;
  }
  bool moved = true;
  UINT failure = StringId::kHistoryEmpty;
  switch (step) {
    case HistoryStep::kSpeakSelected: break;
    case HistoryStep::kLast: moved = history_->SelectLast(); break;
    case HistoryStep::kFirst: moved = history_->SelectFirst(); break;
    case HistoryStep::kPrevious:
      moved = history_->SelectPrevious();
      if (!history_->GetSelectedText().IsEmpty()) failure = StringId::kTopOfHistory;
      break;
    case HistoryStep::kNext:
      moved = history_->SelectNext();
      if (!history_->GetSelectedText().IsEmpty()) failure = StringId::kBottomOfHistory;
      break;
  }
  const CString text = history_->GetSelectedText();
  if (moved && !text.IsEmpty())
    announcer_->Speak(text, true);
  else
    SayKeyString(moved ? StringId::kHistoryEmpty : failure);
}

void CTextView::ElementInfoKey() {
  FrameCommand(kKeysCmdElementInfo);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char date[128] = {0};
  char time[64] = {0};
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_LONGDATE, &now, nullptr, date, sizeof date);
  GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &now, nullptr, time, sizeof time);
  announcer_->Speak(CString(std::string(date) + " " + time), false);
}

void CTextView::FavoritesKey(int mode) {
  if (mode == kKeysModeTable) {
    SayKeyString(StringId::kNotAvailableHere);
    return;
  }
  if (decimalPressed_ || decimalHeld_) {
    KeyJump(DAXNAV_NEXT, DAXUNIT_BLOCK, /*describe=*/false);
    decimalPressed_ = 0;
    KillKeyTimer(kKeysTimerDecimal);
  } else if (addPressed_ || addHeld_) {
    addPressed_ = 0;
    KillKeyTimer(kKeysTimerAdd);
    CFavorites(settings_, announcer_, browser_, cursor_, frame_, graphicsView_).AddOrDeleteFavorite();
  } else if (numLockHeld_) {
    const CString text = history_ ? history_->GetSelectedText() : CString();
    if (!text.IsEmpty()) announcer_->Speak(text, true);
    if (!history_ || !history_->DeleteSelected()) SayKeyString(StringId::kHistoryEmpty);
    historyChord_ = 0;
  } else {
    enterPressed_ = 0;
    KillKeyTimer(kKeysTimerEnter);
    CFavorites(settings_, announcer_, browser_, cursor_, frame_, graphicsView_).ExportFavorites();
  }
  readingStarted_ = 0;
  descriptionAlternation_ = 0;
}

// ---- NumLock ----

void CTextView::NumLockDown() {
  numLockHeld_ = 1;
  descriptionAlternation_ = 0;
  if (!numLockArmed_) {
    numLockArmed_ = 1;
  } else {
    numLockArmed_ = 0;
    if (decimalPressed_ || decimalHeld_) {
      decimalPressed_ = 0;
      KillKeyTimer(kKeysTimerDecimal);
      KeyJump(DAXNAV_PREVIOUS, DAXUNIT_TABLE, /*describe=*/false);
      historyChord_ = 0;
    } else if (addPressed_ || addHeld_) {
      addPressed_ = 0;
      KillKeyTimer(kKeysTimerAdd);
      FrameCommand(kKeysCmdRefresh);
      historyChord_ = 0;
    } else if (enterPressed_ || enterHeld_) {
      enterPressed_ = 0;
      KillKeyTimer(kKeysTimerEnter);
      SayKeyString(StringId::kNotAvailableHere);
      historyChord_ = 0;
    }
  }
  readingStarted_ = 0;
}

void CTextView::NumLockUp() {
  if (numLockArmed_) {
    // Give the Num Lock state back: the key toggled it, but here it is a command key.
    keybd_event(VK_NUMLOCK, 0x45, KEYEVENTF_EXTENDEDKEY, 0);
    keybd_event(VK_NUMLOCK, 0x45, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
  } else if (historyChord_) {
    FrameCommand(kKeysCmdBack);
  } else if (decimalPressed_ || decimalHeld_) {
    historyChord_ = 1;
    decimalPressed_ = 0;
  } else if (enterPressed_ || enterHeld_) {
    historyChord_ = 1;
    enterPressed_ = 0;
  } else if (addPressed_ || addHeld_) {
    historyChord_ = 1;
    addPressed_ = 0;
  } else {
    historyChord_ = 1;
    const CString address = history_ ? history_->GetSelectedUrl() : CString();
    if (!address.IsEmpty() && graphicsView_)
      graphicsView_->Navigate(address);
    else
      SayKeyString(StringId::kHistoryEmpty);
  }
  numLockHeld_ = 0;
}

// ---- Key-up and timers ----

void CTextView::OnKeyUp(UINT key, UINT, UINT) {
  TakeParts();
  if (!settings_ || !pageReader_ || !cursor_) {
    Default();
    return;
  }
  const bool tableMode = settings_->GetInt(IntSetting::kReadingMode) == kKeysModeTable;
  bool toControl = true;
  switch (key) {
    case VK_RETURN:
      enterHeld_ = 0;
      tableRoaming_ = 0;
      if (tableMode) pageReader_->SetTableRoam(false);
      break;
    case VK_SHIFT:
      shiftDown_ = 0;
      if (selectionActive_) {
        EndSelection();
        selectionActive_ = 0;
      }
      break;
    case VK_CONTROL:
      ctrlDown_ = 0;
      tableRoaming_ = 0;
      if (tableMode) pageReader_->SetTableRoam(false);
      break;
    case VK_MENU: altDown_ = 0; break;
    case VK_SPACE:
    case VK_INSERT:
    case VK_NUMPAD0:
      toControl = false;
      repeatGuard_ = 0;
      if (settings_->GetBool(BoolSetting::kSpaceReading)) {
        settings_->SetBool(BoolSetting::kSpaceReading, 0);
        cursor_->Stop();
        ReadFrom(PLAY_FROM_POR);
      }
      break;
    case VK_DELETE:
    case VK_DECIMAL: decimalHeld_ = 0; break;
    case VK_ADD: addHeld_ = 0; break;
    case VK_NUMLOCK:
      toControl = false;
      if (settings_->GetBool(BoolSetting::kKeypadReading))
        NumLockUp();
      else
        numLockHeld_ = 0;
      break;
    default: break;
  }
  if (toControl && IsActiveView()) Default();
  if (speechManager_ && speechManager_->IsThrottled()) {
    speechManager_->SetThrottle(false);
    pageReader_->ResetRepeat();
    cursor_->NotifyObservers();
  }
}

void CTextView::OnTimer(UINT_PTR id) {
  switch (id) {
    case kKeysTimerSecond2: secondPress1_ = 0; break;
    case kKeysTimerAdd: addPressed_ = 0; break;
    case kKeysTimerEnter: enterPressed_ = 0; break;
    case kKeysTimerDecimal: decimalPressed_ = 0; break;
    case kKeysTimerSecond5: secondPress5_ = 0; break;
    case kKeysTimerSecond8: secondPress6_ = 0; break;
    default: Default(); return;
  }
  KillKeyTimer(id);
  Default();
}

void CTextView::ResetKeyState() {
  ctrlDown_ = shiftDown_ = altDown_ = 0;
  addPressed_ = addHeld_ = decimalPressed_ = decimalHeld_ = enterPressed_ = enterHeld_ = 0;
  numLockHeld_ = numLockArmed_ = 0;
  repeatGuard_ = spaceReading_ = 0;
  secondPress1_ = secondPress5_ = secondPress6_ = 0;
  tableRoaming_ = 0;
  if (settings_ && pageReader_ && settings_->GetInt(IntSetting::kReadingMode) == kKeysModeTable)
    pageReader_->SetTableRoam(false);
}

// ---- The key tables ----

namespace zelora::reader {
namespace {

// Placeholders of a table cell's unit, resolved by the reading mode.
constexpr int kUnitOfArrows = -1;   // the unit of the reading mode
constexpr int kUnitDescribed = -2;  // the same; in mode 3 the character, described

constexpr KeyCommand Cmd(KeyAct act, int a = 0, int b = 0) { return KeyCommand{act, a, b, false, false, false}; }
constexpr KeyCommand J(int direction, int unit) { return Cmd(KeyAct::kJump, direction, unit); }
constexpr KeyCommand T(int move, int span = -1) { return Cmd(KeyAct::kTable, move, span); }
constexpr KeyCommand R(int edge, int move) { return Cmd(KeyAct::kRoam, edge, move); }
constexpr KeyCommand Sel(KeyCommand c) { return c.select = true, c; }
constexpr KeyCommand SelCur(KeyCommand c) { return c.select = true, c.selectCurrent = true, c; }
constexpr KeyCommand Keep(KeyCommand c) { return c.keepStarted = true, c; }
constexpr KeyCommand kErr = Cmd(KeyAct::kError);

// One cell per reading-mode group: advanced table reading (8), caret mode (1), every other mode.
struct ModeCell {
  KeyCommand table, caret, other;
};
constexpr ModeCell All(KeyCommand c) { return ModeCell{c, c, c}; }
constexpr ModeCell M(KeyCommand table, KeyCommand caret, KeyCommand other) { return ModeCell{table, caret, other}; }

struct MainRow {
  UINT key;
  ModeCell cells[4];  // plain, Shift, Ctrl, Ctrl+Shift
};

constexpr MainRow kMainRows[] = {
    {VK_RIGHT,
     {M(T(DAXNAV_ATR_RIGHT), J(DAXNAV_NEXT, kUnitOfArrows), J(DAXNAV_NEXT, kUnitOfArrows)),
      M(T(DAXNAV_ATR_SPANRIGHT), Keep(SelCur(J(DAXNAV_NEXT, DAXUNIT_CHARACTER))), kErr),
      M(R(DAXNAV_ATR_EDGERIGHT, DAXNAV_ATR_RIGHT), Keep(J(DAXNAV_NEXT, DAXUNIT_WORD)), J(DAXNAV_NEXT, DAXUNIT_WORD)),
      M(kErr, Keep(SelCur(J(DAXNAV_NEXT, DAXUNIT_WORD))), SelCur(J(DAXNAV_NEXT, DAXUNIT_WORD)))}},
    {VK_LEFT,
     {M(T(DAXNAV_ATR_LEFT), Keep(J(DAXNAV_PREVIOUS, kUnitOfArrows)), J(DAXNAV_PREVIOUS, kUnitOfArrows)),
      M(T(DAXNAV_ATR_SPANLEFT), Keep(Sel(J(DAXNAV_PREVIOUS, DAXUNIT_CHARACTER))), kErr),
      M(R(DAXNAV_ATR_EDGELEFT, DAXNAV_ATR_LEFT), Keep(J(DAXNAV_PREVIOUS, DAXUNIT_WORD)),
        J(DAXNAV_PREVIOUS, DAXUNIT_WORD)),
      M(R(DAXNAV_ATR_EDGELEFT, DAXNAV_ATR_LEFT), Keep(Sel(J(DAXNAV_PREVIOUS, DAXUNIT_WORD))),
        Sel(J(DAXNAV_PREVIOUS, DAXUNIT_WORD)))}},
    {VK_DOWN,
     {M(T(DAXNAV_ATR_DOWN), Cmd(KeyAct::kNextLine), J(DAXNAV_CURRENT, kUnitDescribed)),
      M(T(DAXNAV_ATR_SPANDOWN), Sel(Cmd(KeyAct::kNextLine)), kErr),
      M(R(DAXNAV_ATR_EDGEDOWN, DAXNAV_ATR_DOWN), J(DAXNAV_NEXT, DAXUNIT_BLOCK), J(DAXNAV_NEXT, DAXUNIT_BLOCK)),
      M(T(DAXNAV_ATR_SPANDOWN), Sel(Cmd(KeyAct::kNextLine)), kErr)}},
    {VK_UP,
     {M(T(DAXNAV_ATR_UP), Cmd(KeyAct::kPreviousLine), kErr),
      M(T(DAXNAV_ATR_SPANUP), Sel(Cmd(KeyAct::kPreviousLine)), kErr),
      M(R(DAXNAV_ATR_EDGEUP, DAXNAV_ATR_UP), J(DAXNAV_PREVIOUS, DAXUNIT_BLOCK), J(DAXNAV_PREVIOUS, DAXUNIT_BLOCK)),
      M(T(DAXNAV_ATR_SPANUP), Sel(Cmd(KeyAct::kPreviousLine)), kErr)}},
    {VK_HOME,
     {M(T(DAXNAV_ATR_EDGELEFT), Cmd(KeyAct::kFirstWord), J(DAXNAV_FIRST, kUnitOfArrows)),
      M(Sel(T(DAXNAV_ATR_EDGELEFT)), Sel(Cmd(KeyAct::kFirstWord)), Sel(J(DAXNAV_FIRST, kUnitOfArrows))),
      M(T(DAXNAV_ATR_FIRST), J(DAXNAV_FIRST, DAXUNIT_ITEM), J(DAXNAV_FIRST, DAXUNIT_ITEM)),
      M(Sel(T(DAXNAV_ATR_FIRST)), Sel(J(DAXNAV_FIRST, DAXUNIT_ITEM)), Sel(J(DAXNAV_FIRST, DAXUNIT_ITEM)))}},
    {VK_END,
     {M(T(DAXNAV_ATR_EDGERIGHT), Cmd(KeyAct::kLastWord), J(DAXNAV_LAST, kUnitOfArrows)),
      M(Sel(T(DAXNAV_ATR_EDGERIGHT)), Sel(Cmd(KeyAct::kLastWord)), Sel(J(DAXNAV_LAST, kUnitOfArrows))),
      M(T(DAXNAV_ATR_LAST), J(DAXNAV_LAST, DAXUNIT_ITEM), J(DAXNAV_LAST, DAXUNIT_ITEM)),
      M(Sel(T(DAXNAV_ATR_LAST)), Sel(J(DAXNAV_LAST, DAXUNIT_ITEM)), Sel(J(DAXNAV_LAST, DAXUNIT_ITEM)))}},
    {VK_NEXT,
     {M(T(DAXNAV_ATR_EDGEDOWN), J(DAXNAV_NEXT10, DAXUNIT_ITEM), J(DAXNAV_NEXT10, DAXUNIT_ITEM)),
      M(Sel(T(DAXNAV_ATR_EDGEDOWN)), Sel(J(DAXNAV_NEXT10, DAXUNIT_ITEM)), Sel(J(DAXNAV_NEXT10, DAXUNIT_ITEM))),
      M(T(DAXNAV_ATR_EDGEDOWN), J(DAXNAV_NEXT10, DAXUNIT_ITEM), J(DAXNAV_NEXT10, DAXUNIT_ITEM)),
      M(Sel(T(DAXNAV_ATR_EDGEDOWN)), Sel(J(DAXNAV_NEXT10, DAXUNIT_ITEM)), Sel(J(DAXNAV_NEXT10, DAXUNIT_ITEM)))}},
    {VK_PRIOR,
     {M(T(DAXNAV_ATR_EDGEUP), J(DAXNAV_PREV10, DAXUNIT_ITEM), J(DAXNAV_PREV10, DAXUNIT_ITEM)),
      M(Sel(T(DAXNAV_ATR_EDGEUP)), Sel(J(DAXNAV_PREV10, DAXUNIT_ITEM)), Sel(J(DAXNAV_PREV10, DAXUNIT_ITEM))),
      M(kErr, Cmd(KeyAct::kUndoJump), Cmd(KeyAct::kUndoJump)),
      M(kErr, Cmd(KeyAct::kUndoJump), Cmd(KeyAct::kUndoJump))}},
    {VK_TAB,
     {All(J(DAXNAV_NEXT, DAXUNIT_LINK)), All(J(DAXNAV_PREVIOUS, DAXUNIT_LINK)),
      All(Cmd(KeyAct::kFrame, DAXNAV_NEXT)), All(Cmd(KeyAct::kFrame, DAXNAV_PREVIOUS))}},
    {VK_SPACE,
     {All(Cmd(KeyAct::kRead)), All(Cmd(KeyAct::kReadWhileHeld)),
      M(Cmd(KeyAct::kRoamCurrent), Cmd(KeyAct::kNothing), Cmd(KeyAct::kNothing)), All(kErr)}},
    {VK_RETURN,
     {All(Cmd(KeyAct::kActivate)), All(Cmd(KeyAct::kEventMenu)), All(Cmd(KeyAct::kActivate, 0, 1)),
      All(Cmd(KeyAct::kEventMenu))}},
    {VK_F1, {All(Cmd(KeyAct::kHelp)), All(Cmd(KeyAct::kNone)), All(Cmd(KeyAct::kNone)), All(Cmd(KeyAct::kNone))}},
    {VK_F2, {All(Cmd(KeyAct::kHelp)), All(Cmd(KeyAct::kNone)), All(Cmd(KeyAct::kNone)), All(Cmd(KeyAct::kNone))}},
};

// Keypad: one cell per column (Decimal, Add, Enter, NumLock held, Ctrl, plain) for advanced table reading and
// one for every other mode.
struct KeypadCell {
  KeyCommand table, other;
};
constexpr KeypadCell Both(KeyCommand c) { return KeypadCell{c, c}; }
constexpr KeypadCell K(KeyCommand table, KeyCommand other) { return KeypadCell{table, other}; }
constexpr KeyCommand Say(int id) { return Cmd(KeyAct::kSpeak, id); }
constexpr KeyCommand Frame(int id) { return Cmd(KeyAct::kCommand, id); }
constexpr KeyCommand History(HistoryStep step) { return Cmd(KeyAct::kHistory, static_cast<int>(step)); }
constexpr KeyCommand kNotHere = Say(StringId::kNotAvailableHere);

struct KeypadRow {
  KeypadKey key;
  KeypadCell cells[6];
};

constexpr KeypadKey Digit(int n) { return static_cast<KeypadKey>(n); }

const KeypadRow kKeypadRows[] = {
    {Digit(7),
     {K(kNotHere, J(DAXNAV_PREVIOUS, DAXUNIT_FORMCONTROL)), K(kNotHere, Cmd(KeyAct::kJumpWordEdge, DAXNAV_FIRST)),
      K(kNotHere, Cmd(KeyAct::kStepWord, DAXNAV_PREVIOUS)), Both(History(HistoryStep::kLast)), Both(Frame(910)),
      K(T(DAXNAV_ATR_CURRENT), Cmd(KeyAct::kStepWord, DAXNAV_PREVIOUS))}},
    {Digit(8),
     {K(kNotHere, J(DAXNAV_CURRENT, DAXUNIT_FORMCONTROL)), K(T(DAXNAV_ATR_EDGEUP, 0), Cmd(KeyAct::kToggleWordMode)),
      K(Cmd(KeyAct::kRoamIfHeld, DAXNAV_ATR_EDGEUP, DAXNAV_ATR_UP), Cmd(KeyAct::kKeypad8First)),
      Both(History(HistoryStep::kSpeakSelected)), Both(Frame(911)), K(T(DAXNAV_ATR_UP, 0), Cmd(KeyAct::kKeypad8))}},
    {Digit(9),
     {K(kNotHere, J(DAXNAV_NEXT, DAXUNIT_FORMCONTROL)), K(kNotHere, Cmd(KeyAct::kJumpWordEdge, DAXNAV_LAST)),
      K(kNotHere, Cmd(KeyAct::kStepWord, DAXNAV_NEXT)), Both(History(HistoryStep::kFirst)),
      K(T(DAXNAV_ATR_CURRENT), Cmd(KeyAct::kStepWord, DAXNAV_NEXT)),
      K(T(DAXNAV_ATR_CURRENT), Cmd(KeyAct::kStepWord, DAXNAV_NEXT))}},
    {Digit(4),
     {K(kNotHere, J(DAXNAV_PREV10, DAXUNIT_ITEM)), K(T(DAXNAV_ATR_EDGELEFT, 2), Cmd(KeyAct::kJumpAndRead)),
      K(Cmd(KeyAct::kRoamIfHeld, DAXNAV_ATR_EDGELEFT, DAXNAV_ATR_LEFT), Frame(931)), Both(kNotHere),
      Both(Frame(907)), K(T(DAXNAV_ATR_LEFT, 2), J(DAXNAV_PREVIOUS, DAXUNIT_ITEM))}},
    {Digit(5),
     {K(kNotHere, Cmd(KeyAct::kSummary)), K(kNotHere, Cmd(KeyAct::kWhereAmI)),
      K(Cmd(KeyAct::kRoamIfHeld, DAXNAV_ATR_CURRENT, DAXNAV_ATR_CURRENT), Frame(930)),
      Both(Cmd(KeyAct::kPageTitle)), Both(Frame(908)), K(T(DAXNAV_ATR_CURRENT), Cmd(KeyAct::kKeypad5))}},
    {Digit(6),
     {K(kNotHere, J(DAXNAV_NEXT10, DAXUNIT_ITEM)), K(T(DAXNAV_ATR_EDGERIGHT, 3), J(DAXNAV_LAST, DAXUNIT_ITEM)),
      K(Cmd(KeyAct::kRoamIfHeld, DAXNAV_ATR_EDGERIGHT, DAXNAV_ATR_RIGHT), Frame(929)), Both(kNotHere),
      Both(Frame(909)), K(T(DAXNAV_ATR_RIGHT, 3), J(DAXNAV_NEXT, DAXUNIT_ITEM))}},
    {Digit(1),
     {K(kNotHere, J(DAXNAV_PREVIOUS, DAXUNIT_HEADING)), K(kNotHere, J(DAXNAV_FIRST, DAXUNIT_LINK)),
      K(kNotHere, J(DAXNAV_PREVIOUS, DAXUNIT_LINK)), Both(kNotHere), Both(Frame(904)),
      K(kNotHere, J(DAXNAV_PREVIOUS, DAXUNIT_LINK))}},
    {Digit(2),
     {K(kNotHere, J(DAXNAV_CURRENT, DAXUNIT_HEADING)), K(T(DAXNAV_ATR_EDGEDOWN, 1), Cmd(KeyAct::kActivate)),
      K(Cmd(KeyAct::kRoamIfHeld, DAXNAV_ATR_EDGEDOWN, DAXNAV_ATR_DOWN), Cmd(KeyAct::kKeypad2First)),
      Both(kNotHere), Both(Frame(905)), K(T(DAXNAV_ATR_DOWN, 1), Cmd(KeyAct::kKeypad2))}},
    {Digit(3),
     {K(kNotHere, J(DAXNAV_NEXT, DAXUNIT_HEADING)), K(kNotHere, J(DAXNAV_LAST, DAXUNIT_LINK)),
      K(kNotHere, J(DAXNAV_NEXT, DAXUNIT_LINK)), Both(kNotHere), Both(Frame(906)),
      K(kNotHere, J(DAXNAV_NEXT, DAXUNIT_LINK))}},
    {Digit(0),
     {K(kNotHere, Cmd(KeyAct::kNextFrameKeypad)), K(kNotHere, Cmd(KeyAct::kReadWhileHeld)),
      K(kNotHere, Cmd(KeyAct::kRead)), Both(kNotHere), Both(Frame(892)),
      K(Cmd(KeyAct::kTableSpan), Cmd(KeyAct::kRead))}},
    {KeypadKey::kDecimal,
     {Both(Cmd(KeyAct::kDecimalPrefix)), K(kNotHere, Cmd(KeyAct::kOpenLocation)), Both(kNotHere),
      Both(Cmd(KeyAct::kDecimalPrefix)), Both(Cmd(KeyAct::kVoiceLanguage)), Both(Cmd(KeyAct::kDecimalPrefix))}},
    {KeypadKey::kAdd,
     {Both(Cmd(KeyAct::kStoreForm)), Both(Cmd(KeyAct::kAddPrefix)), Both(Cmd(KeyAct::kAddPrefix)),
      Both(Cmd(KeyAct::kAddPrefix)), Both(Cmd(KeyAct::kAddPrefix)), Both(Cmd(KeyAct::kAddPrefix))}},
    {KeypadKey::kMultiply,
     {Both(J(DAXNAV_NEXT, DAXUNIT_TABLE)), Both(Frame(896)),
      K(Cmd(KeyAct::kLeaveTable), Cmd(KeyAct::kTableModeOn)), Both(History(HistoryStep::kPrevious)),
      K(Cmd(KeyAct::kLeaveTable), Cmd(KeyAct::kSettingsMenu)),
      K(Cmd(KeyAct::kLeaveTable), Cmd(KeyAct::kSettingsMenu))}},
    {KeypadKey::kDivide,
     {K(kNotHere, J(DAXNAV_CURRENT, DAXUNIT_TABLE)), K(kNotHere, Cmd(KeyAct::kNavigateHelp, 1)),
      K(kNotHere, Cmd(KeyAct::kNavigateHelp, 0)), Both(History(HistoryStep::kNext)),
      K(kNotHere, Cmd(KeyAct::kNavigateHelp, 0)), K(kNotHere, Cmd(KeyAct::kNavigateHelp, 0))}},
    {KeypadKey::kSubtract,
     {Both(Cmd(KeyAct::kFavorites)), Both(Cmd(KeyAct::kFavorites)), Both(Cmd(KeyAct::kFavorites)),
      Both(Cmd(KeyAct::kFavorites)), Both(Cmd(KeyAct::kFavorites)), Both(Cmd(KeyAct::kFavorites))}},
    {KeypadKey::kEnter,
     {Both(Cmd(KeyAct::kElementInfo)), Both(Frame(835)), Both(Cmd(KeyAct::kEnterPrefix)),
      Both(Cmd(KeyAct::kCloseArm)), Both(Cmd(KeyAct::kEnterPrefix)), Both(Cmd(KeyAct::kEnterPrefix))}},
};

// The keypad's navigation keys as they come with Num Lock off, and the digit each stands for.
struct KeypadNavigation {
  UINT key;
  KeypadKey as;
};
constexpr KeypadNavigation kKeypadNavigation[] = {
    {VK_INSERT, Digit(0)}, {VK_END, Digit(1)},   {VK_DOWN, Digit(2)},  {VK_NEXT, Digit(3)},
    {VK_LEFT, Digit(4)},   {VK_CLEAR, Digit(5)}, {VK_RIGHT, Digit(6)}, {VK_HOME, Digit(7)},
    {VK_UP, Digit(8)},     {VK_PRIOR, Digit(9)}, {VK_DELETE, KeypadKey::kDecimal},
};

}  // namespace

DAXUNIT ArrowUnitForMode(int mode) { return CPageReader::UnitForReadingMode(mode); }

KeyCommand MainKeyCommand(UINT key, MainColumn column, int mode) {
  for (const MainRow& row : kMainRows) {
    if (row.key != key) continue;
    const ModeCell& cell = row.cells[static_cast<int>(column)];
    KeyCommand c = mode == 8 ? cell.table : mode == 1 ? cell.caret : cell.other;
    if (c.act == KeyAct::kJump) {
      if (c.b == kUnitOfArrows) {
        c.b = ArrowUnitForMode(mode);
      } else if (c.b == kUnitDescribed) {
        c.b = ArrowUnitForMode(mode);
        if (mode == 3) c.act = KeyAct::kJumpDescribe;
      }
    }
    return c;
  }
  return KeyCommand{};
}

KeyCommand KeypadKeyCommand(KeypadKey key, KeypadColumn column, int mode) {
  for (const KeypadRow& row : kKeypadRows) {
    if (row.key != key) continue;
    const KeypadCell& cell = row.cells[static_cast<int>(column)];
    return mode == 8 ? cell.table : cell.other;
  }
  return KeyCommand{};
}

bool KeypadKeyOf(UINT key, bool extended, KeypadKey* out) {
  KeypadKey k;
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) {
    k = Digit(static_cast<int>(key - VK_NUMPAD0));
  } else if (key == VK_DECIMAL) {
    k = KeypadKey::kDecimal;
  } else if (key == VK_ADD) {
    k = KeypadKey::kAdd;
  } else if (key == VK_SUBTRACT) {
    k = KeypadKey::kSubtract;
  } else if (key == VK_MULTIPLY) {
    k = KeypadKey::kMultiply;
  } else if (key == VK_DIVIDE) {
    k = KeypadKey::kDivide;
  } else if (key == VK_RETURN && extended) {
    k = KeypadKey::kEnter;
  } else {
    bool found = false;
    for (const KeypadNavigation& n : kKeypadNavigation)
      if (!extended && n.key == key) k = n.as, found = true;
    if (!found) return false;
  }
  if (out) *out = k;
  return true;
}

}  // namespace zelora::reader
