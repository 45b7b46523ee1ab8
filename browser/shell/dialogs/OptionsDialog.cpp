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
    : CDialog(IDD, parent), m_settings(settings), m_history(history) {
  m_offer = [this] {
    CDefaultBrowserDialog dialog(m_settings, this);
    dialog.DoModal();
  };
  LoadFromSettings();
}

void COptionsDialog::LoadFromSettings() {
  CSettings& s = *m_settings;
  m_altMissing = s.GetBool(BoolSetting::kAltNullAnnouncement);
  m_altEmpty = s.GetBool(BoolSetting::kAltEmptyAnnouncement);
  m_refresh = s.GetBool(BoolSetting::kAutoMetaRefresh);
  m_frames = s.GetBool(BoolSetting::kFramesAsOnePage);
  m_bool10 = s.GetBool(BoolSetting::kUnused10);
  m_unknownLanguage = s.GetBool(BoolSetting::kSkipUnspeakableLines);
  m_summary = s.GetBool(BoolSetting::kAnnounceTableSummary);
  m_abbreviations = s.GetBool(BoolSetting::kExpandAbbreviations);
  m_cellAfter = s.GetBool(BoolSetting::kCellInfoAfter) == 1 ? 1 : 0;
  m_rowHeaders = s.GetBool(BoolSetting::kReadRowHeaders);
  m_columnHeaders = s.GetBool(BoolSetting::kReadColumnHeaders);
  m_accessKeys = s.GetBool(BoolSetting::kAnnounceAccessKeys);
  m_pdf = s.GetBool(BoolSetting::kConvertPdfToHtml);
  m_ask = s.GetBool(BoolSetting::kOfferDefaultBrowser);
  m_days = s.GetInt(IntSetting::kHistoryEntries);
  m_refreshTime = s.GetInt(IntSetting::kMetaRefreshSeconds);
  m_ruby = s.GetInt(IntSetting::kAnnounceRubyText);
  m_newWindows = s.GetInt(IntSetting::kNewWindows);
}

void COptionsDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Check(dx, 284, m_altMissing);
  DDX_Check(dx, 368, m_altEmpty);
  DDX_Check(dx, 339, m_refresh);
  DDX_Check(dx, 337, m_frames);
  DDX_Check(dx, 333, m_unknownLanguage);
  DDX_Check(dx, 335, m_summary);
  DDX_Check(dx, 331, m_abbreviations);
  DDX_Check(dx, 350, m_rowHeaders);
  DDX_Check(dx, 349, m_columnHeaders);
  DDX_Check(dx, 341, m_accessKeys);
  DDX_Check(dx, 402, m_pdf);
  DDX_Check(dx, 300, m_ask);
  DDX_Radio(dx, 315, m_cellAfter);
  DDX_Text(dx, 286, m_days);
  DDV_MinMaxInt(dx, m_days, 0, 100);
  DDX_Radio(dx, 369, m_ruby);
  DDX_CBIndex(dx, 378, m_newWindows);
  if (!dx->m_bSaveAndValidate) SetDlgItemText(375, std::to_string(m_refreshTime).c_str());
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
  enable(333, m_settings->GetInt(IntSetting::kCurrentLanguage) == 0);
  const int language = m_settings->GetInt(IntSetting::kInstallLanguage);
  enable(402, language != 1028 && language != 1041 && language != 2052);
}

void COptionsDialog::ShowValues() {
  UpdateData(FALSE);
  UpdateControls();
}

void COptionsDialog::OnRefreshClicked() { UpdateControls(); }

void COptionsDialog::OnAskClicked() {
  if (IsDlgButtonChecked(300) != BST_CHECKED) return;  // turned off: the box alone says so
  if (!m_check || m_check() != DefaultBrowserState::kNo) return;
  m_settings->SetBool(BoolSetting::kOfferDefaultBrowser, 1);
  if (m_offer) m_offer();
  CheckDlgButton(300, m_settings->GetBool(BoolSetting::kOfferDefaultBrowser) ? BST_CHECKED : BST_UNCHECKED);
}

void COptionsDialog::OnRestore() {
  if (AfxMessageBox(LoadResString(StringId::kAskRestoreReadingOptions).c_str(), MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) return;
  m_settings->ResetReadingDefaults();
  LoadFromSettings();
  ShowValues();
}

void COptionsDialog::OnClearHistory() {
  if (m_history) m_history->ClearHistory(true);
}

void COptionsDialog::OnOK() {
  const bool refresh = IsDlgButtonChecked(339) == BST_CHECKED;
  int seconds = m_refreshTime;
  if (refresh) {
    CString typed;
    GetDlgItemText(375, typed);
    if (!RefreshTimeOf(typed, &seconds)) {
      MessageBox(LoadResString(StringId::kBadRefreshTime).c_str(), "", MB_OK);
      return;
    }
  }
  if (!UpdateData(TRUE)) return;
  if (refresh) m_refreshTime = seconds;
  CSettings& s = *m_settings;
  s.SetInt(IntSetting::kMetaRefreshSeconds, m_refreshTime);
  s.SetBool(BoolSetting::kAltNullAnnouncement, m_altMissing);
  s.SetBool(BoolSetting::kAltEmptyAnnouncement, m_altEmpty);
  s.SetBool(BoolSetting::kAutoMetaRefresh, m_refresh);
  s.SetBool(BoolSetting::kFramesAsOnePage, m_frames);
  s.SetBool(BoolSetting::kUnused10, m_bool10);
  s.SetBool(BoolSetting::kExpandAbbreviations, m_abbreviations);
  s.SetBool(BoolSetting::kSkipUnspeakableLines, m_unknownLanguage);
  s.SetBool(BoolSetting::kAnnounceTableSummary, m_summary);
  s.SetBool(BoolSetting::kAnnounceAccessKeys, m_accessKeys);
  s.SetBool(BoolSetting::kReadRowHeaders, m_rowHeaders);
  s.SetBool(BoolSetting::kReadColumnHeaders, m_columnHeaders);
  s.SetBool(BoolSetting::kConvertPdfToHtml, m_pdf);
  s.SetBool(BoolSetting::kOfferDefaultBrowser, m_ask);
  s.SetInt(IntSetting::kHistoryEntries, m_days);
  if (m_ruby >= 0) s.SetInt(IntSetting::kAnnounceRubyText, m_ruby);  // no radio chosen: the stored value stays
  if (m_newWindows >= 0) s.SetInt(IntSetting::kNewWindows, m_newWindows);
  s.SetBool(BoolSetting::kCellInfoAfter, m_cellAfter == 1 ? 1 : 0);
  s.Save();
  EndDialog(IDOK);
}

void COptionsDialog::OnCancel() {
  m_settings->Reload();
  EndDialog(IDCANCEL);
}

BOOL COptionsDialog::OnHelpInfo(HELPINFO* info) { return ShowPopupHelp(this, info, kOptionsHelp); }

bool RunOptionsDialog(CSettings& settings, CWnd* parent, CHistoryView* history) {
  COptionsDialog dialog(&settings, parent, history);
  return dialog.DoModal() == IDOK;
}
