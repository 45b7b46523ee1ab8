// The key decision (which keys the application gets), the key codes and the key table, and the shared level.
#include <gtest/gtest.h>

#include <initializer_list>

#include "KeyEvent.h"
#include "KeyTable.h"
#include "win/keys.h"

namespace {

using Verdict = CKeyEvent::Verdict;

struct Case {
  const char* what;
  std::initializer_list<int> down;
  UINT vk;
  DWORD flags;
  bool excluded, mode, graphicsView, readingKeys, browserPane;
  const char16_t* foreground;
  const char16_t* focus;
  Verdict verdict;
};

constexpr DWORD kExt = kKeyExtended;
constexpr Verdict kPass = Verdict::kPass, kSwallow = Verdict::kSwallow, kFlash = Verdict::kAskFlash;

// clang-format off
const Case kCases[] = {
  // 1. Ctrl with F3 or F12.
  {"ctrl+f3", {VK_CONTROL, VK_F3}, VK_F3, 0, false, false, false, false, false, u"", u"", kSwallow},
  {"ctrl+f12", {VK_CONTROL, VK_F12}, VK_F12, 0, false, false, false, false, false, u"", u"", kSwallow},
  {"ctrl+alt+f12", {VK_CONTROL, VK_MENU, VK_F12}, VK_F12, 0, false, false, false, false, false, u"", u"", kSwallow},
  {"excluded ctrl+alt+f12", {VK_CONTROL, VK_MENU, VK_F12}, VK_F12, 0, true, false, false, false, false, u"", u"", kPass},
  // 2. The PDF viewer in front: Ctrl+Alt with Up, Down, Page Up, Page Down, L.
  {"viewer ctrl+alt+l", {VK_CONTROL, VK_MENU, 'L'}, 'L', 0, false, false, false, false, false, u"AdobeAcrobat", u"", kSwallow},
  {"viewer ctrl+alt+pgdn", {VK_CONTROL, VK_MENU, VK_NEXT}, VK_NEXT, kExt, false, false, false, false, false, u"AdobeAcrobat", u"", kSwallow},
  {"elsewhere ctrl+alt+l", {VK_CONTROL, VK_MENU, 'L'}, 'L', 0, false, false, false, false, false, u"Notepad", u"", kPass},
  // 3. Ctrl+Alt+Home / End.
  {"ctrl+alt+home", {VK_CONTROL, VK_MENU, VK_HOME}, VK_HOME, kExt, false, false, false, false, false, u"", u"", kSwallow},
  {"excluded ctrl+alt+end", {VK_CONTROL, VK_MENU, VK_END}, VK_END, kExt, true, false, false, false, false, u"", u"", kPass},
  // 4. Reading mode swallows every key.
  {"mode letter", {'A'}, 'A', 0, false, true, false, false, false, u"", u"", kSwallow},
  {"excluded mode letter", {'A'}, 'A', 0, true, true, false, false, false, u"", u"", kPass},
  // 5. Focus in the browser's graphics view: all but F10, Alt and Alt combinations.
  {"view letter", {'A'}, 'A', 0, false, false, true, false, false, u"", u"", kSwallow},
  {"view f10", {VK_F10}, VK_F10, 0, false, false, true, false, false, u"", u"", kPass},
  {"view alt", {VK_MENU}, VK_MENU, 0, false, false, true, false, false, u"", u"", kPass},
  {"view alt+f", {VK_MENU, 'F'}, 'F', 0, false, false, true, false, false, u"", u"", kPass},
  // 6. The Flash player's focus: its observer decides.
  {"flash", {'A'}, 'A', 0, false, false, false, false, false, u"", u"MacromediaFlashPlayerActiveX", kFlash},
  {"excluded flash", {'A'}, 'A', 0, true, false, false, false, false, u"", u"MacromediaFlashPlayerActiveX", kPass},
  // 8. Keypad keys are reading keys only with BOOL 1, and never in the browser's panes.
  {"no reading keys", {VK_NUMPAD5}, VK_NUMPAD5, 0, false, false, false, false, false, u"", u"", kPass},
  {"browser pane", {VK_NUMPAD5}, VK_NUMPAD5, 0, false, false, false, true, true, u"", u"", kPass},
  // 9. By virtual key.
  {"keypad 5", {VK_NUMPAD5}, VK_NUMPAD5, 0, false, false, false, true, false, u"", u"", kSwallow},
  {"keypad /", {VK_DIVIDE}, VK_DIVIDE, kExt, false, false, false, true, false, u"", u"", kSwallow},
  {"keypad +", {VK_ADD}, VK_ADD, 0, false, false, false, true, false, u"", u"", kSwallow},
  {"keypad up (numlock off)", {VK_UP}, VK_UP, 0, false, false, false, true, false, u"", u"", kSwallow},
  {"arrow up", {VK_UP}, VK_UP, kExt, false, false, false, true, false, u"", u"", kPass},
  {"keypad clear", {VK_CLEAR}, VK_CLEAR, 0, false, false, false, true, false, u"", u"", kSwallow},
  {"keypad delete", {VK_DELETE}, VK_DELETE, 0, false, false, false, true, false, u"", u"", kSwallow},
  {"delete key", {VK_DELETE}, VK_DELETE, kExt, false, false, false, true, false, u"", u"", kPass},
  {"main enter", {VK_RETURN}, VK_RETURN, 0, false, false, false, true, false, u"", u"", kPass},
  {"keypad enter", {VK_RETURN}, VK_RETURN, kExt, false, false, false, true, false, u"", u"", kSwallow},
  {"letter", {'A'}, 'A', 0, false, false, false, true, false, u"", u"", kPass},
  {"ctrl alone", {VK_CONTROL}, VK_CONTROL, 0, false, false, false, true, false, u"", u"", kPass},
};
// clang-format on

TEST(KeyRules, Decision) {
  for (const Case& c : kCases) {
    CKeyEvent::Facts facts;
    for (int vk : c.down) facts.down.set(static_cast<size_t>(vk));
    facts.vk = c.vk;
    facts.flags = c.flags;
    facts.excluded = c.excluded;
    facts.mode = c.mode;
    facts.focusInGraphicsView = c.graphicsView;
    facts.readingKeys = c.readingKeys;
    facts.browserPane = c.browserPane;
    facts.foregroundClass = c.foreground;
    facts.focusClass = c.focus;
    EXPECT_EQ(CKeyEvent::Judge(facts), c.verdict) << c.what;
  }
}

TEST(KeyRules, KeyCodesAndTable) {
  std::bitset<256> down;
  down.set(VK_CONTROL);
  down.set(VK_MENU);
  EXPECT_EQ(CKeyEvent::KeyCode(VK_RIGHT, down), 0x60000027u);
  EXPECT_EQ(ToCode(FindKeyCommand(CKeyEvent::KeyCode(VK_RIGHT, down))), 12);
  // The Ctrl key is already down while it is judged: its code carries the Ctrl bit, and no entry matches.
  std::bitset<256> ctrl;
  ctrl.set(VK_CONTROL);
  EXPECT_EQ(CKeyEvent::KeyCode(VK_CONTROL, ctrl), 0x20000011u);
  EXPECT_EQ(ToCode(FindKeyCommand(0x20000011)), 0);
  std::bitset<256> shift;
  shift.set(VK_SHIFT);
  EXPECT_EQ(ToCode(FindKeyCommand(CKeyEvent::KeyCode(VK_TAB, shift))), 59);
  struct Entry {
    DWORD code;
    int command;
  } entries[] = {{0x40000013, 20}, {0x20000072, 21}, {0x6000007B, 55}, {0x0000006A, 30}, {0x00000060, 25},
                 {0x0000002D, 25}, {0x30000070, 71}, {0x00000011, 1},  {0x12345678, 0}};
  for (const Entry& e : entries) EXPECT_EQ(ToCode(FindKeyCommand(e.code)), e.command) << std::hex << e.code;
  EXPECT_EQ(kKeyTable.front().code, 0x40000013u);
  EXPECT_EQ(ToCode(kKeyTable.back().command), 71);
}

}  // namespace
