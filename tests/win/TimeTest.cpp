// Time: the test clock and wrap-safe tick arithmetic, system and file times, date and time pictures.
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>

#include "win/text.h"
#include "win/time.h"

using zelora::win::ManualClock;
using zelora::win::TickElapsed;
using zelora::win::TickReached;
using zelora::win::WideToUtf8;

namespace {

// Deterministic names (C locale) and a fixed time zone with daylight saving, set before first use.
const bool kEnvironment = [] {
  setenv("LC_ALL", "C", 1);
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  return true;
}();

// Installs a manual clock for one test and always restores the real one.
class TestClock : public ::testing::Test {
 protected:
  void SetUp() override { zelora::win::SetClockForTesting(&clock_); }
  void TearDown() override { zelora::win::SetClockForTesting(nullptr); }
  ManualClock clock_{0xFFFFFFFFull - 5};
};

SYSTEMTIME Make(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0) {
  SYSTEMTIME st{};
  st.wYear = y;
  st.wMonth = mo;
  st.wDay = d;
  st.wHour = h;
  st.wMinute = mi;
  st.wSecond = s;
  st.wMilliseconds = ms;
  st.wDayOfWeek = 6;  // deliberately wrong: it must be ignored
  return st;
}

uint64_t Ticks(const FILETIME& ft) { return static_cast<uint64_t>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime; }
FILETIME FromTicks(uint64_t t) { return FILETIME{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)}; }

std::string Date(DWORD flags, const SYSTEMTIME& st, const char16_t* pic) {
  WCHAR buf[128];
  int n = GetDateFormatW(LOCALE_USER_DEFAULT, flags, &st, pic, buf, 128);
  return n ? WideToUtf8(buf) : "<error " + std::to_string(GetLastError()) + ">";
}

std::string Time(DWORD flags, const SYSTEMTIME& st, const char16_t* pic) {
  WCHAR buf[128];
  int n = GetTimeFormatW(LOCALE_USER_DEFAULT, flags, &st, pic, buf, 128);
  return n ? WideToUtf8(buf) : "<error " + std::to_string(GetLastError()) + ">";
}

}  // namespace

TEST_F(TestClock, TickCountsFollowTheManualClockAndWrap) {
  EXPECT_TRUE(kEnvironment);
  DWORD before = GetTickCount();
  EXPECT_EQ(before, 0xFFFFFFFAu);
  DWORD deadline = before + 8;  // wraps past zero
  EXPECT_FALSE(TickReached(GetTickCount(), deadline));
  clock_.Advance(10);
  DWORD after = GetTickCount();
  EXPECT_EQ(after, 4u);
  EXPECT_EQ(TickElapsed(after, before), 10u);
  EXPECT_TRUE(TickReached(after, deadline));
  EXPECT_EQ(GetTickCount64(), 0x100000004ull);
  EXPECT_EQ(zelora::win::ProcessClockMs(), static_cast<int64_t>(0x100000004ll));
  clock_.Set(500);
  EXPECT_EQ(zelora::win::ProcessClockMs(), 500);
  EXPECT_EQ(&zelora::win::ProcessClock(), &clock_);
}

TEST(Clock, RealClocksAreMonotonic) {
  EXPECT_NE(dynamic_cast<const zelora::win::SteadyClock*>(&zelora::win::ProcessClock()), nullptr);
  ULONGLONG t0 = GetTickCount64();
  int64_t p0 = zelora::win::ProcessClockMs();
  LARGE_INTEGER q0, q1, f;
  ASSERT_TRUE(QueryPerformanceCounter(&q0));
  Sleep(2);
  ASSERT_TRUE(QueryPerformanceCounter(&q1));
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  EXPECT_EQ(f.QuadPart, 1000000000LL);
  EXPECT_GE(q1.QuadPart - q0.QuadPart, 2000000LL);  // Sleep really sleeps
  EXPECT_GE(GetTickCount64(), t0);
  EXPECT_GE(zelora::win::ProcessClockMs(), p0);
  EXPECT_GE(p0, 0);
  ULONGLONG wide = GetTickCount64();
  EXPECT_LE(TickElapsed(GetTickCount(), static_cast<DWORD>(wide)), 1000u);
}

TEST(SystemTime, FileTimeConversions) {
  struct Case {
    SYSTEMTIME st;
    uint64_t ticks;
    WORD dayOfWeek;
  } cases[] = {
      {Make(1601, 1, 1), 0, 1},
      {Make(1970, 1, 1), 116444736000000000ull, 4},
      {Make(2000, 2, 29, 12, 34, 56, 789), 125963012967890000ull, 2},
      {Make(2024, 3, 5), 133540704000000000ull, 2},
      {Make(9999, 12, 31, 23, 59, 59, 999), 2650467743999990000ull, 5},
  };
  for (const Case& c : cases) {
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft)) << c.st.wYear;
    EXPECT_EQ(Ticks(ft), c.ticks) << c.st.wYear;
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    SYSTEMTIME expected = c.st;
    expected.wDayOfWeek = c.dayOfWeek;
    EXPECT_EQ(memcmp(&back, &expected, sizeof back), 0) << c.st.wYear;
  }
  for (SYSTEMTIME bad : {Make(1600, 12, 31), Make(2023, 2, 29), Make(2100, 2, 29), Make(2024, 13, 1), Make(2024, 4, 31),
                         Make(2024, 1, 1, 24), Make(2024, 1, 1, 0, 60), Make(2024, 1, 1, 0, 0, 0, 1000)}) {
    FILETIME ft;
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft)) << bad.wYear << "-" << bad.wMonth << "-" << bad.wDay;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  SYSTEMTIME leap = Make(2024, 2, 29);
  FILETIME ft;
  EXPECT_TRUE(SystemTimeToFileTime(&leap, &ft));
  FILETIME tooBig = FromTicks(0x8000000000000000ull);
  SYSTEMTIME st;
  EXPECT_FALSE(FileTimeToSystemTime(&tooBig, &st));
}

TEST(SystemTime, CurrentTimeAndLocalOffsets) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  int64_t unixSeconds = static_cast<int64_t>(Ticks(now) / 10000000ull) - 11644473600LL;
  EXPECT_LE(std::llabs(unixSeconds - static_cast<int64_t>(time(nullptr))), 5);
  SYSTEMTIME utc, local;
  GetSystemTime(&utc);
  GetLocalTime(&local);
  EXPECT_GE(utc.wYear, 2024);
  EXPECT_LT(local.wHour, 24);

  // Each instant gets the offset in effect at that instant: +1 h in winter, +2 h in summer.
  for (auto [month, offsetHours] : {std::pair{1, 1}, std::pair{7, 2}}) {
    SYSTEMTIME noon = Make(2024, static_cast<WORD>(month), 15, 12);
    FILETIME ft, localFt;
    ASSERT_TRUE(SystemTimeToFileTime(&noon, &ft));
    ASSERT_TRUE(FileTimeToLocalFileTime(&ft, &localFt));
    EXPECT_EQ(Ticks(localFt) - Ticks(ft), static_cast<uint64_t>(offsetHours) * 3600 * 10000000ull) << month;
  }
}

TEST(DateFormat, Pictures) {
  const SYSTEMTIME st = Make(2024, 3, 5, 14, 7, 9);
  const SYSTEMTIME y2005 = Make(2005, 11, 20);
  struct Case {
    std::string actual;
    const char* expected;
  } cases[] = {
      {Date(0, st, u"d dd ddd dddd"), "5 05 Tue Tuesday"},
      {Date(0, st, u"M MM MMM MMMM"), "3 03 Mar March"},
      {Date(0, st, u"y yy yyyy yyyyy"), "24 24 2024 2024"},
      {Date(0, y2005, u"y/yy/ddd"), "5/05/Sun"},
      {Date(0, st, u"dd.MM.yyyy"), "05.03.2024"},
      {Date(0, st, u"'Today is' dddd', the' d"), "Today is Tuesday, the 5"},
      {Date(0, st, u"'It''s' d'"), "It's 5"},
      {Date(0, st, u"gg yyyy hh:mm"), " 2024 hh:mm"},  // time letters are plain text in a date
      {Date(0, st, nullptr), "3/5/2024"},
      {Date(DATE_SHORTDATE, st, nullptr), "3/5/2024"},
      {Date(DATE_LONGDATE, st, nullptr), "Tuesday, March 5, 2024"},
      {Date(DATE_YEARMONTH, st, nullptr), "March 2024"},
      {Date(DATE_LONGDATE, st, u"d"), "<error 1004>"},
      {Date(DATE_LONGDATE | DATE_SHORTDATE, st, nullptr), "<error 1004>"},
      {Date(0, Make(2023, 2, 29), u"d"), "<error 87>"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(TimeFormat, PicturesAndFlags) {
  const SYSTEMTIME afternoon = Make(2024, 3, 5, 14, 7, 9);
  struct Case {
    std::string actual;
    const char* expected;
  } cases[] = {
      {Time(0, afternoon, nullptr), "2:07:09 PM"},
      {Time(0, afternoon, u"hh:mm:ss t"), "02:07:09 P"},
      {Time(0, afternoon, u"H:m:s|HH"), "14:7:9|14"},
      {Time(0, afternoon, u"'at' h 'o''clock'"), "at 2 o'clock"},
      {Time(0, afternoon, u"d/M/y h"), "d/M/y 2"},  // date letters are plain text in a time
      {Time(TIME_NOSECONDS, afternoon, nullptr), "2:07 PM"},
      {Time(TIME_NOMINUTESORSECONDS, afternoon, nullptr), "2 PM"},
      {Time(TIME_NOTIMEMARKER, afternoon, nullptr), "2:07:09"},
      {Time(TIME_FORCE24HOURFORMAT, afternoon, nullptr), "14:07:09 PM"},
      {Time(TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER | TIME_NOSECONDS, afternoon, nullptr), "14:07"},
      {Time(TIME_NOSECONDS, afternoon, u"tt hh:mm:ss"), "PM 02:07"},
      {Time(TIME_NOTIMEMARKER, afternoon, u"tt hh:mm"), "02:07"},
      {Time(0, Make(2024, 1, 1, 0, 5), u"h:mm tt"), "12:05 AM"},
      {Time(0, Make(2024, 1, 1, 12, 0), u"h:mm tt"), "12:00 PM"},
      {Time(0, Make(2024, 1, 1, 24, 0), nullptr), "<error 87>"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(DateFormat, BufferConventionsAndAnsiForms) {
  const SYSTEMTIME st = Make(2024, 3, 5, 14, 7, 9);
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &st, nullptr, nullptr, 0), 23);
  WCHAR small[10];
  SetLastError(0);
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &st, nullptr, small, 10), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  char a[32];
  EXPECT_EQ(GetDateFormatA(LOCALE_INVARIANT, 0, &st, "ddd',' d MMM yyyy", a, sizeof a), 16);
  EXPECT_STREQ(a, "Tue, 5 Mar 2024");
  EXPECT_EQ(GetTimeFormat(LOCALE_USER_DEFAULT, 0, &st, "HH'h'mm", a, sizeof a), 6);
  EXPECT_STREQ(a, "14h07");
  EXPECT_EQ(GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, a, 0), 11);
  // The current date, when none is given, is today's.
  SYSTEMTIME today;
  GetLocalTime(&today);
  char expected[16], actual[16];
  GetDateFormatA(LOCALE_USER_DEFAULT, 0, &today, "yyyyMMdd", expected, sizeof expected);
  GetDateFormatA(LOCALE_USER_DEFAULT, 0, nullptr, "yyyyMMdd", actual, sizeof actual);
  EXPECT_STREQ(actual, expected);
}

TEST(DateFormat, PicturesFromLocaleFormats) {
  struct Case {
    const char16_t* strftime;
    const char16_t* picture;
  } cases[] = {
      {u"%d.%m.%Y", u"dd.MM.yyyy"},
      {u"%Y\u5E74%m\u6708%d\u65E5", u"yyyy\u5E74MM\u6708dd\u65E5"},
      {u"%a %e %b %y", u"ddd d MMM yy"},
      {u"%H h %M", u"HH' h 'mm"},
      {u"%I:%M:%S %p", u"hh:mm:ss tt"},
      {u"%T %Z", u"HH:mm:ss "},
      {u"%Ey it's", u"yy' it''s'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WideToUtf8(zelora::win::PictureFromStrftime(c.strftime)), WideToUtf8(c.picture)) << WideToUtf8(c.strftime);
  }
}
