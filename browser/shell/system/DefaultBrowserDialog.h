// CDefaultBrowserDialog: the offer to make this browser the default (template 168), with check 299 asking
// again at every start (BOOL 3). Yes stores the check and makes the browser the default (CDefaultBrowser); when
// that fails a box says why and the dialog stays open. No stores the check only.
#pragma once

#include <string>

#include "mfc/Dialog.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CSettings;

class CDefaultBrowserDialog : public CDialog {
 public:
  enum { IDD = 168 };
  CDefaultBrowserDialog(CSettings* settings, CWnd* parent = nullptr);

  CSettings* settings_;
  int ask_ = 0;          // check 299
  std::string program_;  // what the entry starts: this program, unless the caller says otherwise

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()

 private:
  void StoreAsk();
};

// Runs the default-browser offer over `settings`; true when the browser was made the default.
bool RunDefaultBrowserDialog(CSettings& settings, CWnd* parent);

ZELORA_API_END
