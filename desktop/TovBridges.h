// CTovBridges: the reading of applications that are not on the window layer. While the hooks are installed,
// one zelatspi bridge runs per accessible application of the session's AT-SPI bus (started as the
// applications appear), which mirrors it as windows the hook library reads. The bus's ScreenReaderEnabled is
// switched on for that, and it and the IsEnabled it turns on are put back as they were when the bridges end.
// Processes of the layer (those that hold a hook slot or have windows in the station) are read through the
// hooks, never bridged. Bridges start as the layer starts every program, with no signal blocked, so that the
// end the reader asks for, and the one each bridge asks for should the reader die, reach them; all are ended
// together, within kBridgeEndMs.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "win/types.h"

class CTovBridges {
 public:
  static constexpr int kPollMs = 1000;
  static constexpr int kBridgeEndMs = 500;
  struct Bridge {
    pid_t pid = 0;
    HANDLE process = nullptr;
  };

  ~CTovBridges();
  // Starts watching the bus; false when there is no session bus (only the layer's windows are read then).
  bool Start(const std::string& bridgeProgram);
  // Ends every bridge and restores the accessibility status.
  void Stop();
  bool Running() const { return thread_.joinable(); }
  // Whether the reader takes the keys typed into the application: it is bridged, its bridge holds a hook
  // slot, and it is not an excluded application.
  bool TakesKeysOf(pid_t application);

 private:
  void Watch();
  void Poll();

  std::string program_;
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::map<pid_t, Bridge> bridges_;  // application -> its bridge
  void* session_ = nullptr;         // GDBusConnection of the session bus
  void* a11y_ = nullptr;            // GDBusConnection of the accessibility bus
  bool hadIsEnabled_ = false;  // the accessibility status found at start, put back at the end
  bool hadScreenReader_ = false;
  bool knewStatus_ = false;
};
