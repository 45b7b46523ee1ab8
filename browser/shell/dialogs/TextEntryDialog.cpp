#include "browser/shell/dialogs/TextEntryDialog.h"

#include <cstring>

CTextEntryDialog::~CTextEntryDialog() {
  const int length = m_second.GetLength();
  if (length > 0) {
    std::memset(m_second.GetBuffer(length), 0, static_cast<size_t>(length));
    m_second.ReleaseBuffer(0);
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
  DDX_Text(dx, 365, m_first);
  DDX_Text(dx, 366, m_second);
}
