#include "browser/shell/dialogs/ReadingOptionsDialog.h"

#include "browser/shell/dialogs/PopupHelp.h"
#include "mfc/App.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "zelres/StringIds.h"

namespace {

constexpr CPopupHelpEntry kReadingOptionsHelp[] = {{1, 485},   {2, 486},   {254, 484},
                                                   {326, 491}, {327, 492}, {348, 520}};

}  // namespace

BEGIN_MESSAGE_MAP(CReadingOptionsDialog, CDialog)
  ON_BN_CLICKED(254, OnRestore)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

CReadingOptionsDialog::CReadingOptionsDialog(CSettings* settings, CWnd* parent)
    : CDialog(IDD, parent), settings_(settings) {
  LoadFromSettings();
}

void CReadingOptionsDialog::LoadFromSettings() {
  keypad_ = settings_->GetBool(BoolSetting::kKeypadReading);
  layout_ = settings_->GetInt(IntSetting::kDefaultReadingMode) != 0 ? 1 : 0;
}

void CReadingOptionsDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Check(dx, 348, keypad_);
  DDX_Radio(dx, 326, layout_);
}

void CReadingOptionsDialog::OnRestore() {
  if (AfxMessageBox(LoadResString(StringId::kAskRestoreKeypadOptions).c_str(), MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) return;
  settings_->ResetKeypadOptions();
  LoadFromSettings();
  UpdateData(FALSE);
}

void CReadingOptionsDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  settings_->SetBool(BoolSetting::kKeypadReading, keypad_);
  settings_->SetInt(IntSetting::kDefaultReadingMode, layout_ != 0 ? 1 : 0);
  settings_->Save();
  EndDialog(IDOK);
}

void CReadingOptionsDialog::OnCancel() {
  settings_->Reload();
  EndDialog(IDCANCEL);
}

BOOL CReadingOptionsDialog::OnHelpInfo(HELPINFO* info) { return ShowPopupHelp(this, info, kReadingOptionsHelp); }

bool RunReadingOptionsDialog(CSettings& settings, CWnd* parent) {
  CReadingOptionsDialog dialog(&settings, parent);
  return dialog.DoModal() == IDOK;
}
