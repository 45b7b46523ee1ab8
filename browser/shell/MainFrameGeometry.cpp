// The frame's window geometry and pane sizes.
#include "browser/shell/MainFrame.h"

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  cs.lpszClass = AfxRegisterWndClass(0);  // "Afx:400000:0": second instances find the browser by it
  return CFrameWnd::PreCreateWindow(cs);
}

void CMainFrame::ActivateFrame(int cmdShow) {
  CFrameWnd::ActivateFrame(cmdShow);
}

void CMainFrame::OnSize(UINT type, int cx, int cy) {
  CFrameWnd::OnSize(type, cx, cy);
}

void CMainFrame::OnSizing(UINT, LPRECT) {
}

void CMainFrame::OnMove(int, int) {
}

void CMainFrame::TakeStoredSizes(const CRect&) {
}

void CMainFrame::ResizePanes(int, int) {
}
