#include "browser/shell/dialogs/FrameListDialog.h"

#include "browser/shell/dialogs/PopupHelp.h"

namespace {
constexpr int kFrameList = 282;
const CPopupHelpEntry kFrameListHelp[] = {{IDOK, 474}, {IDCANCEL, 475}, {kFrameList, 473}};
}  // namespace

BEGIN_MESSAGE_MAP(CFrameListDialog, CDialog)
  ON_LBN_SETFOCUS(kFrameList, OnListFocus)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

BOOL CFrameListDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND list = ::GetDlgItem(m_hWnd, kFrameList);
  ::SendMessageA(list, LB_SETHORIZONTALEXTENT, 2048, 0);
  for (const CString& entry : entries_) ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(entry)));
  return TRUE;
}

void CFrameListDialog::OnListFocus() {
  ::SendMessageA(::GetDlgItem(m_hWnd, kFrameList), LB_SETCURSEL, static_cast<WPARAM>(selection_), 0);
}

void CFrameListDialog::OnOK() {
  const LRESULT row = ::SendMessageA(::GetDlgItem(m_hWnd, kFrameList), LB_GETCURSEL, 0, 0);
  selection_ = row < 0 ? -1 : static_cast<int>(row);
  EndDialog(IDOK);
}

BOOL CFrameListDialog::OnHelpInfo(HELPINFO* info) { return ShowPopupHelp(this, info, kFrameListHelp); }
