// Frame windows: title, menu and accelerators from a resource id, the client pane, the active view, command
// routing (active view, frame, application), update-UI of menus and the message text.
#include "mfc/App.h"
#include "mfc/Bars.h"
#include "res/resources.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_SETFOCUS()
  ON_WM_INITMENUPOPUP()
  ON_WM_MENUSELECT()
END_MESSAGE_MAP()

CFrameWnd::~CFrameWnd() {
  if (m_hAccelTable) DestroyAcceleratorTable(m_hAccelTable);
  if (m_hMenuDefault) ::DestroyMenu(m_hMenuDefault);  // the menu bar loaded by LoadFrame goes with its frame
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS);
  return TRUE;
}

BOOL CFrameWnd::Create(const char* className, const char* title, DWORD style, const RECT& rect, CWnd* parent,
                       HMENU menu, DWORD exStyle, CCreateContext* context) {
  const bool useDefault = rect.left == CW_USEDEFAULT;
  return CreateEx(exStyle, className, title, style, useDefault ? CW_USEDEFAULT : rect.left, useDefault ? CW_USEDEFAULT : rect.top,
                  useDefault ? CW_USEDEFAULT : rect.right - rect.left, useDefault ? CW_USEDEFAULT : rect.bottom - rect.top,
                  parent ? parent->m_hWnd : nullptr, menu, context);
}

BOOL CFrameWnd::LoadFrame(UINT id, DWORD style, CWnd* parent, CCreateContext* context) {
  CString title;
  title.LoadString(id);
  if (int nl = title.Find('\n'); nl >= 0) title = title.Left(nl);
  HINSTANCE res = AfxGetResourceHandle();
  m_hMenuDefault = ::LoadMenuA(res, MAKEINTRESOURCE(id));
  m_hAccelTable = ::LoadAcceleratorsA(res, MAKEINTRESOURCE(id));
  m_nIDHelp = id;
  if (!Create(nullptr, title, style & ~FWS_ADDTOTITLE, rectDefault, parent, nullptr, 0, context)) return FALSE;
  if (m_hMenuDefault) ::SetMenu(m_hWnd, m_hMenuDefault);
  return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs) {
  auto* context = cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
  if (!OnCreateClient(cs, context)) return -1;
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
  if (context && context->m_pNewViewClass) return CreateView(context) != nullptr;
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
  CObject* object = context && context->m_pNewViewClass ? context->m_pNewViewClass->CreateObject() : nullptr;
  auto* view = DYNAMIC_DOWNCAST(CWnd, object);
  if (!view) {
    delete object;
    return nullptr;
  }
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, id, context)) return nullptr;
  return view;
}

void CFrameWnd::RecalcLayout(BOOL) {
  if (!m_hWnd) return;
  CRect r;
  GetClientRect(r);
  // The visible bars along the top and bottom edges, in child order; the pane takes what is left.
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    auto* bar = DYNAMIC_DOWNCAST(CControlBar, CWnd::FromHandlePermanent(child));
    if (!bar || !::IsWindowVisible(child)) continue;
    const int h = std::clamp<int>(bar->CalcFixedLayout(TRUE, TRUE).cy, 0, std::max<int>(r.Height(), 0));
    if (bar->GetBarStyle() & CBRS_ALIGN_BOTTOM) {
      ::MoveWindow(child, r.left, r.bottom - h, r.Width(), h, TRUE);
      r.bottom -= h;
    } else {
      ::MoveWindow(child, r.left, r.top, r.Width(), h, TRUE);
      r.top += h;
    }
  }
  if (HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))
    ::MoveWindow(pane, r.left, r.top, std::max<int>(r.Width(), 0), std::max<int>(r.Height(), 0), TRUE);
}

void CFrameWnd::OnSize(UINT type, int, int) {
  if (type != 1) RecalcLayout();  // not when minimised
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
  CView* old = m_pViewActive;
  if (view == old) return;
  m_pViewActive = view;
  if (old) old->OnActivateView(FALSE, view, old);
  if (view) {
    view->OnActivateView(TRUE, view, old);
    if (notify && view->m_hWnd) view->SetFocus();
  }
}

CDocument* CFrameWnd::GetActiveDocument() { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }

void CFrameWnd::ActivateFrame(int cmdShow) {
  ShowWindow(cmdShow == -1 ? SW_SHOW : cmdShow);
  ::BringWindowToTop(m_hWnd);
  ::SetActiveWindow(m_hWnd);
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible) {
  if (!m_pViewActive) {
    if (auto* pane = DYNAMIC_DOWNCAST(CView, CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))))
      SetActiveView(pane, FALSE);
  }
  if (doc)
    for (CView* v : std::vector<CView*>(doc->Views()))
      if (v->GetParentFrame() == this) v->OnInitialUpdate();
  if (makeVisible) ActivateFrame();
}

void CFrameWnd::SetMessageText(const char* text) {
  m_strMessage = text ? text : "";
  // The message bar: the frame's first status bar shows the text in its first pane.
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (auto* bar = DYNAMIC_DOWNCAST(CStatusBar, CWnd::FromHandlePermanent(child))) {
      bar->SetPaneText(0, m_strMessage);
      break;
    }
}

void CFrameWnd::SetMessageText(UINT id) {
  CString text;
  text.LoadString(id);
  if (int nl = text.Find('\n'); nl >= 0) text = text.Left(nl);
  SetMessageText(text);
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  if (m_pViewActive && m_pViewActive->OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
    // The frame's accelerators come first, so that a key of the F1 family bound to a command runs it.
    if (m_hAccelTable && ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, msg)) return TRUE;
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1 && !(GetKeyState(VK_CONTROL) & 0x8000)) {
      // F1 asks for help on the window that has the focus; the key itself still goes to that window, which may
      // have a help command of its own on it.
      HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, ::GetDlgCtrlID(msg->hwnd), msg->hwnd, 0, {}};
      ::SendMessageA(m_hWnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
      return FALSE;
    }
  }
  return FALSE;
}

void CFrameWnd::OnClose() {
  DestroyWindow();
}

void CFrameWnd::OnDestroy() {
  m_pViewActive = nullptr;
  Default();
}

void CFrameWnd::OnSetFocus(CWnd*) {
  if (m_pViewActive && m_pViewActive->m_hWnd) m_pViewActive->SetFocus();
  else Default();
}

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu) {
  if (sysMenu) return;
  UpdateMenuItems(popup, this, m_bAutoMenuEnable);
}

void CFrameWnd::OnMenuSelect(UINT item, UINT flags, HMENU) {
  if (flags == 0xFFFF) {
    SetMessageText("");
    return;
  }
  if (!(flags & (MF_POPUP | MF_SEPARATOR)) && item) SetMessageText(item);
}
