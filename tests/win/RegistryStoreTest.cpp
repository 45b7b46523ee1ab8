// The registry's database between processes and on disk: concurrent writers, persistence, reads kept in memory
// against other processes' writes, keys deleted by another process, waiting for another writer, and damaged or
// unreadable files.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "testsupport/Support.h"
#include <cstdio>

#include "win/registry.h"

using namespace zelora;

namespace {

LONG SetDword(HKEY k, const char* name, DWORD v) {
  return RegSetValueExA(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
}

LONG GetDword(HKEY k, const char* name, DWORD* v) {
  DWORD type = 0, size = sizeof *v;
  LONG e = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(v), &size);
  if (e == ERROR_SUCCESS && (type != REG_DWORD || size != sizeof *v)) return ERROR_INVALID_DATA;
  return e;
}

HKEY CreateKey(const char* path) {
  HKEY k = nullptr;
  LONG e = RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
  if (e != ERROR_SUCCESS) fprintf(stderr, "creating %s failed: %ld\n", path, static_cast<long>(e));
  return e == ERROR_SUCCESS ? k : nullptr;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

constexpr char kConcurrency[] = "Software\\StoreTest\\Concurrency";

// Writes `count` values of its own and increments the shared counter as many times. The counter's
// read-modify-write spans two calls, so it is made atomic with a file lock, as the system would with a mutex.
ZELORA_CHILD(writer) {
  const std::string id = args.at(0);
  const int count = std::stoi(args.at(1));
  int lock = open(args.at(2).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  HKEY k = CreateKey(kConcurrency);
  if (lock < 0 || !k) return 10;
  for (int i = 0; i < count; ++i) {
    if (SetDword(k, ("p" + id + "_" + std::to_string(i)).c_str(), static_cast<DWORD>(i * 7)) != ERROR_SUCCESS)
      return 11;
    if (flock(lock, LOCK_EX) != 0) return 12;
    DWORD counter = 0;
    LONG e = GetDword(k, "counter", &counter);
    if (e != ERROR_SUCCESS && e != ERROR_FILE_NOT_FOUND) return 13;
    if (SetDword(k, "counter", counter + 1) != ERROR_SUCCESS) return 14;
    flock(lock, LOCK_UN);
  }
  RegCloseKey(k);
  return 0;
}

TEST(RegistryStore, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kCount = 300;
  const std::string lock = test::StationDir() + "/counter.lock";
  pid_t a = test::SpawnChild("writer", {"1", std::to_string(kCount), lock});
  pid_t b = test::SpawnChild("writer", {"2", std::to_string(kCount), lock});
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_EQ(test::WaitChild(a, 180000), 0);
  EXPECT_EQ(test::WaitChild(b, 180000), 0);

  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kConcurrency, 0, KEY_READ, &k), ERROR_SUCCESS);
  int missing = 0;
  for (const char* id : {"1", "2"}) {
    for (int i = 0; i < kCount; ++i) {
      DWORD v = 0;
      if (GetDword(k, (std::string("p") + id + "_" + std::to_string(i)).c_str(), &v) != ERROR_SUCCESS ||
          v != static_cast<DWORD>(i * 7))
        ++missing;
    }
  }
  EXPECT_EQ(missing, 0);
  DWORD counter = 0, values = 0;
  EXPECT_EQ(GetDword(k, "counter", &counter), ERROR_SUCCESS);
  EXPECT_EQ(counter, 2u * kCount);
  ASSERT_EQ(RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(values, 2u * kCount + 1);
  RegCloseKey(k);
}

TEST(RegistryStore, ThreadsShareTheProcessConnection) {
  constexpr int kThreads = 4, kCount = 150;
  HKEY k = CreateKey("Software\\StoreTest\\Threads");
  ASSERT_NE(k, nullptr);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      HKEY own = CreateKey(("Software\\StoreTest\\Threads\\T" + std::to_string(t)).c_str());
      for (int i = 0; i < kCount; ++i) {
        const std::string name = "t" + std::to_string(t) + "_" + std::to_string(i);
        DWORD v = 0;
        if (SetDword(k, name.c_str(), static_cast<DWORD>(i)) != ERROR_SUCCESS ||
            GetDword(k, name.c_str(), &v) != ERROR_SUCCESS || v != static_cast<DWORD>(i) ||
            SetDword(own, "last", static_cast<DWORD>(i)) != ERROR_SUCCESS)
          ++failures;
      }
      RegCloseKey(own);
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  DWORD values = 0, subKeys = 0;
  ASSERT_EQ(RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(values, static_cast<DWORD>(kThreads * kCount));
  EXPECT_EQ(subKeys, static_cast<DWORD>(kThreads));
  RegCloseKey(k);
}

constexpr char kPersist[] = "Software\\StoreTest\\Persist";

ZELORA_CHILD(persist) {
  std::u16string text;
  DWORD number = 0;
  if (win::RegistryReadString(HKEY_CURRENT_USER, u"Software\\StoreTest\\Persist", u"FromParent", &text) != 0 ||
      text != u"héllo")
    return 20;
  HKEY k = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kPersist, 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return 21;
  if (GetDword(k, "number", &number) != ERROR_SUCCESS || number != 1234) return 22;
  if (SetDword(k, "FromChild", 99) != ERROR_SUCCESS) return 23;
  RegCloseKey(k);
  return 0;
}

TEST(RegistryStore, ValuesPersistAndOtherProcessesSeeThem) {
  HKEY k = CreateKey(kPersist);
  ASSERT_NE(k, nullptr);
  ASSERT_EQ(win::RegistryWriteString(HKEY_CURRENT_USER, u"Software\\StoreTest\\Persist", u"FromParent", u"héllo"),
            ERROR_SUCCESS);
  ASSERT_EQ(SetDword(k, "Number", 1234), ERROR_SUCCESS);
  pid_t child = test::SpawnChild("persist");
  ASSERT_EQ(test::WaitChild(child, 120000), 0);
  DWORD v = 0;
  EXPECT_EQ(GetDword(k, "fromchild", &v), ERROR_SUCCESS);  // seen through this process's open connection
  EXPECT_EQ(v, 99u);
  win::CloseRegistryConnection();
  v = 0;
  EXPECT_EQ(GetDword(k, "FROMCHILD", &v), ERROR_SUCCESS);  // and after reopening; the handle stays valid
  EXPECT_EQ(v, 99u);
  ASSERT_EQ(SetDword(k, "after", 1), ERROR_SUCCESS);
  RegCloseKey(k);

  // The file is private to the user, and so are the log files beside it.
  struct stat st;
  ASSERT_EQ(stat(win::RegistryDatabasePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(win::RegistryDatabasePath(), test::StationDir() + "/registry.db");
  ASSERT_EQ(stat((win::RegistryDatabasePath() + "-wal").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

ZELORA_CHILD(deleter) { return RegDeleteTreeA(HKEY_CURRENT_USER, args.at(0).c_str()) == ERROR_SUCCESS ? 0 : 30; }

TEST(RegistryStore, KeyDeletedByAnotherProcess) {
  HKEY k = CreateKey("Software\\StoreTest\\Doomed\\Child");
  ASSERT_NE(k, nullptr);
  ASSERT_EQ(SetDword(k, "v", 1), ERROR_SUCCESS);
  ASSERT_EQ(test::WaitChild(test::SpawnChild("deleter", {"Software\\StoreTest\\Doomed"}), 120000), 0);
  DWORD v = 0;
  EXPECT_EQ(GetDword(k, "v", &v), ERROR_KEY_DELETED);
  EXPECT_EQ(SetDword(k, "v", 2), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  HKEY again = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\StoreTest\\Doomed", 0, KEY_READ, &again),
            ERROR_FILE_NOT_FOUND);
}

// What one process read and keeps must never outlive another process's write: each case is read here (so
// that it is kept), changed by a child, and read again once the child has returned.
constexpr char kKept[] = "Software\\StoreTest\\Kept";

ZELORA_CHILD(changer) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kKept, 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return 40;
  if (SetDword(k, "changed", 2) != ERROR_SUCCESS || SetDword(k, "added", 3) != ERROR_SUCCESS ||
      RegDeleteValueA(k, "removed") != ERROR_SUCCESS)
    return 41;
  RegCloseKey(k);
  HKEY made = CreateKey("Software\\StoreTest\\Kept\\Made");
  if (!made || RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\StoreTest\\Kept\\Gone") != ERROR_SUCCESS) return 42;
  RegCloseKey(made);
  return 0;
}

TEST(RegistryStore, ReadsKeptByAProcessSeeTheNextWriteOfAnother) {
  HKEY k = CreateKey(kKept);
  HKEY gone = CreateKey("Software\\StoreTest\\Kept\\Gone");
  ASSERT_TRUE(k && gone);
  ASSERT_EQ(SetDword(k, "changed", 1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(k, "removed", 1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(gone, "inside", 1), ERROR_SUCCESS);
  struct Case {
    const char* what;
    std::function<LONG()> read;
    LONG before, after;
  } cases[] = {
      {"a value changed", [&] { DWORD v = 0; LONG e = GetDword(k, "changed", &v); return e ? e : LONG(v); }, 1, 2},
      {"a value added", [&] { DWORD v = 0; LONG e = GetDword(k, "added", &v); return e ? e : LONG(v); },
       ERROR_FILE_NOT_FOUND, 3},
      {"a value removed", [&] { DWORD v = 0; return GetDword(k, "removed", &v); }, ERROR_SUCCESS,
       ERROR_FILE_NOT_FOUND},
      {"a key made",
       [] {
         HKEY r = nullptr;
         LONG e = RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\StoreTest\\Kept\\Made", 0, KEY_READ, &r);
         if (r) RegCloseKey(r);
         return e;
       },
       ERROR_FILE_NOT_FOUND, ERROR_SUCCESS},
      {"a key deleted",
       [] {
         HKEY r = nullptr;
         LONG e = RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\StoreTest\\Kept\\Gone", 0, KEY_READ, &r);
         if (r) RegCloseKey(r);
         return e;
       },
       ERROR_SUCCESS, ERROR_FILE_NOT_FOUND},
      {"a value of a deleted key", [&] { DWORD v = 0; return GetDword(gone, "inside", &v); }, ERROR_SUCCESS,
       ERROR_KEY_DELETED},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.read(), c.before) << c.what;  // kept after the first
  }
  ASSERT_EQ(test::WaitChild(test::SpawnChild("changer"), 120000), 0);
  for (const Case& c : cases) EXPECT_EQ(c.read(), c.after) << c.what;
  RegCloseKey(gone);
  RegCloseKey(k);
}

// Counts up a value, and after each write has returned tells the count through a shared page.
ZELORA_CHILD(counter) {
  const int count = std::stoi(args.at(1));
  int fd = open(args.at(0).c_str(), O_RDWR | O_CLOEXEC);
  void* page = fd < 0 ? MAP_FAILED : mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  HKEY k = CreateKey("Software\\StoreTest\\Counted");
  if (page == MAP_FAILED || !k) return 50;
  std::atomic_ref<uint32_t> told(*static_cast<uint32_t*>(page));
  for (int i = 1; i <= count; ++i) {
    if (SetDword(k, "n", static_cast<DWORD>(i)) != ERROR_SUCCESS) return 51;
    told.store(static_cast<uint32_t>(i));
  }
  RegCloseKey(k);
  return 0;
}

// Reads that race another process's writes: a read that starts after a write has returned (the count it told
// was seen first) never answers with an older value, and what this process keeps never goes back in time.
TEST(RegistryStore, AReadAfterAnotherProcessCommittedNeverAnswersOlder) {
  constexpr int kCount = 400;
  HKEY k = CreateKey("Software\\StoreTest\\Counted");
  ASSERT_NE(k, nullptr);
  ASSERT_EQ(SetDword(k, "n", 0), ERROR_SUCCESS);
  const std::string pagePath = test::StationDir() + "/counted.page";
  int fd = open(pagePath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 4096), 0);
  void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ASSERT_NE(page, MAP_FAILED);
  std::atomic_ref<uint32_t> told(*static_cast<uint32_t*>(page));
  pid_t child = test::SpawnChild("counter", {pagePath, std::to_string(kCount)});
  ASSERT_GT(child, 0);
  int older = 0, backwards = 0;
  DWORD last = 0;
  for (;;) {
    const uint32_t seen = told.load();
    DWORD v = 0;
    ASSERT_EQ(GetDword(k, "n", &v), ERROR_SUCCESS);
    if (v < seen) ++older;
    if (v < last) ++backwards;
    last = v;
    if (seen == kCount) break;
    if (waitpid(child, nullptr, WNOHANG) == child) {
      child = 0;
      if (told.load() != kCount) break;
    }
  }
  if (child > 0) {
    EXPECT_EQ(test::WaitChild(child, 120000), 0);
  }
  EXPECT_EQ(told.load(), static_cast<uint32_t>(kCount));
  EXPECT_EQ(older, 0);
  EXPECT_EQ(backwards, 0);
  munmap(page, 4096);
  close(fd);
  RegCloseKey(k);
}

// Another writer holds the database's write lock (a raw connection inside BEGIN IMMEDIATE) until released.
class Holder {
 public:
  Holder() {
    thread_ = std::thread([this] {
      sqlite3* db = nullptr;
      bool ok = sqlite3_open(win::RegistryDatabasePath().c_str(), &db) == SQLITE_OK &&
                sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
      locked_.set_value(ok);
      release_.get_future().wait();
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(db);
    });
  }
  ~Holder() {
    Release();
    thread_.join();
  }
  bool Locked() { return locked_.get_future().get(); }
  void Release() {
    if (!released_.exchange(true)) release_.set_value();
  }

 private:
  std::promise<bool> locked_;
  std::promise<void> release_;
  std::atomic<bool> released_{false};
  std::thread thread_;
};

TEST(RegistryStore, WritesWaitForAnotherWriterUpToTheBusyTimeout) {
  HKEY k = CreateKey("Software\\StoreTest\\Busy");
  ASSERT_NE(k, nullptr);
  {
    // Released while the write waits: the write goes through.
    Holder holder;
    ASSERT_TRUE(holder.Locked());
    auto write = std::async(std::launch::async, [&] { return SetDword(k, "waited", 1); });
    EXPECT_EQ(write.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    holder.Release();
    EXPECT_EQ(write.get(), ERROR_SUCCESS);
  }
  {
    // Held past the timeout: the write fails plainly and changes nothing.
    win::SetRegistryBusyTimeout(100);
    Holder holder;
    ASSERT_TRUE(holder.Locked());
    EXPECT_EQ(SetDword(k, "gaveUp", 1), ERROR_BUSY);
    DWORD v = 0;
    EXPECT_EQ(GetDword(k, "waited", &v), ERROR_SUCCESS);  // reading is not blocked by the writer
    holder.Release();
    win::SetRegistryBusyTimeout(10000);
  }
  DWORD v = 0;
  EXPECT_EQ(GetDword(k, "gaveUp", &v), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetDword(k, "waited", &v), ERROR_SUCCESS);
  RegCloseKey(k);
}

// Damaged files: every call fails with a clear code, nothing crashes, the file is left as it was, and the
// registry works again once the file is repaired.
TEST(RegistryStore, DamagedOrUnreadableDatabase) {
  HKEY k = CreateKey("Software\\StoreTest\\Damage");
  ASSERT_NE(k, nullptr);
  const std::string filler(300, 'f');
  for (int i = 0; i < 200; ++i) {  // enough to span many pages
    std::string name = "v" + std::to_string(i);
    ASSERT_EQ(RegSetValueExA(k, name.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(filler.data()), 300),
              ERROR_SUCCESS);
  }
  win::CloseRegistryConnection();
  const std::string path = win::RegistryDatabasePath();
  const std::string good = ReadFile(path);
  ASSERT_GT(good.size(), 16384u);

  std::string garbage(8192, '\0');
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919 + 13) % 251);
  std::string scribbled = good;
  for (size_t i = 4096 + 100; i < scribbled.size() - 100; i += 4096) scribbled.replace(i, 64, 64, '\x5A');
  std::string foreign;
  {
    const std::string other = test::TempDir("foreign") + "/other.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    foreign = ReadFile(other);
  }
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<LONG> codes;
  } cases[] = {
      {"garbage", garbage, {ERROR_BADDB}},
      {"header only", good.substr(0, 100), {ERROR_BADDB, ERROR_REGISTRY_CORRUPT}},
      {"first page only", good.substr(0, 4096), {ERROR_REGISTRY_CORRUPT}},
      {"truncated to half", good.substr(0, good.size() / 2), {ERROR_REGISTRY_CORRUPT}},
      {"last page cut", good.substr(0, good.size() - 1000), {ERROR_REGISTRY_CORRUPT}},
      {"pages scribbled", scribbled, {ERROR_REGISTRY_CORRUPT}},
      {"another program's database", foreign, {ERROR_BADDB}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(path, c.bytes);
    HKEY r = nullptr;
    DWORD v = 0, size = 0;
    const std::vector<LONG> results = {
        RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\StoreTest\\Damage", 0, KEY_READ, &r),
        RegQueryValueExA(k, "v1", nullptr, nullptr, nullptr, &size),
        SetDword(k, "new", 1),
        RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\StoreTest\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &r,
                        nullptr),
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\StoreTest\\Damage"),
        win::RegistryReadDword(u"HKCU\\Software\\StoreTest\\Damage", u"v1", &v),
    };
    for (LONG e : results) EXPECT_NE(std::find(c.codes.begin(), c.codes.end(), e), c.codes.end()) << e;
    EXPECT_TRUE(ReadFile(path) == c.bytes) << "the damaged file was changed";
    win::CloseRegistryConnection();
  }

  if (geteuid() != 0) {  // the superuser reads every file
    WriteFile(path, good);
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(k, "v1", nullptr, nullptr, nullptr, &size), ERROR_CANTOPEN);
    chmod(path.c_str(), 0600);
  }

  WriteFile(path, good);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(k, "v199", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 300u);
  EXPECT_EQ(SetDword(k, "new", 1), ERROR_SUCCESS);
  RegCloseKey(k);
}

// A damaged database, or one that is no registry at all, is set aside whole when a program asks for it, and a new
// registry begins in its place; a sound one, and one of a newer format, stay where they are.
TEST(RegistryStore, ADamagedDatabaseIsSetAsideWholeOnRequest) {
  HKEY k = CreateKey("Software\\StoreTest\\Aside");
  ASSERT_NE(k, nullptr);
  const std::string filler(300, 'f');
  for (int i = 0; i < 100; ++i)
    RegSetValueExA(k, ("v" + std::to_string(i)).c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(filler.data()), 300);
  RegCloseKey(k);
  win::CloseRegistryConnection();
  const std::string path = win::RegistryDatabasePath();
  const std::string good = ReadFile(path);
  std::string newer;
  {
    const std::string other = test::TempDir("newer") + "/registry.db";
    WriteFile(other, good);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    newer = ReadFile(other);
  }
  const struct {
    const char* what;
    std::string bytes;
    bool setAside;
    LONG code;
  } cases[] = {
      {"garbage", std::string(8192, '\x5A'), true, ERROR_SUCCESS},
      {"truncated to half", good.substr(0, good.size() / 2), true, ERROR_SUCCESS},
      {"sound", good, false, ERROR_SUCCESS},
      {"a newer format", newer, false, ERROR_BADDB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(path, c.bytes);
    std::string aside = "unchanged";
    EXPECT_EQ(win::SetDamagedRegistryAside(&aside), c.code);
    if (c.setAside) {
      EXPECT_EQ(aside.rfind(path + ".damaged-", 0), 0u) << aside;
      EXPECT_TRUE(ReadFile(aside) == c.bytes) << "the damaged file was changed";
      HKEY fresh = CreateKey("Software\\StoreTest\\Fresh");  // a new, empty registry
      ASSERT_NE(fresh, nullptr);
      DWORD v = 0;
      EXPECT_EQ(SetDword(fresh, "new", 1), ERROR_SUCCESS);
      EXPECT_EQ(RegQueryValueExA(fresh, "v1", nullptr, nullptr, nullptr, &v), ERROR_FILE_NOT_FOUND);
      RegCloseKey(fresh);
      unlink(aside.c_str());
    } else {
      EXPECT_EQ(aside, "");
      EXPECT_TRUE(ReadFile(path) == c.bytes) << "a sound or newer file was set aside or changed";
    }
    win::CloseRegistryConnection();
    for (const char* end : {"", "-wal", "-shm"}) unlink((path + end).c_str());
  }
}

}  // namespace

// An empty or missing database whose log still holds commits is not a new registry: every call fails, naming
// the file, and both files stay as they are. Only when neither holds anything is a new registry laid out.
TEST(RegistryStore, EmptyDatabaseWithLiveLogIsRefusedAndLeftAlone) {
  HKEY k = CreateKey("Software\\StoreTest\\Empty");
  ASSERT_NE(k, nullptr);
  const std::string path = win::RegistryDatabasePath();
  const std::string wal = path + "-wal";
  // A second connection keeps the log from being folded into the database when the registry lets go.
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "SELECT count(*) FROM keys", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_EQ(SetDword(k, "kept", 7), ERROR_SUCCESS);
  win::CloseRegistryConnection();
  const std::string logBytes = ReadFile(wal);
  ASSERT_FALSE(logBytes.empty());
  const std::string dbBytes = ReadFile(path);
  sqlite3_close(holder);

  for (bool missing : {false, true}) {
    SCOPED_TRACE(missing ? "database missing" : "database empty");
    if (missing) unlink(path.c_str());
    else WriteFile(path, "");
    WriteFile(wal, logBytes);
    DWORD v = 0;
    EXPECT_EQ(GetDword(k, "kept", &v), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(SetDword(k, "new", 1), ERROR_REGISTRY_CORRUPT);
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st) == 0, !missing);
    if (!missing) {
      EXPECT_EQ(st.st_size, 0);
    }
    EXPECT_TRUE(ReadFile(wal) == logBytes) << "the log was changed";
    win::CloseRegistryConnection();
  }

  // With the database back, the log's commits are there.
  WriteFile(path, dbBytes);
  DWORD v = 0;
  EXPECT_EQ(GetDword(k, "kept", &v), ERROR_SUCCESS);
  EXPECT_EQ(v, 7u);
  win::CloseRegistryConnection();

  // Both empty: a new registry.
  WriteFile(path, "");
  WriteFile(wal, "");
  HKEY fresh = CreateKey("Software\\StoreTest\\Fresh");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(SetDword(fresh, "x", 1), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(fresh, "x", &v), ERROR_SUCCESS);
  RegCloseKey(fresh);
  RegCloseKey(k);
}
