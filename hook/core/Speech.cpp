#include "Speech.h"

#include <cstring>

#include "DllInstance.h"
#include "ResourceUtils.h"
#include "SharedSection.h"
#include "TovException.h"
#include "win/process.h"
#include "win/sync.h"
#include "win/text.h"
#include "win/user.h"
#include "zelora/messages.h"

const TovMessages& TovMessages::The() {
  static const TovMessages messages{RegisterWindowMessageW(zelora::messages::kReport),
                                    RegisterWindowMessageW(zelora::messages::kRequest),
                                    RegisterWindowMessageW(zelora::messages::kTovStop)};
  return messages;
}

namespace {

// Holds "TOVHookMutex" for one write of the text block. A previous owner that ended without releasing it
// leaves the mutex to us (WAIT_ABANDONED): the block it may have left half written is rewritten whole.
class CMutexHold {
 public:
  CMutexHold(HANDLE mutex, int line) : mutex_(mutex) {
    DWORD r = WaitForSingleObject(mutex, CSpeech::kMutexWaitMs);
    if (r != WAIT_OBJECT_0 && r != WAIT_ABANDONED) throw CTovException(u"Speech", line);
  }
  ~CMutexHold() { ReleaseMutex(mutex_); }
  CMutexHold(const CMutexHold&) = delete;
  CMutexHold& operator=(const CMutexHold&) = delete;

 private:
  HANDLE mutex_;
};

// The ANSI text cut to fit `max` bytes, never inside a character.
std::string ToBlockText(const CWideString& text, std::size_t max) {
  std::string ansi = text.ToAnsi();
  if (ansi.size() <= max) return ansi;
  const UINT cp = GetACP();
  std::size_t cut = max;
  if (cp == CP_UTF8) {
    while (cut > 0 && (static_cast<unsigned char>(ansi[cut]) & 0xC0) == 0x80) --cut;
  } else {
    std::size_t i = 0;
    while (i < max) {
      std::size_t step = IsDBCSLeadByteEx(cp, static_cast<BYTE>(ansi[i])) ? 2 : 1;
      if (i + step > max) break;
      i += step;
    }
    cut = i;
  }
  ansi.resize(cut);
  return ansi;
}

// The text cut to fit `max` UTF-16 units, never inside a surrogate pair.
std::u16string_view ToBlockWideText(const CWideString& text, std::size_t max) {
  std::u16string_view wide = text.view();
  if (wide.size() <= max) return wide;
  const std::size_t cut = text.CharacterStart(static_cast<int>(max));
  return wide.substr(0, cut);
}

bool IsOwnLiveWindow(std::uint32_t value) {
  HWND hwnd = CSharedSection::ToWindow(value);
  if (!value || !IsWindow(hwnd)) return false;
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  return pid == GetCurrentProcessId();
}

}  // namespace

void CSpeech::WriteBlock(HWND reader, const CWideString& text, int eventCode, bool interrupt, bool notify,
                         bool setNotifyWindow, HWND notifyWindow, std::uint32_t writer) {
  TovSharedRecord* record = CSharedSection::The().Record();
  char16_t* wide = CSharedSection::The().WideText();
  if (!record || !wide || !reader) return;
  const std::string ansi = ToBlockText(text, TovSharedRecord::kTextBytes - 1);
  std::memcpy(record->szText, ansi.data(), ansi.size());
  record->szText[ansi.size()] = '\0';
  const std::u16string_view units = ToBlockWideText(text, TovHookSection::kTextChars - 1);
  std::memcpy(wide, units.data(), units.size() * sizeof(char16_t));
  wide[units.size()] = u'\0';
  record->bInterrupt = interrupt ? 1 : 0;
  record->bNotifyWhenDone = notify ? 1 : 0;
  if (setNotifyWindow) record->hwndNotify = CSharedSection::FromWindow(notifyWindow);
  record->nEventCode = eventCode;
  record->dwUtteranceId = writer;
  PostMessageW(reader, TovMessages::The().nWmReport, 0x10000, 0);
}

void CSpeech::Speak(const CWideString& text, int eventCode, bool interrupt, bool notify, HWND notifyWindow) {
  HANDLE mutex = CDllInstance::The().GetMutex();
  if (text.IsEmpty() || !mutex) return;
  TovSharedRecord* record = CSharedSection::The().Record();
  HWND reader = CSharedSection::The().LiveReader();
  if (!record || !reader) return;
  CMutexHold hold(mutex, 99);
  std::lock_guard<std::mutex> pending(pendingLock_);
  // Held back only for a notice this process waits for: another process's notice is not ours to wait on.
  if (!interrupt && record->bNotifyWhenDone && IsOwnLiveWindow(record->hwndNotify)) {
    pending_ += text;
    pendingNotify_ = notify;
    pendingEventCode_ = eventCode;
    pendingWriter_ = GetCurrentProcessId();
    return;
  }
  pending_.Empty();
  WriteBlock(reader, text, eventCode, interrupt, notify, /*setNotifyWindow=*/true, notifyWindow,
             GetCurrentProcessId());
}

void CSpeech::SpeakNow(const CWideString& text, int eventCode, bool interrupt, HWND notifyWindow) {
  HANDLE mutex = CDllInstance::The().GetMutex();
  if (text.IsEmpty() || !mutex) return;
  HWND reader = CSharedSection::The().LiveReader();
  if (!reader) return;
  CMutexHold hold(mutex, 159);
  WriteBlock(reader, text, eventCode, interrupt, /*notify=*/true, /*setNotifyWindow=*/true, notifyWindow,
             GetCurrentProcessId());
}

void CSpeech::FlushPending() {
  HANDLE mutex = CDllInstance::The().GetMutex();
  if (!mutex) return;
  {
    std::lock_guard<std::mutex> pending(pendingLock_);
    if (pending_.IsEmpty()) return;
  }
  HWND reader = CSharedSection::The().LiveReader();
  if (!reader) return;
  CMutexHold hold(mutex, 129);
  std::lock_guard<std::mutex> pending(pendingLock_);
  if (pending_.IsEmpty()) return;
  WriteBlock(reader, pending_, pendingEventCode_, /*interrupt=*/false, pendingNotify_, /*setNotifyWindow=*/false,
             nullptr, pendingWriter_);
  pending_.Empty();
}

bool CSpeech::HasPending() {
  std::lock_guard<std::mutex> pending(pendingLock_);
  return !pending_.IsEmpty();
}

void CSpeech::Stop() { PostCommand(AC_STOP, 1, 0); }

void CSpeech::PostCommand(int command, WPARAM wParam, int lParamHigh) {
  HWND reader = CSharedSection::The().LiveReader();
  if (!reader) return;
  LPARAM lParam = static_cast<LPARAM>(static_cast<std::uint32_t>(command & 0xFFFF) |
                                      (static_cast<std::uint32_t>(lParamHigh & 0xFFFF) << 16));
  PostMessageW(reader, TovMessages::The().nWmReport, wParam, lParam);
}

void CSpeech::SpeakString(unsigned id) {
  Speak(CResourceUtils::LoadString(id), TEXT_AS_IS, /*interrupt=*/true, /*notify=*/false, nullptr);
}

void CSpeech::PostExchange(const std::string& ansi, HWND object, int command, int lParamHigh) {
  if (ansi.size() + 1 > TovSharedRecord::kExchangeBytes) throw CTovException(u"Speech", 201);
  HANDLE mutex = CDllInstance::The().GetMutex();
  TovSharedRecord* record = CSharedSection::The().Record();
  if (!mutex || !record || !CSharedSection::The().LiveReader()) return;
  CMutexHold hold(mutex, 202);
  std::memcpy(record->szExchange, ansi.c_str(), ansi.size() + 1);
  record->hwndObject = CSharedSection::FromWindow(object);
  PostCommand(command, 0, lParamHigh);
}

std::string CSpeech::TakeExchange() {
  HANDLE mutex = CDllInstance::The().GetMutex();
  TovSharedRecord* record = CSharedSection::The().Record();
  if (!mutex || !record) return std::string();
  CMutexHold hold(mutex, 203);
  std::string text(record->szExchange, strnlen(record->szExchange, TovSharedRecord::kExchangeBytes));
  std::memset(record->szExchange, 0, TovSharedRecord::kExchangeBytes);
  return text;
}
