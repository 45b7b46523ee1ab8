// The text view's NumLock: with keypad reading on it is a command key, alone or after a keypad prefix, and its
// Num Lock state is given back.
#include "browser/reader/Announcer.h"
#include "browser/reader/TextView.h"
#include "browser/reader/TextViewKeyConstants.h"
#include "win/keys.h"
#include "win/user.h"
#include "zelres/StringIds.h"

namespace {

// Frame commands.
constexpr UINT kKeysCmdRefresh = 836;
constexpr UINT kKeysCmdBack = 842;

}  // namespace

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

