// CWnd: library windows over the window layer, with their Qt widgets and message maps.
#include "mfc/Wnd.h"

#include <QPointer>
#include <strings.h>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include "Control.h"
#include "WndWidget.h"
#include "mfc/App.h"
#include "mfc/Controls.h"
#include "win/text.h"

using namespace zelora::mfc;

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

namespace {

// The library's windows of this process, and stand-ins for other windows.
struct HandleMap {
  std::recursive_mutex mutex;
  std::unordered_map<HWND, CWnd*> permanent;
  std::unordered_map<HWND, std::unique_ptr<CWnd>> stubs;
};

HandleMap& Handles() {
  static HandleMap* m = new HandleMap;  // used until the process ends
  return *m;
}

thread_local CWnd* tCreating = nullptr;
// Whether the last CreateEx of this thread that failed had made its window (which its own creation then ended).
thread_local bool tFailedWithWindow = false;

// A stand-in of the window's own control class, so that GetDlgItem's result may be used as that class.
std::unique_ptr<CWnd> MakeStub(HWND hwnd) {
  char name[32] = {};
  ::GetClassNameA(hwnd, name, sizeof name);
  const std::string cls(name);
  if (strcasecmp(name, WC_EDIT) == 0) return std::make_unique<CEdit>();
  if (strcasecmp(name, WC_BUTTON) == 0) return std::make_unique<CButton>();
  if (strcasecmp(name, WC_STATIC) == 0) return std::make_unique<CStatic>();
  if (strcasecmp(name, WC_LISTBOX) == 0) return std::make_unique<CListBox>();
  if (strcasecmp(name, WC_COMBOBOX) == 0) return std::make_unique<CComboBox>();
  if (strcasecmp(name, WC_LISTVIEW) == 0) return std::make_unique<CListCtrl>();
  if (strncasecmp(name, "RichEdit20", 10) == 0) return std::make_unique<CRichEditCtrl>();
  return std::make_unique<CWnd>();
}

}  // namespace

CWnd::CWnd() { InstallLayerProviders(); }

CWnd::~CWnd() {
  if (m_hWnd && !m_stub) {
    HWND h = m_hWnd;
    Detach();
    ::DestroyWindow(h);
  }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  if (!hwnd) return nullptr;
  auto& m = Handles();
  std::lock_guard<std::recursive_mutex> lock(m.mutex);
  auto it = m.permanent.find(hwnd);
  return it == m.permanent.end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  if (CWnd* w = FromHandlePermanent(hwnd)) return w;
  auto& m = Handles();
  std::lock_guard<std::recursive_mutex> lock(m.mutex);
  auto& stub = m.stubs[hwnd];
  if (!stub) {
    stub = MakeStub(hwnd);
    stub->m_hWnd = hwnd;
    stub->m_stub = true;
  }
  return stub.get();
}

void CWnd::Attach(HWND hwnd) {
  auto& m = Handles();
  {
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    m.permanent[hwnd] = this;
    m.stubs.erase(hwnd);
  }
  m_hWnd = hwnd;
  if (zelora::mfc::Control* control = zelora::mfc::Control::Of(hwnd)) {
    // A control: its procedure stays underneath this object's map, and its widget is the control's.
    auto proc = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
    if (proc != &AfxWndProc) {
      m_pfnSuper = proc;
      ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
    }
    m_widget = control->Widget();
    m_ownsWidget = false;
    return;
  }
  HWND parent = ::GetParent(hwnd);
  const bool messageOnly = parent == HWND_MESSAGE;
  if (!messageOnly) {
    // Only a child window lives inside its parent's widget. An owned window (a dialog, a box) is a window of the
    // desktop of its own, which its widget keeps above its owner when it shows.
    const bool child = (::GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) != 0;
    CWnd* p = child ? FromHandlePermanent(parent) : nullptr;
    m_widget = CreateWidget(p ? p->m_widget : nullptr);
  }
}

void CWnd::SyncTitle() {
  std::string text(static_cast<size_t>(::GetWindowTextLengthA(m_hWnd)) + 1, '\0');
  text.resize(static_cast<size_t>(::GetWindowTextA(m_hWnd, text.data(), static_cast<int>(text.size()))));
  m_widget->setWindowTitle(QString::fromStdString(text));
}

void zelora::mfc::AttachCreatingWnd(HWND hwnd) {
  if (!tCreating) return;
  CWnd* wnd = tCreating;
  tCreating = nullptr;
  wnd->Attach(hwnd);
}

bool zelora::mfc::WalkPreTranslate(MSG* msg) {
  for (HWND h = msg->hwnd; h && h != HWND_MESSAGE; h = ::GetParent(h))
    if (CWnd* w = CWnd::FromHandlePermanent(h); w && w->PreTranslateMessage(msg)) return true;
  return false;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (m_hWnd || !::IsWindow(hwnd) || FromHandlePermanent(hwnd)) return FALSE;
  Attach(hwnd);
  if (!m_pfnSuper) {  // not a control of the library: take the window's procedure all the same
    auto proc = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
    if (proc != &AfxWndProc) {
      m_pfnSuper = proc;
      ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
    }
  }
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  return parent && SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow() {
  if (!m_hWnd) return nullptr;
  if (m_pfnSuper) ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (!h) return nullptr;
  auto& m = Handles();
  {
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    m.permanent.erase(h);
  }
  if (m_widget && m_ownsWidget) {
    m_widget->hide();
    m_widget->deleteLater();  // it may be inside one of its own events
  }
  m_widget = nullptr;
  m_ownsWidget = true;
  m_pfnSuper = nullptr;
  m_hWnd = nullptr;
  return h;
}

QWidget* CWnd::CreateWidget(QWidget* parent) {
  auto* w = new WndWidget(m_hWnd, parent);
  if (::GetMenu(m_hWnd)) w->RebuildMenuBar();
  return w;
}

void CWnd::SyncWidget() {
  if (auto* w = dynamic_cast<WndWidget*>(m_widget)) w->Sync();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS);
  return TRUE;
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int cx,
                    int cy, HWND parent, HMENU idOrMenu, LPVOID param) {
  CREATESTRUCT cs{param, AfxGetInstanceHandle(), idOrMenu, parent, cy, cx, y, x,
                  static_cast<LONG>(style), windowName, className, exStyle};
  tFailedWithWindow = false;
  if (!PreCreateWindow(cs)) return FALSE;
  if (!(cs.style & WS_CHILD)) {
    // The platform's default place and size of a top-level window.
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    if (cs.x == CW_USEDEFAULT) cs.x = cs.y = 0;
    if (cs.cx == CW_USEDEFAULT) {
      cs.cx = (work.right - work.left) * 3 / 4;
      cs.cy = (work.bottom - work.top) * 3 / 4;
    }
  }
  CWnd* saved = tCreating;
  tCreating = this;
  HWND h = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                             cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  const bool tookWindow = tCreating != this;  // the window's first message attached it to this object
  tCreating = saved;
  if (!h) {
    tFailedWithWindow = tookWindow;
    // A window that was made and then refused its creation (OnCreate answered -1) is gone: its last message
    // detached it and ran PostNcDestroy, which may have deleted this object, so nothing of it is touched.
    if (tookWindow) return FALSE;
    if (m_hWnd) Detach();
    return FALSE;
  }
  if (!m_hWnd) Attach(h);
  SyncWidget();
  return TRUE;
}

bool CWnd::LastFailedCreateMadeWindow() { return tFailedWithWindow; }

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
  return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                  param);
}

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void* context) {
  return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, context);
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

void CWnd::GetWindowText(CString& text) const {
  int n = ::GetWindowTextLengthA(m_hWnd);
  char* buf = text.GetBufferSetLength(n + 1);
  ::GetWindowTextA(m_hWnd, buf, n + 1);
  text.ReleaseBuffer();
}

CWnd* CWnd::GetParentFrame() const {
  for (CWnd* w = GetParent(); w; w = w->GetParent())
    if (w->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return w;
  return nullptr;
}

int CWnd::MessageBox(const char* text, const char* caption, UINT type) {
  return ::MessageBoxA(m_hWnd, text, caption ? caption : AfxGetApp() ? AfxGetApp()->m_strAppName.GetString() : "", type);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND) {
    if (OnCommand(wParam, lParam)) {
      *result = 0;
      return TRUE;
    }
    return FALSE;
  }
  if (message == WM_NOTIFY) return OnNotify(wParam, lParam, result);
  const MessageEntry* e = FindEntry(GetMessageMap(), message, 0, 0);
  if (!e && message == WM_DRAWITEM && lParam && !zelora::win::user::MessageFromOtherProcess()) {
    // Owner drawing of a control whose object draws for itself (a list view): reflected to it.
    auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    CWnd* item = FromHandlePermanent(d->hwndItem);
    if (d->CtlType != ODT_MENU && item && item != this) {
      *result = item->SendMessage(WM_REFLECT_BASE + WM_DRAWITEM, wParam, lParam);
      return TRUE;
    }
  }
  if (!e) return FALSE;
  if (e->code == kLocalOnly && zelora::win::user::MessageFromOtherProcess()) {
    *result = 0;  // its parameters are pointers of another process: dropped
    return TRUE;
  }
  *result = e->thunk(this, MsgArgs{message, wParam, lParam, 0, 0, nullptr});
  return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  UINT code = HIWORD(wParam);
  if (lParam == 0) code = CN_COMMAND;  // menus (0) and accelerators (1); controls give their own codes
  return OnCmdMsg(id, static_cast<int>(code), nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (!hdr || zelora::win::user::MessageFromOtherProcess()) return FALSE;
  const MessageEntry* e = FindEntry(GetMessageMap(), WM_NOTIFY, hdr->code, static_cast<UINT>(hdr->idFrom));
  if (!e) {
    // Not the parent's: the control's own object may handle it (reflected).
    CWnd* from = FromHandlePermanent(hdr->hwndFrom);
    if (!from || from == this) return FALSE;
    e = FindEntry(from->GetMessageMap(), WM_REFLECT_BASE + WM_NOTIFY, hdr->code, 0);
    if (!e) return FALSE;
    *result = e->thunk(from, MsgArgs{WM_REFLECT_BASE + WM_NOTIFY, 0, lParam, 0, hdr->code, nullptr});
    return TRUE;
  }
  *result = e->thunk(this, MsgArgs{WM_NOTIFY, 0, lParam, static_cast<UINT>(hdr->idFrom), hdr->code, nullptr});
  return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
  switch (message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_KEYUP: case WM_SYSKEYUP:
      if (auto* w = dynamic_cast<WndWidget*>(m_widget)) w->DefaultKey(message, wParam, lParam);
      return 0;
    case WM_PAINT:
      ::ValidateRect(m_hWnd, nullptr);
      return 0;
    default:
      return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
  }
}

LRESULT CWnd::Default() { return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam); }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CWnd::UpdateMenuItems(CMenu* popup, CCmdTarget* target, BOOL disableIfNoHandler) {
  if (!popup || !target) return;
  const UINT count = popup->GetMenuItemCount();
  for (UINT i = 0; i < count; ++i) {
    CCmdUI ui;
    ui.m_hMenu = popup->m_hMenu;
    ui.m_nIndex = i;
    ui.m_nID = popup->GetMenuItemID(static_cast<int>(i));
    if (ui.m_nID == 0 || ui.m_nID == static_cast<UINT>(-1)) continue;  // separators and sub-menus
    ui.DoUpdate(target, disableIfNoHandler);
  }
}

LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
  if (!wnd && tCreating) {
    wnd = tCreating;
    tCreating = nullptr;
    wnd->Attach(hwnd);
  }
  if (!wnd) return ::DefWindowProcA(hwnd, msg, wParam, lParam);
  if (msg == WM_SETFOCUS && wnd->GetWidget() && !wnd->GetWidget()->hasFocus()) wnd->GetWidget()->setFocus();
  MSG saved = wnd->CurrentMessage();
  wnd->CurrentMessage() = MSG{hwnd, msg, wParam, lParam, 0, {}};
  LRESULT r = wnd->WindowProc(msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    CWinApp* app = AfxGetApp();
    wnd->Detach();
    if (app && app->m_pMainWnd == wnd) {
      app->m_pMainWnd = nullptr;
      PostQuitMessage(0);  // the main window is gone: the loop ends
    }
    wnd->PostNcDestroy();
    return r;
  }
  // The window may have been destroyed (and its object deleted) by the handler itself.
  if (CWnd::FromHandlePermanent(hwnd) != wnd) return r;
  wnd->CurrentMessage() = saved;
  if (msg == WM_SIZE || msg == WM_MOVE) wnd->SyncWidget();
  // Sent before the window's style shows the change.
  if (msg == WM_SHOWWINDOW)
    if (auto* w = dynamic_cast<zelora::mfc::WndWidget*>(wnd->GetWidget())) w->Sync(wParam ? 1 : 0);
  if (msg == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE)
    if (auto* w = dynamic_cast<zelora::mfc::WndWidget*>(wnd->GetWidget())) w->TakeActivation();
  // A top-level window's text is its title on the desktop, where the window manager and readers show it.
  if (msg == WM_CREATE || msg == WM_SETTEXT)
    if (QWidget* w = wnd->GetWidget(); w && !w->parentWidget()) wnd->SyncTitle();
  return r;
}

const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
  static std::mutex mutex;
  static std::set<std::string> names;  // the texts live as long as the process
  // The program's instance in class names is the platform's program base, which other programs look for.
  constexpr unsigned kInstance = 0x400000;
  char name[128];
  if (cursor || background || icon) {
    std::snprintf(name, sizeof name, "Afx:%x:%x:%lx:%lx:%lx", kInstance, classStyle,
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(cursor)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(background)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(icon)));
  } else {
    std::snprintf(name, sizeof name, "Afx:%x:%x", kInstance, classStyle);
  }
  std::lock_guard<std::mutex> lock(mutex);
  auto [it, added] = names.insert(name);
  if (added) {
    WNDCLASSA wc{};
    wc.style = classStyle;
    wc.lpfnWndProc = AfxWndProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = it->c_str();
    RegisterClassA(&wc);
  }
  return it->c_str();
}
