#include "browser/reader/TextView.h"

#include "com/com.h"
#include "speech_services/LineList.h"
#include "speech_services/NodePosition.h"

IMPLEMENT_DYNCREATE(CTextView, CRichEditView)

BEGIN_MESSAGE_MAP(CTextView, CRichEditView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_KEYDOWN()
  ON_WM_KEYUP()
  ON_WM_TIMER()
  ON_WM_LBUTTONUP()
  ON_WM_RBUTTONUP()
  ON_COMMAND(57607, CollectForPrint)
  ON_COMMAND(57608, CollectForPrint)
END_MESSAGE_MAP()

CTextView::CTextView() = default;
CTextView::~CTextView() = default;
void CTextView::SetLines(CLineList*) {}
void CTextView::AppendLines(CLineList*) {}
void CTextView::Stop() { expansion_.clear(); }
void CTextView::SetPosition(CNodePosition) {}
CSettings* CTextView::GetSettings() { return settings_; }
IDaxBrowser* CTextView::GetBrowser() { return browser_; }
void CTextView::PostKey(UINT message, WPARAM key, LPARAM data) { PostMessage(message, key, data); }
void CTextView::SelectAll() {}
void CTextView::DropLines() { currentList_ = nullptr; }
void CTextView::ApplyColors() {}
void CTextView::RenderDocument(CLineList*) {}
void CTextView::Clear() {}
std::string CTextView::BuildText(const CPacketLine&, int*, int*, IDispatch*) { return {}; }
int CTextView::ExpansionBefore(const CNodePosition&, int* width) const { *width = 0; return 0; }
void CTextView::ApplyCharFormats(IDaxPacketAttributes*) {}
IDispatch* CTextView::GetNodeAt(int) const { return nullptr; }
int CTextView::GetNodeStart(int) const { return -1; }
int CTextView::EntryOf(int) const { return -1; }
int CTextView::LineOf(int) const { return -1; }
int CTextView::LineStart(int) const { return -1; }
void CTextView::OnInitialUpdate() { CRichEditView::OnInitialUpdate(); }
LRESULT CTextView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) { return CRichEditView::WindowProc(message, wParam, lParam); }
int CTextView::OnCreate(LPCREATESTRUCT cs) { return CRichEditView::OnCreate(cs); }
void CTextView::OnDestroy() { CRichEditView::OnDestroy(); }
LRESULT CTextView::OnGetTextLength(WPARAM, LPARAM) { return static_cast<LRESULT>(shownText_.GetLength()); }
void CTextView::OnSize(UINT, int, int) { Default(); }
void CTextView::OnSetFocus(CWnd*) { Default(); }
void CTextView::OnKillFocus(CWnd*) { Default(); }
