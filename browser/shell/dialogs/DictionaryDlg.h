// CDictionaryDlg: the list of one language's pronunciation dictionary ("word -> reading"), with add, modify,
// delete, buttons that speak the selected word or its reading, and close. Changes stay in the dialog's own
// copy of the dictionary until close (the button, the window's close box or OK) saves them; Cancel drops
// them. While the dialog is open the desktop reading program reads its language from "tov_lang".
//
// Decisions:
// - OK (Enter) closes like the close button: it saves and clears "tov_lang".
// - When another program saves the same dictionary while the dialog is open, the dialog's copy is read
//   again from the file and the dialog's unsaved additions, changes and deletions are made again on it, in
//   the order they were made, so that neither program's changes are lost.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mfc/Controls.h"
#include "mfc/Dialog.h"
#include "mfc/String.h"
#include "win/language.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CSettings;
class CSpeechManager;
class CUserDictionary;

class CDictionaryDlg : public CDialog {
 public:
  enum { IDD = 213 };
  // Without `settings` the dialog makes a store of its own for as long as it lives; `speech` may be null (the
  // speak buttons then do nothing). The dictionary is read here.
  CDictionaryDlg(LANGID language, const std::string& userName, CSettings* settings, CSpeechManager* speech,
                 CWnd* parent = nullptr);
  ~CDictionaryDlg() override;
  CDictionaryDlg(const CDictionaryDlg&) = delete;
  CDictionaryDlg& operator=(const CDictionaryDlg&) = delete;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  LANGID Language() const { return language_; }
  const std::string& UserName() const { return userName_; }
  CSettings* Settings() const { return settings_; }
  CUserDictionary& Dictionary();
  // The words of the list, in list order.
  const std::vector<std::string>& Words() const { return words_; }

  // The name of the value in the settings' INT key that tells the desktop reading program the language.
  static constexpr const char* kReaderLanguageValue = "tov_lang";

 protected:
  // Runs the entry dialog over `word` and `reading`; IDOK when they hold the user's entry.
  virtual INT_PTR RunEntryDialog(CString* word, CString* reading);
  // Speaks `text` (never empty) with the dialog's language and the page voice, rate and volume.
  virtual void Speak(const std::string& text);

  void OnAdd();
  void OnModify();
  void OnDelete();
  void OnSpeakWord();
  void OnSpeakReading();
  void OnSelectionChange();
  void OnDoubleClick();
  void OnCloseButton();
  void OnClose();
  BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()

 private:
  class EditedDictionary;
  void FillList();
  void EnableItemButtons(bool on);
  // Selects the first item that starts with `word` (any case), enables the item buttons and focuses the list.
  void SelectWord(const std::string& word);
  void FocusList();
  std::string SelectedWord();
  void WriteReaderLanguage(DWORD language);

  LANGID language_;
  std::string userName_;
  std::unique_ptr<CSettings> ownSettings_;
  CSettings* settings_;
  CSpeechManager* speech_;
  std::unique_ptr<EditedDictionary> dictionary_;
  CListBox list_;
  std::vector<std::string> words_;
};

ZELORA_API_END
