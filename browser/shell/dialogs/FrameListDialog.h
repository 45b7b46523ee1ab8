// The frame list (template 163): the caller sets one entry per frame of the page and the row of the current
// frame; OK gives the row selected (-1: none), Cancel leaves the initial row.
#pragma once

#include <vector>

#include "mfc/Dialog.h"
#include "mfc/String.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CFrameListDialog : public CDialog {
 public:
  enum { IDD = 163 };
  explicit CFrameListDialog(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
  std::vector<CString> entries_;
  int selection_ = -1;  // in: the initial row; out: the chosen row

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  void OnListFocus();
  BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()
};

ZELORA_API_END
