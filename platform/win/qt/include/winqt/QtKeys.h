// Qt key events as the layer's key messages, with the platform's virtual-key codes.
//
// The class library turns each Qt key press and release into one WM_KEYDOWN/WM_KEYUP (WM_SYSKEYDOWN/UP while
// Alt is held without Ctrl, and for F10) carrying the platform's lParam (repeat count, scan code, extended
// key, Alt, previous state, going up). The repeat count is 1, except for auto-repeated key-downs, which carry
// how many key-downs the held key has given so far (2 for the first repeat), as a key held faster than it
// is read. Keypad digits and Decimal set the thread's Num Lock toggle on, the keypad's own Home, arrows,
// Page Up ... (Qt's keypad keys without Num Lock) set it off, so GetKeyState(VK_NUMLOCK) agrees with the key.
// When the toolkit's text for the key is passed, WM_CHAR carries that text instead of the built-in layout's. Keypad keys: Qt marks them with Qt::KeypadModifier; with it, Home,
// arrows, Page Up ... are the keypad's (not extended, as with NumLock off), digits are VK_NUMPAD0-9, and
// Enter is the extended VK_RETURN. QueueKeyMessage puts the result into the thread's input queue, so it
// reaches the focus window through the keyboard hooks and updates the key state like injected input.
#pragma once

#include <Qt>
#include <optional>
#include <string>

#include "win/user.h"

namespace zelora::winqt {

struct KeyMessage {
  UINT message = 0;
  WPARAM virtualKey = 0;
  LPARAM lParam = 0;
};

// The virtual-key code of a Qt key (0 when the layer has none), and whether it is an extended key.
UINT QtKeyToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers, bool* extended = nullptr);

// The key message of a Qt key event; nothing for keys without a virtual-key code.
std::optional<KeyMessage> TranslateQtKey(int qtKey, Qt::KeyboardModifiers modifiers, bool press, bool autoRepeat,
                                         int repeatCount = 1);

// Translates and queues a Qt key event as input of the calling thread (for its focus window). `text`, when
// given, is the event's text (WM_CHAR carries its first unit, or nothing when it is empty). False when the
// key has no virtual-key code.
bool QueueQtKey(int qtKey, Qt::KeyboardModifiers modifiers, bool press, bool autoRepeat,
                const std::u16string* text = nullptr);

}  // namespace zelora::winqt
