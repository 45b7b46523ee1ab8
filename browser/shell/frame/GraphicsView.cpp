// The graphics view: the browser pane. Navigation, the Run timer of the web-access component, the per-document
// update of the frame's state, the new-window guard and the highlight of the position being read.
#include "browser/shell/frame/GraphicsView.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "browser/reader/Announcer.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageReader.h"
#include "browser/reader/PageSummary.h"
#include "browser/reader/TextView.h"
#include "browser/shell/system/FileTypeGuard.h"
#include "browser/shell/history/HistoryView.h"
#include "browser/shell/frame/MainFrame.h"
#include "browser/shell/frame/MainSplitter.h"
#include "browser/shell/frame/ZelDoc.h"
#include "com/ptr.h"
#include "html/document.h"
#include "speech_services/lines/LineList.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "win/files.h"
#include "win/peers.h"
#include "win/process.h"
#include "win/text.h"
#include "zelora/messages.h"
#include "zelres/StringIds.h"

IMPLEMENT_DYNCREATE(CGraphicsView, CHtmlView)

BEGIN_MESSAGE_MAP(CGraphicsView, CHtmlView)
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

// Graphics views alive in the process.
int g_liveGraphicsViews = 0;

// Reading-mode menu (submenu 2): 856 and 859 are the two default modes.
constexpr UINT kPageReadingModeItems[] = {855, 856, 857, 858, 859, 860, 861, 862, 863};
// Voice-language menu (submenu 6): the item of each forced language.
struct PageLanguageItem {
  int language;
  UINT item;
};
constexpr PageLanguageItem kPageLanguageItems[] = {{0, 892},    {1033, 904}, {2057, 905}, {1034, 906}, {1036, 907},
                                           {1031, 908}, {1040, 909}, {1046, 910}, {1035, 911}};

CString GraphicsViewText(UINT id) { return CString(LoadResString(id)); }

CString TrimmedTitle(const CString& text) {
  const std::string& s = text.Str();
  const size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return CString();
  const size_t last = s.find_last_not_of(" \t\r\n");
  return CString(s.substr(first, last - first + 1));
}

// The title of the component's current document, or empty.
CString CurrentDocumentTitle(IDaxBrowser* browser) {
  zelora::com::ComPtr<IDispatch> document, summary;
  if (FAILED(browser->get_DaxDocument(document.Out())) || !document) return CString();
  zelora::com::ComPtr<IDaxDocument> dax = document.As<IDaxDocument>();
  if (!dax || FAILED(dax->get_QuickSummary(summary.Out())) || !summary) return CString();
  return CPageSummary(summary.Get()).Title;
}

// Gives the component's current document the zoom as its BODY's style attribute.
void ZoomCurrentDocument(IDaxBrowser* browser, float factor) {
  zelora::com::ComPtr<IDispatch> document;
  if (FAILED(browser->get_DaxDocument(document.Out())) || !document) return;
  zelora::com::ComPtr<IDaxDocument> dax = document.As<IDaxDocument>();
  if (!dax) return;
  zelora::com::ComVariant value;
  value.vt = VT_R4;
  value.fltVal = factor;
  if (FAILED(value.ChangeType(VT_BSTR))) return;
  zelora::com::ComBstr name(u"zoom");
  dax->put_BodyStyleAttribute(name.Get(), value.bstrVal);
}

// Scrolls a window and, recursively, the windows of its document's frames.
void ScrollWindowAndFrames(IHTMLWindow2* window, LONG x, LONG y, int depth) {
  if (!window || depth > 16) return;
  window->scrollBy(x, y);
  zelora::com::ComPtr<IHTMLDocument2> document;
  zelora::com::ComPtr<IHTMLFramesCollection2> frames;
  if (FAILED(window->get_document(document.Out())) || !document) return;
  if (FAILED(document->get_frames(frames.Out())) || !frames) return;
  LONG count = 0;
  if (FAILED(frames->get_length(&count))) return;
  for (LONG i = 0; i < count; ++i) {
    zelora::com::ComVariant index(i), item;
    if (FAILED(frames->item(&index, &item)) || item.vt != VT_DISPATCH || !item.pdispVal) continue;
    zelora::com::ComPtr<IHTMLWindow2> frame;
    if (FAILED(item.pdispVal->QueryInterface(IID_IHTMLWindow2, frame.OutVoid())) || !frame) continue;
    if (frame.Get() == window) continue;  // a frames collection may list the window itself
    ScrollWindowAndFrames(frame.Get(), x, y, depth + 1);
  }
}

UINT ScrollViewMessage() {
  static const UINT message = RegisterWindowMessageW(zelora::messages::kScrollView);
  return message;
}

}  // namespace

CGraphicsView::CGraphicsView() { m_nInstance = ++g_liveGraphicsViews; }

CGraphicsView::~CGraphicsView() {
  --g_liveGraphicsViews;
  if (m_pBrowser) m_pBrowser->Release();
  m_pBrowser = nullptr;
}

// ---- Navigation ----

void CGraphicsView::Navigate(const char* address, DWORD flags, const char* targetFrame, const char* headers,
                             const void* post, DWORD postLength) {
  m_nNavigationsInFlight = 0;
  m_bScriptFlag = true;
  Navigate2(address, flags, targetFrame, headers, post, postLength);
}

void CGraphicsView::Navigate(const CString& address) { Navigate(static_cast<const char*>(address)); }

void CGraphicsView::Stop() {
  CHtmlView::Stop();
  m_nNavigationsInFlight = 0;
  m_bScriptFlag = true;
}

void CGraphicsView::ScheduleRun(UINT milliseconds) {
  if (!m_hWnd) return;
  m_nRunTimer = SetTimer(kRunTimerId, milliseconds, nullptr);  // replaces a pending one
}

void CGraphicsView::GoBack() {
  if (!m_pBrowser || m_pBrowser->Back() != S_OK) m_cuePlayer.Play();
}

void CGraphicsView::GoForward() {
  if (!m_pBrowser || m_pBrowser->Forward() != S_OK) m_cuePlayer.Play();
}

void CGraphicsView::Refresh() {
  if (m_pLineCursor) m_pLineCursor->Stop();
  if (m_pBrowser) m_pBrowser->Refresh();
}

HRESULT CGraphicsView::ExecDocumentCommand(DWORD command) {
  zelora::com::ComPtr<IDispatch> document;
  document.Attach(GetHtmlDocument());
  if (!document) return E_FAIL;
  zelora::com::ComPtr<IOleCommandTarget> target;
  const HRESULT hr = document->QueryInterface(IID_IOleCommandTarget, target.OutVoid());
  if (FAILED(hr) || !target) return FAILED(hr) ? hr : E_NOINTERFACE;
  return target->Exec(&CGID_MSHTML, command, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr);
}

// ---- The reader's port ----

void CGraphicsView::PostNewAddress(const CString& address) {
  auto* copy = new CString(address);
  if (!m_hWnd || !::PostMessageA(m_hWnd, WM_ZEL_NEW_DOCUMENT, reinterpret_cast<WPARAM>(copy), 0)) delete copy;
}

void CGraphicsView::ScreenToClient(POINT* point) { CWnd::ScreenToClient(point); }

void CGraphicsView::GetWindowRect(RECT* rect) { CWnd::GetWindowRect(rect); }

void CGraphicsView::SetWindowSize(int cx, int cy) {
  if (m_hWnd) SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CGraphicsView::UpdatePageAtCurrentLocation() { UpdatePageState(GetLocationURL()); }

// ---- The window ----

BOOL CGraphicsView::PreCreateWindow(CREATESTRUCT& cs) {
  cs.lpszClass = AfxRegisterWndClass(0);  // no cursor, background or icon
  return CHtmlView::PreCreateWindow(cs);
}

LRESULT CGraphicsView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kRunTimerId) {
    if (m_nRunTimer) KillTimer(m_nRunTimer);
    m_nRunTimer = 0;
    if (!m_pPageReader) TakeParts();
    if (m_pPageReader) m_pPageReader->Run();
  } else if (message == WM_ZEL_NEW_DOCUMENT) {
    // Only this process's own posts carry a string of this process's heap.
    if (!::InSendMessage() && GetRetrievedMessageSenderProcessId() == GetCurrentProcessId() && wParam) {
      std::unique_ptr<CString> address(reinterpret_cast<CString*>(wParam));
      if (m_pBrowser) UpdatePageState(CString(*address));
    }
    return 0;
  } else if (message == ScrollViewMessage()) {
    return OnScrollView(wParam, lParam);
  } else if (message == WM_SETTINGCHANGE) {
    ApplyUserTextStyle();
  }
  if (m_pPort) {
    ReaderPaneSizing* sizing = m_pPort->GetPaneSizing();
    sizing->graphics.recording =
        sizing->userSizing || sizing->maximised || sizing->restoredAfterMaximised ? 2 : 0;
  }
  return CHtmlView::WindowProc(message, wParam, lParam);
}

void CGraphicsView::OnInitialUpdate() {
  CHtmlView::OnInitialUpdate();
  TakeParts();
  ApplyUserTextStyle();
  if (m_pSettings) m_cuePlayer.Open(m_pSettings->GetString(StringSetting::kProgramFolder) + "load.mid");

  const CWinApp* app = AfxGetApp();
  CString address;
  switch (StartAddress(app ? app->m_lpCmdLine : "", &address)) {
    case StartPage::kAddress: Navigate(address); break;
    case StartPage::kHome: GoHome(); break;
  }
}

void CGraphicsView::TakeParts() {
  CWnd* parent = GetParentFrame();
  m_pFrame = dynamic_cast<CMainFrame*>(parent);
  m_pPort = dynamic_cast<IReaderFrame*>(parent);
  if (!m_pPort) return;
  const ReaderParts parts = m_pPort->GetReaderParts();
  if (!m_pSettings) m_pSettings = parts.settings;
  if (!m_pAnnouncer) m_pAnnouncer = parts.announcer;
  if (!m_pLineCursor) m_pLineCursor = parts.cursor;
  if (!m_pPageReader) m_pPageReader = parts.pageReader;
  if (!m_pBrowser && parts.browser) {
    m_pBrowser = parts.browser;
    m_pBrowser->AddRef();  // the view's own reference, released at its end
  }
}

void CGraphicsView::ApplyUserTextStyle() {
  if (!m_pSettings) return;
  const auto colour = [&](IntSetting first) {
    return RGB(m_pSettings->GetInt(first) & 0xFF, m_pSettings->GetInt(first + 1) & 0xFF,
               m_pSettings->GetInt(first + 2) & 0xFF);
  };
  SetUserTextStyle(m_pSettings->GetString(StringSetting::kNormalFont).c_str(),
                   m_pSettings->GetInt(IntSetting::kNormalSize), colour(IntSetting::kNormalRed),
                   colour(IntSetting::kBackgroundRed));
}

CGraphicsView::StartPage CGraphicsView::StartAddress(const CString& commandLine, CString* address) {
  CString line = commandLine;
  CString lower = line;
  lower.MakeLower();
  // A first instance started to hand an address over ("/nl <address>") opens that address itself.
  const size_t lead = lower.Str().find_first_not_of(' ');
  if (lead != std::string::npos && lower.Str().compare(lead, 3, "/nl") == 0 &&
      (lead + 3 == lower.Str().size() || lower.Str()[lead + 3] == ' ')) {
    line = line.Mid(static_cast<int>(std::min(lead + 4, line.Str().size())));
    lower = line;
    lower.MakeLower();
  }
  const int http = lower.Find("http");
  if (http >= 0) {
    *address = line.Mid(http);
    return StartPage::kAddress;
  }
  const bool url = lower.Find(".url") >= 0;
  if (lower.Find(".htm") < 0 && !url) return StartPage::kHome;
  // The file's path, cut from the end: back to a drive ("C:\"), a share ("\\") or the line's start.
  std::string path;
  const std::string& s = line.Str();
  for (size_t i = s.size(); i-- > 0;) {
    path.insert(path.begin(), s[i]);
    if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') break;
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') break;
  }
  if (!path.empty() && path.back() == '"') path.pop_back();
  if (!path.empty() && path.front() == '"') path.erase(0, 1);  // a quoted path without a drive
  if (!url) {
    *address = CString(path);
    return StartPage::kAddress;
  }
  char value[2049] = {};
  GetPrivateProfileStringA("InternetShortcut", "URL", "", value, sizeof value - 1, path.c_str());
  *address = CString(value);
  return StartPage::kAddress;
}

void CGraphicsView::OnBeforeNavigate2(const char* url, DWORD /*flags*/, const char* /*targetFrame*/,
                                      CByteArray& /*postData*/, const char* /*headers*/, BOOL* cancel) {
  if (m_nInstance > 1 && m_nPageUpdates == 0) {
    // The first navigation of a view in a later window makes way for the page the window was opened for.
    *cancel = TRUE;
    ++m_nPageUpdates;
    Navigate2("about:blank", navNoHistory);
    return;
  }
  CString lower(url ? url : "");
  lower.MakeLower();
  m_bScriptFlag = lower.Left(11) == "javascript:";
  ++m_nNavigationsInFlight;
  CFileTypeGuard::The().OnNavigate(CString(url ? url : ""));
  if (m_pLineCursor) m_pLineCursor->Stop();
  if (m_pFrame) m_pFrame->StartBusyAnimation();
  if (m_pAnnouncer) m_pAnnouncer->Speak(CString(FormatResText(LoadResString(StringId::kLoadingPage), {url ? url : ""})), true);
}

// ---- The per-document update ----

void CGraphicsView::UpdatePageState(const CString& address) {
  CFileTypeGuard::The().OnNavigationComplete(address);
  if (--m_nNavigationsInFlight <= 0) m_bScriptFlag = true;
  if (!m_pPort) TakeParts();
  CMainFrame* frame = m_pFrame;  // the main frame's own members (null in a plain frame)
  if (frame) {
    frame->SetAddressText(address);
    frame->m_bObjectMode = false;
  }

  if (m_pSettings) {
    m_pSettings->SetBool(BoolSetting::kEmbeddedObjectHasKeys, 0);
    // Reading mode back to the default.
    m_pSettings->SetInt(IntSetting::kReadingMode, m_pSettings->GetInt(IntSetting::kDefaultReadingMode));
    if (CMenu* modes = frame ? frame->GetFrameMenu().GetSubMenu(2) : nullptr) {
      const UINT checked = m_pSettings->GetInt(IntSetting::kReadingMode) == 1 ? 859 : 856;
      for (UINT item : kPageReadingModeItems)
        modes->CheckMenuItem(item, MF_BYCOMMAND | (item == checked ? MF_CHECKED : MF_UNCHECKED));
    }
    // The forced speech language follows the default one.
    int forced = m_pSettings->GetInt(IntSetting::kCurrentLanguage);
    const int standard = m_pSettings->GetInt(IntSetting::kSpeechLanguage);
    if (forced != 0 && frame && !frame->HasLanguage(forced)) forced = 0;
    if (forced != standard) {
      m_pSettings->SetInt(IntSetting::kCurrentLanguage, standard);
      if (CMenu* languages = frame ? frame->GetFrameMenu().GetSubMenu(6) : nullptr) {
        for (const PageLanguageItem& l : kPageLanguageItems)
          languages->CheckMenuItem(l.item, MF_BYCOMMAND | (l.language == standard ? MF_CHECKED : MF_UNCHECKED));
      }
    }
  }

  if (m_pPageReader) m_pPageReader->SetTableReadingMode(false);

  // The reading pane ends active: the text view while it is shown.
  CTextView* text = frame ? frame->GetTextView() : nullptr;
  if (auto* host = dynamic_cast<CFrameWnd*>(GetParentFrame())) {
    if (m_pSettings && m_pSettings->GetBool(BoolSetting::kTextPaneShown)) {
      host->SetActiveView(this);
      if (text) host->SetActiveView(text);
    } else {
      if (text) host->SetActiveView(text);
      host->SetActiveView(this);
    }
  }

  if (m_pLineCursor) {
    m_pLineCursor->Stop();
    m_pLineCursor->MoveTo(CNodePosition(), CLineCursor::kNoNotify | CLineCursor::kNoCheck);
  }

  CPageSummary summary;
  if (m_pBrowser) {
    zelora::com::ComPtr<IDispatch> quick;
    if (SUCCEEDED(m_pBrowser->get_QuickSummary(quick.Out())) && quick) summary = CPageSummary(quick.Get());
    ApplyZoom(summary.Frames);
  }

  if (frame && address.Find("EYPDURLS.html.html") < 0) {
    if (CHistoryView* history = frame->GetHistoryView()) history->Add(summary.Title, address);
  }

  if (m_nTitleChanged && m_pAnnouncer && m_strLastTitle == summary.Title)
    m_pAnnouncer->SpeakAndShow(summary.Title, false);
  m_nTitleChanged = 0;

  if (summary.Frames > 1 && m_pAnnouncer && m_pBrowser) {
    LONG current = 0;
    m_pBrowser->get_CurrentFrame(&current);
    m_pAnnouncer->SpeakAndShow(
        CString(FormatResText(LoadResString(StringId::kFrameOf), {std::to_string(current + 1), std::to_string(summary.Frames)})),
        false);
    CString title = TrimmedTitle(CurrentDocumentTitle(m_pBrowser));
    m_pAnnouncer->SpeakAndShow(title.IsEmpty() ? GraphicsViewText(1070) : title, false);
  }

  if (m_pSettings && m_pSettings->GetBool(BoolSetting::kReadOnLoad)) {
    if (m_pPageReader) m_pPageReader->PlayFrom(PLAY_FROM_CURSOR, false);
    if (text) text->SetReadingStarted(true);
  } else if (text) {
    text->Clear();
  }

  if (m_nInstance > 1 && m_nPageUpdates <= 1 && m_hWnd) {
    // Corrects the first layout of a later window.
    CRect r;
    CWnd::GetWindowRect(r);
    MoveWindow(0, 0, r.Width() + 2, r.Height() + 3, TRUE);
    if (CMainSplitter* splitter = frame ? frame->GetTextGraphicsSplitter() : nullptr) splitter->RecalcLayout();
  }
  ++m_nPageUpdates;
  if (frame) frame->OnPageShown();
}

void CGraphicsView::ApplyZoom(int frames) {
  if (!m_pSettings || !m_pBrowser) return;
  double factor = std::atof(m_pSettings->GetString(StringSetting::kCustomZoom).c_str());
  if (!(factor > 0)) factor = 1.0;
  const auto zoom = static_cast<float>(factor);
  if (frames <= 1) {
    ZoomCurrentDocument(m_pBrowser, zoom);
  } else {
    LONG remembered = 0;
    const bool known = SUCCEEDED(m_pBrowser->get_CurrentFrame(&remembered));
    for (LONG i = 0; i < frames; ++i) {
      if (FAILED(m_pBrowser->put_CurrentFrame(i))) continue;
      ZoomCurrentDocument(m_pBrowser, zoom);
    }
    if (known && remembered != frames - 1) m_pBrowser->put_CurrentFrame(remembered);
  }
  if (CMenu* zoomMenu = m_pFrame ? m_pFrame->GetFrameMenu().GetSubMenu(3) : nullptr)
    zoomMenu->CheckMenuRadioItem(972, 980, static_cast<UINT>(m_pSettings->GetInt(IntSetting::kZoomCommand)),
                                 MF_BYCOMMAND);
}

// ---- New windows ----

void CGraphicsView::OnNewWindow2(LPDISPATCH* dispatch, BOOL* cancel) {
  if (m_pLineCursor) m_pLineCursor->Stop();
  *cancel = FALSE;
  const int policy = m_pSettings ? m_pSettings->GetInt(IntSetting::kNewWindows) : 0;
  if (policy == 1 || (policy == 2 && !m_bScriptFlag)) {
    *cancel = TRUE;
    if (m_pAnnouncer) m_pAnnouncer->SpeakAndShow(GraphicsViewText(509), true);
    return;
  }
  CWinApp* app = AfxGetApp();
  CDocTemplate* docTemplate = app ? app->GetDocTemplate(0) : nullptr;
  CDocument* document = docTemplate ? docTemplate->OpenDocumentFile(nullptr) : nullptr;
  CGraphicsView* view = nullptr;
  if (document) {
    for (CView* v : document->Views())
      if ((view = dynamic_cast<CGraphicsView*>(v)) != nullptr) break;
  }
  LPDISPATCH application = view ? view->GetApplication() : nullptr;
  if (!application) {
    if (m_pAnnouncer) m_pAnnouncer->SpeakStatus(GraphicsViewText(1160), true);
    *cancel = TRUE;
    return;
  }
  view->SetRegisterAsBrowser(TRUE);
  *dispatch = application;  // with the reference GetApplication added
}

// ---- Title, status and download events ----

void CGraphicsView::OnTitleChange(const char* title) {
  const CString text(title ? title : "");
  if (CDocument* document = GetDocument()) document->SetTitle("");
  if (text != m_strLastTitle) {
    m_nTitleChanged = 1;
    m_strLastTitle = text;
  }
  if (CWnd* host = GetParentFrame()) host->SetWindowText(text + " - " + GraphicsViewText(1043));
}

void CGraphicsView::OnStatusTextChange(const char* text) {
  CHtmlView::OnStatusTextChange(text);
  if (m_nDownloading) m_cuePlayer.Play();
}

void CGraphicsView::OnDownloadBegin() { m_nDownloading = 1; }

void CGraphicsView::OnDownloadComplete() { m_nDownloading = 0; }

// ---- The highlight of the position being read ----

void CGraphicsView::SetPosition(CNodePosition position) {
  zelora::com::ComPtr<IDispatch> node;
  node.Attach(position.GetNode());
  CLineList* lines = m_pLineCursor ? m_pLineCursor->GetLines() : nullptr;
  if (!node || !lines) return;
  const int index = lines->FindPacket(node.Get(), 0);
  CLineRecord* line = index >= 0 ? lines->GetAt(index) : nullptr;
  if (!line) return;
  const std::string& text = line->GetText();
  const size_t bytes = std::min(text.size(), static_cast<size_t>(std::max(position.GetOffset(), 0)));
  int characters = 0;
  for (size_t i = 0; i < bytes; ++characters)
    i += IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < bytes ? 2 : 1;
  const int start = position.GetStart(), end = position.GetEnd();
  const LONG offset = characters < start || (end != 0 && characters > end) ? 0 : characters - start;
  zelora::com::ComPtr<IDaxNode> dax = node.As<IDaxNode>();
  if (dax) dax->Highlight(offset);
}

// ---- Messages ----

LRESULT CGraphicsView::OnScrollView(WPARAM wParam, LPARAM lParam) {
  LONG x = static_cast<LONG>(static_cast<INT_PTR>(wParam));
  LONG y = static_cast<LONG>(static_cast<INT_PTR>(lParam));
  if (x == 0 && y == 0) return 0;
  // A scroll amount never goes beyond the view's own size.
  CRect client;
  GetClientRect(client);
  x = std::clamp<LONG>(x, -client.Width(), client.Width());
  y = std::clamp<LONG>(y, -client.Height(), client.Height());
  zelora::com::ComPtr<IDispatch> document;
  document.Attach(GetHtmlDocument());
  zelora::com::ComPtr<IHTMLDocument2> html = document.As<IHTMLDocument2>();
  zelora::com::ComPtr<IHTMLWindow2> window;
  if (!html || FAILED(html->get_parentWindow(window.Out())) || !window) return 0;
  ScrollWindowAndFrames(window.Get(), x, y, 0);
  return 0;
}

void CGraphicsView::OnKillFocus(CWnd* /*now*/) { Default(); }

void CGraphicsView::OnSetFocus(CWnd* old) {
  CHtmlView::OnSetFocus(old);
  if (m_pPort) m_pPort->AnnounceActivePane();
}

void CGraphicsView::OnSize(UINT type, int cx, int cy) {
  CHtmlView::OnSize(type, cx, cy);
  TakeParts();
  if (!m_pPort) return;
  if (m_pPageReader) m_pPageReader->SetPaneSize(cx, cy);
  ReaderPaneSizing* sizing = m_pPort->GetPaneSizing();
  if (sizing->layoutPending || !m_pSettings) return;
  ReaderPaneFlags& pane = sizing->graphics;
  if (m_pSettings->GetBool(BoolSetting::kGraphicsPaneShown) && pane.recording != 2 && cy != 0 &&
      !(pane.sizeRecorded && pane.usePrevious)) {
    m_pSettings->SetInt(IntSetting::kPreviousGraphicsHeight, m_pSettings->GetInt(IntSetting::kGraphicsHeight));
    m_pSettings->SetInt(IntSetting::kGraphicsHeight, cy);
    pane.usePrevious = true;
    pane.recording = 2;
  }
  m_pSettings->Save();
}

void CGraphicsView::OnDestroy() {
  // New-document messages still queued carry strings of this process's heap: free them.
  MSG msg;
  while (m_hWnd && ::PeekMessageA(&msg, m_hWnd, WM_ZEL_NEW_DOCUMENT, WM_ZEL_NEW_DOCUMENT, PM_REMOVE)) {
    if (GetRetrievedMessageSenderProcessId() == GetCurrentProcessId())
      delete reinterpret_cast<CString*>(msg.wParam);
  }
  if (m_nRunTimer) KillTimer(m_nRunTimer);
  m_nRunTimer = 0;
  CHtmlView::OnDestroy();
}
