// Keys through a view's widget: the virtual key, repeat count and extended flag of main-block keys, arrows
// and keypad keys with Num Lock on and off, as the view sees them and as a keyboard hook set by a second
// process sees them in this process; a key a control leaves, and a release a pop-up takes.
#include <QKeyEvent>
#include <QWidget>
#include <dlfcn.h>
#include <signal.h>

#include "MfcFixture.h"
#include "mfc/Controls.h"
#include "testsupport/Support.h"

using namespace fixture;

namespace {

std::vector<std::pair<WPARAM, LPARAM>> gHookSaw;

LRESULT CALLBACK SinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == RegisterWindowMessageA("MfcHookSawKey")) {
    if (!((static_cast<uint32_t>(lParam) >> 31) & 1)) gHookSaw.push_back({wParam, lParam});  // key-downs
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

struct Key {
  const char* what;
  int qtKey;
  Qt::KeyboardModifiers mods;
  bool autoRepeat;
  WPARAM vk;
  int repeat;
  bool extended;
  int numLock;  // -1: not about Num Lock
};

}  // namespace

// The second process: sets the global keyboard hook, then waits to be told to end.
ZELORA_CHILD(hooker) {
  return RunHookSetter("MfcSetKeyboardHook", "MfcHooker");
}

TEST(Keys, ViewsAndAnotherProcesssHookSeeTheKeysWithTheirFlags) {
  StartQt();
  ASSERT_TRUE(Resources());
  AfxSetResourceHandle(Resources());
  TestApp app;
  app.AddDocTemplate(new CSingleDocTemplate(136, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame), RUNTIME_CLASS(CView)));
  app.OnFileNew();
  auto* frame = static_cast<TestFrame*>(app.m_pMainWnd);
  ASSERT_TRUE(frame);
  WNDCLASSA wc{};
  wc.lpfnWndProc = SinkProc;
  wc.lpszClassName = "MfcHookSink";
  RegisterClassA(&wc);
  HWND sink = CreateWindowExA(0, "MfcHookSink", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);

  pid_t child = zelora::test::SpawnChild("hooker");
  HWND hooker = nullptr;
  for (int i = 0; i < 500 && !(hooker = FindWindowA("MfcHooker", nullptr)); ++i) usleep(10000);
  ASSERT_TRUE(hooker);

  CWnd* text = frame->textGraphics->GetPane(1, 0);
  ::SetFocus(text->m_hWnd);
  const Key keys[] = {
      {"letter", Qt::Key_A, Qt::NoModifier, false, 'A', 1, false, -1},
      {"held space", Qt::Key_Space, Qt::NoModifier, true, VK_SPACE, 2, false, -1},
      {"arrow", Qt::Key_Right, Qt::NoModifier, false, VK_RIGHT, 1, true, -1},
      {"page down", Qt::Key_PageDown, Qt::NoModifier, false, VK_NEXT, 1, true, -1},
      {"keypad 8, Num Lock on", Qt::Key_8, Qt::KeypadModifier, false, VK_NUMPAD8, 1, false, 1},
      {"keypad up, Num Lock off", Qt::Key_Up, Qt::KeypadModifier, false, VK_UP, 1, false, 0},
      {"keypad decimal", Qt::Key_Period, Qt::KeypadModifier, false, VK_DECIMAL, 1, false, 1},
      {"keypad delete", Qt::Key_Delete, Qt::KeypadModifier, false, VK_DELETE, 1, false, 0},
      {"keypad enter", Qt::Key_Enter, Qt::KeypadModifier, false, VK_RETURN, 1, true, -1},
      {"main enter", Qt::Key_Return, Qt::NoModifier, false, VK_RETURN, 1, false, -1},
  };
  for (const Key& k : keys) {
    SCOPED_TRACE(k.what);
    gLog.keys.clear();
    gHookSaw.clear();
    if (k.autoRepeat) {
      QKeyEvent first(QEvent::KeyPress, k.qtKey, k.mods, " ");
      QCoreApplication::sendEvent(text->GetWidget(), &first);
    }
    QKeyEvent press(QEvent::KeyPress, k.qtKey, k.mods, "", k.autoRepeat);
    QKeyEvent release(QEvent::KeyRelease, k.qtKey, k.mods);
    QCoreApplication::sendEvent(text->GetWidget(), &press);
    Pump();
    if (k.numLock >= 0) {
      EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, k.numLock);
    }
    QCoreApplication::sendEvent(text->GetWidget(), &release);
    for (int i = 0; i < 200 && gHookSaw.size() < gLog.keys.size(); ++i) {
      Pump();
      usleep(5000);
    }
    ASSERT_FALSE(gLog.keys.empty());
    const auto [vk, lParam] = gLog.keys.back();
    EXPECT_EQ(vk, k.vk);
    EXPECT_EQ(lParam & 0xFFFF, k.repeat);
    EXPECT_EQ(((lParam >> 24) & 1) != 0, k.extended);
    ASSERT_EQ(gHookSaw.size(), gLog.keys.size());
    EXPECT_EQ(gHookSaw.back().first, k.vk);
    EXPECT_EQ(static_cast<uint32_t>(gHookSaw.back().second), static_cast<uint32_t>(lParam));
  }

  PostMessageA(hooker, WM_USER, 0, 0);
  EXPECT_EQ(zelora::test::WaitChild(child), 0);
  DestroyWindow(sink);
  frame->DestroyWindow();
  Pump();
}

namespace {

struct EditKeys {
  WNDPROC proc = nullptr;
  std::vector<std::pair<UINT, WPARAM>> seen;
};
EditKeys gEditKeys;

LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KEYDOWN || msg == WM_KEYUP) gEditKeys.seen.push_back({msg, wParam});
  return CallWindowProcA(gEditKeys.proc, hwnd, msg, wParam, lParam);
}

}  // namespace

// A key a control hands back to its widget and the widget leaves (a read-only rich edit leaves Ctrl, letters and
// every release) goes no further: the window around it neither takes the focus nor gets the key again, so the
// control keeps the keyboard and each key reaches it once. A release that a widget of the toolkit alone takes (a
// pop-up's) still lets the key go up for the layer.
TEST(Keys, AKeyAControlLeavesStaysWithItAndEveryReleaseReachesTheKeyState) {
  StartQt();
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), "Keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                              nullptr, nullptr));
  HWND edit = CreateWindowExA(0, "RichEdit20A", "", WS_CHILD | WS_VISIBLE | ES_READONLY | ES_MULTILINE, 0, 0, 300, 200,
                              window.m_hWnd, reinterpret_cast<HMENU>(7), nullptr, nullptr);
  ASSERT_TRUE(edit);
  gEditKeys = {};
  gEditKeys.proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc)));
  ::SetFocus(edit);
  Pump();
  QWidget* widget = zelora::mfc::ControlWidget(edit);
  ASSERT_TRUE(widget);
  const struct {
    int key;
    Qt::KeyboardModifiers down, up;
    WPARAM vk;
  } keys[] = {{Qt::Key_Control, Qt::ControlModifier, Qt::NoModifier, VK_CONTROL},
              {Qt::Key_Right, Qt::NoModifier, Qt::NoModifier, VK_RIGHT},
              {Qt::Key_H, Qt::NoModifier, Qt::NoModifier, 'H'},
              {Qt::Key_Left, Qt::ShiftModifier, Qt::ShiftModifier, VK_LEFT}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.vk);
    gEditKeys.seen.clear();
    QKeyEvent press(QEvent::KeyPress, k.key, k.down);
    QKeyEvent release(QEvent::KeyRelease, k.key, k.up);
    QCoreApplication::sendEvent(widget, &press);
    Pump();
    QCoreApplication::sendEvent(widget, &release);
    Pump();
    EXPECT_EQ(::GetFocus(), edit);
    const std::vector<std::pair<UINT, WPARAM>> once{{WM_KEYDOWN, k.vk}, {WM_KEYUP, k.vk}};
    EXPECT_EQ(gEditKeys.seen, once);
    EXPECT_FALSE(GetKeyState(static_cast<int>(k.vk)) & 0x8000);
  }

  // Alt goes down through the control and comes up in a pop-up of the toolkit.
  QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
  QCoreApplication::sendEvent(widget, &altDown);
  Pump();
  ASSERT_TRUE(GetKeyState(VK_MENU) & 0x8000);
  QWidget popup(nullptr, Qt::Popup);
  QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
  QCoreApplication::sendEvent(&popup, &altUp);
  Pump();
  EXPECT_FALSE(GetKeyState(VK_MENU) & 0x8000);
  EXPECT_FALSE(GetAsyncKeyState(VK_MENU) & 0x8000);
  window.DestroyWindow();
}
