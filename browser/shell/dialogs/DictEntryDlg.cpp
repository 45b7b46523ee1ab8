#include "browser/shell/dialogs/DictEntryDlg.h"

#include <string>

#include "browser/shell/dialogs/DictionaryTexts.h"
#include "browser/shell/dialogs/PopupHelp.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/speech/SpeechManager.h"
#include "zelres/StringIds.h"

namespace {

constexpr int kEntryWordEdit = 388;
constexpr int kEntryReadingEdit = 390;

}  // namespace

BEGIN_MESSAGE_MAP(CDictEntryDlg, CDialog)
  ON_BN_CLICKED(101, OnSpeakWord)
  ON_BN_CLICKED(103, OnSpeakReading)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

CDictEntryDlg::CDictEntryDlg(CString* word, CString* reading, LANGID language, CSpeechManager* speech,
                             CWnd* parent)
    : CDialog(IDD, parent), word_(word), reading_(reading), language_(language), speech_(speech) {}

BOOL CDictEntryDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  UINT text = DictionaryCaptionGroup(DictionaryDialogKind::kEntry, language_);
  SetWindowText(LoadResString(text).c_str());
  for (const int* id = DictionaryCaptionControls(DictionaryDialogKind::kEntry); *id; ++id) {
    ++text;
    if (CWnd* control = GetDlgItem(*id)) control->SetWindowText(LoadResString(text).c_str());
  }
  SetDlgItemText(kEntryWordEdit, word_ ? word_->GetString() : "");
  SetDlgItemText(kEntryReadingEdit, reading_ ? reading_->GetString() : "");
  return TRUE;
}

std::string CDictEntryDlg::ItemText(int id) {
  CString text;
  GetDlgItemText(id, text);
  return text.Str();
}

void CDictEntryDlg::OnOK() {
  CString word(ItemText(kEntryWordEdit));
  word.TrimLeft(" ");
  word.TrimRight(" ");
  if (word.Find(' ') >= 0 || word.Find(',') >= 0) {
    MessageBox(LoadResString(StringId::kWordHasBlanks).c_str(), LoadResString(StringId::kProgramName).c_str(),
               MB_OK | MB_ICONWARNING);
    return;
  }
  if (word_) *word_ = word;
  if (reading_) *reading_ = ItemText(kEntryReadingEdit).c_str();
  EndDialog(IDOK);
}

void CDictEntryDlg::Speak(const std::string& text) {
  if (speech_) speech_->SpeakText(text.c_str(), language_, -1, 0, -1, -1, /*cue=*/false);
}

void CDictEntryDlg::OnSpeakWord() {
  const std::string text = ItemText(kEntryWordEdit);
  if (!text.empty()) Speak(text);
}

void CDictEntryDlg::OnSpeakReading() {
  const std::string text = ItemText(kEntryReadingEdit);
  if (!text.empty()) Speak(text);
}

BOOL CDictEntryDlg::OnHelpInfo(HELPINFO* info) {
  const CPopupHelpEntry entry{info ? info->iCtrlId : 0,
                              DictionaryHelpString(DictionaryDialogKind::kEntry, language_, info ? info->iCtrlId : 0)};
  return ShowPopupHelp(this, info, &entry, 1);
}
