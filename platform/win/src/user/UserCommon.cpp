// Small helpers of the window layer: process and thread ids, case folding, text copies, the clock.
#include <atomic>
#include <chrono>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

#include "UserCommon.h"
#include "win/process.h"
#include "win/text.h"

namespace zelora::win::user {
namespace {
std::atomic<Clock> gClock{nullptr};
}

pid_t CurrentPid() { return static_cast<pid_t>(GetCurrentProcessId()); }

pid_t CurrentTid() {
  static thread_local pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
  return tid;
}

char16_t FoldChar(char16_t c) {
  if (c >= u'a' && c <= u'z') return c - 32;
  if (c < 0xE0) return c;
  if (c <= 0xFE && c != 0xF7) return c - 32;                       // Latin-1 small letters
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;       // Greek
  if (c >= 0x430 && c <= 0x44F) return c - 32;                     // Cyrillic
  if (c >= 0x450 && c <= 0x45F) return c - 80;                     // Cyrillic with marks
  if (c >= 0x100 && c <= 0x17F && (c & 1) && c != 0x131) return c - 1;  // Latin Extended-A pairs
  return c;
}

std::u16string Fold(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) c = FoldChar(c);
  return out;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && FoldChar(a[i]) != FoldChar(b[i])) return false;
  }
  return true;
}

std::u16string FromAnsi(const char* s) { return s ? AnsiToWide(s) : std::u16string(); }

std::u16string FromWide(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

int CopyOut(std::u16string_view text, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n * sizeof(char16_t));
  buffer[n] = 0;
  return static_cast<int>(n);
}

int CopyOut(std::u16string_view text, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::string a = WideToAnsi(text);
  size_t n = std::min(a.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, a.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

void SetClockForTesting(Clock clock) { gClock.store(clock); }

uint64_t Now() {
  if (Clock c = gClock.load()) return c();
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

DWORD TickNow32() { return static_cast<DWORD>(Now()); }

}  // namespace zelora::win::user
