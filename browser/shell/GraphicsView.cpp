// The graphics view (first cut: creation and navigation only).
#include "browser/shell/GraphicsView.h"

#include "browser/shell/MainFrame.h"

IMPLEMENT_DYNCREATE(CGraphicsView, CHtmlView)

BEGIN_MESSAGE_MAP(CGraphicsView, CHtmlView)
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CGraphicsView::CGraphicsView() = default;
CGraphicsView::~CGraphicsView() = default;

void CGraphicsView::Navigate(const char* address, DWORD flags, const char* targetFrame, const char* headers,
                             const void* post, DWORD postLength) {
  m_nNavigationsInFlight = 0;
  m_bScriptFlag = true;
  Navigate2(address, flags, targetFrame, headers, post, postLength);
}
void CGraphicsView::Stop() { CHtmlView::Stop(); }
void CGraphicsView::ScheduleRun(UINT) {}
void CGraphicsView::GoBack() {}
void CGraphicsView::GoForward() {}
void CGraphicsView::Refresh() {}
HRESULT CGraphicsView::ExecDocumentCommand(DWORD) { return E_FAIL; }
void CGraphicsView::UpdatePageState(const CString&) {}
void CGraphicsView::SetPosition(CNodePosition) {}
void CGraphicsView::PostNewAddress(const CString&) {}
void CGraphicsView::ScreenToClient(POINT* point) { CWnd::ScreenToClient(point); }
void CGraphicsView::GetWindowRect(RECT* rect) { CWnd::GetWindowRect(rect); }
void CGraphicsView::SetWindowSize(int, int) {}
void CGraphicsView::Navigate(const CString& address) { Navigate(static_cast<const char*>(address)); }
void CGraphicsView::UpdatePageAtCurrentLocation() {}
BOOL CGraphicsView::PreCreateWindow(CREATESTRUCT& cs) { return CHtmlView::PreCreateWindow(cs); }
LRESULT CGraphicsView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return CHtmlView::WindowProc(message, wParam, lParam);
}
void CGraphicsView::OnInitialUpdate() { CHtmlView::OnInitialUpdate(); }
void CGraphicsView::OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame, CByteArray& postData,
                                      const char* headers, BOOL* cancel) {
  CHtmlView::OnBeforeNavigate2(url, flags, targetFrame, postData, headers, cancel);
}
void CGraphicsView::OnStatusTextChange(const char* text) { CHtmlView::OnStatusTextChange(text); }
void CGraphicsView::OnDownloadBegin() { m_nDownloading = 1; }
void CGraphicsView::OnDownloadComplete() { m_nDownloading = 0; }
void CGraphicsView::OnTitleChange(const char*) {}
void CGraphicsView::OnNewWindow2(LPDISPATCH*, BOOL* cancel) { *cancel = TRUE; }
LRESULT CGraphicsView::OnScrollView(WPARAM, LPARAM) { return 0; }
void CGraphicsView::OnKillFocus(CWnd*) {}
void CGraphicsView::OnSetFocus(CWnd* old) { CHtmlView::OnSetFocus(old); }
void CGraphicsView::OnSize(UINT type, int cx, int cy) { CHtmlView::OnSize(type, cx, cy); }
