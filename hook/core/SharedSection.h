// The block every copy of the hook library shares with the others and with the reading program: the
// station's named mapping "TOVHookSection" (zero when the first process maps it). Its layout is fixed: the
// reading program and every hooked process read the same bytes. The record's 86228 bytes come first; after
// them lies the text block's text as written, in UTF-16, which the ANSI szText cannot hold whole: a
// character the writer's code page lacks is a question mark there. Window fields hold the layer's
// 32-bit window handles. Every field is written by other processes too, so nothing read here is trusted: texts
// are bounded and NUL-forced when read, slots are 1 to 127, windows are checked with IsWindow.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "win/types.h"

#pragma pack(push, 4)

// The shared record (the export `shared` points at it).
struct TovSharedRecord {
  static constexpr int kSlots = 128;  // slot 0 is never used
  static constexpr std::size_t kTextBytes = 65536;
  static constexpr std::size_t kExchangeBytes = 16384;
  static constexpr std::size_t kModuleBytes = 16;

  std::uint32_t hwndReader;  // the reading program's main window; 0 when none runs
  std::uint8_t bMode;        // reading-mode switch of the readers
  std::uint8_t reserved5[3];
  std::uint64_t tickMode;  // GetTickCount when bMode last changed (high half 0)
  std::int32_t nCalibA;
  std::int32_t nCalibB;
  std::uint8_t reserved24[4];
  std::int32_t nEventCode;   // how the reading program speaks szText
  std::uint32_t hwndNotify;  // receives RQ_DONE_SPEAKING when szText has been spoken
  std::uint32_t hwndObject;  // window of the object whose text is in szExchange
  char szText[kTextBytes];   // text to speak, ANSI
  char szExchange[kExchangeBytes];
  std::uint8_t bInterrupt;
  std::uint8_t bNotifyWhenDone;
  std::uint8_t reserved81962[2];
  std::int32_t nWarning;
  std::int32_t nLevel;
  std::uint32_t dwSpeechState;
  std::uint32_t dwUtteranceId;  // process id of szText's writer
  std::int32_t nProgress;
  std::uint8_t bReadingActive;  // the hooks produce events only while it is non-zero
  std::uint8_t reserved81985[3];
  std::uint32_t pidSlot[kSlots];  // owner of each attach slot; 0 = free
  std::int32_t nQueueSlot[kSlots];
  std::uint8_t bStartedSlot[kSlots];
  char szModuleSlot[kSlots][kModuleBytes];
};

// The whole section.
struct TovHookSection {
  static constexpr std::size_t kReaderDirChars = 260;
  static constexpr std::size_t kRecordBytes = 86228;
  static constexpr std::size_t kTextChars = TovSharedRecord::kTextBytes;
  static constexpr std::size_t kBytes = kRecordBytes + kTextChars * sizeof(char16_t);

  char16_t szReaderDir[kReaderDirChars];  // folder of the process that installed the hooks
  TovSharedRecord shared;
  std::uint8_t reserved85708[516];
  std::int32_t nZEL;  // attached processes titled "zel"
  // szText's text in UTF-16, NUL-terminated, written and taken with it under "TOVHookMutex".
  char16_t szWideText[kTextChars];
};

#pragma pack(pop)

static_assert(offsetof(TovSharedRecord, hwndReader) == 0);
static_assert(offsetof(TovSharedRecord, bMode) == 4);
static_assert(offsetof(TovSharedRecord, tickMode) == 8);
static_assert(offsetof(TovSharedRecord, nCalibA) == 16);
static_assert(offsetof(TovSharedRecord, nCalibB) == 20);
static_assert(offsetof(TovSharedRecord, nEventCode) == 28);
static_assert(offsetof(TovSharedRecord, hwndNotify) == 32);
static_assert(offsetof(TovSharedRecord, hwndObject) == 36);
static_assert(offsetof(TovSharedRecord, szText) == 40);
static_assert(offsetof(TovSharedRecord, szExchange) == 65576);
static_assert(offsetof(TovSharedRecord, bInterrupt) == 81960);
static_assert(offsetof(TovSharedRecord, bNotifyWhenDone) == 81961);
static_assert(offsetof(TovSharedRecord, nWarning) == 81964);
static_assert(offsetof(TovSharedRecord, nLevel) == 81968);
static_assert(offsetof(TovSharedRecord, dwSpeechState) == 81972);
static_assert(offsetof(TovSharedRecord, dwUtteranceId) == 81976);
static_assert(offsetof(TovSharedRecord, nProgress) == 81980);
static_assert(offsetof(TovSharedRecord, bReadingActive) == 81984);
static_assert(offsetof(TovSharedRecord, pidSlot) == 81988);
static_assert(offsetof(TovSharedRecord, nQueueSlot) == 82500);
static_assert(offsetof(TovSharedRecord, bStartedSlot) == 83012);
static_assert(offsetof(TovSharedRecord, szModuleSlot) == 83140);
static_assert(sizeof(TovSharedRecord) == 85188);
static_assert(offsetof(TovHookSection, szReaderDir) == 0);
static_assert(offsetof(TovHookSection, shared) == 520);
static_assert(offsetof(TovHookSection, reserved85708) == 85708);
static_assert(offsetof(TovHookSection, nZEL) == 86224);
static_assert(offsetof(TovHookSection, szWideText) == TovHookSection::kRecordBytes);
static_assert(sizeof(TovHookSection) == TovHookSection::kBytes);

// This process's view of the section.
class CSharedSection {
 public:
  static constexpr const char16_t* kMappingName = u"TOVHookSection";
  static constexpr const char16_t* kMutexName = u"TOVHookMutex";

  static CSharedSection& The();

  // The mapped section, mapped on first use; null when the mapping cannot be made.
  TovHookSection* Get();
  TovSharedRecord* Record() {
    TovHookSection* s = Get();
    return s ? &s->shared : nullptr;
  }
  // The text block's UTF-16 text.
  char16_t* WideText() {
    TovHookSection* s = Get();
    return s ? s->szWideText : nullptr;
  }

  // Window fields as handles (0 for none).
  static HWND ToWindow(std::uint32_t value) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value)); }
  static std::uint32_t FromWindow(HWND hwnd) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(hwnd));
  }

  // hwndReader when it names a live window of a process titled "tov" or "brisel", else 0.
  HWND LiveReader();

 private:
  CSharedSection() = default;
  HANDLE mapping_ = nullptr;
  std::atomic<TovHookSection*> view_{nullptr};  // read without the lock by every hook call
  bool tried_ = false;
};
