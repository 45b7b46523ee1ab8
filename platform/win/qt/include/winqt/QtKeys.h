// Qt key events as the layer's key messages, with the platform's virtual-key codes.
//
// The class library turns each Qt key press and release into one WM_KEYDOWN/WM_KEYUP (WM_SYSKEYDOWN/UP while
// Alt is held without Ctrl, and for F10) carrying the platform's lParam (repeat count 1, scan code, extended
// key, Alt, previous state, going up). Keypad keys: Qt marks them with Qt::KeypadModifier; with it, Home,
// arrows, Page Up ... are the keypad's (not extended, as with NumLock off), digits are VK_NUMPAD0-9, and
// Enter is the extended VK_RETURN. QueueKeyMessage puts the result into the thread's input queue, so it
// reaches the focus window through the keyboard hooks and updates the key state like injected input.
#pragma once

#include <Qt>
#include <optional>

#include "win/user.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::winqt {

struct KeyMessage {
  UINT message = 0;
  WPARAM virtualKey = 0;
  LPARAM lParam = 0;
};

// The virtual-key code of a Qt key (0 when the layer has none), and whether it is an extended key.
UINT QtKeyToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers, bool* extended = nullptr);

// The key message of a Qt key event; nothing for keys without a virtual-key code.
std::optional<KeyMessage> TranslateQtKey(int qtKey, Qt::KeyboardModifiers modifiers, bool press, bool autoRepeat);

// Translates and queues a Qt key event as input of the calling thread (for its focus window). False when
// the key has no virtual-key code.
bool QueueQtKey(int qtKey, Qt::KeyboardModifiers modifiers, bool press, bool autoRepeat);

}  // namespace zelora::winqt

ZELORA_API_END
