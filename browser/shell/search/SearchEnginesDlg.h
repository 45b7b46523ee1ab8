// The search engine list (template 200): the stored engines, the default engine, and the commands that make
// an engine the default, delete one, store the form at the reading position as one, or bring back the
// built-in list. OK writes the list and the default; Cancel writes nothing.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "dax/com/OrvDaxLib.h"
#include "mfc/Dialog.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CPageReader;

class CSearchEnginesDlg : public CDialog {
 public:
  enum { IDD = 200 };
  // `browser` and `reader` (either may be null) serve the storing of the form at the reading position.
  CSearchEnginesDlg(IDaxBrowser* browser, CPageReader* reader, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;

  // The listed engines (name, definition) in list order, and the default engine.
  const std::vector<std::pair<std::string, std::string>>& Engines() const { return engines_; }
  const std::string& DefaultName() const { return defaultName_; }

 protected:
  void OnListChange();
  void OnMakeDefault();
  void OnRestore();
  void OnStoreForm();
  void OnDelete();
  BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()

 private:
  std::string SelectedName();
  void ShowDefault();
  void EnableRowCommands(bool enable);
  std::vector<std::pair<std::string, std::string>>::iterator Find(const std::string& name);

  IDaxBrowser* browser_ = nullptr;
  CPageReader* reader_ = nullptr;
  std::vector<std::pair<std::string, std::string>> engines_;  // unique names, in list order
  std::string defaultName_;
  std::string defaultDefinition_;
};

// What the frame's search-engine command runs: the dialog, modal, over `parent`; true when OK wrote the engines.
bool RunSearchEnginesDialog(IDaxBrowser* browser, CPageReader* reader, CWnd* parent);

ZELORA_API_END
