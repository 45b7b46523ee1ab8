// CElementListDialog: the links list or the access-key list of the page (template 204), one line per entry of
// the caller's array with its leading blanks removed. OK gives the selected entry's index; the activate
// button does the same and asks the caller to follow it. Without a selection the dialog ends as cancelled,
// whichever button was pressed.
#pragma once

#include <vector>

#include "mfc/Dialog.h"
#include "mfc/String.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CElementListDialog : public CDialog {
 public:
  enum { IDD = 204 };
  enum { kLinks = 0, kAccessKeys = 1 };
  CElementListDialog(CWnd* parent, int mode) : CDialog(IDD, parent), mode_(mode) {}

  std::vector<CString> entries_;  // filled by the caller
  int mode_;
  int selection_ = -1;  // the row selected when the dialog shows (set by the caller)
  int chosen_ = -1;     // the row chosen on OK or activate
  bool activate_ = false;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnActivate();
  void OnShowWindow(BOOL show, UINT status);
  BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()

 private:
  void Choose(bool activate);
};

// Shows the links list (mode 0) or the access-key list (mode 1) of `entries`, starting on row `selection`.
// Answers the chosen row, or -1 when cancelled; `*activate` tells whether the chosen entry is to be followed.
int RunElementListDialog(CWnd* parent, int mode, const std::vector<CString>& entries, int selection,
                         bool* activate);

ZELORA_API_END
