// Dialogs: creation from templates, the modal loop, the dialog keys, and default buttons.
#include "mfc/Dialog.h"

#include <QEventLoop>
#include <QLayout>
#include <mutex>
#include <QWidget>

#include "Control.h"
#include "DialogBuilder.h"
#include "mfc/App.h"
#include "win/process.h"
#include "win/text.h"
#include "winqt/QtMessagePump.h"

using namespace zelora::mfc;

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_MESSAGE(WM_INITDIALOG, OnInitDialogMessage)
  ON_MESSAGE(DM_GETDEFID, OnGetDefId)
  ON_MESSAGE(DM_SETDEFID, OnSetDefId)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

namespace {

const char* DialogClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = &AfxWndProc;
    wc.lpszClassName = WC_DIALOG;
    RegisterClassA(&wc);
  });
  return WC_DIALOG;
}

bool IsPushButton(HWND h) {
  char name[16] = {};
  GetClassNameA(h, name, sizeof name);
  if (std::string(name) != WC_BUTTON) return false;
  const DWORD kind = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)) & BS_TYPEMASK;
  return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
}

}  // namespace

CDialog::~CDialog() {
  if (m_loop) m_loop->quit();
}

BOOL CDialog::CreateFromTemplate(UINT templateId, HWND parent, HWND foreignOwner) {
  std::shared_ptr<const zelora::res::Bundle> bundle;
  const HINSTANCE module = m_hTemplateInstance ? m_hTemplateInstance : AfxGetResourceHandle();
  const zelora::res::DialogTemplate* t =
      m_lpDialogTemplate ? m_lpDialogTemplate
                         : zelora::res::FindTemplate(module, MAKEINTRESOURCEA(templateId), false,
                                                     &zelora::res::Bundle::Dialog, &bundle);
  if (!t) return FALSE;
  m_nIDTemplate = templateId;
  m_foreignOwner = foreignOwner;
  m_templateHidden = t->hidden;
  DWORD exStyle = t->exStyle;
  DWORD style = t->style & ~WS_VISIBLE;
  if (foreignOwner) exStyle |= WS_EX_TOPMOST;
  const std::string caption = zelora::win::WideToAnsi(t->caption);
  if (!CreateEx(exStyle, DialogClass(), caption.c_str(), style, 0, 0, 100, 100, parent, nullptr)) return FALSE;
  if (foreignOwner) ::SetWindowLongPtrA(m_hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(foreignOwner));
  if (m_widget && (exStyle & WS_EX_TOPMOST) && !m_widget->parentWidget())
    m_widget->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  if (m_widget && !m_widget->parentWidget()) m_widget->setWindowTitle(QString::fromStdString(caption));
  const SIZE size = BuildDialogControls(m_hWnd, m_widget, *t);
  for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if ((::GetWindowLongA(h, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON && IsPushButton(h)) m_defId = static_cast<UINT>(::GetDlgCtrlID(h));
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (!(style & WS_CHILD)) CenterWindow(m_pParentWnd);
  if (m_widget && m_widget->layout()) {
    // Laid out now, shown or not; the controls' rectangles follow their widgets.
    m_widget->layout()->activate();
    m_widget->layout()->setGeometry(m_widget->rect());
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
      if (Control* c = Control::Of(h)) c->FollowWidget();
  }
  // WM_INITDIALOG: the focus goes to the first tab stop when OnInitDialog answers TRUE.
  if (SendMessage(WM_INITDIALOG, 0, 0)) {
    if (CWnd* first = GetNextDlgTabItem(nullptr)) GotoDlgCtrl(first);
  }
  return m_hWnd != nullptr;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  m_pParentWnd = parent;
  if (!CreateFromTemplate(templateId, parent ? parent->m_hWnd : nullptr, nullptr)) return FALSE;
  if (!m_templateHidden) ShowWindow(SW_SHOW);
  return TRUE;
}

BOOL CDialog::CreateForForeignOwner(UINT templateId, HWND owner) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(owner, &pid);
  const bool foreign = owner && pid != GetCurrentProcessId();
  if (!CreateFromTemplate(templateId, foreign ? nullptr : owner, foreign ? owner : nullptr)) return FALSE;
  if (!m_templateHidden) ShowWindow(SW_SHOW);
  return TRUE;
}

INT_PTR CDialog::DoModal() {
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  if (!owner && AfxGetMainWnd()) owner = AfxGetMainWnd()->m_hWnd;
  if (owner) owner = ::GetAncestor(owner, GA_ROOT);
  DWORD pid = 0;
  if (owner) ::GetWindowThreadProcessId(owner, &pid);
  const bool foreign = owner && pid != GetCurrentProcessId();
  const bool disable = owner && !foreign && ::IsWindowEnabled(owner);
  if (disable) ::EnableWindow(owner, FALSE);
  m_ended = FALSE;
  m_nModalResult = -1;
  if (!CreateFromTemplate(m_nIDTemplate, foreign ? nullptr : owner, foreign ? owner : nullptr)) {
    if (disable) ::EnableWindow(owner, TRUE);
    return -1;
  }
  if (!m_ended && !m_templateHidden) ShowWindow(SW_SHOW);
  int answer = 0;
  if (!m_ended && TakeScriptedAnswer(&answer)) {
    HWND button = ::GetDlgItem(m_hWnd, answer);
    PostMessage(WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  }
  NotifyWinEvent(EVENT_SYSTEM_DIALOGSTART, m_hWnd, OBJID_WINDOW, CHILDID_SELF);
  if (!m_ended) {
    zelora::winqt::QtMessagePump pump;  // the layer's queue and timers are served inside the nested loop
    QEventLoop loop;
    m_loop = &loop;
    m_inModal = TRUE;
    pump.Pump();  // what is queued already (a posted answer)
    if (!m_ended) loop.exec();
    m_inModal = FALSE;
    m_loop = nullptr;
  }
  NotifyWinEvent(EVENT_SYSTEM_DIALOGEND, m_hWnd, OBJID_WINDOW, CHILDID_SELF);
  if (disable) ::EnableWindow(owner, TRUE);
  if (m_hWnd) {
    ShowWindow(SW_HIDE);
    DestroyWindow();
  }
  if (owner && !foreign && ::IsWindow(owner)) ::SetActiveWindow(owner);
  return m_nModalResult;
}

void CDialog::EndDialog(int result) {
  m_nModalResult = result;
  m_ended = TRUE;
  if (m_loop) m_loop->quit();
  else if (m_hWnd && !m_inModal) ShowWindow(SW_HIDE);  // a modeless dialog only hides
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

LRESULT CDialog::OnInitDialogMessage(WPARAM, LPARAM) { return OnInitDialog(); }

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnClose() { OnCancel(); }

LRESULT CDialog::OnGetDefId(WPARAM, LPARAM) { return MAKELONG(m_defId, DC_HASDEFID); }

LRESULT CDialog::OnSetDefId(WPARAM id, LPARAM) {
  SetDefID(static_cast<UINT>(id));
  return TRUE;
}

void CDialog::SetDefID(UINT id) {
  HWND old = ::GetDlgItem(m_hWnd, static_cast<int>(m_defId));
  if (old && IsPushButton(old)) ::SendMessageA(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  m_defId = id;
  HWND now = ::GetDlgItem(m_hWnd, static_cast<int>(id));
  if (now && IsPushButton(now)) ::SendMessageA(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

DWORD CDialog::GetDefID() const { return MAKELONG(m_defId, DC_HASDEFID); }

void CDialog::NextDlgCtrl() const {
  if (CWnd* next = GetNextDlgTabItem(GetFocus(), FALSE)) const_cast<CDialog*>(this)->GotoDlgCtrl(next);
}

void CDialog::PrevDlgCtrl() const {
  if (CWnd* prev = GetNextDlgTabItem(GetFocus(), TRUE)) const_cast<CDialog*>(this)->GotoDlgCtrl(prev);
}

void CDialog::GotoDlgCtrl(CWnd* control) {
  if (!control) return;
  ::SetFocus(control->m_hWnd);
  // An edit that gets the focus this way has its whole text selected.
  if (::SendMessageA(control->m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
    ::SendMessageA(control->m_hWnd, EM_SETSEL, 0, -1);
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (msg->message != WM_KEYDOWN || !m_hWnd || (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd))) return FALSE;
  const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, alt = ::GetKeyState(VK_MENU) < 0;
  if (ctrl || alt) return FALSE;
  const HWND focus = ::GetFocus();
  const LRESULT code = focus ? ::SendMessageA(focus, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
  switch (msg->wParam) {
    case VK_TAB:
      if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return FALSE;
      if (::GetKeyState(VK_SHIFT) < 0) PrevDlgCtrl();
      else NextDlgCtrl();
      return TRUE;
    case VK_RETURN: {
      if (code & DLGC_WANTALLKEYS) return FALSE;
      UINT id = m_defId;
      if (focus && ::IsChild(m_hWnd, focus) && IsPushButton(focus)) id = static_cast<UINT>(::GetDlgCtrlID(focus));
      HWND button = ::GetDlgItem(m_hWnd, static_cast<int>(id));
      if (button && !::IsWindowEnabled(button)) {
        ::MessageBeep(0);
        return TRUE;
      }
      SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
      return TRUE;
    }
    case VK_ESCAPE: {
      HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
      if (cancel && !::IsWindowEnabled(cancel)) return TRUE;
      SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return TRUE;
    }
    case VK_F1: {
      HWND item = focus && ::IsChild(m_hWnd, focus) ? focus : m_hWnd;
      RECT r{};
      ::GetWindowRect(item, &r);
      POINT mid{(r.right - r.left) / 2, (r.bottom - r.top) / 2};
      ::ClientToScreen(item, &mid);
      HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, item == m_hWnd ? 0 : ::GetDlgCtrlID(item),
                    reinterpret_cast<HANDLE>(item), 0, mid};
      SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
      return TRUE;
    }
    default:
      return FALSE;
  }
}
