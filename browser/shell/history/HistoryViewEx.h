// CHistoryViewEx: an owner-drawn report list with full-row selection whose highlight reaches the right edge of
// the client area; texts too wide for their column end in "...". The list widget paints the strip right of
// the last column itself, so painting needs no extra invalidation.
#pragma once

#include "mfc/Controls.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CHistoryViewEx : public CListView {
  DECLARE_DYNCREATE(CHistoryViewEx)
 public:
  CHistoryViewEx();
  ~CHistoryViewEx() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // `text` as it fits into `columnWidth` pixels less `offset`: cut at its end with "..." appended when wider.
  static CString MakeShortString(CDC* dc, const CString& text, int columnWidth, int offset);

  bool fullRowSelection_ = true;
  bool clientWidthSelection_ = true;
  int clientWidth_ = 0;
  int stateImageOffset_ = 0;  // the platform's lists draw no state images left of the small image
  COLORREF textColor_;
  COLORREF textBackColor_;
  COLORREF backColor_;

 protected:
  void OnSize(UINT type, int cx, int cy);
  void OnSetFocus(CWnd* old);
  void OnKillFocus(CWnd* next);
  void RedrawFocusedRows();
  DECLARE_MESSAGE_MAP()
};

ZELORA_API_END
