// The text view's key commands as data: for a key of the main keyboard or of the numeric keypad, the column of
// its modifiers or prefixes and the reading mode (INT 114), the command the key stands for. CTextView's key
// dispatcher (TextViewKeys.cpp) looks the key up here and carries the command out; the lists are exported so
// that tests and the key page can read them whole.
#pragma once

#include "dax/com/OrvDaxLib.h"
#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::reader {

// What a key does. `a` and `b` of KeyCommand carry the arguments named here.
enum class KeyAct : unsigned char {
  kNone,           // no command: the key goes to the control (and the error sound follows)
  kNothing,        // a command that does nothing
  kError,          // the error sound
  kJump,           // jump (a direction, b unit)
  kJumpDescribe,   // jump (a, b) with BOOL 91 on for that jump (the character is described)
  kTable,          // table move a; b >= 0: table span := b
  kRoam,           // first time roam on and table move a (an edge), then table move b
  kRoamCurrent,    // roam on when not yet, table move CURRENT
  kRoamIfHeld,     // with Enter held: kRoam (a, b), or for a = CURRENT kRoamCurrent; else the cell of other modes
  kTableSpan,      // table move by the table span
  kNextLine,       // the view's next line (caret mode)
  kPreviousLine,   // the view's previous line
  kFirstWord,      // first word of the caret's line
  kLastWord,       // last word of the caret's line
  kUndoJump,       // MovePorToUndoJump and the current item
  kFrame,          // next or previous frame (a direction)
  kRead,           // Space: read
  kReadWhileHeld,  // Shift+Space: start reading while held
  kActivate,       // Enter: activate (b = 1 with the Ctrl key combination), else the event menu
  kEventMenu,      // the event menu
  kHelp,           // F1 and F2: the help page of the current element
  // Keypad commands.
  kSpeak,          // Speak (resource string a)
  kCommand,        // frame command a
  kJumpWordEdge,   // jump (a, WORD or CHARACTER by word mode)
  kStepWord,       // reading mode 2 or 3 for a jump (a, WORD or CHARACTER), then restored
  kKeypad8,        // keypad 8: second press toggles word mode, first press reads the word or character
  kKeypad8First,   // keypad 8's first press only
  kToggleWordMode, // toggle word mode and say so
  kKeypad5,        // keypad 5: second press where am I, first press the current item
  kKeypad2,        // keypad 2: second press activates, first press the current link
  kKeypad2First,   // keypad 2's first press only
  kJumpAndRead,    // jump (FIRST, ITEM) then read from the next item
  kSummary,        // page summary
  kWhereAmI,       // where am I
  kPageTitle,      // speak the page title
  kHistory,        // the history pane (a: a HistoryStep)
  kNextFrameKeypad,  // next frame and the graphics view's page update
  kStoreForm,      // store the current form as a search engine
  kOpenLocation,   // frame command 57601, only while Add pressed
  kVoiceLanguage,  // speak the marked voice language
  kDecimalPrefix,  // Decimal prefix
  kAddPrefix,      // Add prefix
  kEnterPrefix,    // Enter prefix
  kElementInfo,    // element information, then date and time
  kCloseArm,       // close armed: close the window; else Speak (1481) and arm
  kLeaveTable,     // leave table mode
  kTableModeOn,    // frame command 862 and table span := 3
  kSettingsMenu,   // open the spoken settings menu
  kNavigateHelp,   // the help page (a = 0) or the key page (a = 1)
  kFavorites,      // keypad Subtract: the favourites commands
};

// The history pane steps of the NumLock column.
enum class HistoryStep : int { kSpeakSelected, kLast, kFirst, kPrevious, kNext };

struct KeyCommand {
  KeyAct act = KeyAct::kNone;
  int a = 0;
  int b = 0;
  bool select = false;         // a selection is begun first when none is active
  bool selectCurrent = false;  // when the selection begins with this key, the jump's direction is CURRENT
  bool keepStarted = false;    // reading started is left as it is
};

// Columns of the main keyboard.
enum class MainColumn : int { kPlain, kShift, kCtrl, kCtrlShift };
// Columns of the keypad, in the order they are tried.
enum class KeypadColumn : int { kDecimal, kAdd, kEnter, kNumLock, kCtrl, kPlain };

// The keys of the keypad: the digits 0-9, then these.
enum class KeypadKey : int {
  kDigit0 = 0,
  kDecimal = 10,
  kAdd,
  kSubtract,
  kMultiply,
  kDivide,
  kEnter,
};

// The unit of the arrow keys, Home and End in a reading mode (CPageReader::UnitForReadingMode).
DAXUNIT ArrowUnitForMode(int mode);

// The command of a main-keyboard key (virtual key) in a column and reading mode; kNone for keys without one.
KeyCommand MainKeyCommand(UINT key, MainColumn column, int mode);

// The command of a keypad key in a column and reading mode (with BOOL 1 on).
KeyCommand KeypadKeyCommand(KeypadKey key, KeypadColumn column, int mode);

// The keypad key a key message stands for, with keypad commands on: the digits (VK_NUMPAD0-9), the keypad's
// operators, the keypad's navigation keys without the extended flag (Num Lock off) and the extended Enter.
// False for any other key.
bool KeypadKeyOf(UINT key, bool extended, KeypadKey* out);

}  // namespace zelora::reader

ZELORA_API_END
