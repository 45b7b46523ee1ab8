// The form field entry dialog (template 166): the user types the text of a page's single-line text field,
// password field or text area. It reads and writes the control through its node; typing past the field's
// "maxlength" only plays the error sound.
#pragma once

#include "dax/com/OrvDaxLib.h"
#include "mfc/Dialog.h"
#include "mfc/String.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CSettings;

class CFieldEntryDlg : public CDialog {
 public:
  enum { IDD = 166 };
  // Holds one reference on `node` until destruction and reads its text into both edits' members.
  CFieldEntryDlg(IDaxNode* node, CSettings* settings, CWnd* parent = nullptr);
  ~CFieldEntryDlg() override;
  CFieldEntryDlg(const CFieldEntryDlg&) = delete;
  CFieldEntryDlg& operator=(const CFieldEntryDlg&) = delete;

  CString singleLine_;  // edit 295
  CString multiLine_;   // edit 297

  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;

 protected:
  BOOL OnHelpInfo(HELPINFO* info);
  void OnTextLimit();
  DECLARE_MESSAGE_MAP()

 private:
  IDaxNode* node_ = nullptr;
  CSettings* settings_ = nullptr;
  ELTCLASS class_ = static_cast<ELTCLASS>(0);
};

// What the main frame runs for the reader's field-dialog port: the dialog, modal, over `parent`; IDOK when the
// typed text was written into the field.
INT_PTR RunFieldEntryDialog(IDaxNode* node, CSettings* settings, CWnd* parent);

ZELORA_API_END
