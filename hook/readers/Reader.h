// CReader: the base of the hook library's readers, one per observed window, owned by its observer. It decides
// which event of the window leads to which announcement, composes the announcements (focus, state, name and
// value changes, shown windows and dialogs), serves the reading program's requests to move a reading position
// object by object, word by word and character by character, switches the reading mode shared by all
// processes, and hands a derived reader's links list to the reading program through the exchange buffer.
//
// The operations live in files of their own: Reader.cpp (events, requests, the reading mode, reading by object,
// the links list), ReaderFocus.cpp (focus and change announcements), ReaderDialog.cpp (shown windows and
// dialogs), ReaderReview.cpp (word and character review).
#pragma once

#include <cstdint>
#include <map>

#include "Accessible.h"
#include "HookCommand.h"
#include "WideString.h"
#include "win/types.h"

class CCharWordReader;
class CEditObserver;
class CMsaaWalker;

class CReader {
 public:
  CReader();
  CReader(const CReader&) = delete;
  CReader& operator=(const CReader&) = delete;

  // Slot order matters to the derived readers; keep it.
  virtual ~CReader();
  // Switches the reading mode; returns 1.
  virtual int ToggleMode(const CAccessible& object);
  // One accessibility event of the observed window.
  virtual void OnEvent(const CAccessible& object, DWORD event);
  // An event of an edit field whose observer defers to this reader; true when it was dealt with here.
  virtual bool OnMessage(const CAccessible& object, DWORD event, CEditObserver* observer);
  // A request of the reading program (or a key command with the same code).
  virtual void OnRequest(const CAccessible& object, int code);
  virtual void SetCurrent(const CAccessible& object, int position);
  // True within 1000 ms after the last foreground event this reader saw.
  virtual bool IsRecentForeground();
  // Reads the previous (2), next (3) or current (4) object from the current object.
  virtual void Read(const CAccessible& object, HookCommand code, bool listItems);
  // A derived reader's links list and the index of its current entry; the base has none.
  virtual CWideString GetObjectText(const CAccessible& object, int* initialIndex);
  // The text that describes an object (the control reader's description in the base).
  virtual CWideString DescribeControl(const CAccessible& object);

  // Speaks the control reader's description of the object.
  void SpeakControl(const CAccessible& object);
  // Sends GetObjectText to the reading program as a links list (string 131 when it is empty).
  void ReportText(const CAccessible& object);

  // Focus and change announcements.
  void OnFocus(const CAccessible& object);
  CWideString GetControlContext(const CAccessible& object);
  CWideString GetListPrefix(const CAccessible& object);
  // The tab of the page the focus came to, on a line of its own, when the focus was last in another page of
  // the same window (a notebook's pages, each the child of its tab: Ctrl+PageDown, or a new document of an
  // editor); empty otherwise, and when it comes to the tab itself, which is read as the control.
  CWideString GetPageChange(const CAccessible& object, HWND top);
  CWideString GetTaskbarPrefix(const CAccessible& object);
  void SpeakIfControl(const CAccessible& object);
  void OnNameChange(const CAccessible& object);
  void OnValueChange(const CAccessible& object, bool focusRequired);
  void OnListItemSelected(const CAccessible& object);

  // Shown windows and dialogs.
  void OnShow(const CAccessible& object);
  bool IsSimpleMessageBox(const CAccessible& window);
  void ReadDialog(const CAccessible& window);
  // The window's title on a line of its own, which starts what is said of the window; none for a window without a
  // title (a GTK dialog given none), whose empty line would be said as a blank.
  static CWideString TitleLine(const CAccessible& window);
  void ReadDialogFromFocus(const CAccessible& window);
  void OnComboListShown(const CAccessible& object);
  void OnVolumeControlShown(const CAccessible& object);

  // Review: characters 8, 9, 10 and words 5, 6, 7 from the current object and position, crossing into the
  // walker's neighbouring readable objects. True when the walker moved to another object.
  bool SpeakDescription(CMsaaWalker& walker, HookCommand code, bool describe);
  bool SpeakDescription2(CMsaaWalker& walker, HookCommand code);

  const CAccessible& GetCurrent() const { return current_; }
  const CAccessible& GetSaved() const { return saved_; }
  int GetPosition() const { return position_; }

  // Values kept per process for all readers (the last list child, the task-bar flag, the first setup button);
  // tests start from the values a process starts with.
  static void ResetProcessValues();

 protected:
  // Speaks a text with the event code, interrupting; an empty text is not sent.
  static void Speak(const CWideString& text, int eventCode = 28);
  static void SpeakString(unsigned id);
  // The control reader's description of the object.
  static CWideString Describe(const CAccessible& object);
  // Whether the old volume control runs in this process.
  static bool IsOldVolumeControl();

  CAccessible current_;
  CAccessible saved_;
  std::int32_t position_ = 0;
  DWORD foregroundTick_ = 0;
  DWORD dialogReadTick_ = 0;
  DWORD pageTick_ = 0;
  HWND lastFocusWindow_ = nullptr;
  HWND lastPageWindow_ = nullptr;
  // The tab whose page held the last focus (empty when none did), and the window it was in.
  CAccessible lastTabPage_;
  HWND lastTabPageTop_ = nullptr;
  // Per combo-box window: the process clock time (ProcessClockMs) until which its edit field's changes are
  // echoes of a list selection.
  std::map<HWND, std::int64_t> comboDeadlines_;
  // The value last said for a slider's change, and when: sliders that share one value (a program's several
  // views of one setting) all tell the same change, which is said once.
  CWideString lastSliderValue_;
  DWORD lastSliderTick_ = 0;
  // The status text of a dialog last said for its change, and the object that showed it.
  CWideString lastStatusText_;
  CAccessible lastStatusObject_;

 private:
  // The reviewed piece start..end of the walker's object's text becomes the reading position and is said.
  void TakeReviewed(const CMsaaWalker& walker, const CCharWordReader& text, int start, int end, int eventCode);
  // The combo box of an edit field that defers to this reader, when the field belongs to one.
  CAccessible FindComboOfEdit(const CAccessible& object);
};
