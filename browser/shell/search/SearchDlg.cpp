#include "browser/shell/search/SearchDlg.h"

#include <vector>

#include "browser/shell/dialogs/PopupHelp.h"
#include "browser/shell/search/SearchEngineDefinition.h"
#include "browser/shell/search/SearchEngineRegistry.h"
#include "media/sound.h"
#include "mfc/Controls.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "speech_services/speech/SpeechManager.h"
#include "zelres/StringIds.h"

namespace {
constexpr int kSearchButton = 303;
constexpr int kTermsEdit = 304;
constexpr int kMatchCaseCheck = 305;
constexpr int kUpRadio = 307;
constexpr int kDownRadio = 308;
constexpr int kWhereCombo = 309;
constexpr int kEngineCombo = 310;
constexpr int kEngineLabel = 317;
const CPopupHelpEntry kSearchHelp[] = {{IDCANCEL, 517},        {kSearchButton, 516}, {kTermsEdit, 511},
                                       {kMatchCaseCheck, 518}, {kUpRadio, 512},      {kDownRadio, 513},
                                       {kWhereCombo, 514},     {kEngineCombo, 515}};

std::string SearchComboText(HWND combo, int row) {
  const LRESULT length = ::SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(row), 0);
  if (length == CB_ERR) return {};
  std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
  ::SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
  return text.data();
}
}  // namespace

BEGIN_MESSAGE_MAP(CSearchDlg, CDialog)
ON_BN_CLICKED(kSearchButton, OnSearch)
ON_CBN_SELCHANGE(kWhereCombo, OnWhereChange)
ON_EN_CHANGE(kTermsEdit, OnTermsChange)
ON_WM_HELPINFO()
END_MESSAGE_MAP()

CSearchDlg::CSearchDlg(CSettings& settings, CWnd* parent, CSpeechManager* speech)
    : CDialog(IDD, parent), settings_(settings), speech_(speech) {}

BOOL CSearchDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SendDlgItemMessage(kTermsEdit, EM_LIMITTEXT, 200, 0);
  SetDlgItemText(kTermsEdit, settings_.GetString(StringSetting::kSearchText).c_str());
  CheckDlgButton(kMatchCaseCheck, settings_.GetBool(BoolSetting::kSearchMatchCase) ? BST_CHECKED : BST_UNCHECKED);
  CheckRadioButton(kUpRadio, kDownRadio, settings_.GetInt(IntSetting::kSearchDirection) ? kDownRadio : kUpRadio);
  const bool web = settings_.GetBool(BoolSetting::kLastSearchWeb) != 0;
  EnableForWhere(web);
  OnTermsChange();

  // The default engine first, then every numbered engine that is not the default.
  HWND engines = ::GetDlgItem(m_hWnd, kEngineCombo);
  std::string defaultName, defaultDefinition;
  CSearchEngineRegistry::ReadEntry("Default", &defaultName, &defaultDefinition);
  engines_[defaultName] = defaultDefinition;  // a default that no numbered engine holds keeps its definition
  ::SendMessageA(engines, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(defaultName.c_str()));
  for (int n = 1;; ++n) {
    std::string name, definition;
    if (!CSearchEngineRegistry::ReadEntry(std::to_string(n), &name, &definition)) break;
    engines_[name] = definition;
    if (name != defaultName) ::SendMessageA(engines, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  ::SendMessageA(engines, CB_SETCURSEL, 0, 0);

  HWND where = ::GetDlgItem(m_hWnd, kWhereCombo);
  const std::string thisPage = LoadResString(StringId::kSearchThisPage), theWeb = LoadResString(StringId::kSearchTheWeb);
  ::SendMessageA(where, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(thisPage.c_str()));
  ::SendMessageA(where, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(theWeb.c_str()));
  ::SendMessageA(where, CB_SETCURSEL, web ? 1 : 0, 0);
  // The terms are what the user came to type: the keyboard starts there (with the last terms selected).
  GotoDlgCtrl(GetDlgItem(kTermsEdit));
  return FALSE;
}

void CSearchDlg::EnableForWhere(bool web) {
  for (int id : {kUpRadio, kDownRadio, kMatchCaseCheck}) ::EnableWindow(::GetDlgItem(m_hWnd, id), !web);
  for (int id : {kEngineCombo, kEngineLabel}) ::EnableWindow(::GetDlgItem(m_hWnd, id), web);
}

std::string CSearchDlg::Terms() {
  CString text;
  GetDlgItemText(kTermsEdit, text);
  return std::string(text.GetString());
}

void CSearchDlg::OnWhereChange() { EnableForWhere(SendDlgItemMessage(kWhereCombo, CB_GETCURSEL, 0, 0) == 1); }

void CSearchDlg::OnTermsChange() { ::EnableWindow(::GetDlgItem(m_hWnd, kSearchButton), !Terms().empty()); }

void CSearchDlg::OnOK() { OnSearch(); }

void CSearchDlg::OnSearch() {
  const std::string terms = Terms();
  if (terms.empty()) {
    if (speech_) speech_->StopReading();
    const std::string sound = settings_.GetString(StringSetting::kProgramFolder) + "zelerror.wav";
    PlaySoundA(sound.c_str(), nullptr, SND_ASYNC | SND_FILENAME | SND_NODEFAULT);
    return;
  }
  if (SendDlgItemMessage(kWhereCombo, CB_GETCURSEL, 0, 0) != 1) {
    settings_.SetBool(BoolSetting::kLastSearchWeb, 0);
    settings_.SetBool(BoolSetting::kSearchSelection, 0);
    settings_.SetBool(BoolSetting::kSearchMatchCase, IsDlgButtonChecked(kMatchCaseCheck) == BST_CHECKED ? 1 : 0);
    settings_.SetInt(IntSetting::kSearchDirection, IsDlgButtonChecked(kDownRadio) == BST_CHECKED ? 1 : 0);
    settings_.SetString(StringSetting::kSearchText, terms);
    EndDialog(IDOK);
    return;
  }
  HWND engines = ::GetDlgItem(m_hWnd, kEngineCombo);
  const LRESULT row = ::SendMessageA(engines, CB_GETCURSEL, 0, 0);
  const std::string name = SearchComboText(engines, row == CB_ERR ? 0 : static_cast<int>(row));
  const auto found = engines_.find(name);
  const std::string definition = found == engines_.end() ? std::string() : found->second;
  if (!CSearchEngineDefinition::IsUsable(definition)) {
    CSearchEngineRegistry::ReportUnusable(m_hWnd, name);  // nothing changes; the dialog stays open
    return;
  }
  settings_.SetString(StringSetting::kSearchText, terms);
  settings_.SetBool(BoolSetting::kLastSearchWeb, 1);
  CSearchEngineRegistry::WriteEntry("Default", name, definition);
  settings_.SetString(StringSetting::kSearchEngineDefinition, definition);
  EndDialog(IDOK);
}

BOOL CSearchDlg::OnHelpInfo(HELPINFO* info) { return ShowPopupHelp(this, info, kSearchHelp); }

bool RunSearchDialog(CSettings& settings, CWnd* parent, CSpeechManager* speech) {
  CSearchDlg dialog(settings, parent, speech);
  return dialog.DoModal() == IDOK;
}
