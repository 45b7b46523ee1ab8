#include "browser/shell/dialogs/ListSelectDialog.h"

#include <iterator>

#include "browser/shell/dialogs/PopupHelp.h"
#include "mfc/Controls.h"
#include "speech_services/settings/ResourceStrings.h"

namespace {

// The list's languages, entry by entry (texts: resource strings 1125 onwards).
constexpr LANGID kListLanguages[] = {zelora::win::kLangEnglishUs, zelora::win::kLangEnglishUk,
                                     zelora::win::kLangSpanish,   zelora::win::kLangFrench,
                                     zelora::win::kLangGerman,    zelora::win::kLangItalian,
                                     zelora::win::kLangPortugueseBrazil, zelora::win::kLangFinnish};
constexpr CPopupHelpEntry kListSelectHelp[] = {{1, 477}, {2, 478}, {301, 476}};

}  // namespace

BEGIN_MESSAGE_MAP(CListSelectDialog, CDialog)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

int CListSelectDialog::EntryOf(LANGID language) {
  for (size_t k = 1; k < std::size(kListLanguages); ++k) {
    if (kListLanguages[k] == language) return static_cast<int>(k);
  }
  return 0;
}

LANGID CListSelectDialog::LanguageOf(int index) {
  if (index < 0 || static_cast<size_t>(index) >= std::size(kListLanguages)) return 0;
  return kListLanguages[index];
}

BOOL CListSelectDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CComboBox* list = static_cast<CComboBox*>(GetDlgItem(301))) {
    for (UINT id = 1125; id <= 1132; ++id) list->AddString(LoadResString(id).c_str());
    list->SetCurSel(EntryOf(language_ ? *language_ : 0));
  }
  return TRUE;
}

void CListSelectDialog::OnOK() {
  if (CComboBox* list = static_cast<CComboBox*>(GetDlgItem(301))) {
    const LANGID chosen = LanguageOf(list->GetCurSel());
    if (chosen != 0 && language_) *language_ = chosen;
  }
  EndDialog(IDOK);
}

BOOL CListSelectDialog::OnHelpInfo(HELPINFO* info) { return ShowPopupHelp(this, info, kListSelectHelp); }

bool RunListSelectDialog(LANGID* language, CWnd* parent) {
  CListSelectDialog dialog(language, parent);
  return dialog.DoModal() == IDOK;
}
