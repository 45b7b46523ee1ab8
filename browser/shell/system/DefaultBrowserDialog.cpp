#include "browser/shell/system/DefaultBrowserDialog.h"

#include "browser/shell/system/DefaultBrowser.h"
#include "browser/shell/dialogs/PopupHelp.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "zelres/StringIds.h"

namespace {

constexpr CPopupHelpEntry kDefaultBrowserHelp[] = {{1, 463}, {2, 464}, {299, 462}};

}  // namespace

BEGIN_MESSAGE_MAP(CDefaultBrowserDialog, CDialog)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

CDefaultBrowserDialog::CDefaultBrowserDialog(CSettings* settings, CWnd* parent)
    : CDialog(IDD, parent), settings_(settings), program_(CDefaultBrowser::ProgramPath()) {
  ask_ = settings_->GetBool(BoolSetting::kOfferDefaultBrowser);
}

void CDefaultBrowserDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Check(dx, 299, ask_);
}

void CDefaultBrowserDialog::StoreAsk() {
  UpdateData(TRUE);
  settings_->SetBool(BoolSetting::kOfferDefaultBrowser, ask_);
  settings_->Save();
}

void CDefaultBrowserDialog::OnOK() {
  StoreAsk();
  std::string why;
  if (!CDefaultBrowser::MakeDefault(program_, &why)) {
    std::string text = LoadResString(StringId::kNotMadeDefaultBrowser);
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, why);
    else text += "\n" + why;
    MessageBox(text.c_str(), LoadResString(StringId::kProgramName).c_str(), MB_OK | MB_ICONERROR);
    return;
  }
  EndDialog(IDOK);
}

void CDefaultBrowserDialog::OnCancel() {
  StoreAsk();
  EndDialog(IDCANCEL);
}

BOOL CDefaultBrowserDialog::OnHelpInfo(HELPINFO* info) { return ShowPopupHelp(this, info, kDefaultBrowserHelp); }

bool RunDefaultBrowserDialog(CSettings& settings, CWnd* parent) {
  CDefaultBrowserDialog dialog(&settings, parent);
  return dialog.DoModal() == IDOK;
}
