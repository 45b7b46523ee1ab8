// System and local time, and conversions between SYSTEMTIME and FILETIME (100 ns units since 1601-01-01 UTC).
#include <ctime>
#include <time.h>

#include "Calendar.h"
#include "win/time.h"

namespace {

using namespace zelora::win::detail;

constexpr int64_t kUnixEpochIn1601Seconds = 11644473600LL;
constexpr uint64_t kTicksPerSecond = 10000000ULL;

uint64_t ToTicks(const FILETIME& ft) {
  return static_cast<uint64_t>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
}

void FromTicks(uint64_t ticks, FILETIME& ft) {
  ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

void Fill(const tm& t, long nanos, SYSTEMTIME& st) {
  st.wYear = static_cast<WORD>(t.tm_year + 1900);
  st.wMonth = static_cast<WORD>(t.tm_mon + 1);
  st.wDayOfWeek = static_cast<WORD>(t.tm_wday);
  st.wDay = static_cast<WORD>(t.tm_mday);
  st.wHour = static_cast<WORD>(t.tm_hour);
  st.wMinute = static_cast<WORD>(t.tm_min);
  st.wSecond = static_cast<WORD>(t.tm_sec > 59 ? 59 : t.tm_sec);  // a leap second reads as :59
  st.wMilliseconds = static_cast<WORD>(nanos / 1000000);
}

}  // namespace

void GetSystemTime(LPSYSTEMTIME systemTime) {
  if (!systemTime) return;
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm t;
  gmtime_r(&ts.tv_sec, &t);
  Fill(t, ts.tv_nsec, *systemTime);
}

void GetLocalTime(LPSYSTEMTIME systemTime) {
  if (!systemTime) return;
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm t;
  localtime_r(&ts.tv_sec, &t);
  Fill(t, ts.tv_nsec, *systemTime);
}

void GetSystemTimeAsFileTime(LPFILETIME fileTime) {
  if (!fileTime) return;
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  uint64_t ticks = static_cast<uint64_t>(ts.tv_sec + kUnixEpochIn1601Seconds) * kTicksPerSecond +
                   static_cast<uint64_t>(ts.tv_nsec) / 100;
  FromTicks(ticks, *fileTime);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime) {
  if (!systemTime || !fileTime || !ValidDate(*systemTime) || !ValidTime(*systemTime)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const SYSTEMTIME& st = *systemTime;
  int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) - DaysFromCivil(1601, 1, 1);
  uint64_t seconds = static_cast<uint64_t>(days) * 86400 + st.wHour * 3600u + st.wMinute * 60u + st.wSecond;
  FromTicks(seconds * kTicksPerSecond + st.wMilliseconds * 10000ull, *fileTime);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime) {
  if (!fileTime || !systemTime || (fileTime->dwHighDateTime & 0x80000000u)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint64_t ticks = ToTicks(*fileTime);
  uint64_t seconds = ticks / kTicksPerSecond;
  int64_t days = static_cast<int64_t>(seconds / 86400) + DaysFromCivil(1601, 1, 1);
  uint64_t secOfDay = seconds % 86400;
  int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  if (y > 30827) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SYSTEMTIME& st = *systemTime;
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(m);
  st.wDay = static_cast<WORD>(d);
  st.wDayOfWeek = static_cast<WORD>(DayOfWeek(days));
  st.wHour = static_cast<WORD>(secOfDay / 3600);
  st.wMinute = static_cast<WORD>(secOfDay / 60 % 60);
  st.wSecond = static_cast<WORD>(secOfDay % 60);
  st.wMilliseconds = static_cast<WORD>(ticks % kTicksPerSecond / 10000);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime) {
  if (!fileTime || !localFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint64_t ticks = ToTicks(*fileTime);
  int64_t unixSeconds = static_cast<int64_t>(ticks / kTicksPerSecond) - kUnixEpochIn1601Seconds;
  time_t tt = static_cast<time_t>(unixSeconds);
  tm t;
  long offset = 0;
  if (localtime_r(&tt, &t)) offset = t.tm_gmtoff;
  int64_t shifted = static_cast<int64_t>(ticks) + static_cast<int64_t>(offset) * static_cast<int64_t>(kTicksPerSecond);
  FromTicks(static_cast<uint64_t>(shifted < 0 ? 0 : shifted), *localFileTime);
  return TRUE;
}
