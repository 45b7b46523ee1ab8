// Splitters with their own layout in pixels: static rows and columns of panes, bars between them, drawing
// through OnDrawSplitter, and dragging of the bars.
#include <algorithm>

#include "mfc/App.h"

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

namespace {

// Sizes along one axis: every row or column but the last gets its ideal size (none when the ideal is below
// the minimum), as far as there is room; the last takes what is left.

template <class Info>
void LayoutAxis(std::vector<Info>& infos, int total, int gap, int border) {
  int pos = border;
  const int end = total - border;
  for (size_t i = 0; i < infos.size(); ++i) {
    Info& info = infos[i];
    int size;
    if (i + 1 == infos.size()) {
      size = std::max(0, end - pos);
    } else {
      size = info.nIdealSize < info.nMinSize ? 0 : info.nIdealSize;
      size = std::clamp(size, 0, std::max(0, end - pos));
    }
    info.nCurSize = size;
    pos += size + gap;
  }
}

}  // namespace

CSplitterWnd::CSplitterWnd() = default;

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id) {
  if (!parent || rows < 1 || cols < 1 || rows > 16 || cols > 16) return FALSE;
  m_nRows = rows;
  m_nCols = cols;
  m_rows.assign(static_cast<size_t>(rows), RowColInfo{});
  m_cols.assign(static_cast<size_t>(cols), RowColInfo{});
  return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), nullptr, style | WS_CHILD, CRect(0, 0, 0, 0), parent, id);
}

BOOL CSplitterWnd::CreateView(int row, int col, const CRuntimeClass* viewClass, SIZE initialSize,
                              CCreateContext* context) {
  if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || GetPane(row, col)) return FALSE;
  CObject* object = viewClass ? viewClass->CreateObject() : nullptr;
  auto* view = DYNAMIC_DOWNCAST(CWnd, object);
  if (!view) {
    delete object;
    return FALSE;
  }
  m_cols[static_cast<size_t>(col)].nIdealSize = initialSize.cx;
  m_rows[static_cast<size_t>(row)].nIdealSize = initialSize.cy;
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, initialSize.cx, initialSize.cy), this,
                    static_cast<UINT>(IdFromRowCol(row, col)), context))
    return FALSE;
  return TRUE;
}

void CSplitterWnd::SetRowInfo(int row, int ideal, int min) {
  if (row < 0 || row >= m_nRows) return;
  m_rows[static_cast<size_t>(row)].nIdealSize = ideal;
  m_rows[static_cast<size_t>(row)].nMinSize = min;
}

void CSplitterWnd::SetColumnInfo(int col, int ideal, int min) {
  if (col < 0 || col >= m_nCols) return;
  m_cols[static_cast<size_t>(col)].nIdealSize = ideal;
  m_cols[static_cast<size_t>(col)].nMinSize = min;
}

void CSplitterWnd::GetRowInfo(int row, int& current, int& min) const {
  current = min = 0;
  if (row < 0 || row >= m_nRows) return;
  current = m_rows[static_cast<size_t>(row)].nCurSize;
  min = m_rows[static_cast<size_t>(row)].nMinSize;
}

void CSplitterWnd::GetColumnInfo(int col, int& current, int& min) const {
  current = min = 0;
  if (col < 0 || col >= m_nCols) return;
  current = m_cols[static_cast<size_t>(col)].nCurSize;
  min = m_cols[static_cast<size_t>(col)].nMinSize;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const {
  HWND h = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col));
  return h ? CWnd::FromHandle(h) : nullptr;
}

BOOL CSplitterWnd::IsChildPane(CWnd* wnd, int* row, int* col) const {
  if (!wnd || ::GetParent(wnd->m_hWnd) != m_hWnd) return FALSE;
  const int id = wnd->GetDlgCtrlID() - AFX_IDW_PANE_FIRST;
  if (id < 0 || id / 16 >= m_nRows || id % 16 >= m_nCols) return FALSE;
  if (row) *row = id / 16;
  if (col) *col = id % 16;
  return TRUE;
}

void CSplitterWnd::RecalcLayout() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(client);
  LayoutAxis(m_rows, client.Height(), m_cySplitterGap, m_cyBorder);
  LayoutAxis(m_cols, client.Width(), m_cxSplitterGap, m_cxBorder);
  ForEachPane([&](int r, int c, const CRect& rect) {
    if (HWND pane = ::GetDlgItem(m_hWnd, IdFromRowCol(r, c))) ::MoveWindow(pane, rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
  });
  DrawAllSplitBars(nullptr, client.Width(), client.Height());
}

std::vector<CRect> CSplitterWnd::BarRects() const {
  std::vector<CRect> bars;
  CRect client;
  GetClientRect(client);
  int y = m_cyBorder;
  for (int r = 0; r + 1 < m_nRows; ++r) {
    y += m_rows[static_cast<size_t>(r)].nCurSize;
    bars.emplace_back(0, y, client.Width(), y + m_cySplitterGap);
    y += m_cySplitterGap;
  }
  int x = m_cxBorder;
  for (int c = 0; c + 1 < m_nCols; ++c) {
    x += m_cols[static_cast<size_t>(c)].nCurSize;
    bars.emplace_back(x, 0, x + m_cxSplitterGap, client.Height());
    x += m_cxSplitterGap;
  }
  return bars;
}

void CSplitterWnd::DrawAllSplitBars(CDC* dc, int, int) {
  for (const CRect& bar : BarRects()) OnDrawSplitter(dc, splitBar, bar);
  // The border of every pane.
  ForEachPane([&](int, int, const CRect& rect) {
    CRect border = rect;
    border.InflateRect(m_cxBorder, m_cyBorder);
    OnDrawSplitter(dc, splitBorder, border);
  });
}

void CSplitterWnd::ForEachPane(const std::function<void(int row, int col, const CRect& rect)>& fn) const {
  int y = m_cyBorder;
  for (int r = 0; r < m_nRows; ++r) {
    int x = m_cxBorder;
    const int h = m_rows[static_cast<size_t>(r)].nCurSize;
    for (int c = 0; c < m_nCols; ++c) {
      const int w = m_cols[static_cast<size_t>(c)].nCurSize;
      fn(r, c, CRect(x, y, x + w, y + h));
      x += w + m_cxSplitterGap;
    }
    y += h + m_cySplitterGap;
  }
}

void CSplitterWnd::OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect) {
  if (!dc) {
    InvalidateRect(&rect, TRUE);
    return;
  }
  if (type == splitBar) {
    dc->FillSolidRect(rect, GetSysColor(COLOR_BTNFACE));
  } else if (type == splitBorder && (m_cxBorder > 0 || m_cyBorder > 0)) {
    dc->Draw3dRect(rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  }
}

void CSplitterWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(client);
  DrawAllSplitBars(&dc, client.Width(), client.Height());
}

void CSplitterWnd::OnSize(UINT type, int, int) {
  if (type != 1) RecalcLayout();
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point) {
  const auto bars = BarRects();
  for (size_t i = 0; i < bars.size(); ++i) {
    if (!bars[i].PtInRect(point)) continue;
    const int rowBars = std::max(0, m_nRows - 1);
    if (static_cast<int>(i) < rowBars) {
      m_dragRow = static_cast<int>(i);
      m_dragOffset = point.y - bars[i].top;
    } else {
      m_dragCol = static_cast<int>(i) - rowBars;
      m_dragOffset = point.x - bars[i].left;
    }
    return;
  }
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point) {
  if (m_dragRow < 0 && m_dragCol < 0) return;
  if (m_dragRow >= 0) {
    int start = m_cyBorder;
    for (int r = 0; r < m_dragRow; ++r) start += m_rows[static_cast<size_t>(r)].nCurSize + m_cySplitterGap;
    m_rows[static_cast<size_t>(m_dragRow)].nIdealSize = std::max(0, static_cast<int>(point.y) - m_dragOffset - start);
  } else {
    int start = m_cxBorder;
    for (int c = 0; c < m_dragCol; ++c) start += m_cols[static_cast<size_t>(c)].nCurSize + m_cxSplitterGap;
    m_cols[static_cast<size_t>(m_dragCol)].nIdealSize = std::max(0, static_cast<int>(point.x) - m_dragOffset - start);
  }
  RecalcLayout();
}

void CSplitterWnd::OnLButtonUp(UINT flags, CPoint point) {
  OnMouseMove(flags, point);
  m_dragRow = m_dragCol = -1;
}
