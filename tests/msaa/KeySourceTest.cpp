// The bridge's key source against an X server of its own: windows that take the input focus and go away at once
// (a message box that closes itself, a menu that closes) must not end the bridge; the keys that come in one read
// of the connection are all heard.
#include <gtest/gtest.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "X11KeySource.h"
#include "testsupport/PrivateDisplay.h"

// After the layer's headers: Xlib defines short macro names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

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

// Keys pressed and released quickly come to the source together: one wake of its descriptor hears them all, in
// order, with nothing left for a later wake that may not come.
TEST(KeySource, HearsEveryKeyOfOneWake) {
  zelora::desktop::PrivateDisplay server;
  if (server.Number().empty()) GTEST_SKIP() << "Xvfb is not installed or did not start";
  const std::string name = ":" + server.Number();
  setenv("DISPLAY", name.c_str(), 1);
  Display* typist = XOpenDisplay(name.c_str());  // this process's window, focused; and the keys typed into it
  ASSERT_NE(typist, nullptr);
  const Window window = XCreateSimpleWindow(typist, DefaultRootWindow(typist), 0, 0, 50, 50, 0, 0, 0);
  XMapWindow(typist, window);
  XSync(typist, False);
  XSetInputFocus(typist, window, RevertToPointerRoot, CurrentTime);
  XSync(typist, False);

  X11KeySource source(getpid());
  ASSERT_TRUE(source.Open());
  std::vector<std::pair<unsigned, bool>> heard;
  source.SetKeyListener([&heard](unsigned vk, bool up) { heard.emplace_back(vk, up); });
  source.Listen(true);
  for (KeySym key : {XK_a, XK_b, XK_c}) {
    XTestFakeKeyEvent(typist, XKeysymToKeycode(typist, key), True, 0);
    XTestFakeKeyEvent(typist, XKeysymToKeycode(typist, key), False, 0);
  }
  XSync(typist, False);
  pollfd ready{source.Fd(), POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, 5000), 1);
  source.Dispatch();
  const std::vector<std::pair<unsigned, bool>> typed = {{'A', false}, {'A', true}, {'B', false},
                                                        {'B', true},  {'C', false}, {'C', true}};
  EXPECT_EQ(heard, typed);
  XCloseDisplay(typist);
}

}  // namespace
