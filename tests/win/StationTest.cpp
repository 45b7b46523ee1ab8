#include <gtest/gtest.h>
#include <sys/stat.h>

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
