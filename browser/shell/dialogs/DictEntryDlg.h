// CDictEntryDlg: edits one entry of a pronunciation dictionary, a word and how it is read, with buttons that
// speak either. Its texts follow the dictionary's language. OK takes the word without blanks at either end
// and refuses a word that still holds a blank or a comma (a box says why and the dialog stays open).
//
// Decisions:
// - A comma is refused like an inner blank: the dictionary file keeps "word,reading" lines, so a word with a
//   comma would come back from the file cut at the comma with the rest of it put into its reading.
#pragma once

#include <string>

#include "mfc/Dialog.h"
#include "mfc/String.h"
#include "win/language.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CSpeechManager;

class CDictEntryDlg : public CDialog {
 public:
  enum { IDD = 214 };
  // `word` and `reading` are the caller's: their texts are shown, and on OK they hold the result.
  CDictEntryDlg(CString* word, CString* reading, LANGID language, CSpeechManager* speech, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  // Speaks `text` (never empty) with the dialog's language and the page voice, rate and volume.
  virtual void Speak(const std::string& text);

  void OnSpeakWord();
  void OnSpeakReading();
  BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()

 private:
  std::string ItemText(int id);

  CString* word_;
  CString* reading_;
  LANGID language_;
  CSpeechManager* speech_;
};

ZELORA_API_END
