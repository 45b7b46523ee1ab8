// CTovKeyGrab: keeps the reader's keys from the X application that has the input focus, while the hooks are
// installed. The hook library reads that application's keys from the X server whatever happens to them (the
// bridge's raw key events), so taking a key here only keeps it from the application:
// - the hot keys the hook library keeps from an application (Ctrl with F3 or F12, Ctrl+Alt with Home or End)
//   are grabbed passively on the root window in synchronous mode: each press is taken when the focused
//   application is one the reader reads and does not exclude, and otherwise handed back to the server, which
//   delivers it to the application as if there had been no grab (nothing is re-sent);
// - while reading mode is on and such an application has the focus, the whole keyboard is grabbed, so that
//   no key reaches it; the grab ends with reading mode, when the focus goes elsewhere, and when the reader
//   ends. It is taken again only from the application reading mode first took it from, when that one has the
//   focus again: another application that comes in front meanwhile (as one does when the first ends) keeps its
//   keys, whose events its bridge may not hear while the keyboard is held elsewhere. When that first application
//   has ended, reading mode has lost its application and the reader is told (ReadingModeLeft), so that it ends
//   reading mode rather than leave it on with nothing to read.
// At the start it also looks for the reader's keys that another program of the display (the desktop, as a
// rule) holds for itself, so that the reader can say which ones the desktop acts on instead of the application.
// The X server drops every grab of a connection that closes, so a reader that dies leaves no grab behind.
// Without an X display (or with one that refuses the grabs) nothing is grabbed.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class CTovKeyGrab {
 public:
  // Whether the reader takes the keys of the application of that process (0: none known).
  using Taker = std::function<bool(pid_t application)>;
  static constexpr int kPollMs = 50;

  ~CTovKeyGrab();
  // Opens the display named by DISPLAY and grabs the hot keys; false when there is no display.
  bool Start(Taker takes, std::function<bool()> readingMode);
  // Releases every grab and closes the connection.
  void Stop();
  bool Running() const { return thread_.joinable(); }
  // The reader's keys with Ctrl or Alt that another program of the display grabbed before the reader
  // started, by their names ("Ctrl+Alt+Left"), as found by Start.
  const std::vector<std::string>& KeysHeldElsewhere() const { return heldElsewhere_; }
  // Whether the application reading mode took the keyboard from has ended since the last call.
  bool ReadingModeLeft() { return modeLeft_.exchange(false); }

 private:
  void Run();
  void FindKeysHeldElsewhere();
  void GrabHotKeys();
  void FollowReadingMode();
  void OnHotKey(const void* press);
  pid_t FocusProcess();

  Taker takes_;
  std::function<bool()> readingMode_;
  void* connection_ = nullptr;  // xcb_connection_t
  unsigned root_ = 0;
  bool keyboardGrabbed_ = false;
  pid_t modeApplication_ = 0;  // the application this reading mode first took the keyboard from (0: none yet)
  std::atomic<bool> modeLeft_{false};
  std::vector<std::string> heldElsewhere_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
