// CFlashReader: reads a Flash movie through the accessibility tree of its player window. It keeps a current
// object in the movie and offers what the Flash observer maps requests and key commands onto: moves by object,
// word, character, control and form control, the first and last object of a kind, Enter (activation, lists and
// combo boxes opened and closed, list items selected with posted arrow keys), the links list and its requests,
// continuous reading, descriptions, keeping the current object in the browser's view and under the pointer,
// and the survey of the movie the browser reads back from the settings.
//
// The text entry (handing an editable text to the reading program and typing the edited text back) lives in
// FlashTextEntry.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "Accessible.h"
#include "MsaaWalker.h"
#include "Reader.h"
#include "win/types.h"

class CFlashReader : public CReader {
 public:
  enum Direction { kPrevious, kNext, kStay };
  enum Kind { kAnyObject, kControl, kFormControl };
  enum Unit { kWord, kCharacter };
  // Posted arrow keys and typed keys stop counting as pending this long after they were sent.
  static constexpr std::int64_t kPendingMs = 2000;
  // The source its failures name.
  static constexpr const char16_t* kSource = u"FlashReader";

  explicit CFlashReader(HWND player);
  ~CFlashReader() override;

  // The links list: one line per control in walk order; the initial line is that of the current object.
  CWideString GetObjectText(const CAccessible& object, int* initialIndex) override;

  // Moves.
  void MoveAndRead(const CAccessible& object, Direction direction, bool noScroll);
  void MoveToControl(const CAccessible& object, Direction direction);
  void MoveToFormControl(const CAccessible& object, Direction direction);
  void ReadFirstOrLast(const CAccessible& object, Kind kind, bool last);
  void ReadWordOrCharacter(Direction direction, Unit unit);
  void ReadFirstWord();
  void ReadLastWord();
  void ReadFirstCharacter();
  void ReadLastCharacter();
  void MoveToOtherKind(bool forward);
  void MoveToListEnd(bool last);

  // Enter, the links list's requests, continuous reading, the description.
  void Activate(const CAccessible& object);
  void DoLinkRequest(const CAccessible& object, HookCommand code, int line);
  bool ReadChainStep(const CAccessible& object, bool stay);
  bool IsCurrentItemSelected();
  void SpeakObjectDescription(const CAccessible& object);

  // The view and the pointer; the survey.
  bool ScrollIntoView(const CAccessible& object);
  void PointMouse();
  void SurveyMovie();

  // Text entry (FlashTextEntry.cpp).
  void HandOverText(const CAccessible& object);
  void OpenEditDialog();
  void ReturnEditedText(const CAccessible& object);
  void TypeText(const std::u16string& text);
  void OnKeyDown(int virtualKey);
  void OnKeyUp(int virtualKey);
  // The reading program's dialog was cancelled: the hand-over is closed.
  void CloseHandOver() { handOverOpen_ = false; }

  // Texts.
  CWideString ComposeObjectText(const CAccessible& object);
  CWideString ComposeListItemText(const CAccessible& item);
  CWideString ComposeEntryText(const CAccessible& object);
  bool MayEnterChildren(const CAccessible& object) const;
  static bool IsControl(const CAccessible& object) { return object.IsValid() && object.IsControlRole(); }
  static bool IsFormControl(const CAccessible& object) { return IsControl(object) && !object.IsLink(); }

  // Flags.
  bool IsListOpen() const { return listOpen_; }
  void SetListOpen(bool open) { listOpen_ = open; }
  const CAccessible& GetOpenList() const { return openList_; }
  bool AreUpKeysPending() const;
  void SetUpKeysPending(bool pending);
  bool AreDownKeysPending() const;
  void SetDownKeysPending(bool pending);
  int GetTypedKeysPending() const;
  bool IsCommitPending() const;
  bool IsBackspaceSent() const;
  bool IsScrollPending() const { return scrollPending_; }
  bool IsHandOverOpen() const { return handOverOpen_; }
  HWND GetPlayer() const { return player_; }

  // The current object gets the focus (accSelect with SELFLAG_TAKEFOCUS); a failure is ignored.
  void FocusCurrent();

 private:
  CAccessible Root() const;
  CMsaaWalker WalkerAt(const CAccessible& object, bool listItems) const;
  void MakeCurrent(const CAccessible& object);
  CWideString CurrentValueOrStars() const;
  void SpeakText(const CWideString& text, bool notify = false);
  void SpeakObject(const CAccessible& object) { SpeakText(ComposeObjectText(object)); }
  void SpeakListItem(const CAccessible& item) { SpeakText(ComposeListItemText(item)); }
  void SpeakAfterMove(const CAccessible& object, Direction direction, bool startedInList);
  void MoveToKind(const CAccessible& object, Direction direction, Kind kind);
  static bool IsOfKind(const CAccessible& object, Kind kind);
  // Walks every readable object of the movie in order (list items of the open list included) and calls
  // `visit` for each until it answers false.
  template <class Visit>
  void WalkMovie(Visit visit) const;
  // The item's index among its siblings, and the index of the parent's selected item (-1 when none).
  int ItemIndex(const CAccessible& item) const;
  int SelectedIndex(const CAccessible& list) const;
  CAccessible ListOf(const CAccessible& item) const;
  void PostArrowKeys(int count, bool down);
  POINT TargetPoint(const CAccessible& object) const;
  // Text entry: the pending key-ups ran out; the edited text is committed.
  void Commit();
  void ClearTyping();

  HWND player_;
  bool listOpen_ = false;
  CAccessible openList_;
  bool upKeys_ = false;
  bool downKeys_ = false;
  std::int64_t arrowsSentAt_ = 0;
  int typedKeys_ = 0;
  std::int64_t typedAt_ = 0;
  bool commitPending_ = false;
  int lastKeyDown_ = 0;
  bool backspaceSent_ = false;
  CAccessible lastPointed_;
  bool scrollPending_ = false;
  CAccessible handedOver_;
  bool handOverOpen_ = false;
};
