#include "browser/shell/history/HistoryViewEx.h"

#include "win/display.h"

IMPLEMENT_DYNCREATE(CHistoryViewEx, CListView)

BEGIN_MESSAGE_MAP(CHistoryViewEx, CListView)
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CHistoryViewEx::CHistoryViewEx()
    : textColor_(GetSysColor(COLOR_WINDOWTEXT)),
      textBackColor_(GetSysColor(COLOR_WINDOW)),
      backColor_(GetSysColor(COLOR_WINDOW)) {}

CHistoryViewEx::~CHistoryViewEx() = default;

BOOL CHistoryViewEx::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= WS_CHILD | WS_VISIBLE | WS_BORDER;
  return CListView::PreCreateWindow(cs);
}

LRESULT CHistoryViewEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LVM_SETTEXTCOLOR: textColor_ = static_cast<COLORREF>(lParam); break;
    case LVM_SETTEXTBKCOLOR: textBackColor_ = static_cast<COLORREF>(lParam); break;
    case LVM_SETBKCOLOR: backColor_ = static_cast<COLORREF>(lParam); break;
    default: break;
  }
  return CListView::WindowProc(message, wParam, lParam);
}

CString CHistoryViewEx::MakeShortString(CDC* dc, const CString& text, int columnWidth, int offset) {
  if (text.IsEmpty() || dc->GetTextExtent(text).cx + offset <= columnWidth) return text;
  static const char kDots[] = "...";
  const int dots = dc->GetTextExtent(kDots).cx;
  std::u16string wide = text.Wide();
  while (!wide.empty()) {
    wide.pop_back();
    if (!wide.empty() && wide.back() >= 0xD800 && wide.back() < 0xDC00) wide.pop_back();  // a whole pair
    if (dc->GetTextExtent(CString(wide.c_str())).cx + dots + offset <= columnWidth) break;
  }
  return CString(wide.c_str()) + kDots;
}

void CHistoryViewEx::DrawItem(LPDRAWITEMSTRUCT item) {
  CDC* dc = CDC::FromHandle(item->hDC);
  CListCtrl& list = GetListCtrl();
  const int index = static_cast<int>(item->itemID);
  const UINT state = list.GetItemState(index, LVIS_SELECTED | LVIS_FOCUSED | LVIS_DROPHILITED | LVIS_STATEIMAGEMASK);
  const bool focus = ::GetFocus() == m_hWnd;
  const bool always = (GetStyle() & LVS_SHOWSELALWAYS) != 0;
  const bool highlight = ((state & LVIS_SELECTED) && (focus || always)) || (state & LVIS_DROPHILITED);
  const COLORREF text = highlight ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColor_;
  const COLORREF back = highlight ? GetSysColor(COLOR_HIGHLIGHT) : textBackColor_;

  CRect row(item->rcItem);
  if (clientWidthSelection_ && row.right < clientWidth_) row.right = clientWidth_;
  dc->FillSolidRect(row, back);
  dc->SetTextColor(text);
  dc->SetBkColor(back);

  // The small image at the row's icon place (the platform's lists have no state images).
  int x = item->rcItem.left;
  LVITEM info{};
  info.mask = LVIF_IMAGE | LVIF_STATE;
  info.iItem = index;
  info.stateMask = LVIS_STATEIMAGEMASK;
  list.GetItem(&info);
  if (HIMAGELIST images = list.GetImageList(LVSIL_SMALL); images && info.iImage >= 0) {
    ImageList_Draw(images, info.iImage, item->hDC, x + stateImageOffset_, row.top, ILD_TRANSPARENT);
  }

  // The columns: the first cut to its width less the state-image offset and 2 pixels each side, the others
  // with 6 pixels each side and aligned by their format.
  LVCOLUMN column{};
  column.mask = LVCF_FMT | LVCF_WIDTH;
  for (int c = 0; list.GetColumn(c, &column); ++c) {
    const CString cell = list.GetItemText(index, c);
    const int margin = c == 0 ? 2 : 6;
    const int width = column.cx - (c == 0 ? stateImageOffset_ : 0);
    const CString shown = MakeShortString(dc, cell, width, 2 * margin);
    int left = x + margin + (c == 0 ? stateImageOffset_ : 0);
    const int extent = dc->GetTextExtent(shown).cx;
    if (c > 0 && (column.fmt & LVCFMT_RIGHT)) {
      left = x + column.cx - margin - extent;
    } else if (c > 0 && (column.fmt & LVCFMT_CENTER)) {
      left = x + (column.cx - extent) / 2;
    }
    dc->TextOut(left, row.top, shown);
    x += column.cx;
  }
  if ((state & LVIS_FOCUSED) && focus) dc->FrameRect(row, text);
}

void CHistoryViewEx::OnSize(UINT type, int cx, int cy) {
  clientWidth_ = cx;
  CListView::OnSize(type, cx, cy);
}

void CHistoryViewEx::RedrawFocusedRows() {
  CListCtrl& list = GetListCtrl();
  for (int flag : {LVNI_FOCUSED, LVNI_SELECTED}) {
    const int index = list.GetNextItem(-1, flag);
    CRect rect;
    if (index >= 0 && list.GetItemRect(index, &rect, LVIR_BOUNDS)) InvalidateRect(&rect, FALSE);
  }
}

void CHistoryViewEx::OnSetFocus(CWnd* old) {
  CListView::OnSetFocus(old);
  RedrawFocusedRows();
}

void CHistoryViewEx::OnKillFocus(CWnd* next) {
  CListView::OnKillFocus(next);
  RedrawFocusedRows();
}
