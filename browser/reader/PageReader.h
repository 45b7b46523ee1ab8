// CPageReader: the browser's reading controller, one per main frame. It receives the component's events
// (through CDaxBrowserEventSink), starts the component's asynchronous requests (play, collect, search) and turns
// each batch of packets that comes back into a CLineList for the reading cursor or the text view, speaks the
// component's errors through the announcer, plays a wait cue while a request runs, answers the page's key and
// mouse events and passes window requests of page scripts on to the frame. The synchronous jumps, the frame
// crossing, forms, summaries and the table modes are operations of the same class (PageReaderJumps.cpp).
//
// The frame, graphics view and text view are reached only through their reader ports (ReaderPorts.h).
//
// Decisions:
// - Page keys are posted to the text view with the key message's own lParam as the page window received it
//   (zelora::html::GetEventInput), so the keypad and main arrows stay apart and auto-repeat counts.
// - An event that is not the user's input (raised by fireEvent, the page's script or the component) is answered
//   true and drives nothing: no key, no move, no activation.
// - Moves and resizes asked by page script keep the frame inside the work area and at least 320 x 240.
// - A batch of an unknown cookie, a null collection and an event object that answers nothing are dropped.
#pragma once

#include <memory>
#include <vector>

#include "com/ptr.h"
#include "dax/com/OrvDaxLib.h"
#include "html/events.h"
#include "mfc/String.h"
#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CAnnouncer;
class CDaxBrowserEventSink;
class CLineCursor;
class CLineList;
class CMidiPlayer;
class CPageSummary;
class CSettings;
class CSpeechManager;
class IReaderFrame;
class IReaderGraphicsView;
class IReaderTextView;

class CPageReader {
 public:
  // State flags (bits of the state word).
  static constexpr DWORD kPlaying = 0x1;            // a continuous reading started by PlayFrom is under way
  static constexpr DWORD kCrossArmed = 0x2;         // an error is being turned into a move to another frame
  static constexpr DWORD kFramesExhausted = 0x4;    // the frame crossing ran out of frames
  static constexpr DWORD kFreshPlay = 0x8;          // the next flagged play batch replaces the lines
  static constexpr DWORD kPlayBits = 0xF;           // cleared together
  static constexpr DWORD kSearching = 0x100;        // a search is running
  static constexpr DWORD kSearchCrossed = 0x200;    // the search has moved to another frame
  static constexpr DWORD kSearchSingleFrame = 0x400;  // the search ended on a single-frame page
  static constexpr DWORD kSearchBits = 0xF00;       // cleared together
  static constexpr DWORD kFirstOverFrames = 0x1000;   // jump to the first unit over all frames
  static constexpr DWORD kLastOverFrames = 0x2000;    // jump to the last unit over all frames
  static constexpr DWORD kJumpBits = 0xF000;          // cleared together

  // Request cookies: the first argument of each asynchronous request, and of PacketsReady.
  static constexpr int kCookiePlay = 1;
  static constexpr int kCookieMark = 2;
  static constexpr int kCookieSelectAll = 3;
  static constexpr int kCookiePrint = 4;
  static constexpr int kCookieSave = 5;
  static constexpr int kCookieLinks = 6;
  static constexpr int kCookieSearch = 7;
  static constexpr int kCookieAccessKeys = 9;
  static constexpr int kCookieMouseSelection = 0x1000002;

  // PacketsReady flags.
  static constexpr int kBatchLast = 0x1;
  static constexpr int kBatchFirst = 0x2;
  static constexpr int kBatchAbandoned = 0x4;

  // Private messages posted to the frame and the graphics view.
  static constexpr UINT kMsgLinksReady = 0x70A;
  static constexpr UINT kMsgNewAddress = 0x70C;
  static constexpr UINT kMsgAccessKeysReady = 0x70E;
  // The frame's command that speaks the selection.
  static constexpr UINT kCmdSpeakSelection = 933;
  // The graphics view's timer that runs the component.
  static constexpr UINT kRunTimer = 10042;
  // The smallest frame a page script may ask for.
  static constexpr int kMinScriptWidth = 320;
  static constexpr int kMinScriptHeight = 240;

  // Keeps the seven pointers (the browser with a reference), opens the wait cue, pushes the settings into the
  // component and advises its event sink.
  CPageReader(IReaderFrame* frame, IReaderGraphicsView* graphicsView, IReaderTextView* textView,
              CAnnouncer* announcer, CSettings* settings, CLineCursor* cursor, IDaxBrowser* browser);
  CPageReader(const CPageReader&) = delete;
  CPageReader& operator=(const CPageReader&) = delete;

  // ---- The component's events (the sink calls these; results are the page event's returnValue) ----
  virtual ~CPageReader();
  virtual void OnFireError(int error);
  virtual bool OnKeyDown(IHTMLEventObj* event);
  virtual bool OnKeyUp(IHTMLEventObj* event);
  virtual bool OnMouseClick(IHTMLEventObj* event);
  virtual bool OnMouseDown(IHTMLEventObj* event);
  virtual bool OnMouseUp(IHTMLEventObj* event);
  virtual bool OnMouseMove(IHTMLEventObj* event);
  virtual bool OnSelectChange();
  virtual void OnNewDocuments(CString address);
  virtual void OnNewPor();
  // Takes over `lines` (which may be null).
  virtual void OnPacketsReady(int cookie, CLineList* lines, int flags);
  virtual void PlayWaitCue();
  virtual void OnUnload();
  virtual void OnLocalNavigation();
  virtual void OnWindowClosing();
  virtual void OnMoveWindow(int x, int y);
  virtual void OnResizeWindow(int cx, int cy);

  void OnRunRequest(int milliseconds);
  void OnSpeakEmbedded(int window);
  // Calls the component's Run once (the graphics view's run timer).
  void Run();
  // Pushes the reading settings of `settings` into the component.
  void ApplySettings(CSettings* settings);

  // ---- Asynchronous requests: 0 when accepted, else the last error ----
  int PlayFrom(int from, bool noSync);
  int CollectMark();
  int CollectAllForSelectAll();
  int CollectAllForPrint();
  int CollectAllForSave();
  int ListLinks();
  int ListAccessKeys();
  int Search(const CString& text, int direction, bool matchCase, bool firstSearch);

  // ---- Lists ----
  void ClearPacketLists();
  void ClearAccessKeyList();
  void ClearSelectionList(bool speakSelection);
  const std::vector<CLineList*>& GetLinkList() const { return linkList_; }
  const std::vector<CLineList*>& GetAccessKeyList() const { return accessKeyList_; }
  bool IsListReady() const { return listReady_; }

  // ---- Errors ----
  void SpeakError(int error);
  void SpeakString(UINT id);
  // The documents of the page: its own and one for each frame.
  LONG DocumentCount();
  int LastError() const { return lastError_; }

  // ---- Jumps, frames, forms and summaries (PageReaderJumps.cpp); 0 or a DAXERR code unless stated ----
  int Jump(DAXNAVDIRECTION direction, DAXUNIT unit);
  int JumpByUnit(DAXNAVDIRECTION direction);
  int JumpAndShow(DAXNAVDIRECTION direction, DAXUNIT unit);
  int JumpTableCell(DAXNAVATRDIRECTION direction);
  int ActivateCurrent(DAXKEY_COMBO keys);
  // Whether a reading position lies in a selection list that shows its options (on the list or on an option).
  bool IsInOpenList(const CNodePosition& position);
  // Closes the selection list the reading is in (on the list or on an option) and reads its box: that it is
  // closed and the options that stay chosen. 0, or the error spoken.
  int CloseOpenList();
  // Sets the component's position to a node of the reading in the frame that holds it, which becomes the current
  // frame; false, with the current frame unchanged, when no frame holds it.
  bool SetPorInFrameOf(IDispatch* node, LONG offset);
  int EditFormField(IDaxNode* node, bool withCtrl);
  int OnOptionChanged(IDaxNode* node, DAXUNIT unit);
  bool ActivateAccessKey(WCHAR character);
  int SpeakPageSummary();
  int SpeakWhereAmI();
  int SetTableReadingMode(bool on);
  int SetTableRoam(bool on);
  bool SetEventKeyCode(LONG keyCode);
  bool ResetPosition();
  void ResetRepeat();
  void SyncPosition();
  // The component's position into the cursor; *node gets the position's node with a reference (may be null).
  bool MoveCursorToPOR(IDaxNode** node, LONG* offset);
  // After a jump that met a node the page's script took out: the component's position goes to the nearest line
  // of the cursor whose node is still in the page; false when there is none.
  bool PlaceAfterChange(DAXNAVDIRECTION direction);
  // When no line of the cursor is left in the page either: the component's position goes back to the latest
  // place a jump started from that is still in the page, or to the top of the page when the script took those
  // out too, so that the next move reads on from there instead of meeting the change again.
  void PlaceAtFormerPlace();
  bool HasCursorPosition();
  // Whether the node is still in the page (its script has not taken it out).
  bool IsInPage(IDispatch* node);
  int FilterFrameError(int error);
  int CrossFrame(int error);
  static bool IsNavigationError(int error) { return error >= 1 && error <= 10; }
  void SpeakNavigationError(int error, int unit);
  static DAXUNIT UnitForReadingMode(int mode);
  // The element class of a node (from its attributes); 0 when it cannot be read.
  static ELTCLASS ElementClassOf(IDaxNode* node);

  // ---- State read by the views and the frame ----
  DWORD GetFlags() const { return flags_; }
  const CPageSummary& GetPageSummary() const { return *pageSummary_; }
  // The text view's next key goes to the page as a key event while this is set (it reads and clears it).
  bool IsPendingKeyEvent() const { return pendingKeyEvent_; }
  void SetPendingKeyEvent(bool pending) { pendingKeyEvent_ = pending; }
  // The browser pane's size, as the graphics view records it when it is resized.
  void SetPaneSize(int cx, int cy) { requestedCx_ = cx, requestedCy_ = cy; }
  // The frame's speech output manager, whose throttle flag the jumps set (the frame sets it after both exist).
  void SetSpeechManager(CSpeechManager* manager) { speechManager_ = manager; }

 private:
  // Shows an opened selection list as its box and its first chosen option, with the reading position locked on the
  // option; false (nothing shown) when the list has no chosen option or the component fails.
  bool ShowChosenOption();
  // Stops the wait cue when it plays.
  void StopWaitCue();
  // Starts the frame-by-frame continuation of a print, save, link or access-key collection; true when a next
  // frame's collection was accepted.
  bool ContinueCollection(int cookie);
  void TakeSearchResult(std::unique_ptr<CLineList> lines);
  void TrimLastCharacter(CLineList* lines, int cookie);
  bool PostPageKey(IHTMLEventObj* event, UINT message);
  // A request the component refused: the wait cue stops; the last error, or -1 when none was raised.
  int RequestFailed();
  // The frame a print, save, link or access-key collection starts in (-2: all frames from frame 0).
  void ChooseCollectFrame();
  // Print and save: the whole text, from the chosen frame on.
  int CollectAllFromFrame(int cookie);
  // Leaves the embedded-object mode after a click in the page.
  void LeaveObjectMode();
  // Whether page scripts may move and resize the window now.
  bool ScriptMayResize();
  // Deletes every list of `lists` and empties it.
  static void DeleteLists(std::vector<CLineList*>& lists);

  IReaderFrame* frame_;
  IReaderGraphicsView* graphicsView_;
  IReaderTextView* textView_;
  CAnnouncer* announcer_;
  CSettings* settings_;
  CLineCursor* cursor_;
  IDaxBrowser* browser_;
  CDaxBrowserEventSink* sink_ = nullptr;  // one reference, released at destruction
  std::unique_ptr<CPageSummary> pageSummary_;
  DWORD flags_ = 0;
  // Reading on has taken the component into a later frame since the position was last brought in step: the
  // speech may still be in an earlier one.
  bool readAhead_ = false;
  int searchFrame_ = 0;
  int jumpUnit_ = 0;
  std::vector<CLineList*> linkList_;
  std::vector<CLineList*> accessKeyList_;
  std::vector<CLineList*> selectionList_;
  int collectFrame_ = -1;
  bool listReady_ = false;
  bool mouseMoved_ = false;
  int buttonDownX_ = 0;
  int buttonDownY_ = 0;
  bool clickHandled_ = false;
  std::unique_ptr<CMidiPlayer> cuePlayer_;
  CString searchText_;
  int searchDirection_ = DAXNAV_NEXT;
  int lastJumpDirection_ = 0;
  int lastJumpUnit_ = 0;
  bool repeat_ = false;
  DWORD lastJumpTime_ = 0;
  unsigned repeatWindow_ = 100;
  int lastError_ = 0;
  bool errorAnnounced_ = false;
  bool quietChange_ = false;  // a change of the page found again while a place is sought is not reported
  // Where the component's position was when the last jumps that made the cursor's lines started (those places
  // that were in the page then), the latest last.
  static constexpr size_t kLinesOrigins = 8;
  std::vector<zelora::com::ComPtr<IDispatch>> linesOrigins_;
  bool fromTop_ = false;  // put at the top of the page by PlaceAtFormerPlace
  int waitCue_ = 0;
  bool suppressClick_ = false;
  bool speakSelection_ = false;
  unsigned char resizeToggle_ = 0;
  unsigned char moveToggle_ = 0;
  CString browserVersion_;
  int movedX_ = 0;
  int movedY_ = 0;
  int requestedCx_ = 0;
  int requestedCy_ = 0;
  bool pendingKeyEvent_ = false;
  CSpeechManager* speechManager_ = nullptr;
};

ZELORA_API_END
