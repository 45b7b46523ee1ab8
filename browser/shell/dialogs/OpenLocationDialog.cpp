#include "browser/shell/dialogs/OpenLocationDialog.h"

#include <string>

#include "browser/shell/dialogs/PopupHelp.h"
#include "mfc/CommonDialogs.h"
#include "speech_services/settings/ResourceStrings.h"
#include "zelres/StringIds.h"

namespace {
constexpr int kBrowseButton = 311;
constexpr int kPromptStatic = 312;
constexpr int kAddressEdit = 313;
const CPopupHelpEntry kOpenLocationHelp[] = {{IDOK, 496}, {IDCANCEL, 497}, {kBrowseButton, 498}, {kAddressEdit, 495}};
}  // namespace

BEGIN_MESSAGE_MAP(COpenLocationDialog, CDialog)
  ON_EN_CHANGE(kAddressEdit, OnAddressChange)
  ON_BN_CLICKED(kBrowseButton, OnBrowse)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

void COpenLocationDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, kAddressEdit, address_);
}

BOOL COpenLocationDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(kPromptStatic, LoadResString(StringId::kAddressPrompt).c_str());
  ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), FALSE);
  return TRUE;
}

void COpenLocationDialog::OnOK() {
  if (::GetWindowTextLengthA(::GetDlgItem(m_hWnd, kAddressEdit)) == 0) return;
  CDialog::OnOK();
}

void COpenLocationDialog::OnAddressChange() {
  ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), ::GetWindowTextLengthA(::GetDlgItem(m_hWnd, kAddressEdit)) > 0);
}

void COpenLocationDialog::OnBrowse() {
  const std::string filter = LoadResString(StringId::kOpenFileFilter);
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, filter.empty() ? nullptr : filter.c_str(), this);
  if (dialog.DoModal() != IDOK) return;
  address_ = dialog.GetPathName();
  ::SetWindowTextA(::GetDlgItem(m_hWnd, kAddressEdit), address_);
  OnAddressChange();
  if (!address_.IsEmpty()) {
    SetDefID(IDOK);
    GotoDlgCtrl(GetDlgItem(IDOK));
  }
}

BOOL COpenLocationDialog::OnHelpInfo(HELPINFO* info) { return ShowPopupHelp(this, info, kOpenLocationHelp); }
