#include "browser/shell/dialogs/DictionaryDlg.h"

#include <utility>

#include "browser/shell/dialogs/DictEntryDlg.h"
#include "browser/shell/dialogs/DictionaryTexts.h"
#include "browser/shell/dialogs/PopupHelp.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "speech_services/speech/SpeechManager.h"
#include "speech_services/dictionary/UserDictionary.h"
#include "win/registry.h"

namespace {

constexpr int kDictionaryList = 383;
constexpr int kDictionaryItemButtons[] = {386, 389, 101, 103};

}  // namespace

// The dialog's copy of the dictionary. It remembers the additions and deletions made since the last save;
// when the file is read again because another program saved it, they are made again on what was read.
class CDictionaryDlg::EditedDictionary : public CUserDictionary {
 public:
  using CUserDictionary::CUserDictionary;

  int Load() override {
    const int count = CUserDictionary::Load();
    replaying_ = true;
    for (const Edit& edit : edits_) {
      if (edit.insert) {
        CUserDictionary::Insert(edit.word, edit.reading);
      } else {
        CUserDictionary::Remove(edit.word);
      }
    }
    replaying_ = false;
    return count;
  }
  // Each is recorded after it was made: making it first brings in another program's save, which replays
  // what was recorded before.
  int Insert(const std::string& word, const std::string& reading) override {
    const int result = CUserDictionary::Insert(word, reading);
    if (!replaying_) edits_.push_back(Edit{true, word, reading});
    return result;
  }
  int Remove(const std::string& word) override {
    const int result = CUserDictionary::Remove(word);
    if (!replaying_) edits_.push_back(Edit{false, word, std::string()});
    return result;
  }
  // Takes in another program's save first, so that it is kept in the file.
  int Save() override {
    Refresh();
    const int count = CUserDictionary::Save();
    if (count >= 0) edits_.clear();
    return count;
  }

 private:
  struct Edit {
    bool insert;
    std::string word, reading;
  };
  std::vector<Edit> edits_;
  bool replaying_ = false;
};

BEGIN_MESSAGE_MAP(CDictionaryDlg, CDialog)
  ON_BN_CLICKED(385, OnAdd)
  ON_BN_CLICKED(386, OnModify)
  ON_BN_CLICKED(389, OnDelete)
  ON_BN_CLICKED(101, OnSpeakWord)
  ON_BN_CLICKED(103, OnSpeakReading)
  ON_BN_CLICKED(8, OnCloseButton)
  ON_LBN_SELCHANGE(kDictionaryList, OnSelectionChange)
  ON_LBN_DBLCLK(kDictionaryList, OnDoubleClick)
  ON_WM_CLOSE()
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

CDictionaryDlg::CDictionaryDlg(LANGID language, const std::string& userName, CSettings* settings,
                               CSpeechManager* speech, CWnd* parent)
    : CDialog(IDD, parent), language_(language), userName_(userName), settings_(settings), speech_(speech) {
  if (!settings_) {
    ownSettings_ = std::make_unique<CSettings>();
    settings_ = ownSettings_.get();
  }
  dictionary_ = std::make_unique<EditedDictionary>(language_, settings_->GetString(StringSetting::kProgramFolder));
  dictionary_->Load();
}

CDictionaryDlg::~CDictionaryDlg() = default;

CUserDictionary& CDictionaryDlg::Dictionary() { return *dictionary_; }

BOOL CDictionaryDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  list_.SubclassDlgItem(kDictionaryList, this);
  UINT text = DictionaryCaptionGroup(DictionaryDialogKind::kList, language_);
  SetWindowText(LoadResString(text).c_str());
  for (const int* id = DictionaryCaptionControls(DictionaryDialogKind::kList); *id; ++id) {
    ++text;
    if (CWnd* control = GetDlgItem(*id)) control->SetWindowText(LoadResString(text).c_str());
  }
  FillList();
  WriteReaderLanguage(language_);
  return TRUE;
}

void CDictionaryDlg::WriteReaderLanguage(DWORD language) {
  const std::string key = std::string(CSettings::kDefaultProfileKey) + "\\Settings\\INT";
  HKEY handle = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  RegSetValueExA(handle, kReaderLanguageValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&language),
                 sizeof language);
  RegCloseKey(handle);
}

void CDictionaryDlg::FillList() {
  list_.ResetContent();
  words_.clear();
  std::string word, reading;
  for (int more = dictionary_->First(&word, &reading); more; more = dictionary_->Next(&word, &reading)) {
    const int at = list_.AddString((word + " -> " + reading).c_str());
    if (at >= 0) list_.SetItemData(at, static_cast<DWORD_PTR>(words_.size()));
    words_.push_back(word);
  }
  EnableItemButtons(/*on=*/false);
}

void CDictionaryDlg::EnableItemButtons(bool on) {
  for (int id : kDictionaryItemButtons) {
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(on ? TRUE : FALSE);
  }
}

void CDictionaryDlg::FocusList() {
  if (list_.GetSafeHwnd()) GotoDlgCtrl(&list_);
}

void CDictionaryDlg::SelectWord(const std::string& word) {
  if (word.empty()) return;
  const int at = list_.FindString(-1, word.c_str());
  if (at < 0) return;
  list_.SetCurSel(at);
  EnableItemButtons(/*on=*/true);
  FocusList();
}

std::string CDictionaryDlg::SelectedWord() {
  const int at = list_.GetCurSel();
  if (at < 0) return std::string();
  const size_t index = static_cast<size_t>(list_.GetItemData(at));
  return index < words_.size() ? words_[index] : std::string();
}

INT_PTR CDictionaryDlg::RunEntryDialog(CString* word, CString* reading) {
  CDictEntryDlg entry(word, reading, language_, speech_, this);
  return entry.DoModal();
}

void CDictionaryDlg::Speak(const std::string& text) {
  if (speech_) speech_->SpeakText(text.c_str(), language_, -1, 0, -1, -1, /*cue=*/false);
}

void CDictionaryDlg::OnAdd() {
  CString word, reading;
  if (RunEntryDialog(&word, &reading) != IDOK) return;
  dictionary_->Remove(word.Str());
  if (!word.IsEmpty()) dictionary_->Insert(word.Str(), reading.Str());
  FillList();
  SelectWord(word.Str());
}

void CDictionaryDlg::OnModify() {
  if (list_.GetCurSel() < 0) return;
  const std::string selected = SelectedWord();
  std::string current;
  dictionary_->Lookup(selected, &current);
  CString word(selected), reading(current);
  if (RunEntryDialog(&word, &reading) != IDOK) return;
  dictionary_->Remove(selected);
  if (!word.IsEmpty()) dictionary_->Insert(word.Str(), reading.Str());
  FillList();
  SelectWord(word.Str());
}

void CDictionaryDlg::OnDelete() {
  if (list_.GetCurSel() < 0) return;
  dictionary_->Remove(SelectedWord());
  FillList();
  FocusList();
}

void CDictionaryDlg::OnSpeakWord() {
  if (list_.GetCurSel() < 0) return;
  const std::string word = SelectedWord();
  if (!word.empty()) Speak(word);
}

void CDictionaryDlg::OnSpeakReading() {
  if (list_.GetCurSel() < 0) return;
  std::string reading;
  dictionary_->Lookup(SelectedWord(), &reading);
  if (!reading.empty()) Speak(reading);
}

void CDictionaryDlg::OnSelectionChange() { EnableItemButtons(/*on=*/true); }

void CDictionaryDlg::OnDoubleClick() {
  POINT where{};
  if (GetCursorPos(&where)) {
    CPoint point(where.x, where.y);
    list_.ScreenToClient(&point);
    BOOL outside = TRUE;
    const UINT at = list_.ItemFromPoint(point, outside);
    if (!outside) list_.SetCurSel(static_cast<int>(at));
  }
  OnModify();
}

void CDictionaryDlg::OnCloseButton() {
  dictionary_->Save();  // a dictionary without a path closes without a report
  WriteReaderLanguage(0);
  EndDialog(IDOK);
}

void CDictionaryDlg::OnClose() { OnCloseButton(); }

void CDictionaryDlg::OnOK() { OnCloseButton(); }

void CDictionaryDlg::OnCancel() {
  WriteReaderLanguage(0);
  EndDialog(IDCANCEL);
}

BOOL CDictionaryDlg::OnHelpInfo(HELPINFO* info) {
  const CPopupHelpEntry entry{info ? info->iCtrlId : 0,
                              DictionaryHelpString(DictionaryDialogKind::kList, language_, info ? info->iCtrlId : 0)};
  return ShowPopupHelp(this, info, &entry, 1);
}
