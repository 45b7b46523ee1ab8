// COptionsDialog: the reading options (template 161): images, tables, frames, the automatic meta refresh and
// its time, unknown languages, access keys, PDF conversion, the start question about the default browser, the
// cell information, ruby text, new windows and the days kept in the history. Restore puts the reading
// defaults into the settings in memory; Clear History empties the history view after asking; OK checks the
// refresh time (2 to 1800 s while the refresh is on), stores and saves; Cancel reloads the stored settings,
// which also drops a restore done here. Turning the start question on offers the default-browser dialog when
// the desktop says this browser is not the default.
#pragma once

#include <functional>

#include "browser/shell/system/DefaultBrowser.h"
#include "mfc/Dialog.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CSettings;
class CHistoryView;

class COptionsDialog : public CDialog {
 public:
  enum { IDD = 161 };
  COptionsDialog(CSettings* settings, CWnd* parent = nullptr, CHistoryView* history = nullptr);

  CSettings* settings_;
  CHistoryView* history_;  // cleared by 288; none: the button does nothing
  // Whether the browser is the default (the desktop's check unless a test gives its own), and how the
  // default-browser dialog is run (answers nothing; it leaves BOOL 3 as the user chose).
  std::function<DefaultBrowserState()> check_ = &CDefaultBrowser::Check;
  std::function<void()> offer_;

  // The values of the controls, as the settings give them.
  int altMissing_ = 0, altEmpty_ = 0, refresh_ = 0, frames_ = 0, unknownLanguage_ = 0, summary_ = 0;
  int abbreviations_ = 0, rowHeaders_ = 0, columnHeaders_ = 0, accessKeys_ = 0, pdf_ = 0, ask_ = 0;
  int cellAfter_ = 0;  // radio index of 315 and 316
  int days_ = 0;
  int refreshTime_ = 0;
  int ruby_ = 0;        // radio index of 369 to 372
  int newWindows_ = 0;  // row of 378
  int bool10_ = 0;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;
  void OnRefreshClicked();
  void OnAskClicked();
  void OnRestore();
  void OnClearHistory();
  BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()

 private:
  void LoadFromSettings();
  void ShowValues();
  void UpdateControls();
};

// Runs the options dialog over `settings` (the frame's command 871), with the history view that 288 clears;
// true after OK, when the settings were saved (the caller then passes the reading options on to the page
// component).
bool RunOptionsDialog(CSettings& settings, CWnd* parent, CHistoryView* history);

ZELORA_API_END
