// The text view's numeric keypad: its prefixes (Decimal, Add, Enter), second presses on the view's timers, the
// hand-off to the spoken settings menu and the favourites commands of keypad Subtract.
//
// Decisions:
// - NumLock and keypad Enter twice closes the frame as its close box would (WM_CLOSE to the frame), so the first
//   frame only hides while other windows are open.
#include <string>

#include "browser/reader/Announcer.h"
#include "browser/reader/Favorites.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageReader.h"
#include "browser/reader/PageSummary.h"
#include "browser/reader/SettingsMenu.h"
#include "browser/reader/TextView.h"
#include "browser/reader/TextViewKeyConstants.h"
#include "com/com.h"
#include "speech_services/settings/Settings.h"
#include "win/language.h"
#include "win/time.h"
#include "win/user.h"
#include "zelres/StringIds.h"

namespace {

// Frame commands.
constexpr UINT kKeysCmdTableReading = 862;
constexpr UINT kKeysCmdElementInfo = 894;
constexpr UINT kKeysCmdOpenLocation = 57601;

// The confirmation of each voice language command, by the language INT 117 holds.
struct KeyVoiceText {
  int language;
  UINT text;
};
constexpr KeyVoiceText kKeysVoiceTexts[] = {
    {0, 1102},
    {zelora::win::kLangEnglishUs, 1125},
    {zelora::win::kLangEnglishUk, 1126},
    {zelora::win::kLangSpanish, 1127},
    {zelora::win::kLangFrench, 1128},
    {zelora::win::kLangGerman, 1129},
    {zelora::win::kLangItalian, 1130},
    {zelora::win::kLangPortugueseBrazil, 1131},
    {zelora::win::kLangFinnish, 1132},
};

}  // namespace

void CTextView::KeypadKeyDown(KeypadKey key, UINT repeat) {
  const int mode = settings_->GetInt(IntSetting::kReadingMode);
  if (key == KeypadKey::kSubtract) {
    FavoritesKey(mode);
    return;
  }
  if (ActivateByKeypadChord(key)) return;

  const KeypadColumn column = KeypadPrefixColumn();
  const KeyCommand c = KeypadCommandOf(key, column, mode);
  // Open location works only while Add is pressed, not merely held.
  const bool addWasPressed = addPressed_ != 0;
  UseKeypadPrefix(column);
  ForgetKeypadPresses(key, c);
  RunKeypadCommand(c, repeat, mode, addWasPressed);
  if (column == KeypadColumn::kNumLock) historyChord_ = 0;
}

bool CTextView::ActivateByKeypadChord(KeypadKey key) {
  // Keypad 2 with Enter and Add both down: activation with the Ctrl key combination.
  if (key != static_cast<KeypadKey>(2) || !((enterPressed_ && addPressed_) || (enterHeld_ && addHeld_))) return false;
  enterPressed_ = addPressed_ = enterHeld_ = addHeld_ = 0;
  KillKeyTimer(kKeysTimerEnter);
  KillKeyTimer(kKeysTimerAdd);
  descriptionAlternation_ = 0;
  readingStarted_ = 0;
  ActivateKey(/*withCtrl=*/true);
  return true;
}

KeypadColumn CTextView::KeypadPrefixColumn() const {
  if (decimalPressed_ || decimalHeld_) return KeypadColumn::kDecimal;
  if (addPressed_ || addHeld_) return KeypadColumn::kAdd;
  if (enterPressed_ || enterHeld_) return KeypadColumn::kEnter;
  if (numLockHeld_) return KeypadColumn::kNumLock;
  if (ctrlDown_) return KeypadColumn::kCtrl;
  return KeypadColumn::kPlain;
}

KeyCommand CTextView::KeypadCommandOf(KeypadKey key, KeypadColumn column, int mode) const {
  const KeyCommand c = zelora::reader::KeypadKeyCommand(key, column, mode);
  if (c.act != KeyAct::kRoamIfHeld) return c;
  if (!enterHeld_) return zelora::reader::KeypadKeyCommand(key, column, 0);
  return c.a == DAXNAV_ATR_CURRENT ? KeyCommand{KeyAct::kRoamCurrent} : KeyCommand{KeyAct::kRoam, c.a, c.b};
}

void CTextView::UseKeypadPrefix(KeypadColumn column) {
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
}

void CTextView::ForgetKeypadPresses(KeypadKey key, const KeyCommand& c) {
  if (key != KeypadKey::kDecimal && key != KeypadKey::kAdd && c.act != KeyAct::kKeypad8 &&
      c.act != KeyAct::kKeypad8First)
    descriptionAlternation_ = 0;
  const bool digit = static_cast<int>(key) <= 9;
  if (digit || c.act == KeyAct::kJump) readingStarted_ = 0;
}

void CTextView::RunKeypadCommand(const KeyCommand& c, UINT repeat, int mode, bool addWasPressed) {
  switch (c.act) {
    case KeyAct::kSpeak: SayKeyString(static_cast<UINT>(c.a)); break;
    case KeyAct::kCommand: FrameCommand(static_cast<UINT>(c.a)); break;
    case KeyAct::kJumpWordEdge: KeyJump(c.a, wordMode_ ? DAXUNIT_WORD : DAXUNIT_CHARACTER, /*describe=*/false); break;
    case KeyAct::kStepWord:
      KeyJumpInMode(wordMode_ ? 2 : 3, c.a, wordMode_ ? DAXUNIT_WORD : DAXUNIT_CHARACTER, /*describe=*/false);
      break;
    case KeyAct::kKeypad8: Keypad8Key(); break;
    case KeyAct::kKeypad8First: Keypad8FirstPress(); break;
    case KeyAct::kToggleWordMode: ToggleWordMode(); break;
    case KeyAct::kKeypad5: Keypad5Key(); break;
    case KeyAct::kKeypad2: Keypad2Key(/*firstOnly=*/false); break;
    case KeyAct::kKeypad2First: Keypad2Key(/*firstOnly=*/true); break;
    case KeyAct::kJumpAndRead:
      KeyJump(DAXNAV_FIRST, DAXUNIT_ITEM, /*describe=*/false);
      ReadFrom(PLAY_FROM_NEXTITEM);
      readingStarted_ = 1;
      break;
    case KeyAct::kSummary: pageReader_->SpeakPageSummary(); break;
    case KeyAct::kWhereAmI: pageReader_->SpeakWhereAmI(); break;
    case KeyAct::kPageTitle: announcer_->Speak(KeyPageTitle(), /*flush=*/true); break;
    case KeyAct::kHistory: HistoryKey(static_cast<HistoryStep>(c.a)); break;
    case KeyAct::kNextFrameKeypad: NextFrameKeypadKey(); break;
    case KeyAct::kStoreForm: StoreFormKey(); break;
    case KeyAct::kOpenLocation:
      if (addWasPressed) FrameCommand(kKeysCmdOpenLocation);
      break;
    case KeyAct::kVoiceLanguage: VoiceLanguageKey(); break;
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
    case KeyAct::kCloseArm: CloseArmKey(); break;
    case KeyAct::kLeaveTable:
      if (frame_) frame_->SetReadingMode(settings_->GetInt(IntSetting::kDefaultReadingMode) == 1 ? 1 : 0);
      SayKeyString(StringId::kTableModeOff);
      break;
    case KeyAct::kTableModeOn:
      FrameCommand(kKeysCmdTableReading);
      tableSpan_ = 3;
      break;
    case KeyAct::kSettingsMenu: OpenSettingsMenu(mode); break;
    case KeyAct::kNavigateHelp:
      if (graphicsView_)
        graphicsView_->Navigate(
            CString(settings_->GetString(StringSetting::kProgramFolder) + (c.a ? "keyshort.html" : "zel4hlp.html")));
      break;
    default: RunKeyCommand(c, repeat, mode); break;
  }
}

void CTextView::Keypad8Key() {
  if (secondPress6_) {
    secondPress6_ = 0;
    KillKeyTimer(kKeysTimerSecond8);
    ToggleWordMode();
  } else {
    Keypad8FirstPress();
  }
}

void CTextView::Keypad5Key() {
  if (secondPress5_) {
    secondPress5_ = 0;
    KillKeyTimer(kKeysTimerSecond5);
    pageReader_->SpeakWhereAmI();
  } else {
    KeyJump(DAXNAV_CURRENT, DAXUNIT_ITEM, /*describe=*/false);
    secondPress5_ = 1;
    StartKeyTimer(kKeysTimerSecond5, kKeysSecondPeriod);
  }
}

void CTextView::Keypad2Key(bool firstOnly) {
  if (!firstOnly && secondPress1_) {
    secondPress1_ = 0;
    KillKeyTimer(kKeysTimerSecond2);
    ActivateKey(/*withCtrl=*/false);
    return;
  }
  KeyJump(DAXNAV_CURRENT, DAXUNIT_LINK, /*describe=*/false);
  secondPress1_ = 1;
  StartKeyTimer(kKeysTimerSecond2, kKeysSecondPeriod);
}

CString CTextView::KeyPageTitle() {
  zelora::com::ComPtr<IDispatch> summary;
  if (FAILED(browser_->get_QuickSummary(summary.Out()))) summary.Reset();
  return CPageSummary(summary.Get()).Title;
}

void CTextView::NextFrameKeypadKey() {
  LONG documents = 0;
  if (FAILED(browser_->get_NumberOfDocuments(&documents)) || documents <= 1) {
    announcer_->SpeakStatus(KeyResText(StringId::kPageHasNoFrames), /*flush=*/true);
    return;
  }
  pageReader_->SyncPosition();  // from the frame being read, as Ctrl+Tab
  if (SUCCEEDED(browser_->NextFrame(DAXNAV_NEXT)) && graphicsView_) graphicsView_->UpdatePageAtCurrentLocation();
}

void CTextView::StoreFormKey() {
  if (StoreFormAsSearchEngine(/*makeDefault=*/true)) {
    announcer_->Speak(CString(FormatResText(LoadResString(StringId::kEngineStored), {KeyPageTitle().Str()})),
                      /*flush=*/true);
  } else {
    announcer_->SpeakStatus(KeyResText(StringId::kFormNotStoredAsEngine), /*flush=*/true);
  }
}

void CTextView::VoiceLanguageKey() {
  const int language = settings_->GetInt(IntSetting::kCurrentLanguage);
  for (const KeyVoiceText& v : kKeysVoiceTexts)
    if (v.language == language) SayKeyString(v.text);
}

void CTextView::CloseArmKey() {
  // The frame closes as its close box would (the first frame only hides while others are open).
  if (closeArmed_) {
    closeArmed_ = 0;
    if (frame_) frame_->PostFrameMessage(WM_CLOSE, 0, 0);
  } else {
    SayKeyString(StringId::kPressEnterToClose);
    closeArmed_ = 1;
  }
}

void CTextView::OpenSettingsMenu(int mode) {
  savedReadingMode_ = mode;
  settingsMenu_ = new CSettingsMenu(settings_, announcer_, browser_, history_);
  settings_->SetInt(IntSetting::kReadingMode, kKeysModeMenu);
  settings_->Save();
}

void CTextView::ToggleWordMode() {
  wordMode_ = wordMode_ ? 0 : 1;
  SayKeyString(wordMode_ ? StringId::kWordMode : StringId::kCharacterMode);
}

void CTextView::Keypad8FirstPress() {
  if (wordMode_) {
    KeyJumpInMode(2, DAXNAV_CURRENT, DAXUNIT_WORD, /*describe=*/false);
  } else {
    bool describe = true;
    if (settings_->GetInt(IntSetting::kSpeechLanguage) == zelora::win::kLangJapanese) {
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
    announcer_->Speak(text, /*flush=*/true);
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
  announcer_->Speak(CString(std::string(date) + " " + time), /*flush=*/false);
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
    if (!text.IsEmpty()) announcer_->Speak(text, /*flush=*/true);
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

