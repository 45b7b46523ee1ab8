// CEditObserver: the observer of one edit or rich edit window. It turns three streams into speech about the
// field: the key commands of the keyboard hook (which arrive before the control has acted on the key: the edges
// of the text are said here, from the state before the key), the accessibility events that follow the
// control's reaction (focus, value change, caret move, caret shown: its CEditReader says what changed), and the
// control's window messages (the page timer, change notifications, the clipboard and the input method).
// Edit fields of a combo box or beside an up-down control defer to the reader of their observed ancestor.
#pragma once

#include <cstdint>

#include "EditReader.h"
#include "InputMethodEcho.h"
#include "Observer.h"
#include "ObserverRef.h"

class CEditObserver : public CObserver {
 public:
  // Companion kinds: the edit field of a combo box, and an edit with an up-down control at its right.
  static constexpr int kCompanionCombo = 46;
  static constexpr int kCompanionUpDown = 52;
  // The observer's own event id for "text has arrived in a new field".
  static constexpr DWORD kNewTextEvent = 1291;
  // The page timer's id: the library's own, so that the application's timers are left alone.
  static constexpr UINT_PTR kPageTimerId = 0x544F5650;

  explicit CEditObserver(HWND hwnd);
  ~CEditObserver() override;
  void OnEvent(const CAccessible& object, DWORD event) override;
  void OnRequest(const CAccessible& object, int code, LPARAM data) override;
  void OnMessage(const CAccessible& object, UINT message, WPARAM wParam, LPARAM lParam) override;
  int GetKind() override;

  // Finds the observer of the nearest observed ancestor (a reference is kept) and the companion kind.
  void FindParentObserver();
  // Whether the edit is a combo box's field or has an up-down control at its right (the companion kind).
  void FindCompanion();
  // Hands an event to the parent observer's reader; true when it dealt with it.
  bool OfferToParentReader(const CAccessible& object, DWORD event);

  int GetCompanionKind() const { return companion_; }
  CObserver* GetParentObserver() const { return parent_.Get(); }
  CEditReader& GetEditReader() { return reader_; }
  HookCommand GetLastCommand() const { return lastCommand_; }

 private:
  // The way the last selecting move went; any other command forgets it.
  enum class SelectionDirection { kLeftward, kRightward, kNone };

  // A request as it is served: the command and the state that decides its handling.
  struct Request {
    HookCommand code = HookCommand::kNone;
    LPARAM data = 0;
    bool extended = false;          // an extended key (not the keypad's)
    bool keypad = false;            // BOOL setting 1: the keypad reads
    unsigned lastKey = 0;           // the last key of the process
    bool passOn = false;            // reading mode with a parent observer, whose reader serves the moves
    bool rich = false;              // a rich edit
    bool directionChanged = false;  // a selecting move turned round
    bool selectionChecks = false;   // a rich edit with a selection
    int length = 0;                 // the text's length and the selection start as the key found them
    int start = 0;
  };

  // The steps of a request: keys idle here end it; the selection direction, the command and the page timer
  // are noted; a boundary already said is read again; then the command is served.
  bool IsIdleHere(const Request& request);
  bool TurnSelectionDirection(HookCommand code);
  void NoteCommand(HookCommand code);
  void RenewSaidBoundary(const CAccessible& object, const Request& request);
  void Serve(const CAccessible& object, const Request& request);
  void MoveLeft(const CAccessible& object, const Request& request);
  void LineDown(const CAccessible& object, const Request& request);
  void LineUp(const CAccessible& object, const Request& request);
  void AtTextEdge(const CAccessible& object, const Request& request);
  void SayPart(const CAccessible& object, HookCommand code);
  void SelectAll(const Request& request);

  void OnValueChange(const CAccessible& object);
  void OnCaretMove(const CAccessible& object);
  void OnCaretShown(const CAccessible& object);
  bool IsUserEditing();
  bool CheckLoadedText(const CAccessible& object);
  bool TakeWindowText();
  CAccessible ClientObject();
  bool IsUpDownEcho() const;
  // Up or Down in a spin box: the number's change is said whole, however late the program tells it.
  void ArmUpDownEcho();
  // Reads the field's text and caret unless its focus or an earlier key or move has.
  void ReadTextOnce();

  void SpeakString(unsigned id);
  void PassToParent(const CAccessible& object, HookCommand code, LPARAM data);
  void BackwardEdgeCheck(HookCommand code);
  void ForwardEdgeCheck(HookCommand code);
  void RightwardCheck(const CAccessible& object, HookCommand code, LPARAM data, bool keypadSix);
  void LeftwardSelectionCheck(HookCommand code, bool directionChanged);
  void RightwardSelectionCheck(bool directionChanged);
  void OnEnter(const CAccessible& object);

  HookCommand lastCommand_ = HookCommand::kNone;
  CEditReader reader_;
  CInputMethodEcho ime_;
  bool boundarySaid_ = false;
  SelectionDirection direction_ = SelectionDirection::kNone;
  int companion_ = 0;
  CObserverRef parent_;
  DWORD focusTick_ = 0;
  bool textRead_ = false;  // the field's text and caret have been read since the observer began
  DWORD upDownTick_ = 0;
  bool upDownPending_ = false;  // Up or Down pressed in a spin box, its number not yet said
  DWORD watchStart_;
  bool settled_ = false;
  bool blinkCounting_ = false;
  DWORD blinkStart_ = 0;
  int blinkCount_ = 0;
  bool new_ = true;
  CWideString savedText_;
  bool skipNextCaretEcho_ = false;
  bool keyChangeSaid_ = false;  // the change the last key made to the text has been said
  bool selectAllSaid_ = false;  // Ctrl+A said the whole text selected as it was pressed
  bool pageKeySeen_ = false;
  bool scrollSeen_ = false;
  bool timerPending_ = false;
};
