// CFlashObserver: the observer of a Flash player window. It owns the movie's reader and turns the player's
// accessibility events, the reading program's requests and key commands (read by the reading mode) and the
// player's key messages into reader operations; for every key while the player has the focus it decides
// whether the key goes on to the player (KeyToText, called on the keyboard thread). The first focus on a movie
// embedded in the browser tells the browser's frame.
#pragma once

#include <mutex>

#include "FlashReader.h"
#include "Observer.h"

class CFlashObserver : public CObserver {
 public:
  // The step the reading chain takes at the next notice: from the movie's first object, on from the current
  // one, or the current object once.
  enum class ChainStep { kReadFirst, kReadOn, kReadCurrent };

  explicit CFlashObserver(HWND hwnd);
  ~CFlashObserver() override;
  void OnEvent(const CAccessible& object, DWORD event) override;
  void OnRequest(const CAccessible& object, int code, LPARAM data) override;
  void OnMessage(const CAccessible& object, UINT message, WPARAM wParam, LPARAM lParam) override;
  int GetKind() override;

  // True: the key goes on to the player; false: it is swallowed. `command` is the key-table command of the key
  // with its modifiers (HookCommand::kNone for none), `keyData` the key's message data.
  bool KeyToText(int command, UINT virtualKey, DWORD keyData);

  // The reader and the observer's state, for the tests.
  CFlashReader& GetFlashReader() { return reader_; }
  bool IsChainActive() const { return chainActive_; }
  ChainStep GetChainState() const { return chainState_; }
  bool IsFirstFocus() const { return firstFocus_; }

 private:
  void OnMovieFocus();
  void RunChain();
  void HandleCode(HookCommand code, LPARAM data);
  void StopAndErrorSound();
  void ByMode(int mode, CFlashReader::Direction direction);
  void FirstOrLastByMode(int mode, bool last);

  // Taken by the queue thread for every event, request and message, and by the keyboard thread for KeyToText.
  std::recursive_mutex lock_;
  CFlashReader reader_;
  bool chainActive_ = false;
  // The reading chain waits for the notice it asked for; any other RQ_DONE_SPEAKING is not its own.
  bool awaitingNotice_ = false;
  bool firstFocus_ = true;
  ChainStep chainState_ = ChainStep::kReadFirst;
  HookCommand lastCode_ = HookCommand::kNone;
  bool mouseCapture_ = false;
};
