// CTovDispatcher: what the main dialog does with the hook library's reports, apart from the window. It takes
// a reported text from the shared record under "TOVHookMutex", rewrites it by its event code, shows it in the
// text box and speaks it; it runs the report commands, the review of the shown text and the timeout of the
// hook library's reading mode.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "win/types.h"

// The text box the dispatcher shows texts in.
class CTovTextBox {
 public:
  virtual ~CTovTextBox() = default;
  virtual std::string GetText() = 0;
  virtual void SetText(const std::string& text) = 0;
  // Selects bytes [start, end) and scrolls the caret into view.
  virtual void Select(int start, int end) = 0;
};

class CTovDispatcher {
 public:
  static constexpr std::size_t kMaxTextBytes = 65535;
  static constexpr std::uint64_t kModeTimeoutMs = 30000;

  struct Actions {
    std::function<void(const std::string&, bool)> speak;  // text, interrupt
    std::function<void()> stop;
    std::function<void(HWND object, int selection)> linksList;
    std::function<void(HWND object, int command, int arg)> editDialog;
  };

  CTovDispatcher(CTovTextBox* box, Actions actions);

  // "nWmReport": high word 1 a text in the shared record, 0 a report command in lParam. Always 0.
  LRESULT OnReport(WPARAM wParam, LPARAM lParam);
  void SpeakHookText();
  void RunCommand(int command, int arg);
  // Timer 2: clears an expired reading mode and says so.
  void CheckModeTimeout();
  // Ends reading mode, when it is on, and says so (cutting what is being said, or after it).
  void EndReadingMode(bool interrupt);

  const std::string& LastText() const { return lastText_; }
  int ReviewPosition() const { return review_; }
  bool DescribeToggle() const { return describeToggle_; }
  // The registered "nWmRequest" number requests go out with.
  void SetRequestMessage(UINT message) { request_ = message; }
  // Posts a request to a live window of a hooked process; false when it may not go there.
  bool PostRequest(HWND window, int code, int data);

 private:
  void Review(int command);
  void SpeakWordAt(const std::string& text, int start);
  void DescribeAt(const std::string& text, int at);

  CTovTextBox* box_;
  Actions actions_;
  std::string lastText_;
  int review_ = -1;
  bool describeToggle_ = false;
  UINT request_ = 0;
};

// Text helpers of the review, double-byte aware in the process code page.
namespace tovreview {
bool IsBlank(const std::string& text, int at);
// The start of the character before `at` (0 at the start).
int PrevChar(const std::string& text, int at);
// The offset after the character at `at`.
int NextChar(const std::string& text, int at);
int WordStart(const std::string& text, int at);
int NextWord(const std::string& text, int at);
int PrevWord(const std::string& text, int at);
int WordEnd(const std::string& text, int at);
}  // namespace tovreview
