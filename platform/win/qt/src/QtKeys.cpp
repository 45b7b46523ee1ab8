#include "winqt/QtKeys.h"

#include <algorithm>

#include "win/keys.h"

namespace zelora::winqt {
namespace {

struct Mapping {
  int qt;
  UINT vk;
  bool extended;
};

// Keys that are the same with and without the keypad modifier.
constexpr Mapping kKeys[] = {
    {Qt::Key_Escape, VK_ESCAPE, false},     {Qt::Key_Tab, VK_TAB, false},
    {Qt::Key_Backtab, VK_TAB, false},       {Qt::Key_Backspace, VK_BACK, false},
    {Qt::Key_Return, VK_RETURN, false},     {Qt::Key_Pause, VK_PAUSE, false},
    {Qt::Key_Print, VK_SNAPSHOT, true},     {Qt::Key_SysReq, VK_SNAPSHOT, true},
    {Qt::Key_Shift, VK_SHIFT, false},       {Qt::Key_Control, VK_CONTROL, false},
    {Qt::Key_Meta, VK_LWIN, true},          {Qt::Key_Alt, VK_MENU, false},
    {Qt::Key_AltGr, VK_RMENU, true},        {Qt::Key_CapsLock, VK_CAPITAL, false},
    {Qt::Key_NumLock, VK_NUMLOCK, true},    {Qt::Key_ScrollLock, VK_SCROLL, false},
    {Qt::Key_Space, VK_SPACE, false},       {Qt::Key_Menu, VK_APPS, true},
    {Qt::Key_Help, VK_HELP, false},         {Qt::Key_Semicolon, VK_OEM_1, false},
    {Qt::Key_Colon, VK_OEM_1, false},       {Qt::Key_Equal, VK_OEM_PLUS, false},
    {Qt::Key_Comma, VK_OEM_COMMA, false},   {Qt::Key_Less, VK_OEM_COMMA, false},
    {Qt::Key_Underscore, VK_OEM_MINUS, false}, {Qt::Key_Greater, VK_OEM_PERIOD, false},
    {Qt::Key_Question, VK_OEM_2, false},    {Qt::Key_QuoteLeft, VK_OEM_3, false},
    {Qt::Key_AsciiTilde, VK_OEM_3, false},  {Qt::Key_BracketLeft, VK_OEM_4, false},
    {Qt::Key_BraceLeft, VK_OEM_4, false},   {Qt::Key_Backslash, VK_OEM_5, false},
    {Qt::Key_Bar, VK_OEM_5, false},         {Qt::Key_BracketRight, VK_OEM_6, false},
    {Qt::Key_BraceRight, VK_OEM_6, false},  {Qt::Key_Apostrophe, VK_OEM_7, false},
    {Qt::Key_QuoteDbl, VK_OEM_7, false},    {Qt::Key_Exclam, '1', false},
    {Qt::Key_At, '2', false},               {Qt::Key_NumberSign, '3', false},
    {Qt::Key_Dollar, '4', false},           {Qt::Key_Percent, '5', false},
    {Qt::Key_AsciiCircum, '6', false},      {Qt::Key_Ampersand, '7', false},
    {Qt::Key_ParenLeft, '9', false},        {Qt::Key_ParenRight, '0', false},
    {Qt::Key_Back, VK_BROWSER_BACK, true},  {Qt::Key_Forward, VK_BROWSER_FORWARD, true},
    {Qt::Key_Refresh, VK_BROWSER_REFRESH, true}, {Qt::Key_Stop, VK_BROWSER_STOP, true},
    {Qt::Key_Search, VK_BROWSER_SEARCH, true}, {Qt::Key_Favorites, VK_BROWSER_FAVORITES, true},
    {Qt::Key_HomePage, VK_BROWSER_HOME, true}, {Qt::Key_VolumeMute, VK_VOLUME_MUTE, true},
    {Qt::Key_VolumeDown, VK_VOLUME_DOWN, true}, {Qt::Key_VolumeUp, VK_VOLUME_UP, true},
};

// Keys whose code or extended flag depends on the keypad modifier: {qt, main vk, main extended, keypad vk}.
struct PadMapping {
  int qt;
  UINT vk;
  bool extended;
  UINT keypadVk;
  bool keypadExtended;
};
constexpr PadMapping kPadKeys[] = {
    {Qt::Key_Enter, VK_RETURN, true, VK_RETURN, true},  // Enter is the keypad's by nature
    {Qt::Key_Insert, VK_INSERT, true, VK_INSERT, false},  {Qt::Key_Delete, VK_DELETE, true, VK_DELETE, false},
    {Qt::Key_Home, VK_HOME, true, VK_HOME, false},        {Qt::Key_End, VK_END, true, VK_END, false},
    {Qt::Key_Left, VK_LEFT, true, VK_LEFT, false},        {Qt::Key_Up, VK_UP, true, VK_UP, false},
    {Qt::Key_Right, VK_RIGHT, true, VK_RIGHT, false},     {Qt::Key_Down, VK_DOWN, true, VK_DOWN, false},
    {Qt::Key_PageUp, VK_PRIOR, true, VK_PRIOR, false},    {Qt::Key_PageDown, VK_NEXT, true, VK_NEXT, false},
    {Qt::Key_Clear, VK_CLEAR, false, VK_CLEAR, false},    {Qt::Key_Asterisk, '8', false, VK_MULTIPLY, false},
    {Qt::Key_Plus, VK_OEM_PLUS, false, VK_ADD, false},    {Qt::Key_Minus, VK_OEM_MINUS, false, VK_SUBTRACT, false},
    {Qt::Key_Period, VK_OEM_PERIOD, false, VK_DECIMAL, false}, {Qt::Key_Slash, VK_OEM_2, false, VK_DIVIDE, true},
};

}  // namespace

UINT QtKeyToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers, bool* extended) {
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  bool ext = false;
  UINT vk = 0;
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
    vk = 'A' + (qtKey - Qt::Key_A);
  } else if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
    vk = keypad ? VK_NUMPAD0 + (qtKey - Qt::Key_0) : '0' + (qtKey - Qt::Key_0);
  } else if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
    vk = VK_F1 + (qtKey - Qt::Key_F1);
  } else {
    for (auto& p : kPadKeys) {
      if (p.qt == qtKey) {
        vk = keypad ? p.keypadVk : p.vk;
        ext = keypad ? p.keypadExtended : p.extended;
        break;
      }
    }
    if (!vk) {
      for (auto& k : kKeys) {
        if (k.qt == qtKey) {
          vk = k.vk;
          ext = k.extended;
          break;
        }
      }
    }
  }
  if (extended) *extended = ext;
  return vk;
}

std::optional<KeyMessage> TranslateQtKey(int qtKey, Qt::KeyboardModifiers modifiers, bool press, bool autoRepeat,
                                         int repeatCount) {
  bool extended = false;
  const UINT vk = QtKeyToVirtualKey(qtKey, modifiers, &extended);
  if (!vk) return std::nullopt;
  // Qt reports the modifier state with the key itself included for a press and excluded for a release.
  const bool alt = modifiers.testFlag(Qt::AltModifier) || (vk == VK_MENU && !press);
  const bool ctrl = modifiers.testFlag(Qt::ControlModifier) && vk != VK_CONTROL;
  const bool sys = (alt && !ctrl) || vk == VK_F10;
  KeyMessage k;
  k.message = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  k.virtualKey = vk;
  const uint32_t count = press ? static_cast<uint32_t>(std::clamp(repeatCount, 1, 0xFFFF)) : 1u;
  uint32_t l = count | ((MapVirtualKeyA(vk, MAPVK_VK_TO_VSC) & 0xFF) << 16);
  if (extended) l |= 1u << 24;
  if (sys && alt) l |= 1u << 29;
  if (autoRepeat || !press) l |= 1u << 30;
  if (!press) l |= 1u << 31;
  k.lParam = static_cast<LPARAM>(l);
  return k;
}

namespace {

// Keypad keys tell whether Num Lock is on: digits and Decimal come with it on, the keypad's own navigation
// keys with it off.
void FollowNumLock(UINT vk, Qt::KeyboardModifiers modifiers) {
  if (!modifiers.testFlag(Qt::KeypadModifier)) return;
  bool on;
  if ((vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) || vk == VK_DECIMAL) {
    on = true;
  } else if ((vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE || vk == VK_CLEAR) {
    on = false;
  } else {
    return;
  }
  BYTE state[256];
  GetKeyboardState(state);
  if (((state[VK_NUMLOCK] & 1) != 0) == on) return;
  state[VK_NUMLOCK] = static_cast<BYTE>((state[VK_NUMLOCK] & ~1) | (on ? 1 : 0));
  SetKeyboardState(state);
}

// Key-downs of the key held on this thread since it went down.
thread_local UINT tHeldKey = 0;
thread_local int tHeldCount = 0;

}  // namespace

bool QueueQtKey(int qtKey, Qt::KeyboardModifiers modifiers, bool press, bool autoRepeat, const std::u16string* text) {
  const UINT vk = QtKeyToVirtualKey(qtKey, modifiers);
  if (!vk) return false;
  int count = 1;
  if (press) {
    tHeldCount = (autoRepeat && tHeldKey == vk) ? tHeldCount + 1 : 1;
    tHeldKey = vk;
    count = autoRepeat ? std::max(tHeldCount, 2) : 1;
  } else if (tHeldKey == vk && !autoRepeat) {
    tHeldKey = 0;
    tHeldCount = 0;
  }
  auto k = TranslateQtKey(qtKey, modifiers, press, autoRepeat, count);
  if (!k) return false;
  FollowNumLock(vk, modifiers);
  LPARAM l = k->lParam;
  if (text && press) {
    const uint64_t c = text->empty() ? 0 : static_cast<uint64_t>((*text)[0]);
    l = static_cast<LPARAM>(static_cast<uint64_t>(static_cast<uint32_t>(l)) | (c << 32) | (1ull << 48));
  }
  return win::user::QueueKeyInput(k->message, k->virtualKey, l);
}

}  // namespace zelora::winqt
