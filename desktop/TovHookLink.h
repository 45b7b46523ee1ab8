// The reading program's link to the hook library tov/tovhook: the shared record, the text block's UTF-16 text,
// the browser count, the mutex handle and InstallHook. The program loads the library as its reading process; tests set their own
// record, mutex and InstallHook instead.
#pragma once

#include <cstdint>
#include <functional>

#include "SharedSection.h"
#include "win/types.h"

class CTovHookLink {
 public:
  using InstallFn = std::function<BOOL(HWND, UINT, UINT, UINT)>;

  // How long the reading program waits for the hook's mutex, as long as the hook side waits for it.
  static constexpr DWORD kMutexWaitMs = 1000;

  static CTovHookLink& The();

  // Loads tov/tovhook from the program folder; false when it or one of its exports is missing.
  bool Load();
  // Tests: the record, the browser count, a pointer to the mutex handle, the install call and the UTF-16 text
  // (null: none).
  void SetForTesting(TovSharedRecord* record, std::int32_t* zelCount, HANDLE* mutex, InstallFn install,
                     char16_t* wideText = nullptr);

  TovSharedRecord* Record() const { return record_; }
  // The text block's text in UTF-16 (TovHookSection::kTextChars units), or null.
  char16_t* WideText() const { return wideText_; }
  std::int32_t ZelCount() const { return zel_ ? *zel_ : 0; }
  HANDLE Mutex() const { return mutex_ ? *mutex_ : nullptr; }
  BOOL InstallHook(HWND window, UINT install, UINT report, UINT request) const {
    return install_ ? install_(window, install, report, request) : FALSE;
  }

  // A window a request may go to: live, and of a process that holds a hook slot.
  bool MayRequest(HWND window) const;

 private:
  TovSharedRecord* record_ = nullptr;
  char16_t* wideText_ = nullptr;
  std::int32_t* zel_ = nullptr;
  HANDLE* mutex_ = nullptr;
  InstallFn install_;
  HMODULE module_ = nullptr;
};
