#include "browser/shell/dialogs/InternetOptionsDialog.h"

#include <string>

#include "browser/shell/history/HistoryView.h"
#include "mfc/App.h"
#include "speech_services/settings/ResourceStrings.h"
#include "win/text.h"
#include "zelres/StringIds.h"

namespace {
constexpr int kHomePageEdit = 407;
constexpr int kUseCurrentButton = 408;
constexpr int kDeleteHistoryButton = 410;
constexpr int kDeleteCookiesButton = 411;
constexpr int kDeleteFilesButton = 412;
constexpr int kProxyCheck = 413;
constexpr int kProxyEdit = 414;
constexpr int kScriptsCheck = 415;
constexpr int kTextSizeList = 416;
constexpr UINT kLargestText = 837;
constexpr UINT kSmallestText = 841;

CString EditText(CWnd* dialog, int id) {
  CString text;
  dialog->GetDlgItemText(id, text);
  return text;
}
}  // namespace

BEGIN_MESSAGE_MAP(CInternetOptionsDialog, CDialog)
  ON_BN_CLICKED(kUseCurrentButton, OnUseCurrentPage)
  ON_BN_CLICKED(kDeleteHistoryButton, OnDeleteHistory)
  ON_BN_CLICKED(kDeleteCookiesButton, OnDeleteCookies)
  ON_BN_CLICKED(kDeleteFilesButton, OnDeleteTemporaryFiles)
  ON_BN_CLICKED(kProxyCheck, OnProxyClicked)
END_MESSAGE_MAP()

BOOL CInternetOptionsDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  options_ = zelora::html::ReadInternetOptions();
  SetDlgItemText(kHomePageEdit, zelora::win::WideToAnsi(options_.homePage).c_str());
  SetDlgItemText(kProxyEdit, zelora::win::WideToAnsi(options_.proxyServer).c_str());
  CheckDlgButton(kProxyCheck, options_.proxyOn ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(kScriptsCheck, options_.runScripts ? BST_CHECKED : BST_UNCHECKED);
  OnProxyClicked();
  HWND sizes = ::GetDlgItem(m_hWnd, kTextSizeList);
  for (UINT command = kLargestText; command <= kSmallestText; ++command) {
    // The command's text is its prompt, then its short name after a line break.
    const std::string text = LoadResString(command);
    ::SendMessageA(sizes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.substr(0, text.find('\n')).c_str()));
  }
  if (textSize_ < kLargestText || textSize_ > kSmallestText) textSize_ = kLargestText + 2;
  ::SendMessageA(sizes, CB_SETCURSEL, textSize_ - kLargestText, 0);
  return TRUE;
}

void CInternetOptionsDialog::OnUseCurrentPage() {
  if (!currentPage_.IsEmpty()) SetDlgItemText(kHomePageEdit, currentPage_);
}

void CInternetOptionsDialog::OnDeleteHistory() {
  if (history_) history_->ClearHistory(/*ask=*/true);
}

void CInternetOptionsDialog::OnDeleteCookies() {
  zelora::html::ClearCookies();
  AfxMessageBox(StringId::kCookiesDeleted, MB_ICONINFORMATION);
}

void CInternetOptionsDialog::OnDeleteTemporaryFiles() {
  zelora::html::ClearPageCache();
  AfxMessageBox(StringId::kPageCacheDeleted, MB_ICONINFORMATION);
}

void CInternetOptionsDialog::OnProxyClicked() {
  ::EnableWindow(::GetDlgItem(m_hWnd, kProxyEdit), IsDlgButtonChecked(kProxyCheck) == BST_CHECKED);
}

void CInternetOptionsDialog::OnOK() {
  zelora::html::InternetOptions chosen;
  CString home = EditText(this, kHomePageEdit);
  CString proxy = EditText(this, kProxyEdit);
  chosen.homePage = zelora::win::AnsiToWide(home.Trim().Str());
  chosen.proxyServer = zelora::win::AnsiToWide(proxy.Trim().Str());
  chosen.proxyOn = IsDlgButtonChecked(kProxyCheck) == BST_CHECKED;
  chosen.runScripts = IsDlgButtonChecked(kScriptsCheck) == BST_CHECKED;
  if (chosen.proxyOn && chosen.proxyServer.empty()) {
    AfxMessageBox(StringId::kProxyAddressNeeded);
    GotoDlgCtrl(GetDlgItem(kProxyEdit));
    return;
  }
  if (!zelora::html::WriteInternetOptions(chosen)) {
    AfxMessageBox(StringId::kInternetOptionsNotSaved);
    return;
  }
  options_ = chosen;
  const LRESULT row = ::SendMessageA(::GetDlgItem(m_hWnd, kTextSizeList), CB_GETCURSEL, 0, 0);
  if (row >= 0 && row <= static_cast<LRESULT>(kSmallestText - kLargestText)) textSize_ = kLargestText + static_cast<UINT>(row);
  CDialog::OnOK();
}
