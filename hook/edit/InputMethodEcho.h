// CInputMethodEcho: what an edit field's input method does, spoken: the composition string, the chosen
// candidate, changes of the conversion mode and of the open state, and, for Japanese and Korean, the parts of
// the composition that changed. It reads the input context of the edit window; the language is the primary
// language of the calling thread's keyboard layout (Chinese, Japanese or Korean).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "EditReader.h"
#include "win/types.h"

class CInputMethodEcho {
 public:
  static constexpr int kChinese = 0x04;
  static constexpr int kJapanese = 0x11;
  static constexpr int kKorean = 0x12;
  // The composition attributes remembered by part: input, target converted, converted, target not
  // converted, input error, fixed converted.
  static constexpr int kParts = 6;

  // Whether the message is one of those handled here (WM_ACTIVATE and the WM_IME_* messages).
  static bool Handles(UINT message);
  // The primary language of the calling thread's keyboard layout.
  static int GetLanguage();

  void OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, CEditReader& reader);
  // Speaks the changed bits of the conversion mode (Japanese: also the roman bit).
  void AnnounceConversionMode(HWND hwnd);
  // The Japanese and Korean composition echo for a composition message's flags.
  void EchoComposition(HWND hwnd, LPARAM flags, CEditReader& reader);

  bool IsComposing() const { return composing_; }
  bool IsOpenAnnounced() const { return announced_; }

 private:
  void ClearParts();

  bool announced_ = false;
  bool composing_ = false;
  std::int64_t conversionMode_ = -1;
  std::array<std::u16string, kParts> parts_;
};
