#include "TovKeyGrab.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#include "zelora/XWindowOwner.h"

namespace {

// X key symbols of the hot keys.
constexpr xcb_keysym_t kSymF3 = 0xFFC0;
constexpr xcb_keysym_t kSymF12 = 0xFFC9;
constexpr xcb_keysym_t kSymHome = 0xFF50;
constexpr xcb_keysym_t kSymEnd = 0xFF57;
constexpr xcb_keysym_t kSymKeypadHome = 0xFF95;
constexpr xcb_keysym_t kSymKeypadEnd = 0xFF9C;
constexpr xcb_keysym_t kSymLeft = 0xFF51;
constexpr xcb_keysym_t kSymRight = 0xFF53;
constexpr xcb_keysym_t kSymX = 0x0078;

constexpr uint8_t kBadAccess = 10;

// The keys the reader acts on outside reading mode that carry Ctrl or Alt, which a desktop may keep for
// itself. (In reading mode the reader holds the whole keyboard, and no other program's key grab fires.)
struct ReaderKey {
  xcb_keysym_t sym;
  uint16_t modifiers;
  const char* name;
};
constexpr ReaderKey kReaderKeys[] = {
    {kSymF3, XCB_MOD_MASK_CONTROL, "Ctrl+F3"},
    {kSymF12, XCB_MOD_MASK_CONTROL, "Ctrl+F12"},
    {kSymLeft, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, "Ctrl+Alt+Left"},
    {kSymRight, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, "Ctrl+Alt+Right"},
    {kSymF12, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, "Ctrl+Alt+F12"},
    {kSymX, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, "Ctrl+Alt+X"},
};

// The modifiers a hot key may come with besides the ones it needs: Shift, Alt (Mod1), Caps Lock and Num Lock
// (Mod2), in every combination.
constexpr uint16_t kFreeModifiers[] = {XCB_MOD_MASK_SHIFT, XCB_MOD_MASK_1, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2};

xcb_connection_t* Conn(void* p) { return static_cast<xcb_connection_t*>(p); }

// The key codes whose symbols include `sym`.
std::vector<xcb_keycode_t> KeyCodesOf(xcb_connection_t* c, xcb_keysym_t sym) {
  std::vector<xcb_keycode_t> codes;
  const xcb_setup_t* setup = xcb_get_setup(c);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
      c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<uint8_t>(count)), nullptr);
  if (!map) return codes;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
  const int perCode = map->keysyms_per_keycode;
  for (int k = 0; k < count; ++k) {
    for (int s = 0; s < perCode; ++s) {
      if (syms[k * perCode + s] == sym) {
        codes.push_back(static_cast<xcb_keycode_t>(setup->min_keycode + k));
        break;
      }
    }
  }
  free(map);
  return codes;
}

}  // namespace

CTovKeyGrab::~CTovKeyGrab() { Stop(); }

bool CTovKeyGrab::Start(Taker takes, std::function<bool()> readingMode) {
  if (Running()) return true;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (!c || xcb_connection_has_error(c)) {
    if (c) xcb_disconnect(c);
    return false;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) {
    xcb_disconnect(c);
    return false;
  }
  connection_ = c;
  root_ = screens.data->root;
  // The owners of windows are asked of the X-Resource extension, in the version that knows client processes.
  zelora::x11::UseClientProcesses(c);
  takes_ = std::move(takes);
  readingMode_ = std::move(readingMode);
  FindKeysHeldElsewhere();
  GrabHotKeys();
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void CTovKeyGrab::Stop() {
  if (!Running()) return;
  stop_ = true;
  thread_.join();
  xcb_connection_t* c = Conn(connection_);
  if (keyboardGrabbed_) xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
  keyboardGrabbed_ = false;
  xcb_ungrab_key(c, XCB_GRAB_ANY, root_, XCB_MOD_MASK_ANY);
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // the ungrabs have been handled
  xcb_disconnect(c);
  connection_ = nullptr;
}

// A key another client has grabbed on the root window with the same modifiers refuses a grab of ours; one
// that nobody holds is let go again at once.
void CTovKeyGrab::FindKeysHeldElsewhere() {
  xcb_connection_t* c = Conn(connection_);
  heldElsewhere_.clear();
  for (const ReaderKey& key : kReaderKeys) {
    bool held = false;
    for (xcb_keycode_t code : KeyCodesOf(c, key.sym)) {
      xcb_generic_error_t* error = xcb_request_check(
          c, xcb_grab_key_checked(c, 0, root_, key.modifiers, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
      if (error) {
        held = held || error->error_code == kBadAccess;
        free(error);
      } else {
        xcb_ungrab_key(c, code, root_, key.modifiers);
      }
    }
    if (held) heldElsewhere_.push_back(key.name);
  }
  xcb_flush(c);
}

void CTovKeyGrab::GrabHotKeys() {
  xcb_connection_t* c = Conn(connection_);
  struct HotKey {
    xcb_keysym_t sym;
    uint16_t needed;
  } const keys[] = {
      {kSymF3, XCB_MOD_MASK_CONTROL},
      {kSymF12, XCB_MOD_MASK_CONTROL},
      {kSymHome, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1},
      {kSymEnd, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1},
      {kSymKeypadHome, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1},
      {kSymKeypadEnd, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1},
  };
  std::vector<xcb_void_cookie_t> cookies;
  for (const HotKey& key : keys) {
    for (xcb_keycode_t code : KeyCodesOf(c, key.sym)) {
      for (unsigned combination = 0; combination < 16; ++combination) {
        uint16_t modifiers = key.needed;
        for (unsigned bit = 0; bit < 4; ++bit)
          if (combination & (1u << bit)) modifiers |= kFreeModifiers[bit];
        // Alt is needed by some keys already: its combinations with it are the same grab.
        if ((key.needed & XCB_MOD_MASK_1) && (combination & 2u)) continue;
        cookies.push_back(xcb_grab_key_checked(c, 0, root_, modifiers, code, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_SYNC));
      }
    }
  }
  // A combination another program grabbed first stays that program's.
  for (xcb_void_cookie_t cookie : cookies) free(xcb_request_check(c, cookie));
}

void CTovKeyGrab::Run() {
  xcb_connection_t* c = Conn(connection_);
  pollfd watch{xcb_get_file_descriptor(c), POLLIN, 0};
  while (!stop_ && !xcb_connection_has_error(c)) {
    poll(&watch, 1, kPollMs);
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
      if ((event->response_type & 0x7F) == XCB_KEY_PRESS) OnHotKey(event);
      free(event);
    }
    FollowReadingMode();
  }
}

void CTovKeyGrab::OnHotKey(const void* press) {
  xcb_connection_t* c = Conn(connection_);
  const auto* key = static_cast<const xcb_key_press_event_t*>(press);
  // Under the keyboard grab of reading mode every key is the reader's.
  const bool take = keyboardGrabbed_ || (takes_ && takes_(FocusProcess()));
  xcb_allow_events(c, take ? XCB_ALLOW_ASYNC_KEYBOARD : XCB_ALLOW_REPLAY_KEYBOARD, key->time);
  xcb_flush(c);
}

void CTovKeyGrab::FollowReadingMode() {
  xcb_connection_t* c = Conn(connection_);
  const bool mode = readingMode_ && readingMode_();
  const pid_t focus = mode ? FocusProcess() : 0;
  if (!mode) {
    modeApplication_ = 0;
    modeLeft_ = false;  // told of a reading mode that has ended since
  } else if (modeApplication_ != 0 && focus != modeApplication_ && kill(modeApplication_, 0) != 0 && errno == ESRCH) {
    modeApplication_ = 0;
    modeLeft_ = true;
  }
  const bool wanted =
      mode && (modeApplication_ == 0 || focus == modeApplication_) && !modeLeft_ && takes_ && takes_(focus);
  if (wanted == keyboardGrabbed_) return;
  if (wanted) {
    // Another program's grab (an open menu, say) refuses ours: tried again at the next round.
    xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    keyboardGrabbed_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    if (keyboardGrabbed_) modeApplication_ = focus;
    free(reply);
  } else {
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    xcb_flush(c);
    keyboardGrabbed_ = false;
  }
}

// The process of the client that made the window with the input focus, as the X server knows it from the
// client's connection; never a property a window sets for itself (any window could claim the process of an
// application the reader reads, and so have the reader take the keyboard from the person while it has the focus).
// 0 for none, for a client of another machine, or on a server without the X-Resource extension.
pid_t CTovKeyGrab::FocusProcess() {
  xcb_connection_t* c = Conn(connection_);
  xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
  if (!focus) return 0;
  const xcb_window_t window = focus->focus;
  free(focus);
  if (window == XCB_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT || window == root_) return 0;
  return zelora::x11::WindowOwner(c, window);
}
