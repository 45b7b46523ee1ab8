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
std::string gStation;
bool gOwnsStation = false;

void RemoveStation() {
  if (!gOwnsStation) return;
  std::error_code ec;
  const std::string vol = zelora::station::VolatileDir();
  if (vol.rfind("/dev/shm/", 0) == 0) std::filesystem::remove_all(vol, ec);
  std::filesystem::remove_all(gStation, ec);
}
}  // namespace

std::string StationDir() { return gStation; }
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
  std::string dir = gStation + "/" + hint + "-" + std::to_string(++counter);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace zelora::test

int main(int argc, char** argv) {
  using namespace zelora::test;
  // A child run: the station and program folder come from the parent's environment.
  if (argc >= 3 && strcmp(argv[1], "--zelora-child") == 0) {
    auto it = Children().find(argv[2]);
    if (it == Children().end()) return 99;
    gStation = getenv("ZELORA_STATION") ? getenv("ZELORA_STATION") : "";
    std::vector<std::string> args(argv + 3, argv + argc);
    return it->second(args);
  }
  std::string base = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
  std::string templ = base + "/zelora-test-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) {
    perror("mkdtemp");
    return 2;
  }
  gStation = buf.data();
  gOwnsStation = true;
  setenv("ZELORA_STATION", gStation.c_str(), 1);
  setenv("ZELORA_PROGRAM_DIR", ZELORA_BUILD_PROGRAM_DIR, 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("ZELORA_AUDIO_DEVICE", "none", 0);  // tests never play through a real sound card
  zelora::station::ResetForTesting();
  atexit(RemoveStation);
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
