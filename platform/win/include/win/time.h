// Time: tick counts, the clock abstraction tests drive, system and file times, performance counters, and
// date and time formatting for the user's locale.
//
// Where Linux differs, this layer decides:
// - Clocks. GetTickCount/GetTickCount64 are milliseconds of the monotonic clock (CLOCK_MONOTONIC: they never
//   jump with the wall clock; unlike the platform they do not advance while the machine is suspended).
//   GetTickCount is the low 32 bits and wraps every 49.7 days; compare tick values only by unsigned
//   subtraction (TickElapsed, TickReached), never by `<`.
//   Where the system's code measured time slices with the C run-time processor clock (clock(), which on its
//   platform was wall-clock milliseconds since the process started), it calls ProcessClockMs() instead:
//   monotonic milliseconds since the process first asked for the time. (clock() on Linux counts processor
//   time, which stands still while a program waits, so it cannot be used for that.)
//   All three read the process clock: the real monotonic clock, or the clock installed by
//   SetClockForTesting. A test installs a ManualClock and advances it instead of sleeping; GetTickCount,
//   GetTickCount64 and ProcessClockMs then follow it exactly (ProcessClockMs gives its NowMs()). Sleep always
//   really sleeps, and QueryPerformanceCounter, GetSystemTime and GetLocalTime always read the real clocks.
//
// - FileTimeToLocalFileTime applies the time-zone offset in effect at that instant (the platform applied the
//   current offset, which put times from the other half of the year an hour off across daylight saving).
//
// - Date and time formatting (GetDateFormat, GetTimeFormat) uses the process locale for LC_TIME: the first
//   non-empty of LC_ALL, LC_TIME and LANG, read once; an unknown or uninstalled locale falls back to "C".
//   Day names, month names (genitive forms where a picture has a day, nominative ones where it has none) and
//   AM/PM come from the C library's locale data. Every LCID (LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT, a
//   specific language) formats in that one locale, except LOCALE_INVARIANT, which uses "C".
//   Default pictures: for C, POSIX and English (US) locales those of the platform's US English
//   (short "M/d/yyyy", long "dddd, MMMM d, yyyy", year-month "MMMM yyyy", time "h:mm:ss tt"); for other
//   locales the short date and the time come from the locale's D_FMT and T_FMT, and the long date puts the
//   weekday and the month name in the order of the short date.
//   TIME_NOSECONDS, TIME_NOMINUTESORSECONDS and TIME_NOTIMEMARKER also apply to a picture the caller gives,
//   removing the element and the separator before it; TIME_FORCE24HOURFORMAT turns h into H (a tt in the
//   picture still prints).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

#ifndef ERROR_INVALID_FLAGS
#define ERROR_INVALID_FLAGS 1004L
#endif

#ifndef LOCALE_USER_DEFAULT
#define LOCALE_INVARIANT 0x007F
#define LOCALE_NEUTRAL 0x0000
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_NOUSEROVERRIDE 0x80000000
#endif

#define DATE_SHORTDATE 0x00000001
#define DATE_LONGDATE 0x00000002
#define DATE_USE_ALT_CALENDAR 0x00000004
#define DATE_YEARMONTH 0x00000008
#define DATE_LTRREADING 0x00000010
#define DATE_RTLREADING 0x00000020

#define TIME_NOMINUTESORSECONDS 0x00000001
#define TIME_NOSECONDS 0x00000002
#define TIME_NOTIMEMARKER 0x00000004
#define TIME_FORCE24HOURFORMAT 0x00000008

namespace zelora::win {

// A source of monotonic milliseconds.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t NowMs() const = 0;
};

// The real monotonic clock (milliseconds of CLOCK_MONOTONIC).
class SteadyClock final : public Clock {
 public:
  uint64_t NowMs() const override;
};

// A clock that only moves when told to. Thread-safe.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(uint64_t startMs = 0) : now_(startMs) {}
  uint64_t NowMs() const override { return now_.load(std::memory_order_acquire); }
  void Advance(uint64_t ms) { now_.fetch_add(ms, std::memory_order_acq_rel); }
  void Set(uint64_t ms) { now_.store(ms, std::memory_order_release); }

 private:
  std::atomic<uint64_t> now_;
};

// The process clock: the clock set by SetClockForTesting, else the real SteadyClock.
const Clock& ProcessClock();
// Installs a clock for the whole process (null restores the real one). The clock must outlive its use.
void SetClockForTesting(const Clock* clock);

// Monotonic milliseconds for code that measured time slices with the C run-time clock(): milliseconds since
// the process first called it; under a test clock, the test clock's NowMs().
int64_t ProcessClockMs();

// Wrap-safe arithmetic on 32-bit tick counts.
inline DWORD TickElapsed(DWORD now, DWORD then) { return now - then; }
// True when `now` is at or after `deadline`, for deadlines less than 2^31 ms (24.8 days) away.
inline bool TickReached(DWORD now, DWORD deadline) { return static_cast<int32_t>(now - deadline) >= 0; }

// The date or time picture equivalent to a strftime format (u"%d.%m.%Y" -> u"dd.MM.yyyy"; literal text
// with letters is quoted). Exposed so that locale-derived pictures can be tested where few locales are installed.
std::u16string PictureFromStrftime(std::u16string_view format);

}  // namespace zelora::win

DWORD GetTickCount();
ULONGLONG GetTickCount64();
void Sleep(DWORD milliseconds);

void GetSystemTime(LPSYSTEMTIME systemTime);
void GetLocalTime(LPSYSTEMTIME systemTime);
void GetSystemTimeAsFileTime(LPFILETIME fileTime);
// FALSE with ERROR_INVALID_PARAMETER for an out-of-range field (years 1601-30827; wDayOfWeek is ignored and
// filled in by FileTimeToSystemTime) or a file time of 0x8000000000000000 and above.
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime);
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime);
// Nanoseconds of the monotonic clock; the frequency is 1,000,000,000.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// The platform's conventions: a null date or time is the current local time; a null format uses the
// picture the flags choose; the result counts the terminating NUL; cchDate/cchTime 0 returns the size
// needed; too small a buffer gives 0 and ERROR_INSUFFICIENT_BUFFER; a format together with DATE_SHORTDATE,
// DATE_LONGDATE or DATE_YEARMONTH, or two of those together, gives ERROR_INVALID_FLAGS; an invalid date or
// time ERROR_INVALID_PARAMETER. The day of the week is computed from the date (wDayOfWeek is ignored).
// Date pictures: d dd ddd dddd, M MM MMM MMMM, y yy yyyy (yyy and longer runs are yyyy), g gg (the era,
// printed as nothing); time pictures: h hh H HH m mm s ss t tt. Text between single quotes is literal
// ('' is a quote); every other character is copied.
int GetDateFormatA(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCSTR format, LPSTR dateStr, int cchDate);
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR dateStr, int cchDate);
int GetTimeFormatA(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCSTR format, LPSTR timeStr, int cchTime);
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR timeStr, int cchTime);
inline int GetDateFormat(LCID l, DWORD f, const SYSTEMTIME* d, LPCSTR fmt, LPSTR out, int cch) {
  return GetDateFormatA(l, f, d, fmt, out, cch);
}
inline int GetDateFormat(LCID l, DWORD f, const SYSTEMTIME* d, LPCWSTR fmt, LPWSTR out, int cch) {
  return GetDateFormatW(l, f, d, fmt, out, cch);
}
inline int GetTimeFormat(LCID l, DWORD f, const SYSTEMTIME* t, LPCSTR fmt, LPSTR out, int cch) {
  return GetTimeFormatA(l, f, t, fmt, out, cch);
}
inline int GetTimeFormat(LCID l, DWORD f, const SYSTEMTIME* t, LPCWSTR fmt, LPWSTR out, int cch) {
  return GetTimeFormatW(l, f, t, fmt, out, cch);
}

ZELORA_API_END
