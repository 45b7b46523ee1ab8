// A key of this process's foreground thread, as the keyboard hook received it: the synchronous decision
// whether the application gets it, and its processing afterwards (hot keys, key commands, level, forwarding
// into the browser's graphics view).
#pragma once

#include <bitset>
#include <optional>

#include "Event.h"
#include "WideString.h"

// Key flags (the keyboard hook's lParam).
constexpr DWORD kKeyExtended = 1u << 24;
constexpr DWORD kKeyWasDown = 1u << 30;
constexpr DWORD kKeyGoingUp = 1u << 31;

class CKeyEvent : public CEvent {
 public:
  // What the key decision looks at, gathered once per key.
  struct Facts {
    std::bitset<256> down;  // keys down as the thread sees them
    UINT vk = 0;
    DWORD flags = 0;
    bool excluded = false;
    bool mode = false;                 // bMode
    bool focusInGraphicsView = false;  // the thread's focus window is in the browser's graphics view
    bool readingKeys = false;          // BOOL setting 1
    bool browserPane = false;          // the event's window is a browser pane
    CWideString foregroundClass;
    CWideString focusClass;
  };
  enum class Verdict { kPass, kSwallow, kAskFlash };

  CKeyEvent(HWND hwnd, int code, UINT vk, DWORD flags) : hwnd_(hwnd), code_(code), vk_(vk), flags_(flags) {}
  ~CKeyEvent() override;

  // True: the application gets the key. The library's own exceptions count as true.
  bool PassOn();
  void Process() override;

  // The key decision on gathered facts (kAskFlash: the Flash player's observer decides): the hot keys and the
  // focus rules first (no verdict: the settings decide), then the reading keys of BOOL setting 1.
  static Verdict Judge(const Facts& facts);
  static std::optional<Verdict> JudgeHotKeys(const Facts& facts);
  static Verdict JudgeReadingKeys(const Facts& facts);
  // The key code: virtual key with the Alt, Ctrl and Shift bits of the keys down.
  static DWORD KeyCode(UINT vk, const std::bitset<256>& down);
  // The keys down as this thread sees them.
  static std::bitset<256> KeysDown();
  // Refreshes the hook's focus window type from the foreground thread's focus window.
  static void UpdateFocusInfo();
  // Changes the shared level by `delta`, never below 1, and answers the new level.
  static int ChangeLevel(int delta);

  HWND GetHwnd() const { return hwnd_; }
  int GetCode() const { return code_; }
  UINT GetVirtualKey() const { return vk_; }
  DWORD GetFlags() const { return flags_; }

 private:
  bool Decide();
  bool AskFlashObserver(const std::bitset<256>& down);
  void ProcessKey();
  bool ForwardToGraphicsView(const std::bitset<256>& down);

  HWND hwnd_;
  int code_;
  UINT vk_;
  DWORD flags_;
};
