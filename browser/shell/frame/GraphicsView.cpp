// The graphics view: the browser pane. Navigation, the Run timer of the web-access component, the per-document
// update of the frame's state, the new-window guard and the highlight of the position being read.
#include "browser/shell/frame/GraphicsView.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "browser/reader/AddressCredentials.h"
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
#include "win/language.h"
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
constexpr PageLanguageItem kPageLanguageItems[] = {
    {0, 892},
    {zelora::win::kLangEnglishUs, 904},
    {zelora::win::kLangEnglishUk, 905},
    {zelora::win::kLangSpanish, 906},
    {zelora::win::kLangFrench, 907},
    {zelora::win::kLangGerman, 908},
    {zelora::win::kLangItalian, 909},
    {zelora::win::kLangPortugueseBrazil, 910},
    {zelora::win::kLangFinnish, 911},
};

CString GraphicsViewText(UINT id) { return CString(LoadResString(id)); }

CString TrimmedTitle(const CString& text) {
  const std::string& s = text.Str();
  const size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return CString();
  const size_t last = s.find_last_not_of(" \t\r\n");
  return CString(s.substr(first, last - first + 1));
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

CGraphicsView::CGraphicsView() { instance_ = ++g_liveGraphicsViews; }

CGraphicsView::~CGraphicsView() {
  --g_liveGraphicsViews;
  if (browser_) browser_->Release();
  browser_ = nullptr;
}

// ---- Navigation ----

void CGraphicsView::Navigate(const char* address, DWORD flags, const char* targetFrame, const char* headers,
                             const void* post, DWORD postLength) {
  navigationsInFlight_ = 0;
  scriptFlag_ = true;
  Navigate2(address, flags, targetFrame, headers, post, postLength);
}

void CGraphicsView::Navigate(const CString& address) { Navigate(static_cast<const char*>(address)); }

void CGraphicsView::Stop() {
  CHtmlView::Stop();
  navigationsInFlight_ = 0;
  scriptFlag_ = true;
}

void CGraphicsView::ScheduleRun(UINT milliseconds) {
  if (!m_hWnd) return;
  runTimer_ = SetTimer(kRunTimerId, milliseconds, nullptr);  // replaces a pending one
}

void CGraphicsView::GoBack() {
  if (!browser_ || browser_->Back() != S_OK) cuePlayer_.Play();
}

void CGraphicsView::GoForward() {
  if (!browser_ || browser_->Forward() != S_OK) cuePlayer_.Play();
}

void CGraphicsView::Refresh() {
  if (lineCursor_) lineCursor_->Stop();
  if (browser_) browser_->Refresh();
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
    if (runTimer_) KillTimer(runTimer_);
    runTimer_ = 0;
    if (!pageReader_) TakeParts();
    if (pageReader_) pageReader_->Run();
  } else if (message == WM_ZEL_NEW_DOCUMENT) {
    // Only this process's own posts carry a string of this process's heap.
    if (!::InSendMessage() && GetRetrievedMessageSenderProcessId() == GetCurrentProcessId() && wParam) {
      std::unique_ptr<CString> address(reinterpret_cast<CString*>(wParam));
      if (pageDialogs_ > 0) {
        heldAddress_ = *address;
        addressHeld_ = true;
      } else if (browser_) {
        UpdatePageState(CString(*address));
      }
    }
    return 0;
  } else if (message == ScrollViewMessage()) {
    return OnScrollView(wParam, lParam);
  } else if (message == WM_SETTINGCHANGE) {
    ApplyUserTextStyle();
  } else if (message == WM_KEYDOWN || message == WM_KEYUP) {
    // Keys typed in the page, handed on to this view by the desktop reader's hook once the frame's own keys
    // had their turn: they are the reading keys of the text view, which work from every pane.
    if (auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame()))
      if (CTextView* text = frame->GetTextView(); text && text->m_hWnd) return text->SendMessage(message, wParam, lParam);
    return 0;
  }
  if (port_) {
    ReaderPaneSizing* sizing = port_->GetPaneSizing();
    sizing->graphics.recording =
        sizing->userSizing || sizing->maximised || sizing->restoredAfterMaximised ? 2 : 0;
  }
  return CHtmlView::WindowProc(message, wParam, lParam);
}

BOOL CGraphicsView::OnPageDialog(zelora::html::PageDialog kind, const std::u16string& text, std::u16string* answer) {
  if (lineCursor_) lineCursor_->Stop();
  ++pageDialogs_;
  const BOOL ok = CHtmlView::OnPageDialog(kind, text, answer);
  if (--pageDialogs_ == 0 && addressHeld_) {
    addressHeld_ = false;
    PostNewAddress(heldAddress_);
  }
  return ok;
}

void CGraphicsView::OnInitialUpdate() {
  CHtmlView::OnInitialUpdate();
  TakeParts();
  ApplyUserTextStyle();
  if (pSettings_) cuePlayer_.Open(pSettings_->GetString(StringSetting::kProgramFolder) + "load.mid");

  const CWinApp* app = AfxGetApp();
  CString address;
  switch (StartAddress(app ? app->m_lpCmdLine : "", &address)) {
    case StartPage::kAddress: Navigate(address); break;
    case StartPage::kHome: GoHome(); break;
  }
}

void CGraphicsView::TakeParts() {
  CWnd* parent = GetParentFrame();
  pFrame_ = dynamic_cast<CMainFrame*>(parent);
  port_ = dynamic_cast<IReaderFrame*>(parent);
  if (!port_) return;
  const ReaderParts parts = port_->GetReaderParts();
  if (!pSettings_) pSettings_ = parts.settings;
  if (!announcer_) announcer_ = parts.announcer;
  if (!lineCursor_) lineCursor_ = parts.cursor;
  if (!pageReader_) pageReader_ = parts.pageReader;
  if (!browser_ && parts.browser) {
    browser_ = parts.browser;
    browser_->AddRef();  // the view's own reference, released at its end
  }
}

void CGraphicsView::ApplyUserTextStyle() {
  if (!pSettings_) return;
  const auto colour = [&](IntSetting first) {
    return RGB(pSettings_->GetInt(first) & 0xFF, pSettings_->GetInt(first + 1) & 0xFF,
               pSettings_->GetInt(first + 2) & 0xFF);
  };
  SetUserTextStyle(pSettings_->GetString(StringSetting::kNormalFont).c_str(),
                   pSettings_->GetInt(IntSetting::kNormalSize), colour(IntSetting::kNormalRed),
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
  if (instance_ > 1 && pageUpdates_ == 0) {
    // The first navigation of a view in a later window makes way for the page the window was opened for.
    *cancel = TRUE;
    ++pageUpdates_;
    Navigate2("about:blank", navNoHistory);
    return;
  }
  // A frame's first page is part of the page around it, which was announced: the user reading it is neither
  // stopped nor told of the load (a frame that a page's script puts in while it is read is read where it lands).
  if (IsFirstLoadOfFrame()) {
    CFileTypeGuard::The().OnNavigate(CString(url ? url : ""));
    return;
  }
  CString lower(url ? url : "");
  lower.MakeLower();
  scriptFlag_ = lower.Left(11) == "javascript:";
  ++navigationsInFlight_;
  CFileTypeGuard::The().OnNavigate(CString(url ? url : ""));
  if (lineCursor_) lineCursor_->Stop();
  if (pFrame_) pFrame_->StartBusyAnimation();
  // The address is said without a user name and password it may carry: the password is never said aloud.
  if (announcer_) {
    const std::string said = zelora::reader::AddressWithoutUserInfo(url ? url : "");
    announcer_->Speak(CString(FormatResText(LoadResString(StringId::kLoadingPage), {said})), /*flush=*/true);
  }
}

// ---- The per-document update ----

void CGraphicsView::UpdatePageState(const CString& address) {
  CFileTypeGuard::The().OnNavigationComplete(address);
  if (--navigationsInFlight_ <= 0) scriptFlag_ = true;
  if (!port_) TakeParts();
  CMainFrame* frame = pFrame_;  // the main frame's own members (null in a plain frame)
  if (frame) {
    frame->SetAddressText(address);
    frame->objectMode_ = false;
  }

  if (pSettings_) {
    pSettings_->SetBool(BoolSetting::kEmbeddedObjectHasKeys, 0);
    // Reading mode back to the default.
    pSettings_->SetInt(IntSetting::kReadingMode, pSettings_->GetInt(IntSetting::kDefaultReadingMode));
    if (CMenu* modes = frame ? frame->GetFrameMenu().GetSubMenu(2) : nullptr) {
      const UINT checked = pSettings_->GetInt(IntSetting::kReadingMode) == 1 ? 859 : 856;
      for (UINT item : kPageReadingModeItems)
        modes->CheckMenuItem(item, MF_BYCOMMAND | (item == checked ? MF_CHECKED : MF_UNCHECKED));
    }
    // The forced speech language follows the default one.
    int forced = pSettings_->GetInt(IntSetting::kCurrentLanguage);
    const int standard = pSettings_->GetInt(IntSetting::kSpeechLanguage);
    if (forced != 0 && frame && !frame->HasLanguage(forced)) forced = 0;
    if (forced != standard) {
      pSettings_->SetInt(IntSetting::kCurrentLanguage, standard);
      if (CMenu* languages = frame ? frame->GetFrameMenu().GetSubMenu(6) : nullptr) {
        for (const PageLanguageItem& l : kPageLanguageItems)
          languages->CheckMenuItem(l.item, MF_BYCOMMAND | (l.language == standard ? MF_CHECKED : MF_UNCHECKED));
      }
    }
  }

  if (pageReader_) pageReader_->SetTableReadingMode(/*on=*/false);

  // The reading pane ends active: the text view while it is shown.
  CTextView* text = frame ? frame->GetTextView() : nullptr;
  if (auto* host = dynamic_cast<CFrameWnd*>(GetParentFrame())) {
    if (pSettings_ && pSettings_->GetBool(BoolSetting::kTextPaneShown)) {
      host->SetActiveView(this);
      if (text) host->SetActiveView(text);
    } else {
      if (text) host->SetActiveView(text);
      host->SetActiveView(this);
    }
  }

  if (lineCursor_) {
    lineCursor_->Stop();
    lineCursor_->MoveTo(CNodePosition(), CLineCursor::kNoNotify | CLineCursor::kNoCheck);
  }

  CPageSummary summary;
  if (browser_) {
    zelora::com::ComPtr<IDispatch> quick;
    if (SUCCEEDED(browser_->get_QuickSummary(quick.Out())) && quick) summary = CPageSummary(quick.Get());
    ApplyZoom(summary.Frames);
  }

  if (frame && address.Find("EYPDURLS.html.html") < 0) {
    if (CHistoryView* history = frame->GetHistoryView()) history->Add(summary.Title, address);
  }
  if (announcer_) announcer_->SayHeld();

  const bool titleSaid = titleChanged_ && announcer_ && lastTitle_ == summary.Title;
  if (titleSaid) announcer_->SpeakAndShow(summary.Title, /*flush=*/false);
  titleChanged_ = 0;

  if (summary.Frames > 1 && announcer_ && browser_) {
    LONG current = 0;
    browser_->get_CurrentFrame(&current);
    announcer_->SpeakAndShow(CString(FormatResText(LoadResString(StringId::kFrameOf),
                                                   {std::to_string(current + 1), std::to_string(summary.Frames)})),
                             /*flush=*/false);
    // The frame is named by its document's title, unless that is the page's own just said (the page itself is
    // the first frame of a page with inline frames).
    CString title = TrimmedTitle(CPageSummary::OfCurrentDocument(browser_).Title);
    if (!titleSaid || title != TrimmedTitle(summary.Title))
      announcer_->SpeakAndShow(title.IsEmpty() ? GraphicsViewText(1070) : title, /*flush=*/false);
  }

  if (pSettings_ && pSettings_->GetBool(BoolSetting::kReadOnLoad)) {
    // Reading on, as the keys that start it: a first frame that shows nothing is passed over to the next.
    if (text) text->SetReadingStarted(/*started=*/true);
    if (pageReader_) pageReader_->PlayFrom(PLAY_FROM_CURSOR, /*noSync=*/false);
  } else if (text) {
    text->Clear();
  }

  if (instance_ > 1 && pageUpdates_ <= 1 && m_hWnd) {
    // Corrects the first layout of a later window.
    CRect r;
    CWnd::GetWindowRect(r);
    MoveWindow(0, 0, r.Width() + 2, r.Height() + 3, TRUE);
    if (CMainSplitter* splitter = frame ? frame->GetTextGraphicsSplitter() : nullptr) splitter->RecalcLayout();
  }
  ++pageUpdates_;
  if (frame) frame->OnPageShown();
}

void CGraphicsView::ApplyZoom(int frames) {
  if (!pSettings_ || !browser_) return;
  double factor = std::atof(pSettings_->GetString(StringSetting::kCustomZoom).c_str());
  if (!(factor > 0)) factor = 1.0;
  const auto zoom = static_cast<float>(factor);
  if (frames <= 1) {
    ZoomCurrentDocument(browser_, zoom);
  } else {
    LONG remembered = 0;
    const bool known = SUCCEEDED(browser_->get_CurrentFrame(&remembered));
    for (LONG i = 0; i < frames; ++i) {
      if (FAILED(browser_->put_CurrentFrame(i))) continue;
      ZoomCurrentDocument(browser_, zoom);
    }
    if (known && remembered != frames - 1) browser_->put_CurrentFrame(remembered);
  }
  if (CMenu* zoomMenu = pFrame_ ? pFrame_->GetFrameMenu().GetSubMenu(3) : nullptr)
    zoomMenu->CheckMenuRadioItem(972, 980, static_cast<UINT>(pSettings_->GetInt(IntSetting::kZoomCommand)),
                                 MF_BYCOMMAND);
}

// ---- New windows ----

void CGraphicsView::OnNewWindow2(LPDISPATCH* dispatch, BOOL* cancel) {
  if (lineCursor_) lineCursor_->Stop();
  *cancel = FALSE;
  const int policy = pSettings_ ? pSettings_->GetInt(IntSetting::kNewWindows) : 0;
  if (policy == 1 || (policy == 2 && !scriptFlag_)) {
    *cancel = TRUE;
    if (announcer_) announcer_->SpeakAndShow(GraphicsViewText(509), /*flush=*/true);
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
    if (announcer_) announcer_->SpeakStatus(GraphicsViewText(1160), /*flush=*/true);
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
  if (text != lastTitle_) {
    titleChanged_ = 1;
    lastTitle_ = text;
  }
  if (CWnd* host = GetParentFrame()) host->SetWindowText(text + " - " + GraphicsViewText(1043));
}

void CGraphicsView::OnStatusTextChange(const char* text) {
  CHtmlView::OnStatusTextChange(text);
  if (downloading_) cuePlayer_.Play();
}

void CGraphicsView::OnDownloadBegin() { downloading_ = 1; }

void CGraphicsView::OnDownloadComplete() { downloading_ = 0; }

// ---- The highlight of the position being read ----

void CGraphicsView::SetPosition(CNodePosition position) {
  zelora::com::ComPtr<IDispatch> node;
  node.Attach(position.GetNode());
  CLineList* lines = lineCursor_ ? lineCursor_->GetLines() : nullptr;
  if (!node || !lines) return;
  const int index = lines->FindPacket(node.Get(), 0);
  CLineRecord* line = index >= 0 ? lines->GetAt(index) : nullptr;
  if (!line) return;
  const std::string& text = line->GetText();
  const size_t bytes = std::min(text.size(), static_cast<size_t>(position.GetOffsetInText()));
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
  if (port_) port_->AnnounceActivePane();
}

void CGraphicsView::OnSize(UINT type, int cx, int cy) {
  CHtmlView::OnSize(type, cx, cy);
  TakeParts();
  if (!port_) return;
  if (pageReader_) pageReader_->SetPaneSize(cx, cy);
  ReaderPaneSizing* sizing = port_->GetPaneSizing();
  if (sizing->layoutPending || !pSettings_) return;
  ReaderPaneFlags& pane = sizing->graphics;
  if (pSettings_->GetBool(BoolSetting::kGraphicsPaneShown) && pane.recording != 2 && cy != 0 &&
      !(pane.sizeRecorded && pane.usePrevious)) {
    pSettings_->SetInt(IntSetting::kPreviousGraphicsHeight, pSettings_->GetInt(IntSetting::kGraphicsHeight));
    pSettings_->SetInt(IntSetting::kGraphicsHeight, cy);
    pane.usePrevious = true;
    pane.recording = 2;
  }
  pSettings_->Save();
}

void CGraphicsView::OnDestroy() {
  // New-document messages still queued carry strings of this process's heap: free them.
  MSG msg;
  while (m_hWnd && ::PeekMessageA(&msg, m_hWnd, WM_ZEL_NEW_DOCUMENT, WM_ZEL_NEW_DOCUMENT, PM_REMOVE)) {
    if (GetRetrievedMessageSenderProcessId() == GetCurrentProcessId())
      delete reinterpret_cast<CString*>(msg.wParam);
  }
  if (runTimer_) KillTimer(runTimer_);
  runTimer_ = 0;
  CHtmlView::OnDestroy();
}
