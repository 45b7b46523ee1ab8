// The window layer inside Qt's event loop: messages from other threads, sends, timers and queued Qt keys
// are delivered between Qt events (keys even while messages post their next without end), and WM_QUIT ends the
// loop with its code; Qt keys as key messages.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <thread>
#include <vector>

#include "win/hooks.h"
#include "win/keys.h"
#include "win/user.h"
#include "winqt/QtKeys.h"
#include "winqt/QtMessagePump.h"

using zelora::winqt::KeyMessage;

namespace {

std::vector<std::pair<UINT, WPARAM>> gSeen;

LRESULT CALLBACK PumpProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_USER + 1:
    case WM_TIMER:
    case WM_KEYDOWN:
    case WM_CHAR:
      gSeen.push_back({msg, wParam});
      // Each step starts the next, so the order holds however slowly the threads run.
      if (msg == WM_TIMER) {
        KillTimer(hwnd, wParam);
        // A Qt key press becomes layer input: key message, then its character; the character quits.
        QTimer::singleShot(0, [] { EXPECT_TRUE(zelora::winqt::QueueQtKey(Qt::Key_Q, Qt::NoModifier, true, false)); });
      }
      if (msg == WM_CHAR) PostQuitMessage(7);
      return 0;
    case WM_USER + 2:
      // The other thread posted WM_USER + 1 before sending this; the timer comes after both.
      SetTimer(hwnd, 9, 10, nullptr);
      return static_cast<LRESULT>(wParam) + 1;
    default:
      return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

int gRestlessRuns = 0;

// Each message posts the next at once, without end; a key ends the run.
LRESULT CALLBACK RestlessProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_USER + 3:
      ++gRestlessRuns;
      PostMessageA(hwnd, WM_USER + 3, 0, 0);
      return 0;
    case WM_KEYDOWN: PostQuitMessage(5); return 0;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

TEST(QtPump, TakesKeysBetweenMessagesThatPostTheirNextAtOnce) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RestlessProc;
    wc.lpszClassName = "QtRestless";
    return RegisterClassA(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  HWND hwnd = CreateWindowExA(0, "QtRestless", "Qt Restless", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(hwnd);
  SetFocus(hwnd);
  zelora::winqt::QtMessagePump pump;
  gRestlessRuns = 0;
  PostMessageA(hwnd, WM_USER + 3, 0, 0);
  QTimer::singleShot(0, [] { EXPECT_TRUE(zelora::winqt::QueueQtKey(Qt::Key_Q, Qt::NoModifier, true, false)); });
  QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });  // the key was never taken
  EXPECT_EQ(app.exec(), 5);
  EXPECT_GE(gRestlessRuns, 1);
  zelora::winqt::QueueQtKey(Qt::Key_Q, Qt::NoModifier, false, false);
  DestroyWindow(hwnd);
}

TEST(QtPump, DeliversLayerMessagesBetweenQtEvents) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  gSeen.clear();
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PumpProc;
    wc.lpszClassName = "QtPumped";
    return RegisterClassA(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  HWND hwnd = CreateWindowExA(0, "QtPumped", "Qt Pumped", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(hwnd);
  SetFocus(hwnd);
  zelora::winqt::QtMessagePump pump;

  LRESULT sent = 0;
  std::thread other;
  bool qtEventRan = false;
  QTimer::singleShot(0, [&] {
    qtEventRan = true;
    other = std::thread([&] {
      PostMessageA(hwnd, WM_USER + 1, 11, 0);
      sent = SendMessageA(hwnd, WM_USER + 2, 41, 0);  // answered by the Qt thread
      SetTimer(hwnd, 5, 10, nullptr);                // refused: not the window's thread
    });
  });
  QTimer::singleShot(60000, [] { QCoreApplication::exit(99); });  // never reached when all is well
  EXPECT_EQ(app.exec(), 7);
  other.join();
  EXPECT_TRUE(qtEventRan);
  EXPECT_EQ(sent, 42);
  std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_USER + 1, 11}, {WM_TIMER, 9}, {WM_KEYDOWN, 'Q'}, {WM_CHAR, 'q'}};
  EXPECT_EQ(gSeen, expected);
  zelora::winqt::QueueQtKey(Qt::Key_Q, Qt::NoModifier, false, false);
  DestroyWindow(hwnd);
}

TEST(QtKeys, TranslatesToVirtualKeysAndFlags) {
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    bool press;
    bool repeat;
    UINT message;
    WPARAM vk;
    bool extended;
  };
  const Case cases[] = {
      {Qt::Key_A, Qt::NoModifier, true, false, WM_KEYDOWN, 'A', false},
      {Qt::Key_Right, Qt::NoModifier, true, false, WM_KEYDOWN, VK_RIGHT, true},
      {Qt::Key_Right, Qt::KeypadModifier, true, false, WM_KEYDOWN, VK_RIGHT, false},  // keypad, NumLock off
      {Qt::Key_5, Qt::KeypadModifier, true, false, WM_KEYDOWN, VK_NUMPAD5, false},
      {Qt::Key_Enter, Qt::KeypadModifier, true, false, WM_KEYDOWN, VK_RETURN, true},
      {Qt::Key_Return, Qt::NoModifier, false, false, WM_KEYUP, VK_RETURN, false},
      {Qt::Key_F3, Qt::ControlModifier, true, true, WM_KEYDOWN, VK_F3, false},
      {Qt::Key_Tab, Qt::AltModifier, true, false, WM_SYSKEYDOWN, VK_TAB, false},
      {Qt::Key_Alt, Qt::AltModifier, true, false, WM_SYSKEYDOWN, VK_MENU, false},
      {Qt::Key_Alt, Qt::NoModifier, false, false, WM_SYSKEYUP, VK_MENU, false},
      {Qt::Key_Home, Qt::ControlModifier | Qt::AltModifier, true, false, WM_KEYDOWN, VK_HOME, true},
      {Qt::Key_F10, Qt::NoModifier, true, false, WM_SYSKEYDOWN, VK_F10, false},
      {Qt::Key_Question, Qt::ShiftModifier, true, false, WM_KEYDOWN, VK_OEM_2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    auto k = zelora::winqt::TranslateQtKey(c.key, c.mods, c.press, c.repeat);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->message, c.message);
    EXPECT_EQ(k->virtualKey, c.vk);
    const uint32_t l = static_cast<uint32_t>(k->lParam);
    EXPECT_EQ(l & 0xFFFF, 1u);
    EXPECT_EQ((l >> 16) & 0xFF, MapVirtualKeyA(static_cast<UINT>(c.vk), MAPVK_VK_TO_VSC));
    EXPECT_EQ(((l >> 24) & 1) != 0, c.extended);
    EXPECT_EQ(((l >> 30) & 1) != 0, c.repeat || !c.press);
    EXPECT_EQ(((l >> 31) & 1) != 0, !c.press);
  }
  EXPECT_FALSE(zelora::winqt::TranslateQtKey(Qt::Key_unknown, Qt::NoModifier, true, false));
}

namespace {
std::vector<std::pair<UINT, LPARAM>> gKeys;
LRESULT CALLBACK KeyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KEYDOWN || msg == WM_CHAR) {
    gKeys.push_back({msg, msg == WM_CHAR ? static_cast<LPARAM>(wParam) : lParam});
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}
}  // namespace

TEST(QtKeys, QueuedKeysCarryRepeatCountsNumLockAndTheToolkitsText) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = KeyProc;
  wc.lpszClassName = "QtKeyed";
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND hwnd = CreateWindowExA(0, "QtKeyed", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  SetFocus(hwnd);
  using zelora::winqt::QueueQtKey;
  auto drain = [] {
    int code;
    zelora::win::user::ProcessPendingMessages(100, &code);
  };
  // Held Space: the first repeat carries 2, the next 3; a fresh press 1 again.
  ASSERT_TRUE(QueueQtKey(Qt::Key_Space, Qt::NoModifier, true, false));
  QueueQtKey(Qt::Key_Space, Qt::NoModifier, true, true);
  QueueQtKey(Qt::Key_Space, Qt::NoModifier, true, true);
  QueueQtKey(Qt::Key_Space, Qt::NoModifier, false, false);
  QueueQtKey(Qt::Key_Space, Qt::NoModifier, true, false);
  gKeys.clear();
  drain();
  std::vector<LPARAM> counts;
  for (auto& k : gKeys)
    if (k.first == WM_KEYDOWN) counts.push_back(k.second & 0xFFFF);
  EXPECT_EQ(counts, (std::vector<LPARAM>{1, 2, 3, 1}));

  // A keypad digit turns Num Lock on, the keypad's arrow turns it off.
  QueueQtKey(Qt::Key_8, Qt::KeypadModifier, true, false);
  drain();
  EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, 1);
  QueueQtKey(Qt::Key_Up, Qt::KeypadModifier, true, false);
  drain();
  EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, 0);

  // WM_CHAR carries the toolkit's text, not the built-in layout's.
  gKeys.clear();
  const std::u16string e = u"\u00e9";
  QueueQtKey(Qt::Key_2, Qt::NoModifier, true, false, &e);
  const std::u16string none;
  QueueQtKey(Qt::Key_3, Qt::NoModifier, true, false, &none);
  drain();
  std::vector<LPARAM> chars;
  for (auto& k : gKeys)
    if (k.first == WM_CHAR) chars.push_back(k.second);
  EXPECT_EQ(chars, (std::vector<LPARAM>{0xE9}));
  DestroyWindow(hwnd);
}
