// The text view's key-up, its key timers and the reset of its key state.
//
// Decisions:
// - The flag cleared after every key-up is the speech output manager's throttle.
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageReader.h"
#include "browser/reader/TextView.h"
#include "browser/reader/TextViewKeyConstants.h"
#include "speech_services/settings/Settings.h"
#include "speech_services/speech/SpeechManager.h"
#include "win/keys.h"
#include "win/user.h"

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
      if (tableMode) pageReader_->SetTableRoam(/*on=*/false);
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
      if (tableMode) pageReader_->SetTableRoam(/*on=*/false);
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
    speechManager_->SetThrottle(/*on=*/false);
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
    pageReader_->SetTableRoam(/*on=*/false);
}

