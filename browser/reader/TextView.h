// CTextView: the lower pane of the frame's text-and-graphics splitter, a read-only rich edit view that shows
// what the browser reads as lines of text, each in the character format of its display class, and follows
// the reading position by moving the caret or selecting the character or word being read. It is one of the
// reading cursor's outputs and the reader's text-view port; it carries the browser's keyboard commands and
// the commands of selection, line reading, help, forms, printing, saving and the mouse.
//
// The view reaches the frame, the graphics view and the history pane only through the reader's ports; the
// frame is the parent frame (or the one given to AttachFrame) and lends the other parts at the first update.
//
// Decisions:
// - Offsets are the control's positions: node starts, line ends, expansion entries and selections count
//   the rich edit's characters (a line break one). A line's byte offsets (a reading position, the cursor)
//   are converted per line; WM_GETTEXTLENGTH still answers the shown text's length in bytes.
// - Expansion entries are keyed by the node's whole identity (its IUnknown), hold 32-bit positions and are
//   emptied with the node entries (SetLines, Clear) as well as by Stop.
// - The node search index and the character-format cache belong to the view, not to the process, so two
//   frames never use each other's index or format; the search resumes from the last index and wraps once.
// - An offset's line is the line whose range of the shown text holds it (the line ends), so lines that share
//   a node are told apart.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "browser/reader/ReaderPorts.h"
#include "browser/reader/SystemCharFormat.h"
#include "browser/reader/TextViewKeyTable.h"
#include "dax/com/OrvDaxLib.h"
#include "mfc/Controls.h"
#include "mfc/String.h"
#include "mfc/Wnd.h"
#include "speech_services/lines/LineListHold.h"
#include "speech_services/lines/LineListOutput.h"
#include "win/controls.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CAnnouncer;
class CEntityTable;
class CLineCursor;
class CLineRecord;
class CPacketLine;
class CPageReader;
class CSettings;
class CSettingsMenu;
class CSpeechEngine;
class CSpeechManager;

class CTextView : public CRichEditView, public ILineListOutput, public IReaderTextView {
  DECLARE_DYNCREATE(CTextView)

 public:
  // ---- The view, its rendering and the reading position (TextView.cpp) ----
  // Print margins, twips.
  static constexpr int kPrintMargin = 720;

  CTextView();
  ~CTextView() override;
  CTextView(const CTextView&) = delete;
  CTextView& operator=(const CTextView&) = delete;

  // The frame whose parts the view takes at its first update; without it the parent frame is asked.
  void AttachFrame(IReaderFrame* frame) { frame_ = frame; }

  // ILineListOutput. The lists stay the caller's (the reading cursor's).
  void SetLines(CLineList* lines) override;
  void AppendLines(CLineList* lines) override;
  // Empties the expansion map; nothing else.
  void Stop() override;
  void SetPosition(CNodePosition position) override;
  void ReleaseLines(CLineList* lines) override { currentList_.Release(lines); }

  // IReaderTextView.
  CSettings* GetSettings() override;
  IDaxBrowser* GetBrowser() override;
  void PostKey(UINT message, WPARAM key, LPARAM data) override;
  bool IsReadingContinuously() override { return readingStarted_ != 0; }
  void Render(CLineList* lines) override { RenderDocument(lines); }
  void SelectAll() override;
  void DropLines() override;
  void Print() override;   // TextViewCommands.cpp
  void SaveAs() override;  // TextViewCommands.cpp

  // The view's own operations, in this order.
  virtual void CollectForPrint();  // TextViewCommands.cpp
  // Background and character formats of everything shown.
  virtual void ApplyColors();
  // Appends a whole collected list (select all, print, save) and sets the reading-started flag.
  virtual void RenderDocument(CLineList* lines);
  // Empties the view (also IReaderTextView::Clear).
  void Clear() override;
  virtual void ResetKeyState();  // TextViewKeyUp.cpp

  // The display text of a page line: its text with each special character replaced by its display text.
  // `start` (in/out) moves by the display length minus one for each special character before it; `length`
  // (in/out) grows the same way for those inside the range. One expansion entry per special character is
  // recorded under `node`.
  std::string BuildText(const CPacketLine& line, int* start, int* length, IDispatch* node);
  // Extra display bytes before a byte offset of a node's line text, and the display length of the special
  // character exactly at it (0 when none) in *width.
  int ExpansionBefore(const CNodePosition& position, int* width) const;
  // Sets the character format of the current selection from a line's attributes (null: normal text).
  void ApplyCharFormats(IDaxPacketAttributes* attributes);

  // What the view shows, for the command files and tests.
  const CString& GetShownText() const { return shownText_; }
  int GetNodeCount() const { return static_cast<int>(nodes_.size()); }
  // The node of an entry (no reference added), and the control position where its first line begins.
  IDispatch* GetNodeAt(int entry) const;
  int GetNodeStart(int entry) const;
  // The control position just after each shown line.
  const std::vector<int>& GetLineEnds() const { return lineEnds_; }
  // The entry of a control position: the last entry whose start is not above it (-1 when none).
  int EntryOf(int position) const;
  // The line of a control position: the first line whose end is not below it (the last line when beyond
  // them all; -1 when there are no lines).
  int LineOf(int position) const;
  // The control position where a line begins (its prefix excluded).
  int LineStart(int line) const;
  CLineList* GetCurrentList() const { return currentList_.Get(); }
  bool HasLines() const { return hasLines_ != 0; }
  IDaxPacketAttributes* GetLastAttributes() const { return lastAttributes_; }
  size_t GetExpansionCount() const { return expansion_.size(); }
  // Whether the view's page-event menu is open (the frame then leaves reading alone when a menu starts).
  bool IsEventMenuOpen() const { return eventMenuOpen_ != 0; }

 protected:
  void OnInitialUpdate() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();
  LRESULT OnGetTextLength(WPARAM wParam, LPARAM lParam);
  void OnSize(UINT type, int cx, int cy);
  void OnSetFocus(CWnd* old);
  void OnKillFocus(CWnd* old);
  DECLARE_MESSAGE_MAP()

 private:
  enum class RenderKind { kSetLines, kAppend, kDocument };
  struct NodeEntry {
    IDispatch* node;     // one reference
    IUnknown* identity;  // the node's IUnknown (no reference of its own: the node holds the object)
    int start;           // control position where its first line begins
    int byteStart;       // the same in bytes of the shown text
  };
  // The settings a render reads, read once for a whole list.
  struct RenderSettings {
    DWORD stamp = 0;
    bool systemColours = false;
    bool unknownNotice = false;
    int languageOverride = 0;
    int readingMode = 0;
    bool asNormal[6] = {false, false, false, false, false, false};
    bool hasSystemFormat = false;
    CHARFORMAT2 systemFormat{};
  };
  // Takes the frame and its parts when missing.
  void TakeParts();
  void ReadRenderSettings();
  // The format of a line's attributes with the settings read last, into cachedFormat_; false when there is
  // none (no settings).
  bool FormatFor(IDaxPacketAttributes* attributes);
  // Sets the selection's format from a line's attributes with the settings read last.
  void ApplyFormatOf(IDaxPacketAttributes* attributes);
  // Renders every line of a list; the first line with text of SetLines gives *initial.
  void RenderLines(CLineList* lines, RenderKind kind, long* initial);
  void RenderLine(CLineRecord* record, RenderKind kind, bool first, long* initial);
  // AppendLines and RenderDocument: the lines added with window updates held, the selection kept.
  void AppendBatch(CLineList* lines, RenderKind kind);
  // Adds a line's text in its format to the run that goes to the control next.
  void AppendText(const std::string& text, IDaxPacketAttributes* attributes);
  // Caret to the end, the run's format there, the run streamed in as plain text.
  void FlushPending();
  // The control positions a text takes (a CR LF one).
  int ControlCharsOf(const std::string& text);
  void EmptyControl();
  // The language shown for a line has no voice (and the notice is wanted).
  bool IsUnknownLanguage(int language);
  void EmptyEntries();
  // The number of control positions the shown text's bytes from `fromByte` to `toByte` take.
  int ControlChars(int fromByte, int toByte) const;
  // The bytes of the shown text's character at a byte offset (2 for a double-byte character).
  int CharBytes(int at) const;
  bool IsDelimiter(int at, const std::string& delimiters) const;
  // Makes the entry of a node the current node; false when no entry holds it.
  bool FindCurrentNode(IUnknown* identity);
  void LockUpdates(bool lock);
  static IUnknown* Identity(IDispatch* node);

  // The text of the control (multibyte), kept in step with it.
  CString shownText_;
  // Parts lent by the frame.
  IReaderFrame* frame_ = nullptr;
  CSettings* settings_ = nullptr;
  CSpeechManager* speechManager_ = nullptr;
  CSpeechEngine* voices_ = nullptr;
  IReaderGraphicsView* graphicsView_ = nullptr;
  IReaderHistory* history_ = nullptr;
  CAnnouncer* announcer_ = nullptr;
  CPageReader* pageReader_ = nullptr;
  CLineCursor* cursor_ = nullptr;
  IDaxBrowser* browser_ = nullptr;
  CMenu contextMenu_;
  std::vector<NodeEntry> nodes_;
  std::vector<int> lineEnds_;
  // Where each shown line's own text begins (after its prefix): control positions, and bytes.
  std::vector<int> lineStarts_;
  std::vector<int> lineByteStarts_;
  IDispatch* currentNode_ = nullptr;  // one reference
  IUnknown* currentIdentity_ = nullptr;
  int currentNodeStart_ = -1;
  int currentByteStart_ = -1;
  IDispatch* lastNode_ = nullptr;  // one reference
  IUnknown* lastIdentity_ = nullptr;
  CLineListHold currentList_;  // the reading cursor's list shown, held until the cursor lets it go
  int hasLines_ = 0;
  int mode3Width_[3] = {0, 0, 0};
  int firstRender_ = 1;
  IDaxPacketAttributes* lastAttributes_ = nullptr;  // one reference
  RenderSettings snapshot_;
  CHARFORMAT2 cachedFormat_{};
  DWORD cachedStamp_ = 0;
  bool formatCached_ = false;
  // The format of each display class, built at most once for a list.
  CHARFORMAT2 classFormats_[7]{};
  int classBuilt_ = 0;
  CEntityTable* entityTable_ = nullptr;
  // The special characters of the nodes' lines, in order: (node identity, byte position in the line text) ->
  // the length of the character's display text. A line of many such characters costs a look-up each.
  std::map<std::pair<uintptr_t, uint32_t>, uint32_t> expansion_;
  size_t searchIndex_ = 0;
  // The shown text's length in control positions, with the run not yet streamed in.
  int controlLength_ = 0;
  // The bytes of the shown text since its last line break: the paragraph lines are added to.
  size_t paragraphBytes_ = 0;
  // The end of what the control holds, and the run that is to follow it.
  int shownControlEnd_ = 0;
  std::string pending_;
  CHARFORMAT2 pendingFormat_{};
  bool pendingFormatted_ = false;
  // Whether every character of the shown text is one byte (byte offsets are then control positions).
  bool singleByte_ = true;

 protected:
  // ---- State shared with the key and command files ----
  // Set when the graphics view starts reading on page load and by RenderDocument; navigation commands
  // clear it, reading commands set it; the reader reads it as reading continuously.
  int readingStarted_ = 0;
  // 0 at construction and whenever the view loses the focus; the first click after that sets it instead of
  // stopping speech.
  BYTE firstClickDone_ = 0;

 public:
  // ---- Keyboard commands (TextViewKeys.cpp; the main keyboard's commands in TextViewMainKeys.cpp, the keypad's
  // in TextViewKeypad.cpp and TextViewNumLock.cpp, key-up and timers in TextViewKeyUp.cpp) ----
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnKeyUp(UINT key, UINT repeat, UINT flags);
  void OnTimer(UINT_PTR id);
  // The reading-started flag, for the graphics view's reading on page load.
  void SetReadingStarted(bool started) { readingStarted_ = started ? 1 : 0; }

 protected:
  // The error sound: STRING 32 followed by "zelerror.wav", played asynchronously.
  virtual void PlayErrorSound();

  int keepSpeaking_ = 0;
  int ctrlDown_ = 0;
  int shiftDown_ = 0;
  int altDown_ = 0;
  int addPressed_ = 0;
  int addHeld_ = 0;
  int decimalPressed_ = 0;
  int decimalHeld_ = 0;
  int enterPressed_ = 0;
  int enterHeld_ = 0;
  int numLockHeld_ = 0;
  int numLockArmed_ = 0;
  int repeatGuard_ = 0;
  int spaceReading_ = 0;
  int secondPress1_ = 0;
  int secondPress5_ = 0;
  int secondPress6_ = 0;
  int tableRoaming_ = 0;
  int wasSpeaking_ = 0;
  int selectionActive_ = 0;
  int wordMode_ = 1;
  int descriptionAlternation_ = 0;
  int historyChord_ = 0;
  int closeArmed_ = 0;
  CSettingsMenu* settingsMenu_ = nullptr;  // owned
  int savedReadingMode_ = 0;
  BYTE eventMenuOpen_ = 0;
  int tableSpan_ = 3;
  int lastKey_ = 0;

 private:
  void SayKeyString(UINT id);
  void FrameCommand(UINT id);
  // Whether the view is its frame's active view (keys without a command go to the control only then).
  bool IsActiveView();
  // Jumps through the page reader; `describe` turns BOOL 91 on for the jump.
  void KeyJump(int direction, int unit, bool describe);
  // The same in a reading mode taken for the jump; the mode is restored and the settings saved.
  void KeyJumpInMode(int mode, int direction, int unit, bool describe);
  void KeyTableMove(int move);
  // The first time roaming is turned on and the edge is taken, then the move.
  void KeyRoam(int edge, int move);
  void KeyRoamCurrent();
  void ReadFrom(int from);
  void StartKeyTimer(UINT_PTR id, UINT period);
  void KillKeyTimer(UINT_PTR id);
  void RunKeyCommand(const zelora::reader::KeyCommand& command, UINT repeat, int mode);
  void LeaveObjectModeByKey();
  void ReadKey(UINT repeat, int mode);
  // Down or Up in a selection list that shows its options: the next or previous option; false when the key is not
  // taken so.
  bool MoveInOpenList(UINT key, int mode);
  // Escape in a selection list that shows its options closes it; false when the key is not taken so.
  bool CloseOpenList(int mode);
  void ReadWhileHeld(int mode);
  void UndoJumpKey();
  void NextFrameKey(int direction);
  void ActivateKey(bool withCtrl);
  void ShowEventMenu();
  void KeypadKeyDown(zelora::reader::KeypadKey key, UINT repeat);
  // The steps of a keypad key: Enter, Add and 2 together activate as with Ctrl (true when taken); the column of
  // the prefix or modifier down; the key's command, roaming only while Enter is held; the prefix used up; the
  // second-press and reading-started state the key ends; the command carried out.
  bool ActivateByKeypadChord(zelora::reader::KeypadKey key);
  zelora::reader::KeypadColumn KeypadPrefixColumn() const;
  zelora::reader::KeyCommand KeypadCommandOf(zelora::reader::KeypadKey key, zelora::reader::KeypadColumn column,
                                             int mode) const;
  void UseKeypadPrefix(zelora::reader::KeypadColumn column);
  void ForgetKeypadPresses(zelora::reader::KeypadKey key, const zelora::reader::KeyCommand& command);
  void RunKeypadCommand(const zelora::reader::KeyCommand& command, UINT repeat, int mode, bool addWasPressed);
  // Second presses within the key timer's period: 8 toggles word mode, 5 says where the reader is, 2 activates.
  void Keypad8Key();
  void Keypad5Key();
  void Keypad2Key(bool firstOnly);
  CString KeyPageTitle();
  void NextFrameKeypadKey();
  void StoreFormKey();
  void VoiceLanguageKey();
  // NumLock+Enter twice closes the frame; the first time says how.
  void CloseArmKey();
  void OpenSettingsMenu(int mode);
  void ToggleWordMode();
  void Keypad8FirstPress();
  void HistoryKey(zelora::reader::HistoryStep step);
  void ElementInfoKey();
  void FavoritesKey(int mode);
  void NumLockDown();
  void NumLockUp();

 public:
  // ---- Commands, selection, help, forms, print, save and mouse (TextViewCommands.cpp) ----
  void BeginSelection();
  void EndSelection();
  void NextLine();
  void PreviousLine();
  void FirstWordOfLine();
  void LastWordOfLine();
  // Speaks a range of the shown text (control positions); -1 when the view has no node entries, else 0.
  int ReadRange(int start, int end);
  // F1 (help page) and F2 (test page) at the topic of the last rendered line's element.
  void OnKeyF1(bool testPage);
  // 1 when the page's current form was stored as a search engine, else 0.
  int StoreFormAsSearchEngine(bool makeDefault);
  void OnFilePrint();
  void OnFileSaveAs();

 protected:
  void OnLButtonUp(UINT flags, CPoint point);
  void OnRButtonUp(UINT flags, CPoint point);

 private:
  // The caret-mode line and word commands first take the frame's parts and end a reading started on load
  // (the reader speaks the current unit once).
  void EndStartedReading();
};

ZELORA_API_END
