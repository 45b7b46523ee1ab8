// Small helpers of the window layer: thread and process ids, handle values, case folding, text copies, the
// clock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "win/types.h"
#include "win/user.h"

namespace zelora::win::user {

pid_t CurrentPid();  // getpid() without a system call each time
pid_t CurrentTid();
uint64_t ProcessStartTime(pid_t pid);  // 0 when the process does not exist
bool ProcessAlive(pid_t pid, uint64_t startTime);
// The same for a process asked about again and again (a window's, a hook's, the foreground's): its start time is
// read from /proc once, and then a pidfd (which no later process can take over) tells it with one call. Without
// pidfds it is looked at most every 100 ms per process.
bool ProcessAliveCached(pid_t pid, uint64_t startTime);
pid_t ProcessOfThread(pid_t tid);  // the process a thread belongs to; 0 when there is no such thread
inline uint32_t HandleValue(HWND h) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h)); }
inline HWND MakeHwnd(uint32_t v) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(v)); }
// Case folding used for class names and registered messages: ASCII, Latin-1, Greek and Cyrillic.
char16_t FoldChar(char16_t c);
std::u16string Fold(std::u16string_view s);
bool EqualNoCase(std::u16string_view a, std::u16string_view b);
std::u16string FromAnsi(const char* s);
std::u16string FromWide(const char16_t* s);
// Copies `text` into a caller's buffer of `size` units (NUL-terminated, cut to fit). Returns units copied.
int CopyOut(std::u16string_view text, LPWSTR buffer, int size);
int CopyOut(std::u16string_view text, LPSTR buffer, int size);
DWORD TickNow32();

// The handle of the desktop window (never a directory slot).
constexpr uint32_t kDesktopHandle = 0x0008;

}  // namespace zelora::win::user
