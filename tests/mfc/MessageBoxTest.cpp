// Message boxes: a "#32770" window whose text another process's WinEvent hook reads on EVENT_SYSTEM_ALERT,
// the platform's button sets and results, and a box with nobody to answer it.
#include <dlfcn.h>
#include <unistd.h>

#include "MfcFixture.h"
#include "mfc/Dialog.h"
#include "testsupport/Support.h"

using namespace fixture;

namespace {

// The second process: sets the in-context alert hook, then waits to be told to end.
ZELORA_CHILD(alerthooker) {
  return RunHookSetter("MfcSetAlertHook", "MfcAlertHooker");
}

TEST(MessageBox, AnotherProcesssHookReadsTheTextAndTheScriptAnswers) {
  StartQt();
  zelora::mfc::InstallLayerProviders();
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "MfcAlertSink";
  RegisterClassA(&wc);
  HWND sink = CreateWindowExA(0, "MfcAlertSink", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  pid_t child = zelora::test::SpawnChild("alerthooker");
  HWND hooker = nullptr;
  for (int i = 0; i < 500 && !(hooker = FindWindowA("MfcAlertHooker", nullptr)); ++i) usleep(10000);
  ASSERT_TRUE(hooker);

  // Page texts reach boxes: they stay text, '&' and markup included.
  const struct {
    UINT type;
    int answer;
    const char* text;
  } cases[] = {
      {MB_YESNO | MB_ICONQUESTION, IDNO, "Save <b>Tom & Jerry</b>?"},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL, "Speech is not available."},
      {MB_ABORTRETRYIGNORE | MB_ICONHAND, IDIGNORE, "Retry the connection?"},
  };
  for (const auto& c : cases) {
    SetWindowTextA(sink, "");
    zelora::mfc::PushScriptedAnswer(c.answer);
    EXPECT_EQ(MessageBoxA(nullptr, c.text, "Zelora", c.type), c.answer);
    char seen[256] = {};
    GetWindowTextA(sink, seen, sizeof seen);
    EXPECT_EQ(std::string(seen), std::string("Zelora|") + c.text);
  }
  // With nobody to answer (offscreen, no script) a box answers its default button at once.
  EXPECT_EQ(AfxMessageBox("Nobody reads this.", MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO);

  PostMessageA(hooker, WM_USER, 0, 0);
  EXPECT_EQ(zelora::test::WaitChild(child), 0);
  DestroyWindow(sink);
}

}  // namespace
