#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testsupport/Support.h"
#include "win/handles.h"
#include "win/station.h"

using namespace zelora;

TEST(Station, FoldersFollowTheNamedStation) {
  EXPECT_EQ(station::StationDir(), test::StationDir());
  EXPECT_EQ(station::DataDir(), test::StationDir() + "/data");
  EXPECT_EQ(station::ProgramDir(), test::ProgramDir());
  struct stat st;
  ASSERT_EQ(stat(station::VolatileDir().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(station::Digest().size(), 16u);
}

// The volatile folder is made when a named object first needs it: a process that only resolves its station's
// folders (the build's step that reads the voice it made) leaves nothing in /dev/shm.
TEST(Station, VolatileFolderIsMadeAtItsFirstUse) {
  const std::string st = test::TempDir("volatile") + "/station";
  const test::StationForgottenAtEnd forget{st};
  EXPECT_EXIT(
      {
        setenv("ZELORA_STATION", st.c_str(), 1);
        station::ResetForTesting();
        const std::string shm = "/dev/shm/zelora-" + std::to_string(getuid()) + "-" + station::Digest();
        struct stat s;
        const bool before = stat(shm.c_str(), &s) == 0;
        const bool made = station::VolatileDir() == shm && stat(shm.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
        fprintf(stderr, "before %d, made %d\n", before, made);
        _exit(0);
      },
      testing::ExitedWithCode(0), "before 0, made 1");
}

TEST(Station, VolatileNamesAreSafeAndDistinct) {
  EXPECT_EQ(station::VolatileName("mutex", "TOVHookMutex"), "mutex-TOVHookMutex");
  EXPECT_EQ(station::VolatileName("map", "Local\\a/b c"), "map-Local_5ca_2fb_20c");
  EXPECT_NE(station::VolatileName("map", "a/b"), station::VolatileName("map", "a_2fb"));
  std::string longName(400, 'x');
  EXPECT_LE(station::VolatileName("map", longName).size(), 200u);
  EXPECT_NE(station::VolatileName("map", longName), station::VolatileName("map", longName + "y"));
}

namespace {
struct Dummy : win::KernelObject {
  const char* Kind() const override { return "dummy"; }
};
}  // namespace

TEST(Handles, CloseOnceThenInvalid) {
  HANDLE h = win::InsertHandle(std::make_shared<Dummy>());
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(win::LookupHandleAs<Dummy>(h));
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(0x12345)));
}

// ---------------------------------------------------------------------------------------------------------
// Trust: a station that another user owns or may write is refused, naming the path, before anything is made.

namespace {

constexpr uid_t kOtherUser = 65534;  // nobody

// Whether this process may give files away (only the superuser may), so that wrong owners can be set up.
bool CanChown() { return geteuid() == 0; }

// Points this process at `station` and asks for the named folder; the process ends if the station is refused.
void UseStation(const std::string& station, const char* which) {
  setenv("ZELORA_STATION", station.c_str(), 1);
  station::ResetForTesting();
  const std::string& dir = std::string(which) == "volatile" ? station::VolatileDir() : station::StationDir();
  fprintf(stderr, "accepted %s\n", dir.c_str());
  _exit(0);
}

std::string Listing(const std::string& dir) {
  std::string out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) out += e.path().filename().string() + " ";
  return out;
}

}  // namespace

TEST(StationTrust, ForeignOrOpenFoldersAndFilesAreRefusedWithTheirPath) {
  struct Case {
    const char* what;
    const char* target;  // relative to the station; "" is the station itself, ".." the folder above it
    bool chownOther;
    mode_t mode;         // 0 keeps the mode
    bool file;           // made as a file (else a folder)
    const char* reason;
  } cases[] = {
      {"station of another user", "", true, 0, false, "belongs to another user"},
      {"station open to all", "", false, 0777, false, "writable by other users"},
      {"station open to its group", "", false, 0770, false, "writable by other users"},
      {"folder above open to all", "..", false, 0777, false, "above it is writable by other users"},
      {"run folder of another user", "run", true, 0700, false, "belongs to another user"},
      {"data folder open to all", "data", false, 0777, false, "writable by other users"},
      {"registry anyone may write", "registry.db", false, 0666, true, "writable by other users"},
      {"registry log of another user", "registry.db-wal", true, 0600, true, "belongs to another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.chownOther && !CanChown()) {
      fprintf(stderr, "skipped \"%s\": giving a file to another user needs the superuser\n", c.what);
      continue;
    }
    const std::string above = test::TempDir("trust");
    chmod(above.c_str(), 0700);
    const std::string st = above + "/station";
    ASSERT_EQ(mkdir(st.c_str(), 0700), 0);
    const std::string target = std::string(c.target) == ".." ? above : std::string(c.target).empty()
                                                                          ? st
                                                                          : st + "/" + c.target;
    if (c.file) {
      ASSERT_TRUE(std::ofstream(target).good());
    } else if (target != st && target != above) {
      ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    }
    if (c.mode) {
      ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
    }
    if (c.chownOther) {
      ASSERT_EQ(chown(target.c_str(), kOtherUser, static_cast<gid_t>(-1)), 0);
    }
    const std::string before = Listing(st);
    const std::string named = target == above ? st : target;
    EXPECT_EXIT(UseStation(st, "station"), testing::ExitedWithCode(station::kRefusedExitCode),
                "refusing the station: " + named + ": .*" + c.reason);
    EXPECT_EQ(Listing(st), before) << "the refused station was changed";
  }
}

TEST(StationTrust, VolatileFolderIsCheckedAtEveryUse) {
  const std::string vol = station::VolatileDir();
  EXPECT_EXIT(
      {
        chmod(vol.c_str(), 0777);  // as if another user had made the folder again after it vanished
        station::VolatileDir();
        _exit(0);
      },
      testing::ExitedWithCode(station::kRefusedExitCode),
      "refusing the station: " + vol + ": it is writable by other users");
  chmod(vol.c_str(), 0700);
}

TEST(StationTrust, PrivateStationBelowSharedStickyFolderIsAccepted) {
  const std::string st = test::TempDir("trust") + "/station";
  const test::StationForgottenAtEnd forget{st};
  EXPECT_EXIT(UseStation(st, "volatile"), testing::ExitedWithCode(0), "accepted");
}

TEST(StationTrust, HookLibrariesMustBeBeyondOtherUsersReach) {
  const std::string dir = test::TempDir("libs");
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  auto make = [&](const std::string& sub, mode_t dirMode, mode_t fileMode) {
    const std::string folder = dir + "/" + sub;
    mkdir(folder.c_str(), 0755);
    const std::string lib = folder + "/hook.so";
    std::ofstream(lib) << "x";
    chmod(lib.c_str(), fileMode);
    chmod(folder.c_str(), dirMode);
    return lib;
  };
  EXPECT_EQ(station::UntrustedReason(make("good", 0755, 0644), station::Trust::kLibrary), "");
  EXPECT_THAT(station::UntrustedReason(make("open", 01777, 0644), station::Trust::kLibrary),
              testing::HasSubstr("which other users may write"));
  EXPECT_THAT(station::UntrustedReason(make("writable", 0755, 0666), station::Trust::kLibrary),
              testing::HasSubstr("writable by other users"));
  if (CanChown()) {
    const std::string lib = make("foreign", 0755, 0644);
    ASSERT_EQ(chown(lib.c_str(), kOtherUser, static_cast<gid_t>(-1)), 0);
    EXPECT_THAT(station::UntrustedReason(lib, station::Trust::kLibrary), testing::HasSubstr("another user"));
  } else {
    fprintf(stderr, "skipped the foreign owner: giving a file to another user needs the superuser\n");
  }
  EXPECT_EQ(station::UntrustedReason(dir + "/missing.so", station::Trust::kLibrary), "it does not exist");
}

TEST(StationTrust, StationMayBeReachedThroughOurLinkButItsFilesMayNotBeLinks) {
  const std::string above = test::TempDir("trust");
  const std::string real = above + "/real", link = above + "/link";
  ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  const test::StationForgottenAtEnd forget{real};
  EXPECT_EXIT(UseStation(link, "station"), testing::ExitedWithCode(0), "accepted " + real);
  ASSERT_EQ(symlink((above + "/elsewhere.db").c_str(), (real + "/registry.db").c_str()), 0);
  EXPECT_EXIT(UseStation(link, "station"), testing::ExitedWithCode(station::kRefusedExitCode),
              "refusing the station: " + real + "/registry.db: it is a symbolic link");
  EXPECT_EQ(unlink((real + "/registry.db").c_str()), 0);  // the station is accepted again when it is forgotten
}
