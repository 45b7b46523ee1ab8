// CReadingOptionsDialog: the reading options (template 202): whether the numeric keypad's reading commands are
// on (check 348) and the reading mode a new page opens in, line or caret mode (radios 326 and 327). Restore asks
// first and puts both back to their defaults in memory; OK stores and saves; Cancel reloads the stored settings,
// which also drops a restore done in the dialog.
#pragma once

#include "mfc/Dialog.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CSettings;

class CReadingOptionsDialog : public CDialog {
 public:
  enum { IDD = 202 };
  CReadingOptionsDialog(CSettings* settings, CWnd* parent = nullptr);

  CSettings* settings_;
  int keypad_ = 0;  // check 348
  int layout_ = 0;  // radio index of 326 and 327

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;
  void OnRestore();
  BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()

 private:
  void LoadFromSettings();
};

// Runs the keypad option dialog over `settings` (the frame's command 872); true after OK, when the settings
// were saved.
bool RunReadingOptionsDialog(CSettings& settings, CWnd* parent);

ZELORA_API_END
