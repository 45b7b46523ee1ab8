// The HTML view: the browser control in a view, its events as virtual functions, keys, focus and mouse
// passed to its page window.
#include "mfc/HtmlView.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cstdio>
#include <string>

#include "Control.h"
#include "HtmlViewDrawing.h"
#include "PrintTarget.h"

#include "com/connection.h"
#include "mfc/CommonDialogs.h"
#include "com/ptr.h"
#include "win/text.h"

IMPLEMENT_DYNCREATE(CHtmlView, CView)

BEGIN_MESSAGE_MAP(CHtmlView, CView)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

std::u16string Wide(const char* text) { return zelora::win::AnsiToWide(text ? text : ""); }

CString Narrow(std::u16string_view text) { return CString(zelora::win::WideToAnsi(std::u16string(text)).c_str()); }

CString BstrText(const VARIANT* v) {
  return v && v->vt == VT_BSTR ? Narrow(zelora::com::BstrView(v->bstrVal)) : CString();
}

// An argument of an event, counted from the first (arguments arrive last first), by-reference variants
// followed.
const VARIANT* Arg(DISPPARAMS* p, UINT i) {
  if (!p || i >= p->cArgs) return nullptr;
  const VARIANT* v = &p->rgvarg[p->cArgs - 1 - i];
  while (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) v = v->pvarVal;
  return v;
}

// Whether the browser an event names is a frame of the view's page (not the view's own browser) that shows no
// page of its own yet: its address is still empty or the blank page it starts with.
BOOL IsFrameWithoutPage(const VARIANT* browser, IWebBrowser2* view) {
  if (!browser || browser->vt != VT_DISPATCH || !browser->pdispVal || !view) return FALSE;
  zelora::com::ComPtr<IWebBrowser2> frame;
  zelora::com::ComPtr<IUnknown> frameIdentity, viewIdentity;
  if (FAILED(browser->pdispVal->QueryInterface(IID_IWebBrowser2, frame.OutVoid())) || !frame ||
      FAILED(frame->QueryInterface(IID_IUnknown, frameIdentity.OutVoid())) ||
      FAILED(view->QueryInterface(IID_IUnknown, viewIdentity.OutVoid())) || frameIdentity.Get() == viewIdentity.Get())
    return FALSE;
  BSTR location = nullptr;
  if (FAILED(frame->get_LocationURL(&location))) return FALSE;
  const std::u16string_view address(location ? location : u"", location ? SysStringLen(location) : 0);
  const BOOL blank = address.empty() || address == u"about:blank";
  SysFreeString(location);
  return blank;
}

VARIANT_BOOL* BoolOut(DISPPARAMS* p, UINT i) {
  if (!p || i >= p->cArgs) return nullptr;
  const VARIANT& v = p->rgvarg[p->cArgs - 1 - i];
  return v.vt == (VT_BYREF | VT_BOOL) ? v.pboolVal : nullptr;
}

CString BrowserText(IWebBrowser2* b, HRESULT (STDMETHODCALLTYPE IWebBrowser2::*get)(BSTR*)) {
  BSTR s = nullptr;
  if (!b || FAILED((b->*get)(&s)) || !s) return CString();
  CString out = Narrow(zelora::com::BstrView(s));
  SysFreeString(s);
  return out;
}

// The procedure of a window between the view and its page window: the focus it is given goes on to the window
// below it, so that the page window takes it and nothing else is announced as focused on the way.
LRESULT CALLBACK HostWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETFOCUS) {
    if (HWND inner = ::GetWindow(hwnd, GW_CHILD)) {
      ::SetFocus(inner);
      return 0;
    }
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A window between the view and its page window. The control's page window lies two windows below its view, in
// "Shell Embedding" and then "Shell DocObject View", each over the whole client area; readers that tell a page's
// window by its ancestors (the view three levels up) find it so, and the pane commands that give the focus to
// the window above the page window reach the page window through it.
HWND MakeHostWindow(const char16_t* className, HWND parent, const CRect& r) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = HostWindowProc;
  wc.lpszClassName = className;
  if (!RegisterClassW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
  return CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, r.Width(), r.Height(),
                         parent, nullptr, nullptr, nullptr);
}

}  // namespace

struct CHtmlView::Sink {
  zelora::com::ComPtr<zelora::com::DispatchSink> sink;
  zelora::com::Connection connection;
};

CHtmlView::CHtmlView() = default;

CHtmlView::~CHtmlView() {
  delete m_drawing;
  delete m_sink;
  if (m_pBrowserApp) m_pBrowserApp->Release();
}

int CHtmlView::OnCreate(LPCREATESTRUCT cs) {
  if (CView::OnCreate(cs) == -1) return -1;
  CRect r;
  GetClientRect(r);
  m_hEmbedding = MakeHostWindow(u"Shell Embedding", m_hWnd, r);
  m_hDocObject = m_hEmbedding ? MakeHostWindow(u"Shell DocObject View", m_hEmbedding, r) : nullptr;
  if (!m_hDocObject) return -1;
  if (FAILED(zelora::html::CreateWebBrowser(m_hDocObject, &m_pBrowserApp)) || !m_pBrowserApp) return -1;
  m_hPage = zelora::html::GetPageWindow(m_pBrowserApp);
  m_sink = new Sink;
  m_sink->sink = zelora::com::Make<zelora::com::DispatchSink>(
      DIID_DWebBrowserEvents2, [this](DISPID id, DISPPARAMS* p, VARIANT*) { return OnEvent(id, p); });
  m_sink->connection.Connect(m_pBrowserApp, DIID_DWebBrowserEvents2, m_sink->sink.Get());
  zelora::html::BrowserUi ui;
  ui.chooseSaveFile = [this](const std::u16string& suggested, std::u16string* path) {
    CString chosen;
    if (!OnChooseSaveFile(Narrow(suggested), &chosen) || chosen.IsEmpty()) return false;
    *path = Wide(chosen);
    return true;
  };
  ui.confirmOpen = [this](const std::u16string& url, const std::u16string& fileName) {
    return OnConfirmOpen(Narrow(url), Narrow(fileName)) != FALSE;
  };
  ui.pageDialog = [this](zelora::html::PageDialog kind, const std::u16string& text, std::u16string* answer) {
    return OnPageDialog(kind, text, answer) != FALSE;
  };
  zelora::html::SetBrowserUi(m_pBrowserApp, std::move(ui));
  if (m_hPage) ::MoveWindow(m_hPage, 0, 0, r.Width(), r.Height(), FALSE);
  m_drawing = new zelora::mfc::HtmlViewDrawing(m_hWnd, m_pBrowserApp);
  return 0;
}

BOOL CHtmlView::OnChooseSaveFile(const char* suggestedName, CString* path) {
  CFileDialog dialog(FALSE, "html", suggestedName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "Web page (*.html)|*.html;*.htm|All files (*.*)|*.*||", this);
  if (dialog.DoModal() != IDOK) return FALSE;
  *path = dialog.GetPathName();
  return TRUE;
}

BOOL CHtmlView::OnConfirmOpen(const char* /*url*/, const char* fileName) {
  CString text;
  text.Format("This page is not shown here. Save \"%s\" and open it with its program?", fileName);
  return MessageBox(text, nullptr, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

BOOL CHtmlView::OnPageDialog(zelora::html::PageDialog kind, const std::u16string& text, std::u16string* answer) {
  static constexpr char16_t kCaption[] = u"Message from the page";
  HWND owner = ::GetAncestor(m_hWnd, GA_ROOT);
  if (!owner) owner = m_hWnd;
  if (kind == zelora::html::PageDialog::kPrompt) {
    std::u16string none;
    return zelora::mfc::RunPromptBox(owner, text, kCaption, answer ? answer : &none);
  }
  const UINT type = kind == zelora::html::PageDialog::kAlert ? MB_OK | MB_ICONEXCLAMATION : MB_OKCANCEL | MB_ICONQUESTION;
  return ::MessageBoxW(owner, text.c_str(), kCaption, type) == IDOK;
}

void CHtmlView::OnDestroy() {
  if (m_sink) m_sink->connection.Disconnect();
  if (m_pBrowserApp) m_pBrowserApp->Stop();
  delete m_drawing;
  m_drawing = nullptr;
  CView::OnDestroy();
}

void CHtmlView::OnSize(UINT, int cx, int cy) {
  for (HWND w : {m_hEmbedding, m_hDocObject, m_hPage})
    if (w && ::IsWindow(w)) ::MoveWindow(w, 0, 0, cx, cy, TRUE);
  if (m_drawing) m_drawing->Resize(cx, cy);
}

void CHtmlView::OnDraw(CDC* dc) {
  QPainter* painter = dc ? dc->Painter() : nullptr;
  if (!m_drawing || !painter) return;
  m_drawing->Paint(painter, painter->hasClipping() ? painter->clipBoundingRect().toAlignedRect() : QRect());
}

BOOL CHtmlView::PrintPage(const char* pdfPath) {
  if (!m_drawing) return FALSE;
  QPrinter printer(QPrinter::HighResolution);
  if (!zelora::mfc::ChoosePrintTarget(&printer, pdfPath)) return FALSE;
  m_drawing->Sync();
  m_drawing->Current();
  m_drawing->Drawing().Print(&printer);
  return printer.printerState() != QPrinter::Error;
}

UINT CHtmlView::GetDrawingCount() const { return m_drawing ? m_drawing->Builds() : 0; }

std::vector<CRect> CHtmlView::GetHighlightRects() const {
  std::vector<CRect> out;
  if (m_drawing)
    for (const QRect& r : m_drawing->HighlightRects()) out.emplace_back(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
  return out;
}

void CHtmlView::OnSetFocus(CWnd* old) {
  CView::OnSetFocus(old);
  if (m_hPage && ::IsWindow(m_hPage)) ::SetFocus(m_hPage);
}

LRESULT CHtmlView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The pointer over the view is over the page window, which fills it.
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && m_hPage && ::IsWindow(m_hPage)) {
    if (message == WM_LBUTTONDOWN && ::GetFocus() != m_hPage) ::SetFocus(m_hPage);
    return ::SendMessageA(m_hPage, message, wParam, lParam);
  }
  if (message == WM_SETTINGCHANGE && m_drawing) m_drawing->Restyle();  // the user's choices may have changed
  return CView::WindowProc(message, wParam, lParam);
}

void CHtmlView::SetUserTextStyle(const char* face, int pointSize, COLORREF color, COLORREF background) {
  if (!m_drawing) return;
  zelora::mfc::HtmlDrawing::UserStyle style;
  style.family = Wide(face);
  style.sizePx = static_cast<float>(std::max(1, pointSize)) * 96.0f / 72.0f;
  const auto css = [](COLORREF c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return Wide(text);
  };
  style.color = css(color);
  style.background = css(background);
  m_drawing->SetUserStyle(style);
  m_drawing->Restyle();
}

void CHtmlView::Navigate2(const char* url, DWORD flags, const char* targetFrame, const char* headers, const void* post,
                          DWORD postLength) {
  if (!m_pBrowserApp) return;
  zelora::com::ComVariant vUrl(Wide(url)), vFlags(static_cast<LONG>(flags));
  zelora::com::ComVariant vTarget, vHeaders, vPost;
  if (targetFrame && *targetFrame) vTarget = zelora::com::ComVariant(Wide(targetFrame));
  if (headers && *headers) vHeaders = zelora::com::ComVariant(Wide(headers));
  if (post && postLength) {
    vPost.vt = VT_BSTR;
    vPost.bstrVal = SysAllocStringByteLen(static_cast<const char*>(post), postLength);
  }
  m_pBrowserApp->Navigate2(&vUrl, &vFlags, &vTarget, &vPost, &vHeaders);
}

void CHtmlView::Stop() {
  if (m_pBrowserApp) m_pBrowserApp->Stop();
}
void CHtmlView::GoHome() {
  if (m_pBrowserApp) m_pBrowserApp->GoHome();
}
void CHtmlView::GoBack() {
  if (m_pBrowserApp) m_pBrowserApp->GoBack();
}
void CHtmlView::GoForward() {
  if (m_pBrowserApp) m_pBrowserApp->GoForward();
}
void CHtmlView::Refresh() {
  if (m_pBrowserApp) m_pBrowserApp->Refresh();
}

LPDISPATCH CHtmlView::GetHtmlDocument() const {
  IDispatch* d = nullptr;
  if (m_pBrowserApp) m_pBrowserApp->get_Document(&d);
  return d;
}

LPDISPATCH CHtmlView::GetApplication() const {
  IDispatch* d = nullptr;
  if (m_pBrowserApp) m_pBrowserApp->get_Application(&d);
  return d;
}

CString CHtmlView::GetLocationURL() const { return BrowserText(m_pBrowserApp, &IWebBrowser2::get_LocationURL); }
CString CHtmlView::GetLocationName() const { return BrowserText(m_pBrowserApp, &IWebBrowser2::get_LocationName); }

long CHtmlView::GetLeft() const {
  LONG v = 0;
  if (m_pBrowserApp) m_pBrowserApp->get_Left(&v);
  return v;
}

long CHtmlView::GetTop() const {
  LONG v = 0;
  if (m_pBrowserApp) m_pBrowserApp->get_Top(&v);
  return v;
}

BOOL CHtmlView::GetBusy() const {
  VARIANT_BOOL busy = VARIANT_FALSE;
  if (m_pBrowserApp) m_pBrowserApp->get_Busy(&busy);
  return busy != VARIANT_FALSE;
}

HRESULT CHtmlView::ExecWB(OLECMDID command, OLECMDEXECOPT option, VARIANT* in, VARIANT* out) {
  HRESULT hr = m_pBrowserApp ? m_pBrowserApp->ExecWB(command, option, in, out) : E_FAIL;
  // A new zoom level lays the drawing out again when it is next painted.
  if (SUCCEEDED(hr) && command == OLECMDID_ZOOM && in) Invalidate(FALSE);
  return hr;
}

void CHtmlView::SetRegisterAsBrowser(BOOL register_) {
  if (m_pBrowserApp) m_pBrowserApp->put_RegisterAsBrowser(register_ ? VARIANT_TRUE : VARIANT_FALSE);
}

void CHtmlView::OnBeforeNavigate2(const char*, DWORD, const char*, CByteArray&, const char*, BOOL*) {}

void CHtmlView::OnStatusTextChange(const char* text) {
  if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, GetParentFrame())) frame->SetMessageText(text);
}

HRESULT CHtmlView::OnEvent(DISPID id, DISPPARAMS* p) {
  // A new page is drawn as soon as it is there.
  if (m_drawing && (id == DISPID_NAVIGATECOMPLETE2 || id == DISPID_DOCUMENTCOMPLETE)) m_drawing->Sync();
  switch (id) {
    case DISPID_BEFORENAVIGATE2: {
      const VARIANT* post = Arg(p, 4);
      CByteArray bytes;
      if (post && post->vt == VT_BSTR && post->bstrVal) {
        const auto* data = reinterpret_cast<const BYTE*>(post->bstrVal);
        for (UINT i = 0, n = SysStringByteLen(post->bstrVal); i < n; ++i) bytes.Add(data[i]);
      }
      const VARIANT* flags = Arg(p, 2);
      BOOL cancel = FALSE;
      m_firstLoadOfFrame = IsFrameWithoutPage(Arg(p, 0), m_pBrowserApp);
      OnBeforeNavigate2(BstrText(Arg(p, 1)), flags && flags->vt == VT_I4 ? static_cast<DWORD>(flags->lVal) : 0,
                        BstrText(Arg(p, 3)), bytes, BstrText(Arg(p, 5)), &cancel);
      m_firstLoadOfFrame = FALSE;
      if (VARIANT_BOOL* out = BoolOut(p, 6)) *out = cancel ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    }
    case DISPID_NAVIGATECOMPLETE2: OnNavigateComplete2(BstrText(Arg(p, 1))); break;
    case DISPID_DOCUMENTCOMPLETE: OnDocumentComplete(BstrText(Arg(p, 1))); break;
    case DISPID_NEWWINDOW2: {
      if (!p || p->cArgs < 2 || p->rgvarg[1].vt != (VT_BYREF | VT_DISPATCH)) break;
      BOOL cancel = FALSE;
      OnNewWindow2(p->rgvarg[1].ppdispVal, &cancel);
      if (VARIANT_BOOL* out = BoolOut(p, 1)) *out = cancel ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    }
    case DISPID_TITLECHANGE: OnTitleChange(BstrText(Arg(p, 0))); break;
    case DISPID_STATUSTEXTCHANGE: OnStatusTextChange(BstrText(Arg(p, 0))); break;
    case DISPID_DOWNLOADBEGIN: OnDownloadBegin(); break;
    case DISPID_DOWNLOADCOMPLETE: OnDownloadComplete(); break;
    case DISPID_NAVIGATEERROR: {
      const VARIANT* status = Arg(p, 3);
      BOOL cancel = FALSE;
      OnNavigateError(BstrText(Arg(p, 1)), BstrText(Arg(p, 2)),
                      status && status->vt == VT_I4 ? static_cast<DWORD>(status->lVal) : 0, &cancel);
      if (VARIANT_BOOL* out = BoolOut(p, 4)) *out = cancel ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    }
    default: break;
  }
  return S_OK;
}
