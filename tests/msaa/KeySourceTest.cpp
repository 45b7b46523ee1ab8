// The bridge's key source against an X server of its own: windows that take the input focus and go away at once
// (a message box that closes itself, a menu that closes) must not end the bridge.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "X11KeySource.h"
#include "testsupport/PrivateDisplay.h"

namespace {

using zelora::msaa::atspi::X11KeySource;

// Another client's windows, each mapped, given the input focus and destroyed as soon as it has it, until `stop`.
void FocusShortLivedWindows(const std::string& display, const std::atomic<bool>& stop) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(c)) return;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  while (!stop) {
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 50, 50, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    xcb_map_window(c, w);
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // focused now
    xcb_destroy_window(c, w);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // the requests are done
  }
  xcb_disconnect(c);
}

// The key source asks where the input focus is again and again while the windows come and go: each time it
// listens to the focus window for the focus leaving it, which may be gone by the time it asks.
void AskWhileWindowsGo(const std::string& display) {
  setenv("DISPLAY", display.c_str(), 1);
  X11KeySource source(getpid());
  if (!source.Open()) std::exit(3);
  std::atomic<bool> stop{false};
  std::thread windows(FocusShortLivedWindows, display, std::cref(stop));
  for (int i = 0; i < 3000; ++i) {
    source.FocusInApplication();
    source.Dispatch();
  }
  stop = true;
  windows.join();
  source.FocusWindow();  // a last round trip: any error still on its way arrives
  source.Dispatch();
  std::exit(0);
}

TEST(KeySource, SurvivesFocusWindowsThatGoAway) {
  zelora::desktop::PrivateDisplay server;
  if (server.Number().empty()) GTEST_SKIP() << "Xvfb is not installed or did not start";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(AskWhileWindowsGo(":" + server.Number()), testing::ExitedWithCode(0), "");
}

}  // namespace
