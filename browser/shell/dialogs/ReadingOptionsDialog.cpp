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
    : CDialog(IDD, parent), m_settings(settings) {
  LoadFromSettings();
}

void CReadingOptionsDialog::LoadFromSettings() {
  m_keypad = m_settings->GetBool(BoolSetting::kKeypadReading);
  m_layout = m_settings->GetInt(IntSetting::kDefaultReadingMode) != 0 ? 1 : 0;
}

void CReadingOptionsDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Check(dx, 348, m_keypad);
  DDX_Radio(dx, 326, m_layout);
}

void CReadingOptionsDialog::OnRestore() {
  if (AfxMessageBox(LoadResString(StringId::kAskRestoreKeypadOptions).c_str(), MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) return;
  m_settings->ResetKeypadOptions();
  LoadFromSettings();
  UpdateData(FALSE);
}

void CReadingOptionsDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  m_settings->SetBool(BoolSetting::kKeypadReading, m_keypad);
  m_settings->SetInt(IntSetting::kDefaultReadingMode, m_layout != 0 ? 1 : 0);
  m_settings->Save();
  EndDialog(IDOK);
}

void CReadingOptionsDialog::OnCancel() {
  m_settings->Reload();
  EndDialog(IDCANCEL);
}

BOOL CReadingOptionsDialog::OnHelpInfo(HELPINFO* info) { return ShowPopupHelp(this, info, kReadingOptionsHelp); }

bool RunReadingOptionsDialog(CSettings& settings, CWnd* parent) {
  CReadingOptionsDialog dialog(&settings, parent);
  return dialog.DoModal() == IDOK;
}
