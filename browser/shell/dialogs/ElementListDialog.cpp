#include "browser/shell/dialogs/ElementListDialog.h"

#include "browser/shell/dialogs/PopupHelp.h"
#include "mfc/Controls.h"
#include "speech_services/settings/ResourceStrings.h"
#include "zelres/StringIds.h"

namespace {

constexpr CPopupHelpEntry kElementListHelp[] = {{1, 406}, {2, 408}, {352, 407}, {364, 409}, {382, 409}};

}  // namespace

BEGIN_MESSAGE_MAP(CElementListDialog, CDialog)
  ON_BN_CLICKED(352, OnActivate)
  ON_WM_SHOWWINDOW()
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

BOOL CElementListDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CWnd* hidden = GetDlgItem(364)) hidden->ShowWindow(SW_HIDE);
  if (mode_ == kAccessKeys) {
    SetWindowText(LoadResString(StringId::kAccessKeysListTitle).c_str());
    if (CWnd* label = GetDlgItem(354)) label->SetWindowText(LoadResString(StringId::kAccessKeysLabel).c_str());
  }
  if (CListBox* list = static_cast<CListBox*>(GetDlgItem(382))) {
    list->SetHorizontalExtent(1024);
    for (const CString& entry : entries_) {
      const std::string& text = entry.Str();
      const size_t start = text.find_first_not_of(' ');
      list->AddString(start == std::string::npos ? "" : text.c_str() + start);
    }
  }
  activate_ = false;
  return TRUE;
}

void CElementListDialog::OnShowWindow(BOOL show, UINT status) {
  CDialog::OnShowWindow(show, status);
  if (!show) return;
  if (CListBox* list = static_cast<CListBox*>(GetDlgItem(382))) {
    list->SetCaretIndex(selection_);
    list->SetCurSel(selection_);
    list->SetFocus();
  }
}

void CElementListDialog::Choose(bool activate) {
  CListBox* list = static_cast<CListBox*>(GetDlgItem(382));
  chosen_ = list ? list->GetCurSel() : -1;
  if (chosen_ < 0) {
    chosen_ = -1;
    EndDialog(IDCANCEL);
    return;
  }
  activate_ = activate;
  EndDialog(IDOK);
}

void CElementListDialog::OnOK() { Choose(/*activate=*/false); }

void CElementListDialog::OnActivate() { Choose(/*activate=*/true); }

BOOL CElementListDialog::OnHelpInfo(HELPINFO* info) { return ShowPopupHelp(this, info, kElementListHelp); }

int RunElementListDialog(CWnd* parent, int mode, const std::vector<CString>& entries, int selection,
                         bool* activate) {
  CElementListDialog dialog(parent, mode);
  dialog.entries_ = entries;
  dialog.selection_ = selection;
  const bool chosen = dialog.DoModal() == IDOK;
  if (activate) *activate = chosen && dialog.activate_;
  return chosen ? dialog.chosen_ : -1;
}
