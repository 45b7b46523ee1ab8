// The search dialog (template 174): a search in this page (terms, match case, direction) or on the web with one
// of the stored search engines. It changes the settings in memory only; a web search also makes the chosen
// engine the default (written at once). The caller runs the search the settings then describe.
#pragma once

#include <map>
#include <string>

#include "mfc/Dialog.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CSettings;
class CSpeechManager;

class CSearchDlg : public CDialog {
 public:
  enum { IDD = 174 };

  // `speech` (may be null) stops reading when a search without terms is refused.
  CSearchDlg(CSettings& settings, CWnd* parent = nullptr, CSpeechManager* speech = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  void OnSearch();
  void OnWhereChange();
  void OnTermsChange();
  BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()

 private:
  void EnableForWhere(bool web);
  std::string Terms();

  CSettings& settings_;
  CSpeechManager* speech_ = nullptr;
  std::map<std::string, std::string> engines_;  // name -> definition
};

// What the frame's search command runs: the dialog, modal, over `parent`; true unless it was cancelled. Then
// BOOL 95 tells a web search (STRING 34 the definition, STRING 33 the terms) from a page search (STRING 33,
// BOOL 93 match case, INT 118 direction: non-zero forwards).
bool RunSearchDialog(CSettings& settings, CWnd* parent, CSpeechManager* speech = nullptr);

ZELORA_API_END
