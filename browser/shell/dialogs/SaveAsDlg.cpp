#include "browser/shell/dialogs/SaveAsDlg.h"

#include "browser/shell/dialogs/PopupHelp.h"

namespace {
constexpr int kSaveTextRadio = 359;
constexpr int kSavePageRadio = 360;
const CPopupHelpEntry kSaveAsHelp[] = {{IDOK, 467}, {IDCANCEL, 468}, {kSaveTextRadio, 465}, {kSavePageRadio, 466}};
}  // namespace

BEGIN_MESSAGE_MAP(CSaveAsDlg, CDialog)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

BOOL CSaveAsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CheckDlgButton(kSavePageRadio, BST_CHECKED);
  CheckDlgButton(kSaveTextRadio, BST_UNCHECKED);
  return TRUE;
}

void CSaveAsDlg::OnOK() {
  choice_ = IsDlgButtonChecked(kSaveTextRadio) == BST_CHECKED ? 0 : 1;
  EndDialog(IDOK);
}

BOOL CSaveAsDlg::OnHelpInfo(HELPINFO* info) { return ShowPopupHelp(this, info, kSaveAsHelp); }
