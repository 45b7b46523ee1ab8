#include "browser/shell/dialogs/TextEntryDialog.h"

#include <cstring>

CTextEntryDialog::~CTextEntryDialog() {
  const int length = second_.GetLength();
  if (length > 0) {
    std::memset(second_.GetBuffer(length), 0, static_cast<size_t>(length));
    second_.ReleaseBuffer(0);
  }
}

BOOL CTextEntryDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SendMessageA(::GetDlgItem(m_hWnd, 365), EM_LIMITTEXT, 50, 0);
  ::SendMessageA(::GetDlgItem(m_hWnd, 366), EM_LIMITTEXT, 256, 0);
  return TRUE;
}

void CTextEntryDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, 365, first_);
  DDX_Text(dx, 366, second_);
}
