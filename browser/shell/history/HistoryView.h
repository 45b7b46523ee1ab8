// CHistoryView: the history pane: the pages visited lately, newest first, one row per address with the time of
// the last visit (columns: title, visit time, address), kept in the history file between runs. Every move in it
// speaks the page title and shows the visit time in the status bar.
//
// Decisions:
// - The list is saved after every change (a visit, a removal, clearing), not only when the view is destroyed,
//   so a browser that ends abruptly keeps what it showed.
// - RemoveEntry removes the row along with the entry: the rows and the entries always correspond.
// - The file name given for an empty-titled ".txt" page is the text after the address's last '/' or '\'.
// - The list moves of the keys (Up, Down, Page Up, Page Down, Home, End) are made by the view itself, so the
//   spoken row is always the row the key reached.
// - Loading puts every row in, then selects the last one (as selecting each row in turn, which costs a pass
//   over the rows each time, would leave it). A file that holds more than the list keeps is cut to it
//   (CHistoryList), and the user hears so once the first page is shown.
// - A save that fails (a full disk, a folder that cannot be written) is shown, and said with the next page, once
//   until a save goes through again: the visits of the session are being lost.
#pragma once

#include <ctime>
#include <functional>

#include "browser/reader/ReaderPorts.h"
#include "browser/shell/history/HistoryFrame.h"
#include "browser/shell/history/HistoryList.h"
#include "browser/shell/history/HistoryViewEx.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CHistoryView : public CHistoryViewEx, public IReaderHistory {
  DECLARE_DYNCREATE(CHistoryView)
 public:
  static constexpr int kMaxRows = 100;

  CHistoryView();
  ~CHistoryView() override;

  // The frame the view reports to; by default its parent frame, taken at the first update.
  void SetFrame(IHistoryFrame* frame) { frame_ = frame; }
  // The calendar clock (tests set their own).
  void SetClock(std::function<time_t()> now) { now_ = std::move(now); }

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnInitialUpdate() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Records a visit of the page `title` at `address`.
  void Add(const CString& title, const CString& address);
  // Clears the list; with `ask`, only when the user answers Yes to resource string 1116.
  void ClearHistory(bool ask);
  void ClearHistory() override { ClearHistory(/*ask=*/false); }
  int GetVisitCount(const CString& address) const;
  bool RemoveEntry(const CString& address);
  void ResetModifierKeys() { ctrl_ = shift_ = alt_ = false; }
  void LoadHistory();
  bool SaveHistory();

  // The text view's history keys.
  bool SelectFirst() override;
  bool SelectLast() override;
  bool SelectNext() override;
  bool SelectPrevious() override;
  CString GetSelectedText() override;
  CString GetSelectedUrl() override;
  bool DeleteSelected() override;

  // The visit-time text of a row: the long date (or "yy-MM-dd" with INT 77 1042), a blank, the time.
  CString VisitTimeText(time_t time);
  const CHistoryList& List() const { return list_; }
  bool IsCtrlHeld() const { return ctrl_; }
  bool IsShiftHeld() const { return shift_; }
  bool IsAltHeld() const { return alt_; }

 protected:
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnKeyUp(UINT key, UINT repeat, UINT flags);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnSetFocus(CWnd* old);
  void OnSize(UINT type, int cx, int cy);
  void OnDestroy();
  void OnWhereAmI();
  DECLARE_MESSAGE_MAP()

 private:
  int Selected() const;
  void Select(int index);
  void InsertRow(int index, const CHistoryEntry& entry);
  static CString ShownAddress(const CString& address);
  void RemoveAt(int index);
  bool IsActive() { return frame_ && frame_->IsHistoryActive(); }
  void Speak(const CString& text, bool flush = true);
  void Status(const CString& text);
  // Moves the selection to `index` (clamped), speaks its title and shows its visit time.
  void MoveTo(int index);
  void ShowTime(int index);

  CHistoryList list_;
  bool ctrl_ = false;
  bool shift_ = false;
  bool alt_ = false;
  bool initialised_ = false;
  bool saveFailureSaid_ = false;
  IHistoryFrame* frame_ = nullptr;
  CSettings* settings_ = nullptr;
  CAnnouncer* announcer_ = nullptr;
  std::function<time_t()> now_;
};

ZELORA_API_END
