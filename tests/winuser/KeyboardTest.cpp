// Injected keyboard input: the key messages and their lParam, system keys, key state, characters from
// TranslateMessage (including Unicode input) and the layout's conversions.
#include <gtest/gtest.h>

#include <vector>

#include "win/keys.h"
#include "win/user.h"

namespace {

LRESULT CALLBACK KeyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = KeyProc;
      wc.lpszClassName = u"KeyWindow";
      return RegisterClassW(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    hwnd_ = CreateWindowExW(0, u"KeyWindow", u"Keys", WS_VISIBLE, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd_);
    SetForegroundWindow(hwnd_);
    SetFocus(hwnd_);
    Take();
  }
  void TearDown() override { DestroyWindow(hwnd_); }
  // Every message now queued, translated as a message loop would.
  std::vector<MSG> Take() {
    std::vector<MSG> out;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      out.push_back(m);
    }
    return out;
  }
  HWND hwnd_ = nullptr;
};

TEST_F(Keyboard, KeyMessagesCarryThePlatformsFlags) {
  keybd_event(VK_RIGHT, 0, KEYEVENTF_EXTENDEDKEY, 0);
  keybd_event(VK_RIGHT, 0, KEYEVENTF_EXTENDEDKEY, 0);  // held: a repeat
  keybd_event(VK_RIGHT, 0, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
  auto msgs = Take();
  ASSERT_EQ(msgs.size(), 3u);
  for (auto& m : msgs) {
    EXPECT_EQ(m.hwnd, hwnd_);
    EXPECT_EQ(m.wParam, static_cast<WPARAM>(VK_RIGHT));
    EXPECT_EQ(m.lParam & 0xFFFF, 1);                   // repeat count
    EXPECT_EQ((m.lParam >> 16) & 0xFF, 0x4D);          // scan code
    EXPECT_EQ((m.lParam >> 24) & 1, 1);                // extended key
  }
  EXPECT_EQ(msgs[0].message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ((msgs[0].lParam >> 30) & 3, 0);  // fresh press
  EXPECT_EQ((msgs[1].lParam >> 30) & 3, 1);  // was already down
  EXPECT_EQ(msgs[2].message, static_cast<UINT>(WM_KEYUP));
  EXPECT_EQ((msgs[2].lParam >> 30) & 3, 3);  // going up
}

TEST_F(Keyboard, AltMakesSystemKeysAndKeyStateFollowsTheQueue) {
  keybd_event(VK_MENU, 0, 0, 0);
  keybd_event('F', 0, 0, 0);
  EXPECT_TRUE(GetAsyncKeyState(VK_MENU) & 0x8000);  // the station's state moves at once
  EXPECT_FALSE(GetKeyState(VK_MENU) & 0x8000);      // the thread's when it takes the message
  auto msgs = Take();
  ASSERT_EQ(msgs.size(), 3u);
  EXPECT_EQ(msgs[0].message, static_cast<UINT>(WM_SYSKEYDOWN));
  EXPECT_EQ(msgs[1].message, static_cast<UINT>(WM_SYSKEYDOWN));
  EXPECT_EQ((msgs[1].lParam >> 29) & 1, 1);  // Alt down
  EXPECT_EQ(msgs[2].message, static_cast<UINT>(WM_SYSCHAR));  // Alt+F is a menu character
  EXPECT_EQ(msgs[2].wParam, static_cast<WPARAM>('f'));
  EXPECT_TRUE(GetKeyState(VK_MENU) & 0x8000);
  EXPECT_TRUE(GetKeyState(VK_LMENU) & 0x8000);
  BYTE state[256];
  ASSERT_TRUE(GetKeyboardState(state));
  EXPECT_TRUE(state[static_cast<BYTE>('F')] & 0x80);
  keybd_event('F', 0, KEYEVENTF_KEYUP, 0);
  keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
  msgs = Take();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].message, static_cast<UINT>(WM_SYSKEYUP));
  EXPECT_EQ(msgs[1].message, static_cast<UINT>(WM_SYSKEYUP));
  EXPECT_FALSE(GetKeyState(VK_MENU) & 0x8000);
  // Caps Lock toggles on each press.
  const bool before = GetKeyState(VK_CAPITAL) & 1;
  keybd_event(VK_CAPITAL, 0, 0, 0);
  keybd_event(VK_CAPITAL, 0, KEYEVENTF_KEYUP, 0);
  Take();
  EXPECT_NE(static_cast<bool>(GetKeyState(VK_CAPITAL) & 1), before);
  keybd_event(VK_CAPITAL, 0, 0, 0);
  keybd_event(VK_CAPITAL, 0, KEYEVENTF_KEYUP, 0);
  Take();
}

// A key whose release went to none of the layer's windows (a pop-up took it) still ends up in the key state, in
// its place among the queued keys: the key message queued before it still sees the key held, nothing is
// delivered for it, and afterwards the key is up. The desktop's report of the modifiers does the same for both
// sides of each.
TEST_F(Keyboard, KeyStateFollowsKeysThatReachNoWindowInTheirTurn) {
  keybd_event(VK_MENU, 0, 0, 0);
  Take();
  ASSERT_TRUE(GetKeyState(VK_MENU) & 0x8000);
  keybd_event(VK_HOME, 0, KEYEVENTF_EXTENDEDKEY, 0);
  ASSERT_TRUE(zelora::win::user::QueueKeyState(VK_MENU, true));
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_SYSKEYDOWN));  // Alt+Home, as the key came
  EXPECT_TRUE(GetKeyState(VK_MENU) & 0x8000);
  EXPECT_FALSE(GetAsyncKeyState(VK_MENU) & 0x8000);  // the station's state moved at once
  auto rest = Take();
  EXPECT_TRUE(rest.empty());  // the release went elsewhere: no message
  EXPECT_FALSE(GetKeyState(VK_MENU) & 0x8000);
  EXPECT_FALSE(GetKeyState(VK_LMENU) & 0x8000);
  keybd_event(VK_HOME, 0, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
  keybd_event(VK_RCONTROL, 0, KEYEVENTF_EXTENDEDKEY, 0);
  Take();
  ASSERT_TRUE(GetKeyState(VK_CONTROL) & 0x8000);
  zelora::win::user::FollowModifierKeys(true, false, false);
  Take();
  EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
  EXPECT_FALSE(GetKeyState(VK_CONTROL) & 0x8000);
  EXPECT_FALSE(GetKeyState(VK_RCONTROL) & 0x8000);
  zelora::win::user::FollowModifierKeys(false, false, false);
  Take();
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
}

TEST_F(Keyboard, TranslateGivesCharactersIncludingUnicodeInput) {
  INPUT in[6] = {};
  for (auto& i : in) i.type = INPUT_KEYBOARD;
  in[0].ki.wVk = VK_SHIFT;
  in[1].ki.wVk = '1';
  in[2].ki.wVk = '1';
  in[2].ki.dwFlags = KEYEVENTF_KEYUP;
  in[3].ki.wVk = VK_SHIFT;
  in[3].ki.dwFlags = KEYEVENTF_KEYUP;
  in[4].ki.wScan = 0x20AC;  // the euro sign, typed as a character
  in[4].ki.dwFlags = KEYEVENTF_UNICODE;
  in[5].ki.wScan = 0x20AC;
  in[5].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
  EXPECT_EQ(SendInput(6, in, sizeof(INPUT)), 6u);
  std::u16string typed;
  bool packet = false;
  for (auto& m : Take()) {
    if (m.message == WM_CHAR) typed += static_cast<char16_t>(m.wParam);
    if (m.message == WM_KEYDOWN && m.wParam == VK_PACKET) packet = true;
  }
  EXPECT_TRUE(packet);
  EXPECT_EQ(typed, u"!\u20ac");
}

TEST(KeyboardLayout, ConversionsFollowTheBuiltInLayout) {
  BYTE state[256] = {};
  char16_t buf[4];
  EXPECT_EQ(ToUnicode('A', 0x1E, state, buf, 4, 0), 1);
  EXPECT_EQ(buf[0], u'a');
  state[VK_SHIFT] = 0x80;
  EXPECT_EQ(ToUnicode(VK_OEM_2, 0x35, state, buf, 4, 0), 1);
  EXPECT_EQ(buf[0], u'?');
  EXPECT_EQ(ToUnicode(VK_F5, 0x3F, state, buf, 4, 0), 0);
  EXPECT_EQ(ToUnicode('A', 0x1E | 0x8000, state, buf, 4, 0), 0);  // a key going up
  EXPECT_EQ(MapVirtualKeyA(VK_SPACE, MAPVK_VK_TO_VSC), 0x39u);
  EXPECT_EQ(MapVirtualKeyA(0x1E, MAPVK_VSC_TO_VK), static_cast<UINT>('A'));
  EXPECT_EQ(MapVirtualKeyA('Q', MAPVK_VK_TO_CHAR), static_cast<UINT>('Q'));
  EXPECT_EQ(VkKeyScanA('?'), static_cast<SHORT>(VK_OEM_2 | 0x100));
}

}  // namespace
