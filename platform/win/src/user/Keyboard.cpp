// Key state, injected keyboard input and the built-in keyboard layout (United States).
#include <cstring>
#include <iterator>
#include <unistd.h>

#include "Keyboard.h"
#include "Messages.h"
#include "Messenger.h"
#include "ThreadQueue.h"
#include "UserCommon.h"
#include "UserStation.h"

using namespace zelora::win;
using namespace zelora::win::user;

namespace {

struct ScanEntry {
  BYTE vk;
  BYTE scan;
};

// Set-1 scan codes of the keys the layout knows.
constexpr ScanEntry kScans[] = {
    {VK_ESCAPE, 0x01}, {'1', 0x02}, {'2', 0x03}, {'3', 0x04}, {'4', 0x05}, {'5', 0x06}, {'6', 0x07}, {'7', 0x08},
    {'8', 0x09}, {'9', 0x0A}, {'0', 0x0B}, {VK_OEM_MINUS, 0x0C}, {VK_OEM_PLUS, 0x0D}, {VK_BACK, 0x0E},
    {VK_TAB, 0x0F}, {'Q', 0x10}, {'W', 0x11}, {'E', 0x12}, {'R', 0x13}, {'T', 0x14}, {'Y', 0x15}, {'U', 0x16},
    {'I', 0x17}, {'O', 0x18}, {'P', 0x19}, {VK_OEM_4, 0x1A}, {VK_OEM_6, 0x1B}, {VK_RETURN, 0x1C},
    {VK_CONTROL, 0x1D}, {VK_LCONTROL, 0x1D}, {'A', 0x1E}, {'S', 0x1F}, {'D', 0x20}, {'F', 0x21}, {'G', 0x22},
    {'H', 0x23}, {'J', 0x24}, {'K', 0x25}, {'L', 0x26}, {VK_OEM_1, 0x27}, {VK_OEM_7, 0x28}, {VK_OEM_3, 0x29},
    {VK_SHIFT, 0x2A}, {VK_LSHIFT, 0x2A}, {VK_OEM_5, 0x2B}, {'Z', 0x2C}, {'X', 0x2D}, {'C', 0x2E}, {'V', 0x2F},
    {'B', 0x30}, {'N', 0x31}, {'M', 0x32}, {VK_OEM_COMMA, 0x33}, {VK_OEM_PERIOD, 0x34}, {VK_OEM_2, 0x35},
    {VK_RSHIFT, 0x36}, {VK_MULTIPLY, 0x37}, {VK_MENU, 0x38}, {VK_LMENU, 0x38}, {VK_SPACE, 0x39},
    {VK_CAPITAL, 0x3A}, {VK_F1, 0x3B}, {VK_F2, 0x3C}, {VK_F3, 0x3D}, {VK_F4, 0x3E}, {VK_F5, 0x3F},
    {VK_F6, 0x40}, {VK_F7, 0x41}, {VK_F8, 0x42}, {VK_F9, 0x43}, {VK_F10, 0x44}, {VK_NUMLOCK, 0x45},
    {VK_SCROLL, 0x46}, {VK_HOME, 0x47}, {VK_NUMPAD7, 0x47}, {VK_UP, 0x48}, {VK_NUMPAD8, 0x48}, {VK_PRIOR, 0x49},
    {VK_NUMPAD9, 0x49}, {VK_SUBTRACT, 0x4A}, {VK_LEFT, 0x4B}, {VK_NUMPAD4, 0x4B}, {VK_CLEAR, 0x4C},
    {VK_NUMPAD5, 0x4C}, {VK_RIGHT, 0x4D}, {VK_NUMPAD6, 0x4D}, {VK_ADD, 0x4E}, {VK_END, 0x4F},
    {VK_NUMPAD1, 0x4F}, {VK_DOWN, 0x50}, {VK_NUMPAD2, 0x50}, {VK_NEXT, 0x51}, {VK_NUMPAD3, 0x51},
    {VK_INSERT, 0x52}, {VK_NUMPAD0, 0x52}, {VK_DELETE, 0x53}, {VK_DECIMAL, 0x53}, {VK_OEM_102, 0x56},
    {VK_F11, 0x57}, {VK_F12, 0x58}, {VK_DIVIDE, 0x35}, {VK_RCONTROL, 0x1D}, {VK_RMENU, 0x38},
    {VK_PAUSE, 0x45}, {VK_LWIN, 0x5B}, {VK_RWIN, 0x5C}, {VK_APPS, 0x5D}, {VK_SNAPSHOT, 0x37},
};

UINT VkToScan(UINT vk) {
  for (auto& e : kScans) {
    if (e.vk == vk) return e.scan;
  }
  return 0;
}

UINT ScanToVk(UINT scan) {
  for (auto& e : kScans) {
    if (e.scan == (scan & 0xFF)) return e.vk;
  }
  return 0;
}

struct OemChars {
  BYTE vk;
  char plain, shifted;
};
constexpr OemChars kOem[] = {{VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'},
                             {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
                             {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},
                             {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},     {VK_OEM_102, '\\', '|'}};
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

bool Down(const BYTE* s, int vk) { return s && (s[vk] & 0x80); }

// The character of a key with modifiers given as flags; 0 when it gives none.
char16_t CharOf(UINT vk, bool shift, bool caps, bool ctrl, bool alt) {
  if (ctrl && alt) return 0;  // no AltGr characters in this layout
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return static_cast<char16_t>(vk - 'A' + 1);
    return static_cast<char16_t>((shift != caps) ? vk : vk + 32);
  }
  if (ctrl) {
    switch (vk) {
      case VK_RETURN: return u'\n';
      case VK_BACK: return 0x7F;
      case VK_ESCAPE: return 0x1B;
      case VK_OEM_4: return 0x1B;
      case VK_OEM_6: return 0x1D;
      case VK_OEM_5: return 0x1C;
      case VK_SPACE: return u' ';
      default: return 0;
    }
  }
  if (vk >= '0' && vk <= '9') return static_cast<char16_t>(shift ? kShiftedDigits[vk - '0'] : vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<char16_t>('0' + (vk - VK_NUMPAD0));
  switch (vk) {
    case VK_SPACE: return u' ';
    case VK_RETURN: return u'\r';
    case VK_TAB: return u'\t';
    case VK_BACK: return 8;
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return u'*';
    case VK_ADD: return u'+';
    case VK_SUBTRACT: return u'-';
    case VK_DECIMAL: return u'.';
    case VK_DIVIDE: return u'/';
    default: break;
  }
  for (auto& o : kOem) {
    if (o.vk == vk) return static_cast<char16_t>(shift ? o.shifted : o.plain);
  }
  return 0;
}

struct Generic {
  BYTE generic, left, right;
};
constexpr Generic kGenerics[] = {{VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
                                 {VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
                                 {VK_MENU, VK_LMENU, VK_RMENU}};

// The station's key state (GetAsyncKeyState) for a key going down or up, its generic key (Shift, Ctrl, Alt)
// following its sides.
void MoveStationKey(BYTE vk, bool up) {
  UserStation& st = UserStation::The();
  st.SetAsyncKey(vk, !up);
  for (auto& g : kGenerics) {
    if (vk == g.left || vk == g.right) st.SetAsyncKey(g.generic, st.AsyncKeyDown(g.left) || st.AsyncKeyDown(g.right));
    if (vk == g.generic) st.SetAsyncKey(g.left, !up);
  }
}

bool IsSysKey(BYTE vk, bool altDown, bool ctrlDown) { return (altDown && !ctrlDown) || vk == VK_F10; }

void InjectKey(WORD vkIn, WORD scanIn, DWORD flags, DWORD time) {
  UserStation& st = UserStation::The();
  const bool up = (flags & KEYEVENTF_KEYUP) != 0;
  BYTE vk;
  UINT scan = scanIn;
  char16_t ch = 0;
  if (flags & KEYEVENTF_UNICODE) {
    vk = VK_PACKET;
    ch = scanIn;
    scan = 0;
  } else if (flags & KEYEVENTF_SCANCODE) {
    vk = static_cast<BYTE>(ScanToVk(scanIn));
  } else {
    vk = static_cast<BYTE>(vkIn);
    if (!scan) scan = VkToScan(vk);
  }
  if (!vk) return;
  bool wasDown = false;
  if (vk != VK_PACKET) {
    wasDown = st.AsyncKeyDown(vk);
    MoveStationKey(vk, up);
  }
  const bool alt = st.AsyncKeyDown(VK_MENU);
  const bool ctrl = st.AsyncKeyDown(VK_CONTROL);
  const bool sys = IsSysKey(vk, alt || (vk == VK_MENU && up), ctrl);
  UINT msg = up ? (sys ? WM_SYSKEYUP : WM_KEYUP) : (sys ? WM_SYSKEYDOWN : WM_KEYDOWN);
  uint64_t lParam = 1u | ((scan & 0xFF) << 16);
  if (flags & KEYEVENTF_EXTENDEDKEY) lParam |= 1u << 24;
  if (alt && sys && vk != VK_F10) lParam |= 1u << 29;
  if (wasDown || up) lParam |= 1u << 30;
  if (up) lParam |= 1u << 31;
  lParam |= static_cast<uint64_t>(ch) << 32;
  if (!time) time = TickNow32();

  ForegroundInfo fg = st.Foreground();
  pid_t pid = fg.hwnd ? fg.pid : CurrentPid();
  pid_t tid = fg.hwnd ? fg.tid : CurrentTid();
  if (pid == CurrentPid()) {
    auto q = ThreadQueue::Find(tid);
    if (!q) q = ThreadQueue::Current();
    InputItem in;
    in.msg = MSG{nullptr, msg, vk, static_cast<LPARAM>(lParam), time, {}};
    in.vk = vk;
    in.up = up;
    q->PushInput(in);
    return;
  }
  WireMessage m{};
  m.msg = msg;
  m.wParam = vk;
  m.lParam = static_cast<int64_t>(lParam);
  m.tid = tid;
  m.time = time;
  m.extra = vk | (up ? 0x100u : 0u);
  EnsureReachable();
  Messenger::The().SendFrame(pid, FrameType::kInput, &m, sizeof m, nullptr, 0, 1000);
}

}  // namespace

namespace zelora::win::user {

void UpdateKeyState(BYTE* keys, BYTE vk, bool up) {
  if (vk == VK_PACKET || vk == 0) return;
  auto set = [&](BYTE k, bool down) {
    if (down) {
      if (!(keys[k] & 0x80)) keys[k] ^= 0x01;  // the toggle flips on each fresh press
      keys[k] |= 0x80;
    } else {
      keys[k] &= static_cast<BYTE>(~0x80);
    }
  };
  set(vk, !up);
  for (auto& g : kGenerics) {
    if (vk == g.left || vk == g.right) {
      bool any = (keys[g.left] & 0x80) || (keys[g.right] & 0x80);
      if (any) keys[g.generic] |= 0x80; else keys[g.generic] &= static_cast<BYTE>(~0x80);
    } else if (vk == g.generic) {
      set(g.left, !up);
    }
  }
}

bool QueueKeyInput(UINT message, WPARAM virtualKey, LPARAM lParam) {
  if (message < WM_KEYDOWN || message > WM_SYSKEYUP || message == WM_CHAR || message == WM_DEADCHAR ||
      virtualKey == 0 || virtualKey > 0xFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const BYTE vk = static_cast<BYTE>(virtualKey);
  const bool up = message == WM_KEYUP || message == WM_SYSKEYUP;
  if (vk != VK_PACKET) MoveStationKey(vk, up);
  InputItem in;
  in.msg = MSG{nullptr, message, vk, lParam, TickNow32(), {}};
  in.vk = vk;
  in.up = up;
  return ThreadQueue::Current()->PushInput(in);
}

bool QueueKeyState(WPARAM virtualKey, bool up) {
  if (virtualKey == 0 || virtualKey > 0xFF || virtualKey == VK_PACKET) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const BYTE vk = static_cast<BYTE>(virtualKey);
  MoveStationKey(vk, up);
  InputItem in;
  in.vk = vk;
  in.up = up;
  in.stateOnly = true;
  return ThreadQueue::Current()->PushInput(in);
}

void FollowModifierKeys(bool shift, bool control, bool alt) {
  const bool down[] = {shift, control, alt};
  for (size_t i = 0; i < std::size(kGenerics); ++i) {
    if (down[i]) {
      QueueKeyState(kGenerics[i].generic, false);
    } else {
      QueueKeyState(kGenerics[i].left, true);
      QueueKeyState(kGenerics[i].right, true);
    }
  }
}

int KeyToChars(UINT vk, const BYTE* state, char16_t* out, int size) {
  if (size <= 0) return 0;
  char16_t c = CharOf(vk, Down(state, VK_SHIFT), state && (state[VK_CAPITAL] & 1), Down(state, VK_CONTROL),
                      Down(state, VK_MENU));
  if (!c) return 0;
  out[0] = c;
  return 1;
}

}  // namespace zelora::win::user

SHORT GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  BYTE k = ThreadQueue::Current()->keys[virtualKey];
  return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

SHORT GetAsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  return UserStation::The().AsyncKeyDown(static_cast<BYTE>(virtualKey)) ? static_cast<SHORT>(0x8000) : 0;
}

BOOL GetKeyboardState(PBYTE keyState) {
  if (!keyState) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  std::memcpy(keyState, ThreadQueue::Current()->keys, 256);
  return TRUE;
}

BOOL SetKeyboardState(LPBYTE keyState) {
  if (!keyState) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  std::memcpy(ThreadQueue::Current()->keys, keyState, 256);
  return TRUE;
}

void keybd_event(BYTE virtualKey, BYTE scan, DWORD flags, ULONG_PTR) {
  InjectKey(virtualKey, scan, flags & ~static_cast<DWORD>(KEYEVENTF_UNICODE), 0);
}

UINT SendInput(UINT count, LPINPUT inputs, int size) {
  if (!inputs || size != static_cast<int>(sizeof(INPUT))) return SetLastError(ERROR_INVALID_PARAMETER), 0;
  UINT done = 0;
  for (UINT i = 0; i < count; ++i) {
    if (inputs[i].type == INPUT_KEYBOARD) {
      InjectKey(inputs[i].ki.wVk, inputs[i].ki.wScan, inputs[i].ki.dwFlags, inputs[i].ki.time);
    }
    ++done;  // mouse and hardware input have nowhere to go here and are dropped
  }
  return done;
}


UINT MapVirtualKeyExW(UINT code, UINT mapType, HKL) {
  switch (mapType) {
    case MAPVK_VK_TO_VSC: return VkToScan(code);
    case MAPVK_VSC_TO_VK:
    case MAPVK_VSC_TO_VK_EX: return ScanToVk(code);
    case MAPVK_VK_TO_CHAR: {
      char16_t c = CharOf(code, false, false, false, false);
      if (c >= u'a' && c <= u'z') c -= 32;
      return c;
    }
    default: return 0;
  }
}
UINT MapVirtualKeyExA(UINT code, UINT mapType, HKL layout) { return MapVirtualKeyExW(code, mapType, layout); }
UINT MapVirtualKeyA(UINT code, UINT mapType) { return MapVirtualKeyExW(code, mapType, nullptr); }
UINT MapVirtualKeyW(UINT code, UINT mapType) { return MapVirtualKeyExW(code, mapType, nullptr); }

int ToUnicodeEx(UINT virtualKey, UINT scanCode, const BYTE* keyState, LPWSTR buffer, int size, UINT, HKL) {
  if (scanCode & 0x8000) return 0;  // a key going up gives nothing
  if (!buffer || size <= 0) return 0;
  int n = KeyToChars(virtualKey, keyState, buffer, size);
  if (n < size) buffer[n] = 0;
  return n;
}

int ToUnicode(UINT virtualKey, UINT scanCode, const BYTE* keyState, LPWSTR buffer, int size, UINT flags) {
  return ToUnicodeEx(virtualKey, scanCode, keyState, buffer, size, flags, nullptr);
}

int ToAscii(UINT virtualKey, UINT scanCode, const BYTE* keyState, LPWORD out, UINT) {
  if (scanCode & 0x8000 || !out) return 0;
  char16_t c;
  if (!KeyToChars(virtualKey, keyState, &c, 1) || c > 0x7F) return 0;
  *out = c;
  return 1;
}

SHORT VkKeyScanW(WCHAR ch) {
  for (UINT vk = 1; vk < 256; ++vk) {
    for (int mods = 0; mods < 2; ++mods) {
      if (CharOf(vk, mods == 1, false, false, false) == ch) return static_cast<SHORT>(vk | (mods ? 0x100 : 0));
    }
  }
  if (ch >= 1 && ch <= 26) return static_cast<SHORT>(('A' + ch - 1) | 0x200);
  return -1;
}

SHORT VkKeyScanA(CHAR ch) { return VkKeyScanW(static_cast<unsigned char>(ch)); }
