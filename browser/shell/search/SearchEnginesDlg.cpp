#include "browser/shell/search/SearchEnginesDlg.h"

#include <algorithm>
#include <vector>

#include "browser/reader/PageReader.h"
#include "browser/shell/dialogs/PopupHelp.h"
#include "browser/shell/search/SearchEngineDefinition.h"
#include "browser/shell/search/SearchEngineRegistry.h"
#include "com/bstr.h"
#include "com/ptr.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/SearchEngineList.h"
#include "win/text.h"
#include "zelres/StringIds.h"

namespace {
constexpr int kEngineList = 318;
constexpr int kMakeDefaultButton = 320;
constexpr int kRestoreButton = 321;
constexpr int kStoreFormButton = 322;
constexpr int kDeleteButton = 323;
constexpr int kDefaultText = 355;
const CPopupHelpEntry kEnginesHelp[] = {
    {IDOK, 501},           {IDCANCEL, 521},         {kEngineList, 499},  {kMakeDefaultButton, 522},
    {kRestoreButton, 500}, {kStoreFormButton, 523}, {kDeleteButton, 524}};

std::string EnginesComboText(HWND combo, int row) {
  const LRESULT length = ::SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(row), 0);
  if (length == CB_ERR) return {};
  std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
  ::SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
  return text.data();
}

std::string EnginesBstrText(BSTR text) {
  if (!text) return {};
  return zelora::win::WideToAnsi(zelora::com::BstrView(text));
}
}  // namespace

BEGIN_MESSAGE_MAP(CSearchEnginesDlg, CDialog)
ON_CBN_SELCHANGE(kEngineList, OnListChange)
ON_CBN_SETFOCUS(kEngineList, OnListChange)
ON_BN_CLICKED(kMakeDefaultButton, OnMakeDefault)
ON_BN_CLICKED(kRestoreButton, OnRestore)
ON_BN_CLICKED(kStoreFormButton, OnStoreForm)
ON_BN_CLICKED(kDeleteButton, OnDelete)
ON_WM_HELPINFO()
END_MESSAGE_MAP()

CSearchEnginesDlg::CSearchEnginesDlg(IDaxBrowser* browser, CPageReader* reader, CWnd* parent)
    : CDialog(IDD, parent), browser_(browser), reader_(reader) {}

std::vector<std::pair<std::string, std::string>>::iterator CSearchEnginesDlg::Find(const std::string& name) {
  return std::find_if(engines_.begin(), engines_.end(), [&name](const auto& e) { return e.first == name; });
}

BOOL CSearchEnginesDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND list = ::GetDlgItem(m_hWnd, kEngineList);
  for (int n = 1;; ++n) {
    std::string name, definition;
    if (!CSearchEngineRegistry::ReadEntry(std::to_string(n), &name, &definition)) break;
    auto found = Find(name);
    if (found != engines_.end()) {
      found->second = definition;  // one row and one entry per name
      continue;
    }
    engines_.emplace_back(name, definition);
    ::SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  ::SendMessageA(list, CB_SETCURSEL, 0, 0);
  CSearchEngineRegistry::ReadEntry("Default", &defaultName_, &defaultDefinition_);
  ShowDefault();
  return TRUE;
}

std::string CSearchEnginesDlg::SelectedName() {
  HWND list = ::GetDlgItem(m_hWnd, kEngineList);
  const LRESULT row = ::SendMessageA(list, CB_GETCURSEL, 0, 0);
  return row == CB_ERR ? std::string() : EnginesComboText(list, static_cast<int>(row));
}

void CSearchEnginesDlg::ShowDefault() {
  SetDlgItemText(kDefaultText, FormatResText(LoadResString(StringId::kDefaultEngineIs), {defaultName_}).c_str());
}

void CSearchEnginesDlg::EnableRowCommands(bool enable) {
  for (int id : {kDeleteButton, kMakeDefaultButton}) ::EnableWindow(::GetDlgItem(m_hWnd, id), enable);
}

void CSearchEnginesDlg::OnListChange() { EnableRowCommands(/*enable=*/true); }

void CSearchEnginesDlg::OnMakeDefault() {
  const std::string name = SelectedName();
  const auto found = Find(name);
  if (found == engines_.end()) return;
  const std::string question = FormatResText(LoadResString(StringId::kAskMakeDefaultEngine), {name});
  if (MessageBox(question.c_str(), nullptr, MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) return;
  if (!CSearchEngineDefinition::IsUsable(found->second)) {
    CSearchEngineRegistry::ReportUnusable(m_hWnd, name);
    return;
  }
  defaultName_ = name;
  defaultDefinition_ = found->second;
  ShowDefault();
  EnableRowCommands(/*enable=*/false);
  NextDlgCtrl();
}

void CSearchEnginesDlg::OnDelete() {
  HWND list = ::GetDlgItem(m_hWnd, kEngineList);
  if (::SendMessageA(list, CB_GETCOUNT, 0, 0) < 2) {
    MessageBox(LoadResString(StringId::kLastEngineNotDeleted).c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const std::string name = SelectedName();
  if (name == defaultName_) {
    MessageBox(LoadResString(StringId::kDefaultEngineNotDeleted).c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const std::string question = FormatResText(LoadResString(StringId::kAskDeleteEngine), {name});
  if (MessageBox(question.c_str(), nullptr, MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) return;
  const LRESULT row = ::SendMessageA(list, CB_GETCURSEL, 0, 0);
  if (row != CB_ERR) ::SendMessageA(list, CB_DELETESTRING, static_cast<WPARAM>(row), 0);
  ::SendMessageA(list, CB_SETCURSEL, 0, 0);
  const auto found = Find(name);
  if (found != engines_.end()) engines_.erase(found);
  EnableRowCommands(/*enable=*/false);
  NextDlgCtrl();
}

void CSearchEnginesDlg::OnRestore() {
  if (MessageBox(LoadResString(StringId::kAskRestoreEngines).c_str(), nullptr, MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) return;
  HWND list = ::GetDlgItem(m_hWnd, kEngineList);
  ::SendMessageA(list, CB_RESETCONTENT, 0, 0);
  engines_ = CSearchEngineList::The().Entries();
  for (const auto& e : engines_) ::SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.first.c_str()));
  ::SendMessageA(list, CB_SETCURSEL, 0, 0);
  defaultName_ = CSearchEngineList::kDefaultName;
  defaultDefinition_ = CSearchEngineList::The().Find(defaultName_);
  ShowDefault();
  EnableRowCommands(/*enable=*/false);
}

void CSearchEnginesDlg::OnStoreForm() {
  std::string name, definition;
  bool captured = false;
  if (browser_) {
    if (reader_) reader_->SyncPosition();
    zelora::com::ComPtr<IDispatch> dispatch;
    if (SUCCEEDED(browser_->ConfigureFormSubmission(dispatch.Out())) && dispatch) {
      zelora::com::ComPtr<IDaxFormSubmission> form = dispatch.As<IDaxFormSubmission>();
      if (form) {
        BSTR title = nullptr, text = nullptr;
        captured = SUCCEEDED(form->get_Title(&title)) && SUCCEEDED(form->get_StringRepresentation(&text));
        name = EnginesBstrText(title);
        definition = EnginesBstrText(text);
        if (title) SysFreeString(title);
        if (text) SysFreeString(text);
      }
    }
  }
  if (!captured) {
    MessageBox(LoadResString(StringId::kFormNotStoredAsEngine).c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (name.size() > CSearchEngineDefinition::kMaxNameBytes) name.resize(CSearchEngineDefinition::kMaxNameBytes);
  if (!CSearchEngineDefinition::IsUsable(definition)) {
    CSearchEngineRegistry::ReportUnusable(m_hWnd, name);
    return;
  }
  auto found = Find(name);
  if (found != engines_.end()) {
    found->second = definition;  // a form stored under a listed name replaces that engine
  } else {
    engines_.emplace_back(name, definition);
    ::SendDlgItemMessageA(m_hWnd, kEngineList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  MessageBox(FormatResText(LoadResString(StringId::kEngineStored), {name}).c_str(), nullptr, MB_OK | MB_ICONINFORMATION);
}

void CSearchEnginesDlg::OnOK() {
  bool written = true;
  int n = 0;
  for (const auto& e : engines_) {
    ++n;
    written = CSearchEngineRegistry::WriteEntry(std::to_string(n), e.first, e.second) && written;
  }
  written = CSearchEngineRegistry::WriteCount(n) && written;
  written = CSearchEngineRegistry::DeleteFrom(n + 1) && written;
  written = CSearchEngineRegistry::WriteEntry("Default", defaultName_, defaultDefinition_) && written;
  if (!written) {
    ::MessageBoxA(m_hWnd, LoadResString(StringId::kEnginesNotSaved).c_str(), LoadResString(StringId::kProgramName).c_str(),
                  MB_OK | MB_ICONEXCLAMATION);
    return;  // the dialog stays open
  }
  EndDialog(IDOK);
}

BOOL CSearchEnginesDlg::OnHelpInfo(HELPINFO* info) { return ShowPopupHelp(this, info, kEnginesHelp); }

bool RunSearchEnginesDialog(IDaxBrowser* browser, CPageReader* reader, CWnd* parent) {
  CSearchEnginesDlg dialog(browser, reader, parent);
  return dialog.DoModal() == IDOK;
}
