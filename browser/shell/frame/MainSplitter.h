// CMainSplitter: the splitter of the frame's three nested splitters. It frames the pane that has the focus in
// the system highlight colour, and every paint of its bars starts the frame's pane-size recording afresh.
#pragma once

#include "mfc/App.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CMainSplitter : public CSplitterWnd {
  DECLARE_DYNAMIC(CMainSplitter)
 public:
  CMainSplitter();

  BOOL SetFocusPane(int row, int col);
  void ClearFocusPane();
  // Draws every bar without a device context: each invalidates its rectangle.
  void InvalidateBars();
  void OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect) override;

  int GetFocusRow() const { return focusRow_; }
  int GetFocusCol() const { return focusCol_; }

 private:
  int focusRow_ = -1, focusCol_ = -1;
};

ZELORA_API_END
