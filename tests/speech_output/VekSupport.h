// Helpers of the speech-output library's tests: recording the runtime's folder in the station's registry, a
// listener that records what it hears, and waiting for conditions.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "speech_output/VekLimits.h"
#include "speech_output/Vekpch.h"
#include "testsupport/Support.h"
#include "win/handles.h"
#include "win/process.h"
#include "win/registry.h"
#include "win/sync.h"

// The library's time limits, which it reads from the test program (see VekLimits.h); the defaults until a test
// shortens them.
zelora::vek::VekLimits zeloraVekLimits;

namespace zelora::test {

inline const char* kRuntimeKey = "Software\\Orv\\Marlune TTS";
inline const char* kAppPathKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\orvtts50.dll";

// The runtime stand-in's folder, and the fake runtime's (FakeRuntime.h).
inline std::string RuntimeFolder() { return ProgramDir() + "/tts/"; }
inline std::string FakeRuntimeFolder() { return std::string(VEK_FAKE_RUNTIME_DIR) + "/"; }

// Writes (or, with an empty folder, removes) the value "Path" of a registry entry of the runtime.
inline bool SetRuntimeFolder(const std::string& folder, const char* key = kRuntimeKey) {
  HKEY handle = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  LONG rc = folder.empty() ? RegDeleteValueA(handle, "Path")
                           : RegSetValueExA(handle, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                                            static_cast<DWORD>(folder.size() + 1));
  RegCloseKey(handle);
  return rc == ERROR_SUCCESS || (folder.empty() && rc == ERROR_FILE_NOT_FOUND);
}

// The runtime's own set-up step, as installation runs it: records the stand-in's folder.
inline bool RunRuntimeSetUp() {
  const std::string program = RuntimeFolder() + "tsisetup";
  std::string commandLine = "\"" + program + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info)) {
    return false;
  }
  WaitForSingleObject(info.hProcess, 60000);
  DWORD code = 1;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  return code == 0;
}

// Speech without a sound device: fast (no waiting for real time) or keeping real time.
inline void UseNullSink(bool fast) {
  setenv("ZELORA_AUDIO_DEVICE", "none", 1);
  unsetenv("ZELORA_AUDIO_FILE");
  if (fast) {
    setenv("ZELORA_AUDIO_FAST", "1", 1);
  } else {
    unsetenv("ZELORA_AUDIO_FAST");
  }
}

// Polls a condition (for states nobody announces) until it holds or the time is up.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 30000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// A listener that records the marks and preemptions it hears. A hook may run inside each call.
class RecordingListener : public IMarkerListener {
 public:
  std::function<void(int mark)> onMark;
  std::function<void()> onPreempted;

  void markerReached(int mark) override {
    if (onMark) onMark(mark);
    std::lock_guard<std::mutex> lock(mu_);
    marks_.push_back(mark);
    times_.push_back(std::chrono::steady_clock::now());
    cv_.notify_all();
  }
  void speechPreempted() override {
    if (onPreempted) onPreempted();
    std::lock_guard<std::mutex> lock(mu_);
    ++preempted_;
    cv_.notify_all();
  }

  std::vector<int> Marks() {
    std::lock_guard<std::mutex> lock(mu_);
    return marks_;
  }
  std::vector<std::chrono::steady_clock::time_point> Times() {
    std::lock_guard<std::mutex> lock(mu_);
    return times_;
  }
  int Preempted() {
    std::lock_guard<std::mutex> lock(mu_);
    return preempted_;
  }
  bool WaitForMarks(size_t count, int timeoutMs = 30000) {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return marks_.size() >= count; });
  }
  bool WaitForMark(int mark, int timeoutMs = 30000) {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
      for (int m : marks_) {
        if (m == mark) return true;
      }
      return false;
    });
  }
  bool WaitForPreempted(int count, int timeoutMs = 30000) {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return preempted_ >= count; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<int> marks_;
  std::vector<std::chrono::steady_clock::time_point> times_;
  int preempted_ = 0;
};

// A gate a listener can be held at until the test opens it.
class Gate {
 public:
  void Wait() {
    std::unique_lock<std::mutex> lock(mu_);
    ++waiting_;
    cv_.notify_all();
    cv_.wait_for(lock, std::chrono::seconds(60), [&] { return open_; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mu_);
    open_ = true;
    cv_.notify_all();
  }
  bool WaitForWaiter(int timeoutMs = 30000) {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return waiting_ > 0; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool open_ = false;
  int waiting_ = 0;
};

}  // namespace zelora::test
