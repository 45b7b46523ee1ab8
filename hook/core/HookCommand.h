// The commands the observers serve: the key commands of the key table and the requests of the reading program
// share one number space. The numbers travel between processes ("nWmRequest" carries the code in the high word
// of lParam), so each keeps its value; a key command reaches an observer exactly as the same request would.
// The entry points that receive a code (CEvent::HandleRequest, the observers' OnRequest, KeyToText) take the
// number as it arrived; what lies behind them works on HookCommand.
#pragma once

// Request codes the reading program sends ("nWmRequest", code in the high word of lParam).
enum RequestCode : int {
  RQ_LINK_ACTIVATE = 33,
  RQ_TOGGLE_EXCLUDED = 55,
  RQ_DONE_SPEAKING = 57,
  RQ_LINK_MOVETO = 65,
  RQ_EDIT_OK = 68,
  RQ_CANCEL = 69,
  RQ_EXIT_OBJECT = 70,
  RQ_TEXT_RETURNED = 73,
};

// The keys named are those of the key table; an observer gives a command the meaning it has for its window.
enum class HookCommand : int {
  kNone = 0,
  kStop = 1,                       // the Ctrl key alone, the keypad Enter
  kPreviousObject = 2,             // Alt+Left
  kNextObject = 3,                 // Alt+Right
  kCurrentObject = 4,              // Alt+Down
  kPreviousWord = 5,               // Ctrl+Left
  kNextWord = 6,                   // Ctrl+Right
  kParagraphDown = 7,              // Ctrl+Down
  kCurrentWord = kParagraphDown,   // Ctrl+Down in reading mode
  kPreviousCharacter = 8,          // Left
  kNextCharacter = 9,              // Right
  kDown = 10,                      // Down
  kDescribeCharacter = kDown,      // Down in reading mode
  kToggleMode = 11,                // Ctrl+F12
  kLevelUp = 12,                   // Ctrl+Alt+Right
  kLevelDown = 13,                 // Ctrl+Alt+Left
  kSayLine = 14,                   // Ctrl+Alt+Up
  kSayAll = 15,                    // Ctrl+Alt+Down
  kSayToCaret = 16,                // Ctrl+Alt+Page Up
  kSayFromCaret = 17,              // Ctrl+Alt+Page Down
  kSayLineToCaret = 18,            // Ctrl+Alt+Home
  kSayLineFromCaret = 19,          // Ctrl+Alt+End
  kAltPause = 20,                  // Alt+Pause
  kRepeat = 21,                    // Ctrl+F3
  kCtrlAltK = 22,                  // Ctrl+Alt+K
  kKeypadSlash = 23,               // keypad /
  kEnter = 24,                     // Enter
  kKeypadSayAll = 25,              // keypad 0, Insert
  kKeypadSayToCaret = 26,          // keypad 4
  kKeypadSayLine = 27,             // keypad 5, Clear
  kKeypadSayFromCaret = 28,        // keypad 6
  kUp = 29,                        // Up, keypad 8
  kKeypadOther = 30,               // the other keypad keys
  kLinksList = 32,                 // Ctrl+Alt+L
  kLinkActivate = RQ_LINK_ACTIVATE,
  kDelete = 34,                    // Delete
  kBackspace = 35,                 // Backspace
  kHome = 36,                      // Home
  kEnd = 37,                       // End
  kTextStart = 38,                 // Ctrl+Home
  kTextEnd = 39,                   // Ctrl+End
  kParagraphUp = 40,               // Ctrl+Up
  kSelectPreviousWord = 41,        // Ctrl+Shift+Left
  kSelectNextWord = 42,            // Ctrl+Shift+Right
  kSelectParagraphUp = 43,         // Ctrl+Shift+Up
  kSelectParagraphDown = 44,       // Ctrl+Shift+Down
  kSelectPreviousCharacter = 45,   // Shift+Left
  kSelectNextCharacter = 46,       // Shift+Right
  kSelectUp = 47,                  // Shift+Up
  kSelectDown = 48,                // Shift+Down
  kSelectHome = 49,                // Shift+Home
  kSelectEnd = 50,                 // Shift+End
  kSelectTextStart = 51,           // Ctrl+Shift+Home
  kSelectTextEnd = 52,             // Ctrl+Shift+End
  kPageUp = 53,                    // Page Up
  kPageDown = 54,                  // Page Down
  kToggleExcluded = RQ_TOGGLE_EXCLUDED,  // Ctrl+Alt+F12
  kCtrlTab = 56,                   // Ctrl+Tab
  kDoneSpeaking = RQ_DONE_SPEAKING,
  kTab = 58,                       // Tab
  kShiftTab = 59,                  // Shift+Tab
  kSpace = 60,                     // Space
  kSelectPageUp = 61,              // Ctrl+Shift+Page Up
  kSelectPageDown = 62,            // Ctrl+Shift+Page Down
  kMovieLinksList = 63,            // Ctrl+L
  kLinkMoveTo = RQ_LINK_MOVETO,
  kEditOk = RQ_EDIT_OK,
  kCancel = RQ_CANCEL,
  kExitObject = RQ_EXIT_OBJECT,
  kDescribeObject = 71,            // Ctrl+Shift+F1
  kTextReturned = RQ_TEXT_RETURNED,
  kSelectAll = 74,                 // Ctrl+A
};

// The command as an observer receives it, and back.
constexpr HookCommand ToHookCommand(int code) { return static_cast<HookCommand>(code); }
constexpr int ToCode(HookCommand command) { return static_cast<int>(command); }
