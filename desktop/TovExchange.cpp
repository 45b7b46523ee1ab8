// The exchange buffer and the dialogs' requests.
#include "TovExchange.h"

#include <cstring>

#include "TovHookLink.h"
#include "win/sync.h"
#include "win/text.h"
#include "win/user.h"
#include "zelora/messages.h"

namespace {

constexpr WPARAM kExchangeRequestWParam = 0x30000;
constexpr DWORD kExchangeMutexWaitMs = 1000;

// Holds the hook library's mutex for one exchange, as its own writers of the buffer do.
class ExchangeHold {
 public:
  explicit ExchangeHold(HANDLE mutex) : mutex_(mutex) {
    if (!mutex_) return;
    const DWORD r = WaitForSingleObject(mutex_, kExchangeMutexWaitMs);
    held_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
  }
  ~ExchangeHold() {
    if (mutex_ && held_) ReleaseMutex(mutex_);
  }
  ExchangeHold(const ExchangeHold&) = delete;
  ExchangeHold& operator=(const ExchangeHold&) = delete;
  bool Ok() const { return !mutex_ || held_; }

 private:
  HANDLE mutex_;
  bool held_ = false;
};

}  // namespace

std::size_t MbcsCharLength(std::string_view text, std::size_t pos, UINT codePage) {
  if (pos >= text.size()) return 0;
  const UINT cp = codePage ? codePage : GetACP();
  if (cp == CP_UTF8) {
    std::size_t n = 1;
    while (n < 4 && pos + n < text.size() && (static_cast<BYTE>(text[pos + n]) & 0xC0) == 0x80) ++n;
    return n;
  }
  if (pos + 1 >= text.size() || static_cast<BYTE>(text[pos + 1]) < 0x40) return 1;
  return IsDBCSLeadByteEx(cp, static_cast<BYTE>(text[pos])) ? 2 : 1;
}

bool CopyMbcsText(std::string_view text, char* destination, std::size_t size, UINT codePage) {
  if (!destination || size == 0) return text.empty();
  const UINT cp = codePage ? codePage : GetACP();
  std::size_t used = 0;
  bool whole = true;
  for (std::size_t pos = 0; pos < text.size() && text[pos] != '\0';) {
    const std::size_t n = MbcsCharLength(text, pos, cp);
    if (used + n > size - 1) {
      whole = false;
      break;
    }
    std::memcpy(destination + used, text.data() + pos, n);
    used += n;
    pos += n;
  }
  destination[used] = '\0';
  return whole;
}

std::string FromPeerCodePage(std::string_view text, UINT codePage) {
  const UINT cp = codePage ? codePage : zelora::win::SystemAnsiCodePage();
  if (cp == GetACP()) return std::string(text);
  return zelora::win::WideToAnsi(zelora::win::AnsiToWide(text, cp));
}

std::string ToPeerCodePage(std::string_view text, UINT codePage) {
  const UINT cp = codePage ? codePage : zelora::win::SystemAnsiCodePage();
  if (cp == GetACP()) return std::string(text);
  return zelora::win::WideToAnsi(zelora::win::AnsiToWide(text), cp);
}

std::string ReadExchangeText(UINT codePage) {
  TovSharedRecord* record = CTovHookLink::The().Record();
  if (!record) return std::string();
  ExchangeHold hold(CTovHookLink::The().Mutex());
  if (!hold.Ok()) return std::string();
  const std::string_view raw(record->szExchange, strnlen(record->szExchange, TovSharedRecord::kExchangeBytes - 1));
  const UINT cp = codePage ? codePage : zelora::win::SystemAnsiCodePage();
  // Whole characters only: a lead byte as the last byte stands for half a character.
  std::size_t end = 0;
  while (end < raw.size()) {
    const std::size_t n = MbcsCharLength(raw, end, cp);
    if (n == 1 && end + 1 == raw.size() && IsDBCSLeadByteEx(cp, static_cast<BYTE>(raw[end]))) break;
    end += n;
  }
  return FromPeerCodePage(raw.substr(0, end), cp);
}

bool WriteExchangeText(std::string_view text, UINT codePage) {
  TovSharedRecord* record = CTovHookLink::The().Record();
  if (!record) return false;
  const UINT cp = codePage ? codePage : zelora::win::SystemAnsiCodePage();
  const std::string peer = ToPeerCodePage(text, cp);
  ExchangeHold hold(CTovHookLink::The().Mutex());
  if (!hold.Ok()) return false;
  return CopyMbcsText(peer, record->szExchange, TovSharedRecord::kExchangeBytes, cp);
}

bool PostTovRequest(HWND window, int code, int data) {
  static const UINT request = RegisterWindowMessageW(zelora::messages::kRequest);
  if (!CTovHookLink::The().MayRequest(window)) return false;
  const LPARAM lParam = static_cast<LPARAM>((static_cast<std::uint32_t>(code & 0xFFFF) << 16) |
                                            static_cast<std::uint32_t>(data & 0xFFFF));
  return PostMessageA(window, request, kExchangeRequestWParam, lParam) != FALSE;
}
