// Test support: every test process runs in a fresh temporary station (ZELORA_STATION), removed when the
// process ends, with ZELORA_PROGRAM_DIR pointing at the built program folder.
//
// Several tests need more than one process. A test program can register child entry points with
// ZELORA_CHILD(name) and start copies of itself that run them; children inherit the station, so they see the
// same registry, named objects and windows.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zelora::test {

// The station folder of this test process.
std::string StationDir();
// A path inside tests/fixtures of the source tree.
std::string Fixture(const std::string& name);
// The built program folder (build/zelora).
std::string ProgramDir();
// A fresh empty folder inside the station, for files a test writes.
std::string TempDir(const std::string& hint = "tmp");
// Removes the volatile folder of another station that the test made (with forget_station): it lies outside the
// station's folder and would outlive it. Call it once no program uses that station any more.
void ForgetStation(const std::string& station);
// Forgets a station when the scope ends, however it ends (a failed ASSERT returns early).
struct StationForgottenAtEnd {
  std::string station;
  ~StationForgottenAtEnd() { ForgetStation(station); }
};

// Asks `done` every 10 ms until it answers true (true) or `timeout` (or `seconds`) has passed (false).
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20));
bool WaitFor(const std::function<bool()>& done, int seconds);

// The whole content of a file; empty when it cannot be read.
std::string ReadAll(const std::string& path);

// Hands every message waiting in the calling thread's queue of the window layer to its window.
void DispatchPending();

using ChildMain = int (*)(const std::vector<std::string>& args);
bool RegisterChild(const char* name, ChildMain main);

// Starts this test program again running the named child with the given arguments. Returns the pid.
pid_t SpawnChild(const std::string& name, const std::vector<std::string>& args = {});
// Waits for a child and returns its exit code (128 + signal when killed); -1 on timeout (the child is then
// killed).
int WaitChild(pid_t pid, int timeoutMs = 60000);

// The path of a program found through PATH; empty when there is none.
std::string FindProgram(const std::string& name);

}  // namespace zelora::test

#define ZELORA_CHILD(name)                                                                         \
  static int zeloraChild_##name(const std::vector<std::string>& args);                            \
  static const bool zeloraChildRegistered_##name = ::zelora::test::RegisterChild(#name, zeloraChild_##name); \
  static int zeloraChild_##name([[maybe_unused]] const std::vector<std::string>& args)
