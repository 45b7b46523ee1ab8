#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <chrono>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include "testsupport/Support.h"
#include "win/station.h"
#include "win/user.h"

namespace zelora::test {

std::map<std::string, ChildMain>& Children() {
  static std::map<std::string, ChildMain> children;
  return children;
}

bool RegisterChild(const char* name, ChildMain main) {
  Children()[name] = main;
  return true;
}

namespace {
// The station of this process. A function's own static: the station is made before the program's static
// objects are constructed (see below), and a global string would be set up again after that.
std::string& Station() {
  static std::string station;
  return station;
}
bool gOwnsStation = false;

void RemoveStation() {
  if (!gOwnsStation) return;
  std::error_code ec;
  const std::string vol = zelora::station::VolatileDir();
  if (vol.rfind("/dev/shm/", 0) == 0) std::filesystem::remove_all(vol, ec);
  std::filesystem::remove_all(Station(), ec);
}

bool IsChildRun(int argc, char** argv) { return argc >= 3 && strcmp(argv[1], "--zelora-child") == 0; }

// A test program's fresh station, made before any static object of the program is constructed: the code
// under test may reach the station from a static initializer (a message registered at file scope), which
// would otherwise open the default station of whoever runs the tests. A child run keeps its parent's.
__attribute__((constructor(101))) void MakeStation(int argc, char** argv, char**) {
  if (IsChildRun(argc, argv)) return;
  std::string base = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
  std::string templ = base + "/zelora-test-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) {
    perror("mkdtemp");
    _exit(2);
  }
  Station() = buf.data();
  gOwnsStation = true;
  setenv("ZELORA_STATION", Station().c_str(), 1);
  setenv("ZELORA_PROGRAM_DIR", ZELORA_BUILD_PROGRAM_DIR, 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("ZELORA_AUDIO_DEVICE", "none", 0);  // tests never play through a real sound card
  // A desktop session has a runtime folder; without one, Qt makes /tmp/runtime-<user>, which nobody removes.
  if (!getenv("XDG_RUNTIME_DIR")) {
    const std::string runtime = Station() + "/runtime";
    if (mkdir(runtime.c_str(), 0700) == 0) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  atexit(RemoveStation);
}
}  // namespace

std::string StationDir() { return Station(); }
std::string Fixture(const std::string& name) { return std::string(ZELORA_FIXTURES_DIR) + "/" + name; }
std::string ProgramDir() { return ZELORA_BUILD_PROGRAM_DIR; }

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool WaitFor(const std::function<bool()>& done, int seconds) { return WaitFor(done, std::chrono::seconds(seconds)); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void DispatchPending() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

std::string TempDir(const std::string& hint) {
  static int counter = 0;
  std::string dir = Station() + "/" + hint + "-" + std::to_string(++counter);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace zelora::test

int main(int argc, char** argv) {
  using namespace zelora::test;
  // A child run: the station and program folder come from the parent's environment.
  if (IsChildRun(argc, argv)) {
    auto it = Children().find(argv[2]);
    if (it == Children().end()) return 99;
    Station() = getenv("ZELORA_STATION") ? getenv("ZELORA_STATION") : "";
    std::vector<std::string> args(argv + 3, argv + argc);
    return it->second(args);
  }
  zelora::station::ResetForTesting();
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
