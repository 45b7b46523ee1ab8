// The user name and password entry (template 212): edit 365 (at most 50 characters) and the masked edit 366
// (at most 256). Both start empty unless the caller sets them; OK takes both.
#pragma once

#include "mfc/Dialog.h"
#include "mfc/String.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CTextEntryDialog : public CDialog {
 public:
  enum { IDD = 212 };
  explicit CTextEntryDialog(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
  ~CTextEntryDialog() override;
  CString first_;   // the user name
  CString second_;  // the password; overwritten when the dialog goes

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
};

ZELORA_API_END
