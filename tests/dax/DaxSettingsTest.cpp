// The settings and message store: defaults and range rules, the browser path from the registry, PLAY_RATE
// under the store's lock from two threads, and the 157 messages loaded by number from the resource library
// with placeholders that match the way the component fills each one in.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "dax/model/DaxSettings.h"
#include "testsupport/Support.h"
#include "win/registry.h"

namespace {

constexpr char kAppPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE";

TEST(DaxSettingsTest, DefaultsAndRanges) {
  CDaxSettings s;
  for (long i = 0; i <= 13; ++i) {
    const BYTE expected = (i >= 1 && i <= 12 && i != BLUR_ACTIVE_ELEMENTS && i != TRACK_ACTIVE_ELEMENT) ? 1 : 0;
    EXPECT_EQ(s.GetBool(i), expected) << "bool " << i;
  }
  const long ints[] = {-1, 3, 3, 10, 1033, 1033, 2700, 1, 0, 0, 0, -1};
  for (long i = 0; i <= 11; ++i) EXPECT_EQ(s.GetInt(i), ints[i]) << "int " << i;
  EXPECT_EQ(s.GetString(WORD_DELIMITER_CHARS).View(), u"\t\r\n ");
  for (long i : {0L, 2L, 3L, 10L, 12L}) EXPECT_EQ(s.GetString(i).GetLength(), 0) << "string " << i;
  EXPECT_EQ(s.GetInt(-5), -1);
  EXPECT_EQ(s.GetBool(1000), 0);

  // Outside the range: puts are ignored.
  s.PutInt(11, 5);
  EXPECT_EQ(s.GetInt(11), -1);
  s.PutBool(13, 1);
  s.PutBool(0, 1);
  EXPECT_EQ(s.GetBool(13), 0);
  EXPECT_EQ(s.GetBool(0), 0);
  s.PutString(12, CDaxString(u"x"));
  s.PutString(0, CDaxString(u"x"));
  EXPECT_EQ(s.GetString(12).GetLength(), 0);
  EXPECT_EQ(s.GetString(0).GetLength(), 0);

  // Inside: stored as they come, bounds included, without a check of the value.
  s.PutInt(TABLE_ROWS_THRESHOLD, -7);
  EXPECT_EQ(s.GetInt(TABLE_ROWS_THRESHOLD), -7);
  s.PutBool(CELL_INFO_AFTER, 7);
  EXPECT_EQ(s.GetBool(CELL_INFO_AFTER), 7);
  CDaxString before(u"link: ");
  before.renderStart = 1;
  before.renderEnd = 4;
  s.PutString(LINK_TEXT_BEFORE, before);
  CDaxString got = s.GetString(LINK_TEXT_BEFORE);
  EXPECT_EQ(got.View(), u"link: ");
  EXPECT_EQ(got.renderStart, 1);
  EXPECT_EQ(got.renderEnd, 4);
}

TEST(DaxSettingsTest, MessagesOutsideTheRangeAreEmpty) {
  CDaxSettings s;
  for (long m : {0L, 158L, -1L}) {
    CDaxString t = s.GetMessage(m);
    EXPECT_EQ(t.GetLength(), 0);
    EXPECT_EQ(t.renderEnd, 0);
    s.PutMessage(m, CDaxString(u"ignored"));
    EXPECT_EQ(s.GetMessage(m).GetLength(), 0);
  }
  CDaxString t(u"replaced %s");
  t.renderEnd = 3;
  s.PutMessage(157, t);
  EXPECT_EQ(s.GetMessage(157).View(), u"replaced %s");
  EXPECT_EQ(s.GetMessage(157).renderEnd, 3);
}

void WriteBrowserPath(DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kAppPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, nullptr, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST(DaxSettingsTest, BrowserPathComesFromTheRegistry) {
  EXPECT_EQ(CDaxSettings().GetString(IEXPLORE_PATH).GetLength(), 0);  // a fresh station has no such key

  const char path[] = "C:\\Program Files\\Internet Explorer\\IEXPLORE.EXE";
  WriteBrowserPath(REG_SZ, path, sizeof path);
  EXPECT_EQ(CDaxSettings().GetString(IEXPLORE_PATH).View(), u"C:\\Program Files\\Internet Explorer\\IEXPLORE.EXE");

  // The type is not checked, and data without a terminator is read only as far as it goes.
  const char unterminated[4] = {'a', 'b', 'c', 'd'};
  WriteBrowserPath(REG_BINARY, unterminated, sizeof unterminated);
  EXPECT_EQ(CDaxSettings().GetString(IEXPLORE_PATH).View(), u"abcd");

  // Longer than the 256-byte buffer: the read fails and the path stays empty.
  std::string longPath(300, 'x');
  WriteBrowserPath(REG_SZ, longPath.c_str(), static_cast<DWORD>(longPath.size() + 1));
  EXPECT_EQ(CDaxSettings().GetString(IEXPLORE_PATH).GetLength(), 0);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kAppPath);
}

// Shows which operations take the store's lock.
class LockProbe : public CDaxSettings {
 public:
  CRITICAL_SECTION* Lock() { return &lock_; }
};

// Waits (without a fixed sleep) until another thread is blocked on the section.
bool WaitForWaiter(CRITICAL_SECTION* section) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (section->LockCount < 2) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(DaxSettingsTest, PlayRateIsReadAndWrittenUnderTheLock) {
  LockProbe s;
  EnterCriticalSection(s.Lock());
  // Other settings do not wait for the lock.
  std::thread other([&] { s.PutInt(TABLE_COLUMNS_THRESHOLD, 9); });
  other.join();
  EXPECT_EQ(s.GetInt(TABLE_COLUMNS_THRESHOLD), 9);
  // A put of PLAY_RATE from another thread waits until the lock is left.
  std::atomic<bool> done{false};
  std::thread writer([&] {
    s.PutInt(PLAY_RATE, 1500);
    done = true;
  });
  ASSERT_TRUE(WaitForWaiter(s.Lock()));
  EXPECT_FALSE(done);
  EXPECT_EQ(s.GetInt(PLAY_RATE), 2700);  // the lock is re-entrant for its owner
  LeaveCriticalSection(s.Lock());
  writer.join();
  EXPECT_EQ(s.GetInt(PLAY_RATE), 1500);

  // A get waits too.
  EnterCriticalSection(s.Lock());
  std::atomic<long> seen{0};
  std::thread reader([&] { seen = s.GetInt(PLAY_RATE); });
  ASSERT_TRUE(WaitForWaiter(s.Lock()));
  s.PutInt(PLAY_RATE, 3300);
  LeaveCriticalSection(s.Lock());
  reader.join();
  EXPECT_EQ(seen, 3300);
}

TEST(DaxSettingsTest, PlayRateFromTwoThreads) {
  CDaxSettings s;
  constexpr int kRounds = 20000;
  std::atomic<bool> bad{false};
  std::thread host([&] {
    for (int i = 0; i < kRounds; ++i) s.PutInt(PLAY_RATE, i % 2 ? 1800 : 3600);
  });
  std::thread player([&] {
    for (int i = 0; i < kRounds; ++i) {
      long rate = s.GetInt(PLAY_RATE);
      if (rate != 2700 && rate != 1800 && rate != 3600) bad = true;
    }
  });
  host.join();
  player.join();
  EXPECT_FALSE(bad);
  EXPECT_EQ(s.GetInt(PLAY_RATE), 1800);
}

TEST(DaxSettingsTest, MessageNumbersMapOntoEveryStringOnce) {
  std::set<UINT> strings;
  for (long m = 1; m <= 157; ++m) strings.insert(CDaxSettings::StringIdOfMessage(m));
  EXPECT_EQ(strings.size(), 157u);
  EXPECT_EQ(*strings.begin(), 1u);
  EXPECT_EQ(*strings.rbegin(), 157u);
  struct Case {
    long message;
    UINT string;
  } cases[] = {{1, 2}, {2, 1}, {16, 57}, {21, 17}, {32, 28}, {39, 16}, {49, 46}, {73, 132}, {78, 122},
               {99, 87}, {107, 103}, {127, 119}, {128, 127}, {148, 148}, {149, 149}, {157, 157}};
  for (const auto& c : cases) EXPECT_EQ(CDaxSettings::StringIdOfMessage(c.message), c.string) << c.message;
  EXPECT_EQ(CDaxSettings::StringIdOfMessage(0), 0u);
  EXPECT_EQ(CDaxSettings::StringIdOfMessage(158), 0u);
}

TEST(DaxSettingsTest, MessagesLoadByNumberFromTheResourceLibrary) {
  CDaxSettings s;
  struct Case {
    long message;
    const char16_t* text;
  } cases[] = {
      {1, u"Applet"},
      {2, u"Applet %s"},
      {17, u"Heading level %d"},
      {30, u"%3 text field, %1"},
      {39, u"%1 text field, empty"},
      {73, u"Frame %1"},
      {98, u"Text field"},
      {107, u"Text field, control %1 of the form"},
      {143, u"ruby text %s"},
      {144, u"disabled "},
      {148, u" clickable "},
      {155, u" access key %s"},
      {157, u", collapsed"},
  };
  for (const auto& c : cases) EXPECT_EQ(s.GetMessage(c.message).View(), c.text) << c.message;
  for (long m = 1; m <= 157; ++m) {
    EXPECT_GT(s.GetMessage(m).GetLength(), 0) << m;
    EXPECT_EQ(s.GetMessage(m).renderEnd, 0) << m;
  }
}

// How the component fills each message in:
//   C   the text is used as it stands (or also through FormatMessage without a placeholder): no '%' at all;
//   s, d, ds  Format with these arguments in this order: the text's %s/%d must follow that order;
//   1, 2, 3   FormatMessage with that many texts: only %1 ... %n.
const char* UseOf(long m) {
  auto in = [m](std::initializer_list<long> set) {
    for (long v : set)
      if (v == m) return true;
    return false;
  };
  if (in({2, 4, 5, 18, 19, 20, 53, 54, 78, 108, 131, 137, 138, 139, 140, 143, 155})) return "s";
  if (in({3, 12, 13, 17, 57, 58, 62, 65, 68, 69, 70, 71, 76, 77, 128, 129})) return "d";
  if (m == 15) return "ds";
  if (in({6, 7, 8, 9, 10, 11, 33, 34, 35, 36, 37, 38, 39, 51, 63, 73, 136}) || (m >= 99 && m <= 107)) return "1";
  if (in({50, 64, 74, 89, 109, 110, 118, 119, 130, 132, 133, 134}) || (m >= 79 && m <= 86)) return "2";
  if ((m >= 21 && m <= 32) || m == 87 || m == 88) return "3";
  return "C";
}

// The placeholders of a text: "s"/"d" for sequential ones, digits for numbered ones, "?" for anything else.
std::string Placeholders(std::u16string_view t) {
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != u'%') continue;
    if (i + 1 >= t.size()) {
      out += '?';
      break;
    }
    char16_t c = t[i + 1];
    if (c == u'd' || c == u's') {
      out += static_cast<char>(c);
      ++i;
    } else if (c >= u'1' && c <= u'9' && (i + 2 >= t.size() || t[i + 2] < u'0' || t[i + 2] > u'9')) {
      out += static_cast<char>(c);
      ++i;
      if (t.substr(i + 1, 2) == u"!d") out += '?';  // the component passes texts only
    } else {
      out += '?';
    }
  }
  return out;
}

TEST(DaxSettingsTest, EveryMessageHasThePlaceholdersItsUseFills) {
  CDaxSettings s;
  for (long m = 1; m <= 157; ++m) {
    const std::u16string text = s.GetMessage(m).ToWide();
    const std::string use = UseOf(m), found = Placeholders(text);
    SCOPED_TRACE("message " + std::to_string(m) + ": " + s.GetMessage(m).ToUtf8());
    EXPECT_EQ(found.find('?'), std::string::npos);
    if (use == "C") {
      EXPECT_EQ(found, "");
    } else if (use == "s" || use == "d" || use == "ds") {
      EXPECT_EQ(use.compare(0, found.size(), found), 0) << "sequential arguments out of order";
    } else {
      for (char c : found) EXPECT_TRUE(c >= '1' && c <= use[0]) << "placeholder %" << c;
    }
  }
  // The INPUT forms put the prefix first, so that its length marks where the control's own text starts.
  for (long m = 21; m <= 32; ++m) EXPECT_EQ(s.GetMessage(m).Left(2).View(), u"%3") << m;
  // Messages joined to other text without a separator carry their own blanks.
  for (long m : {144L, 147L, 151L}) EXPECT_EQ(s.GetMessage(m).Right(1).View(), u" ") << m;
  for (long m : {55L, 56L, 57L, 58L, 148L, 155L}) EXPECT_EQ(s.GetMessage(m).Left(1).View(), u" ") << m;
  EXPECT_EQ(s.GetMessage(148).Right(1).View(), u" ");
}

ZELORA_CHILD(SettingsWithoutResources) {
  CDaxSettings s;
  for (long m = 1; m <= 157; ++m)
    if (s.GetMessage(m).GetLength() != 0) return 1;
  return s.GetInt(PLAY_RATE) == 2700 ? 0 : 2;
}

TEST(DaxSettingsTest, WithoutTheResourceLibraryEveryMessageIsEmpty) {
  const std::string empty = zelora::test::TempDir("program");
  const std::string saved = getenv("ZELORA_PROGRAM_DIR") ? getenv("ZELORA_PROGRAM_DIR") : "";
  setenv("ZELORA_PROGRAM_DIR", empty.c_str(), 1);
  pid_t child = zelora::test::SpawnChild("SettingsWithoutResources");
  setenv("ZELORA_PROGRAM_DIR", saved.c_str(), 1);
  EXPECT_EQ(zelora::test::WaitChild(child), 0);
}

}  // namespace
