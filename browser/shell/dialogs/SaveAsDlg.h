// The save-as choice (template 121): save the page as the browser control saves it (1, checked at first) or
// save the page's text (0).
#pragma once

#include "mfc/Dialog.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CSaveAsDlg : public CDialog {
 public:
  enum { IDD = 121 };
  explicit CSaveAsDlg(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
  int choice_ = 1;  // 0: the page's text; 1: the browser control's own save

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()
};

ZELORA_API_END
