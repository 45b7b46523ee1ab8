// The station's clipboard: text kept as UTF-16 in a file of the volatile folder, replaced whole under the
// station's lock; CF_TEXT and CF_OEMTEXT are converted with the reading process's code page.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "UserCommon.h"
#include "UserStation.h"
#include "win/clipboard.h"
#include "win/files.h"
#include "win/memory.h"
#include "win/station.h"
#include "win/text.h"

using namespace zelora::win;
using namespace zelora::win::user;

namespace {

constexpr size_t kMaxClipboardBytes = 64u << 20;

std::string DataPath() { return zelora::station::VolatileDir() + "/" + zelora::station::VolatileName("user", "clipboard"); }

bool ReadText(std::u16string* out) {
  int fd = OpenRegularFile(DataPath(), O_RDONLY);
  if (fd < 0) return false;
  std::string bytes;
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0 && bytes.size() < kMaxClipboardBytes) bytes.append(buf, static_cast<size_t>(n));
  close(fd);
  out->assign(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
  return true;
}

bool WriteText(const std::u16string& text) {
  const std::string path = DataPath();
  const std::string tmp = path + ".new";
  int fd = OpenRegularFile(tmp, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) return false;
  const char* p = reinterpret_cast<const char*>(text.data());
  size_t left = text.size() * 2;
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n <= 0) {
      close(fd);
      unlink(tmp.c_str());
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  close(fd);
  return rename(tmp.c_str(), path.c_str()) == 0;
}

// This thread's side of an open clipboard: blocks handed out or handed over, freed when it closes.
struct OpenState {
  static OpenState& The();

  std::mutex mutex;
  std::vector<HGLOBAL> blocks;
  bool textSet = false;  // text was set since the clipboard was opened; told to the listener on close
  std::u16string text;
};
OpenState& OpenState::The() {
  static OpenState* s = new OpenState;
  return *s;
}

std::atomic<zelora::win::user::ClipboardTextListener> gTextListener{nullptr};

void FreeBlocks() {
  std::vector<HGLOBAL> blocks;
  {
    std::lock_guard<std::mutex> lock(OpenState::The().mutex);
    blocks.swap(OpenState::The().blocks);
  }
  for (HGLOBAL b : blocks) GlobalFree(b);
}

bool OpenedByMe(const UserStation::ClipboardState& s) { return s.openPid == CurrentPid() && s.openTid == CurrentTid(); }

bool IsText(UINT format) { return format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT; }

}  // namespace

BOOL OpenClipboard(HWND owner) {
  BOOL ok = FALSE, fresh = FALSE;
  UserStation::The().WithClipboard([&](UserStation::ClipboardState& s) {
    if (s.openPid && !OpenedByMe(s)) return;
    fresh = !s.openPid;
    s.openPid = CurrentPid();
    s.openTid = CurrentTid();
    s.openHwnd = owner;
    ok = TRUE;
  });
  if (!ok) SetLastError(ERROR_ACCESS_DENIED);
  if (fresh) {  // nothing left over from an opener of this process that never closed it
    std::lock_guard<std::mutex> lock(OpenState::The().mutex);
    OpenState::The().textSet = false;
    OpenState::The().text.clear();
  }
  return ok;
}

BOOL CloseClipboard() {
  BOOL ok = FALSE;
  UserStation::The().WithClipboard([&](UserStation::ClipboardState& s) {
    if (!OpenedByMe(s)) return;
    s.openPid = 0;
    s.openTid = 0;
    s.openHwnd = nullptr;
    ok = TRUE;
  });
  if (!ok) return SetLastError(ERROR_CLIPBOARD_NOT_OPEN), FALSE;
  FreeBlocks();
  bool textSet;
  std::u16string text;
  {
    std::lock_guard<std::mutex> lock(OpenState::The().mutex);
    textSet = OpenState::The().textSet;
    OpenState::The().textSet = false;
    text.swap(OpenState::The().text);
  }
  if (textSet)
    if (auto listener = gTextListener.load()) listener(text);
  return TRUE;
}

BOOL EmptyClipboard() {
  BOOL ok = FALSE;
  UserStation::The().WithClipboard([&](UserStation::ClipboardState& s) {
    if (!OpenedByMe(s)) return;
    unlink(DataPath().c_str());
    s.formats = 0;
    s.owner = s.openHwnd;
    ++s.sequence;
    ok = TRUE;
  });
  if (!ok) SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
  return ok;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  if (!IsText(format) || !data) return SetLastError(ERROR_NOT_SUPPORTED), nullptr;
  const SIZE_T size = GlobalSize(data);
  const void* p = GlobalLock(data);
  if (!p) return SetLastError(ERROR_INVALID_HANDLE), nullptr;
  std::u16string text;
  if (format == CF_UNICODETEXT) {
    const auto* w = static_cast<const char16_t*>(p);
    size_t n = 0;
    while (n < size / 2 && w[n]) ++n;
    text.assign(w, n);
  } else {
    const auto* a = static_cast<const char*>(p);
    text = AnsiToWide(std::string_view(a, strnlen(a, size)));
  }
  GlobalUnlock(data);
  bool ok = false;
  UserStation::The().WithClipboard([&](UserStation::ClipboardState& s) {
    if (!OpenedByMe(s)) return;
    if (!WriteText(text)) return;
    s.formats = 1;
    ++s.sequence;
    ok = true;
  });
  if (!ok) return SetLastError(ERROR_CLIPBOARD_NOT_OPEN), nullptr;
  // The clipboard owns the block now; the caller may read it until the clipboard closes.
  std::lock_guard<std::mutex> lock(OpenState::The().mutex);
  OpenState::The().blocks.push_back(data);
  OpenState::The().textSet = true;
  OpenState::The().text = std::move(text);
  return data;
}

HANDLE GetClipboardData(UINT format) {
  if (!IsText(format)) return SetLastError(ERROR_NOT_FOUND), nullptr;
  bool ok = false, present = false;
  std::u16string text;
  UserStation::The().WithClipboard([&](UserStation::ClipboardState& s) {
    if (!OpenedByMe(s)) return;
    ok = true;
    present = s.formats != 0 && ReadText(&text);
  });
  if (!ok) return SetLastError(ERROR_CLIPBOARD_NOT_OPEN), nullptr;
  if (!present) return SetLastError(ERROR_NOT_FOUND), nullptr;
  HGLOBAL block;
  if (format == CF_UNICODETEXT) {
    block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * 2);
    if (!block) return nullptr;
    auto* w = static_cast<char16_t*>(GlobalLock(block));
    std::memcpy(w, text.data(), text.size() * 2);
    w[text.size()] = 0;
  } else {
    std::string a = WideToAnsi(text);
    block = GlobalAlloc(GMEM_MOVEABLE, a.size() + 1);
    if (!block) return nullptr;
    auto* c = static_cast<char*>(GlobalLock(block));
    std::memcpy(c, a.c_str(), a.size() + 1);
  }
  GlobalUnlock(block);
  std::lock_guard<std::mutex> lock(OpenState::The().mutex);
  OpenState::The().blocks.push_back(block);
  return block;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  bool any = false;
  UserStation::The().WithClipboard([&](UserStation::ClipboardState& s) { any = s.formats != 0; });
  return any && IsText(format);
}

int CountClipboardFormats() { return IsClipboardFormatAvailable(CF_TEXT) ? 3 : 0; }

UINT EnumClipboardFormats(UINT format) {
  if (!IsClipboardFormatAvailable(CF_TEXT)) return 0;
  switch (format) {
    case 0: return CF_UNICODETEXT;
    case CF_UNICODETEXT: return CF_TEXT;
    case CF_TEXT: return CF_OEMTEXT;
    default: return 0;
  }
}

HWND GetClipboardOwner() {
  HWND owner = nullptr;
  UserStation::The().WithClipboard([&](UserStation::ClipboardState& s) { owner = s.owner; });
  return IsWindow(owner) ? owner : nullptr;
}

HWND GetOpenClipboardWindow() {
  HWND open = nullptr;
  UserStation::The().WithClipboard([&](UserStation::ClipboardState& s) { open = s.openPid ? s.openHwnd : nullptr; });
  return open;
}

DWORD GetClipboardSequenceNumber() {
  DWORD seq = 0;
  UserStation::The().WithClipboard([&](UserStation::ClipboardState& s) { seq = s.sequence; });
  return seq;
}

namespace zelora::win::user {
void SetClipboardTextListener(ClipboardTextListener listener) { gTextListener.store(listener); }
}  // namespace zelora::win::user
