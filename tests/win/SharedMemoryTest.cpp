#include <cstring>
#include <fcntl.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "testsupport/Support.h"
#include "win/memory.h"
#include "win/station.h"
#include "win/sync.h"

using namespace zelora;

namespace {

constexpr DWORD kSize = 128 * 1024;

// The names of the files in the station's volatile folder that belong to mappings.
std::vector<std::string> MappingFiles() {
  std::vector<std::string> names;
  if (DIR* d = opendir(station::VolatileDir().c_str())) {
    while (dirent* e = readdir(d)) {
      if (strncmp(e->d_name, "map-", 4) == 0) names.push_back(e->d_name);
    }
    closedir(d);
  }
  return names;
}

bool AllZero(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) {
    if (b[i]) return false;
  }
  return true;
}

}  // namespace

ZELORA_CHILD(read_and_answer) {
  HANDLE map = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, "Exchange");
  if (!map) return 10;
  auto* p = static_cast<char*>(MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (!p) return 11;
  if (strcmp(p, "from parent") != 0 || p[kSize - 1] != 'P') return 12;
  strcpy(p + 4096, "from child");
  UnmapViewOfFile(p);
  CloseHandle(map);
  return 0;
}

TEST(SharedMemory, WrittenByOneProcessReadByAnother) {
  HANDLE map = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSize, "Exchange");
  ASSERT_TRUE(map);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  auto* p = static_cast<char*>(MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_TRUE(p);
  EXPECT_TRUE(AllZero(p, kSize));
  strcpy(p, "from parent");
  p[kSize - 1] = 'P';
  EXPECT_EQ(test::WaitChild(test::SpawnChild("read_and_answer")), 0);
  EXPECT_STREQ(p + 4096, "from child");

  struct stat st;
  auto files = MappingFiles();
  ASSERT_EQ(files.size(), 1u);
  ASSERT_EQ(stat((station::VolatileDir() + "/" + files[0]).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(UnmapViewOfFile(p));
  EXPECT_TRUE(CloseHandle(map));
  EXPECT_TRUE(MappingFiles().empty());  // gone with its last holder
}

TEST(SharedMemory, SecondCreateOpensTheSameMemory) {
  HANDLE a = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "Local\\Twice");
  ASSERT_TRUE(a);
  HANDLE b = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8192, u"Twice");
  ASSERT_TRUE(b);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  auto* pa = static_cast<char*>(MapViewOfFile(a, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  auto* pb = static_cast<char*>(MapViewOfFile(b, FILE_MAP_READ, 0, 0, 0));
  ASSERT_TRUE(pa && pb);
  EXPECT_NE(pa, pb);
  strcpy(pa, "shared");
  EXPECT_STREQ(pb, "shared");
  // The existing mapping keeps its size: a view past it fails.
  EXPECT_EQ(MapViewOfFile(b, FILE_MAP_READ, 0, 0, 8192), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  UnmapViewOfFile(pa);
  UnmapViewOfFile(pb);
  CloseHandle(a);
  CloseHandle(b);
}

TEST(SharedMemory, FreshAfterEveryHolderClosed) {
  HANDLE map = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "Session");
  auto* p = static_cast<char*>(MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_TRUE(p);
  memset(p, 0x5a, 4096);
  // A view keeps the mapping alive after its handle is closed.
  CloseHandle(map);
  HANDLE reopened = OpenFileMappingA(FILE_MAP_READ, FALSE, "Session");
  ASSERT_TRUE(reopened);
  CloseHandle(reopened);
  UnmapViewOfFile(p);

  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, "Session"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  map = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "Session");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  p = static_cast<char*>(MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_TRUE(p);
  EXPECT_TRUE(AllZero(p, 4096));
  UnmapViewOfFile(p);
  CloseHandle(map);
}

ZELORA_CHILD(write_and_die) {
  // args: name, "wait" to hold the mapping until the parent says so
  HANDLE map = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, args[0].c_str());
  auto* p = static_cast<char*>(MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (!p) _exit(10);
  strcpy(p, "stale secret");
  if (args.size() > 1) {
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, "ChildReady");
    HANDLE proceed = OpenEventA(SYNCHRONIZE, FALSE, "ChildProceed");
    SetEvent(ready);
    WaitForSingleObject(proceed, 60000);
  }
  _exit(0);  // dies holding the mapping
}

TEST(SharedMemory, ContentsOfDeadProcessesDoNotLeak) {
  ASSERT_EQ(test::WaitChild(test::SpawnChild("write_and_die", {"Stale"})), 0);
  ASSERT_EQ(test::WaitChild(test::SpawnChild("write_and_die", {"Stale2"})), 0);
  EXPECT_EQ(MappingFiles().size(), 2u);  // the dead children could not clean up
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, "Stale2"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  HANDLE map = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "Stale");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  auto* p = static_cast<char*>(MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0));
  ASSERT_TRUE(p);
  EXPECT_TRUE(AllZero(p, 4096));
  UnmapViewOfFile(p);
  CloseHandle(map);
}

TEST(SharedMemory, ContentsSurviveTheCreatorsDeathWhileOthersHoldIt) {
  HANDLE ready = CreateEventA(nullptr, FALSE, FALSE, "ChildReady");
  HANDLE proceed = CreateEventA(nullptr, TRUE, FALSE, "ChildProceed");
  pid_t child = test::SpawnChild("write_and_die", {"Held", "wait"});
  ASSERT_EQ(WaitForSingleObject(ready, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
  HANDLE map = OpenFileMappingA(FILE_MAP_READ, FALSE, "Held");
  ASSERT_TRUE(map);
  SetEvent(proceed);
  ASSERT_EQ(test::WaitChild(child), 0);
  HANDLE again = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "Held");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  auto* p = static_cast<char*>(MapViewOfFile(again, FILE_MAP_READ, 0, 0, 0));
  ASSERT_TRUE(p);
  EXPECT_STREQ(p, "stale secret");
  UnmapViewOfFile(p);
  CloseHandle(again);
  CloseHandle(map);
  CloseHandle(ready);
  CloseHandle(proceed);
}

TEST(SharedMemory, ViewsRespectAccessAlignmentAndSize) {
  HANDLE map = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSize, "Views");
  auto* whole = static_cast<char*>(MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_TRUE(whole);
  whole[65536] = 'x';
  auto* second = static_cast<char*>(MapViewOfFile(map, FILE_MAP_READ, 0, 65536, 100));
  ASSERT_TRUE(second);
  EXPECT_EQ(second[0], 'x');

  HANDLE readOnly = OpenFileMappingA(FILE_MAP_READ, FALSE, "Views");
  ASSERT_TRUE(readOnly);
  struct Case {
    HANDLE map;
    DWORD access, offset;
    SIZE_T bytes;
    DWORD error;
  } cases[] = {
      {readOnly, FILE_MAP_WRITE, 0, 0, ERROR_ACCESS_DENIED},
      {readOnly, FILE_MAP_ALL_ACCESS, 0, 0, ERROR_ACCESS_DENIED},
      {map, FILE_MAP_READ, 4096, 0, ERROR_MAPPED_ALIGNMENT},
      {map, FILE_MAP_READ, 0, kSize + 1, ERROR_ACCESS_DENIED},
      {map, FILE_MAP_READ, kSize, 0, ERROR_ACCESS_DENIED},
      {map, FILE_MAP_EXECUTE | FILE_MAP_READ, 0, 0, ERROR_ACCESS_DENIED},
      {reinterpret_cast<HANDLE>(0x4444), FILE_MAP_READ, 0, 0, ERROR_INVALID_HANDLE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "access " << c.access << " offset " << c.offset << " bytes " << c.bytes);
    EXPECT_EQ(MapViewOfFile(c.map, c.access, 0, c.offset, c.bytes), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  void* ro = MapViewOfFile(readOnly, FILE_MAP_READ, 0, 0, 0);
  ASSERT_TRUE(ro);
  EXPECT_EQ(static_cast<char*>(ro)[65536], 'x');

  EXPECT_FALSE(UnmapViewOfFile(second + 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
  EXPECT_TRUE(UnmapViewOfFile(second));
  EXPECT_FALSE(UnmapViewOfFile(second));
  UnmapViewOfFile(ro);
  UnmapViewOfFile(whole);
  CloseHandle(readOnly);
  CloseHandle(map);
}

TEST(SharedMemory, CreateRejectsBadArguments) {
  EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, "Bad"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, 0x40 /* execute */, 0, 4096, "Bad"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Far more than the machine can provide fails now, not later with a fault.
  EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0x10000, 0, "Huge"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_TRUE(MappingFiles().empty());
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, ""), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(SharedMemory, UnnamedMappingIsSharedByItsViewsOnly) {
  HANDLE map = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
  ASSERT_TRUE(map);
  auto* a = static_cast<char*>(MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, 0));
  auto* b = static_cast<char*>(MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0));
  auto* copy = static_cast<char*>(MapViewOfFile(map, FILE_MAP_COPY, 0, 0, 0));
  ASSERT_TRUE(a && b && copy);
  strcpy(a, "one");
  EXPECT_STREQ(b, "one");
  strcpy(copy, "private");  // copy-on-write: not seen by the others
  EXPECT_STREQ(b, "one");
  EXPECT_TRUE(MappingFiles().empty());
  UnmapViewOfFile(a);
  UnmapViewOfFile(b);
  UnmapViewOfFile(copy);
  CloseHandle(map);
}

// Another process of the station may cut or garble the file behind a named mapping or event; the holders
// keep running (the cut part reads as zeroes) and the objects stay usable.
ZELORA_CHILD(cut_file) {
  const int fd = open(args.at(0).c_str(), O_RDWR);
  if (fd < 0) return 1;
  const std::string junk(256, '\xA5');
  const bool ok = ftruncate(fd, 0) == 0 && (args.at(1) != "garble" || pwrite(fd, junk.data(), junk.size(), 0) == 256);
  close(fd);
  return ok ? 0 : 2;
}

TEST(SharedMemory, HoldersSurviveAnotherProcessCuttingTheFile) {
  HANDLE map = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 65536, "CutMap");
  ASSERT_NE(map, nullptr);
  auto* view = static_cast<volatile unsigned char*>(MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, "CutEvent");
  ASSERT_NE(event, nullptr);
  const std::string dir = station::VolatileDir() + "/";
  for (const char* how : {"cut", "garble"}) {
    SCOPED_TRACE(how);
    view[60000] = 7;
    for (const char* kind : {"map", "event"}) {
      const std::string name = station::VolatileName(kind, std::string(kind) == "map" ? "CutMap" : "CutEvent");
      ASSERT_EQ(test::WaitChild(test::SpawnChild("cut_file", {dir + name, how})), 0);
    }
    EXPECT_EQ(view[60000], 0);  // the cut part reads as zeroes, and writing works again
    view[60000] = 9;
    EXPECT_EQ(view[60000], 9);
    struct stat st;
    ASSERT_EQ(stat((dir + station::VolatileName("map", "CutMap")).c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 65536);
    SetEvent(event);
    WaitForSingleObject(event, 0);  // whatever state the garbage gives, the call returns
  }
  UnmapViewOfFile(const_cast<unsigned char*>(view));
  CloseHandle(event);
  CloseHandle(map);
}
