// The page reader's ports: what the reader, the reading cursor, the settings menu and the favourites commands
// ask of the main frame, the graphics view (the page), the text view (the spoken text) and the history pane.
// The frame and the views implement them; the reader library reaches those windows through nothing else.
#pragma once

#include "dax/com/OrvDaxLib.h"
#include "mfc/String.h"
#include "win/types.h"
#include "win/user.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CAnnouncer;
class CLineCursor;
class CLineList;
class CPageReader;
class CSettings;
class CSpeechManager;
class IReaderGraphicsView;
class IReaderHistory;

// The frame's pane-size recording state: one recording state and two flags per pane, the status pane's
// cancelling flag, how the frame is being sized, and the layout-pending flag. The frame owns it; the views
// read and set it while they are resized.
struct ReaderPaneFlags {
  int recording = 0;         // 1 after a layout pass; the pane's view sets 2 or 0
  bool usePrevious = false;  // use-previous-size
  bool sizeRecorded = false;
};
struct ReaderPaneSizing {
  ReaderPaneFlags status;
  ReaderPaneFlags history;
  ReaderPaneFlags graphics;
  ReaderPaneFlags text;
  bool statusCancelling = false;
  bool userSizing = false;
  bool maximised = false;
  bool restoredAfterMaximised = false;
  int lastSizeType = 0;       // type of the frame's last WM_SIZE (0 restored, 1 minimised, 2 maximised)
  bool layoutPending = true;  // until the first complete layout pass or the first key the text view handles
};

// What the frame owns and lends to its views (none of it owned by the view; the browser without a reference).
struct ReaderParts {
  CSettings* settings = nullptr;
  IDaxBrowser* browser = nullptr;
  CPageReader* pageReader = nullptr;
  CLineCursor* cursor = nullptr;
  CAnnouncer* announcer = nullptr;
  CSpeechManager* speechManager = nullptr;
  IReaderGraphicsView* graphicsView = nullptr;
  IReaderHistory* history = nullptr;
};

class IReaderFrame {
 public:
  virtual ~IReaderFrame() = default;

  // Posts a message to the frame's window: WM_COMMAND 933 (speak the selection), the private messages 0x70A
  // (links list ready) and 0x70E (access-key list ready), WM_CLOSE.
  virtual void PostFrameMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

  // Embedded-object mode: whether an object has taken over the window; leaving it gives the object's window.
  virtual bool IsObjectMode() = 0;
  virtual HWND LeaveObjectMode() = 0;
  virtual void EnterObjectMode(HWND object) = 0;
  // Runs the frame's reading-mode command of mode 0 or 1.
  virtual void SetReadingMode(int mode) = 0;

  // Geometry of the frame window (screen coordinates), for the window requests of page scripts.
  virtual void GetWindowRect(RECT* rect) = 0;
  // Moves the frame's top left corner there, keeping its size.
  virtual void MoveWindow(int x, int y) = 0;
  // The desktop's work area, which the frame must stay inside.
  virtual void GetWorkArea(RECT* rect) = 0;
  // Lets the frame's splitter recalculate its layout.
  virtual void RecalcLayout() = 0;
  // Sizes the panes so that the page pane gets the given size.
  virtual void ResizePanes(int cx, int cy) = 0;
  // Makes the text view, or the graphics view, the active view.
  virtual void ActivateTextView() = 0;
  virtual void ActivateGraphicsView() = 0;

  // The form-field entry dialog, modal, for a text field, password field or text area: IDOK when the typed
  // text was written into the field.
  virtual INT_PTR RunFieldEntryDialog(IDaxNode* node, CSettings* settings) = 0;

  // The text of the address box, and the rebuilding of the Favorites menu after a change of the favourites.
  virtual CString GetAddressText() = 0;
  virtual void RebuildFavoritesMenu() = 0;
  // A yes/no question in a message box; true for yes.
  virtual bool Confirm(const CString& text) = 0;

  // The parts the views take at their first update (members the frame has not made yet are null).
  virtual ReaderParts GetReaderParts() = 0;
  // Sends a message to the frame's window and answers its result: frame commands as WM_COMMAND (the context
  // menu of the current element is command 1048), the caption as WM_SETTEXT.
  virtual LRESULT SendFrameMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // Marks the pane that has the focus and says which pane it is (the views' focus handlers call it).
  virtual void AnnounceActivePane() = 0;
  // The frame's pane-size recording state, which lives as long as the frame.
  virtual ReaderPaneSizing* GetPaneSizing() = 0;
};

class IReaderGraphicsView {
 public:
  virtual ~IReaderGraphicsView() = default;

  // Posts the private message 0x70C with a copy of the new document's address (the view frees the copy).
  virtual void PostNewAddress(const CString& address) = 0;
  // Sets the view's timer 10042, whose expiry runs the component's next time slice.
  virtual void SetRunTimer(UINT milliseconds) = 0;
  // Screen to client coordinates of the view.
  virtual void ScreenToClient(POINT* point) = 0;
  // The view's window rectangle (screen coordinates) and a new size of it.
  virtual void GetWindowRect(RECT* rect) = 0;
  virtual void SetWindowSize(int cx, int cy) = 0;
  // Navigates the browser control to an address (no flags, target frame, headers or post data).
  virtual void Navigate(const CString& address) = 0;
  // The per-document update of the page state with the browser control's current location (after the
  // keypad's frame change).
  virtual void UpdatePageAtCurrentLocation() {}
};

class IReaderTextView {
 public:
  virtual ~IReaderTextView() = default;

  // The frame's settings store and the component (no reference is added; both live as long as the view).
  virtual CSettings* GetSettings() = 0;
  virtual IDaxBrowser* GetBrowser() = 0;

  // Posts a key message (WM_KEYDOWN or WM_KEYUP) to the view's window for its key dispatcher.
  virtual void PostKey(UINT message, WPARAM key, LPARAM data) = 0;
  // Set while the view's read-all commands read on.
  virtual bool IsReadingContinuously() = 0;

  // Shows collected lines (the list stays the caller's).
  virtual void Render(CLineList* lines) = 0;
  virtual void SelectAll() = 0;
  virtual void Clear() = 0;
  // Prints, or saves through the Save As dialog, the text the view holds.
  virtual void Print() = 0;
  virtual void SaveAs() = 0;
  // The reading cursor has freed the lines the view was showing: the view must not touch them again.
  virtual void DropLines() = 0;
};

class IReaderHistory {
 public:
  virtual ~IReaderHistory() = default;

  // Clears the history without asking.
  virtual void ClearHistory() = 0;
  // The text of the selected entry ("" when none), and its deletion (false when nothing was deleted).
  virtual CString GetSelectedText() = 0;
  virtual bool DeleteSelected() = 0;
  // The keypad's history keys: select and focus the first or last row (false on an empty list), move the
  // selection by one (false at the start or the end), and the selected row's address ("" when none).
  virtual bool SelectFirst() { return false; }
  virtual bool SelectLast() { return false; }
  virtual bool SelectNext() { return false; }
  virtual bool SelectPrevious() { return false; }
  virtual CString GetSelectedUrl() { return CString(); }
};

ZELORA_API_END
