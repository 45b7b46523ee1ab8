#include "browser/shell/dialogs/OptionsDialog.h"

#include <cstdlib>
#include <string>

#include "browser/shell/system/DefaultBrowserDialog.h"
#include "browser/shell/history/HistoryView.h"
#include "browser/shell/dialogs/PopupHelp.h"
#include "mfc/App.h"
#include "mfc/Controls.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "win/language.h"
#include "zelres/StringIds.h"

namespace {

constexpr CPopupHelpEntry kOptionsHelp[] = {
    {1, 485},   {2, 486},   {254, 484}, {284, 479}, {286, 482}, {288, 483},  {300, 480}, {315, 487}, {316, 488},
    {328, 490}, {331, 829}, {333, 827}, {335, 828}, {337, 825}, {339, 824},  {341, 1726}, {349, 494}, {350, 493},
    {368, 170}, {369, 1540}, {370, 1541}, {371, 1542}, {372, 1543}, {375, 830}, {378, 826}, {402, 489}};
constexpr UINT kNewWindowRows[] = {196, 195, 197};

// The refresh time typed into the edit; false when it is not a whole number from 2 to 1800.
bool RefreshTimeOf(const CString& text, int* seconds) {
  const std::string& s = text.Str();
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  const int value = std::atoi(s.c_str());
  if (value < 2 || value > 1800) return false;
  *seconds = value;
  return true;
}

}  // namespace

BEGIN_MESSAGE_MAP(COptionsDialog, CDialog)
  ON_BN_CLICKED(339, OnRefreshClicked)
  ON_BN_CLICKED(300, OnAskClicked)
  ON_BN_CLICKED(254, OnRestore)
  ON_BN_CLICKED(288, OnClearHistory)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

COptionsDialog::COptionsDialog(CSettings* settings, CWnd* parent, CHistoryView* history)
    : CDialog(IDD, parent), settings_(settings), history_(history) {
  offer_ = [this] {
    CDefaultBrowserDialog dialog(settings_, this);
    dialog.DoModal();
  };
  LoadFromSettings();
}

void COptionsDialog::LoadFromSettings() {
  CSettings& s = *settings_;
  altMissing_ = s.GetBool(BoolSetting::kAltNullAnnouncement);
  altEmpty_ = s.GetBool(BoolSetting::kAltEmptyAnnouncement);
  refresh_ = s.GetBool(BoolSetting::kAutoMetaRefresh);
  frames_ = s.GetBool(BoolSetting::kFramesAsOnePage);
  bool10_ = s.GetBool(BoolSetting::kUnused10);
  unknownLanguage_ = s.GetBool(BoolSetting::kSkipUnspeakableLines);
  summary_ = s.GetBool(BoolSetting::kAnnounceTableSummary);
  abbreviations_ = s.GetBool(BoolSetting::kExpandAbbreviations);
  cellAfter_ = s.GetBool(BoolSetting::kCellInfoAfter) == 1 ? 1 : 0;
  rowHeaders_ = s.GetBool(BoolSetting::kReadRowHeaders);
  columnHeaders_ = s.GetBool(BoolSetting::kReadColumnHeaders);
  accessKeys_ = s.GetBool(BoolSetting::kAnnounceAccessKeys);
  pdf_ = s.GetBool(BoolSetting::kConvertPdfToHtml);
  ask_ = s.GetBool(BoolSetting::kOfferDefaultBrowser);
  days_ = s.GetInt(IntSetting::kHistoryEntries);
  refreshTime_ = s.GetInt(IntSetting::kMetaRefreshSeconds);
  ruby_ = s.GetInt(IntSetting::kAnnounceRubyText);
  newWindows_ = s.GetInt(IntSetting::kNewWindows);
}

void COptionsDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Check(dx, 284, altMissing_);
  DDX_Check(dx, 368, altEmpty_);
  DDX_Check(dx, 339, refresh_);
  DDX_Check(dx, 337, frames_);
  DDX_Check(dx, 333, unknownLanguage_);
  DDX_Check(dx, 335, summary_);
  DDX_Check(dx, 331, abbreviations_);
  DDX_Check(dx, 350, rowHeaders_);
  DDX_Check(dx, 349, columnHeaders_);
  DDX_Check(dx, 341, accessKeys_);
  DDX_Check(dx, 402, pdf_);
  DDX_Check(dx, 300, ask_);
  DDX_Radio(dx, 315, cellAfter_);
  DDX_Text(dx, 286, days_);
  DDV_MinMaxInt(dx, days_, 0, 100);
  DDX_Radio(dx, 369, ruby_);
  DDX_CBIndex(dx, 378, newWindows_);
  if (!dx->m_bSaveAndValidate) SetDlgItemText(375, std::to_string(refreshTime_).c_str());
}

BOOL COptionsDialog::OnInitDialog() {
  if (CComboBox* rows = static_cast<CComboBox*>(GetDlgItem(378))) {
    for (UINT id : kNewWindowRows) rows->AddString(LoadResString(id).c_str());
  }
  CDialog::OnInitDialog();
  UpdateControls();
  return TRUE;
}

void COptionsDialog::UpdateControls() {
  auto enable = [this](int id, bool on) {
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
  };
  enable(375, IsDlgButtonChecked(339) == BST_CHECKED);
  enable(333, settings_->GetInt(IntSetting::kCurrentLanguage) == 0);
  const int language = settings_->GetInt(IntSetting::kInstallLanguage);
  enable(402, language != zelora::win::kLangChineseTraditional && language != zelora::win::kLangJapanese &&
              language != zelora::win::kLangChineseSimplified);
}

void COptionsDialog::ShowValues() {
  UpdateData(FALSE);
  UpdateControls();
}

void COptionsDialog::OnRefreshClicked() { UpdateControls(); }

void COptionsDialog::OnAskClicked() {
  if (IsDlgButtonChecked(300) != BST_CHECKED) return;  // turned off: the box alone says so
  if (!check_ || check_() != DefaultBrowserState::kNo) return;
  settings_->SetBool(BoolSetting::kOfferDefaultBrowser, 1);
  if (offer_) offer_();
  CheckDlgButton(300, settings_->GetBool(BoolSetting::kOfferDefaultBrowser) ? BST_CHECKED : BST_UNCHECKED);
}

void COptionsDialog::OnRestore() {
  if (AfxMessageBox(LoadResString(StringId::kAskRestoreReadingOptions).c_str(), MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) return;
  settings_->ResetReadingDefaults();
  LoadFromSettings();
  ShowValues();
}

void COptionsDialog::OnClearHistory() {
  if (history_) history_->ClearHistory(/*ask=*/true);
}

void COptionsDialog::OnOK() {
  const bool refresh = IsDlgButtonChecked(339) == BST_CHECKED;
  int seconds = refreshTime_;
  if (refresh) {
    CString typed;
    GetDlgItemText(375, typed);
    if (!RefreshTimeOf(typed, &seconds)) {
      MessageBox(LoadResString(StringId::kBadRefreshTime).c_str(), "", MB_OK);
      return;
    }
  }
  if (!UpdateData(TRUE)) return;
  if (refresh) refreshTime_ = seconds;
  CSettings& s = *settings_;
  s.SetInt(IntSetting::kMetaRefreshSeconds, refreshTime_);
  s.SetBool(BoolSetting::kAltNullAnnouncement, altMissing_);
  s.SetBool(BoolSetting::kAltEmptyAnnouncement, altEmpty_);
  s.SetBool(BoolSetting::kAutoMetaRefresh, refresh_);
  s.SetBool(BoolSetting::kFramesAsOnePage, frames_);
  s.SetBool(BoolSetting::kUnused10, bool10_);
  s.SetBool(BoolSetting::kExpandAbbreviations, abbreviations_);
  s.SetBool(BoolSetting::kSkipUnspeakableLines, unknownLanguage_);
  s.SetBool(BoolSetting::kAnnounceTableSummary, summary_);
  s.SetBool(BoolSetting::kAnnounceAccessKeys, accessKeys_);
  s.SetBool(BoolSetting::kReadRowHeaders, rowHeaders_);
  s.SetBool(BoolSetting::kReadColumnHeaders, columnHeaders_);
  s.SetBool(BoolSetting::kConvertPdfToHtml, pdf_);
  s.SetBool(BoolSetting::kOfferDefaultBrowser, ask_);
  s.SetInt(IntSetting::kHistoryEntries, days_);
  if (ruby_ >= 0) s.SetInt(IntSetting::kAnnounceRubyText, ruby_);  // no radio chosen: the stored value stays
  if (newWindows_ >= 0) s.SetInt(IntSetting::kNewWindows, newWindows_);
  s.SetBool(BoolSetting::kCellInfoAfter, cellAfter_ == 1 ? 1 : 0);
  s.Save();
  EndDialog(IDOK);
}

void COptionsDialog::OnCancel() {
  settings_->Reload();
  EndDialog(IDCANCEL);
}

BOOL COptionsDialog::OnHelpInfo(HELPINFO* info) { return ShowPopupHelp(this, info, kOptionsHelp); }

bool RunOptionsDialog(CSettings& settings, CWnd* parent, CHistoryView* history) {
  COptionsDialog dialog(&settings, parent, history);
  return dialog.DoModal() == IDOK;
}
