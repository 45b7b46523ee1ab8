// Dialog data exchange and validation, and UpdateData.
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "mfc/App.h"
#include "mfc/Dialog.h"

HWND CDataExchange::PrepareCtrl(int id) {
  HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
  m_hWndLastControl = h;
  return h;
}

void CDataExchange::Fail() {
  if (m_hWndLastControl) {
    ::SetFocus(m_hWndLastControl);
    if (::SendMessageA(m_hWndLastControl, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
      ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
  }
  throw CUserException{};
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (const CUserException&) {
    return FALSE;
  }
  return TRUE;
}

namespace {

CString TextOf(HWND h) {
  CString s;
  const int n = ::GetWindowTextLengthA(h);
  char* buf = s.GetBufferSetLength(n + 1);
  ::GetWindowTextA(h, buf, n + 1);
  s.ReleaseBuffer();
  return s;
}

void Message(CDataExchange* dx, const char* text) {
  (void)dx;
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// A whole number in [min, max] from the control's text; fails the exchange otherwise.
long long Number(CDataExchange* dx, HWND h, long long min, long long max) {
  CString text = TextOf(h);
  text.Trim();
  const char* s = text.GetString();
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s, &end, 10);
  if (!*s || *end || errno || v < min || v > max) {
    Message(dx, "Please enter an integer.");
    dx->Fail();
  }
  return v;
}

template <class T>
void NumberText(CDataExchange* dx, int id, T& value, long long min, long long max, const char* format) {
  HWND h = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = static_cast<T>(Number(dx, h, min, max));
  } else {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, value);
    ::SetWindowTextA(h, buf);
  }
}

template <class T>
void Range(CDataExchange* dx, T value, T min, T max, const char* format) {
  if (!dx->m_bSaveAndValidate || (value >= min && value <= max)) return;
  char text[128];
  std::snprintf(text, sizeof text, format, min, max);
  Message(dx, text);
  dx->Fail();
}

}  // namespace

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  HWND h = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) value = TextOf(h);
  else ::SetWindowTextA(h, value.GetString());
}

void DDX_Text(CDataExchange* dx, int id, int& value) { NumberText(dx, id, value, INT_MIN, INT_MAX, "%d"); }
void DDX_Text(CDataExchange* dx, int id, UINT& value) { NumberText(dx, id, value, 0, UINT_MAX, "%u"); }
void DDX_Text(CDataExchange* dx, int id, long& value) { NumberText(dx, id, value, INT_MIN, INT_MAX, "%ld"); }

void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND h = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) value = static_cast<int>(::SendMessageA(h, BM_GETCHECK, 0, 0));
  else ::SendMessageA(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
  HWND first = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) value = -1;
  int index = 0;
  for (HWND h = first; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (h != first && (::GetWindowLongA(h, GWL_STYLE) & WS_GROUP)) break;
    if ((::SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) == 0) continue;
    if (dx->m_bSaveAndValidate) {
      if (::SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      ::SendMessageA(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ++index;
  }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  HWND h = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) index = static_cast<int>(::SendMessageA(h, CB_GETCURSEL, 0, 0));
  else ::SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBString(CDataExchange* dx, int id, CString& value) {
  HWND h = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = TextOf(h);
  } else if (::SendMessageA(h, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString())) == CB_ERR) {
    ::SetWindowTextA(h, value.GetString());  // an editable combo shows it all the same
  }
}

void DDX_CBStringExact(CDataExchange* dx, int id, CString& value) {
  HWND h = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = TextOf(h);
    return;
  }
  const LRESULT i = ::SendMessageA(h, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
  if (i != CB_ERR) ::SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
  else ::SetWindowTextA(h, value.GetString());
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index) {
  HWND h = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) index = static_cast<int>(::SendMessageA(h, LB_GETCURSEL, 0, 0));
  else ::SendMessageA(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_LBString(CDataExchange* dx, int id, CString& value) {
  HWND h = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    const LRESULT i = ::SendMessageA(h, LB_GETCURSEL, 0, 0);
    value.Empty();
    if (i >= 0) {
      const LRESULT n = ::SendMessageA(h, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
      char* buf = value.GetBufferSetLength(static_cast<int>(n) + 1);
      ::SendMessageA(h, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
      value.ReleaseBuffer();
    }
  } else {
    ::SendMessageA(h, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
  }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  if (control.m_hWnd) return;
  HWND h = dx->PrepareCtrl(id);
  if (!h || !control.SubclassWindow(h)) throw CUserException{};
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int min, int max) {
  Range(dx, value, min, max, "Enter an integer between %d and %d.");
}
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT min, UINT max) {
  Range(dx, value, min, max, "Enter an integer between %u and %u.");
}
void DDV_MinMaxLong(CDataExchange* dx, long value, long min, long max) {
  Range(dx, value, min, max, "Enter an integer between %ld and %ld.");
}
void DDV_MaxChars(CDataExchange* dx, const CString& value, int max) {
  if (dx->m_bSaveAndValidate && value.GetLength() > max) {
    char text[96];
    std::snprintf(text, sizeof text, "Enter no more than %d characters.", max);
    Message(dx, text);
    dx->Fail();
  } else if (!dx->m_bSaveAndValidate && dx->m_hWndLastControl) {
    ::SendMessageA(dx->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(max), 0);
  }
}
