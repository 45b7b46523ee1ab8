// CTovEditDlg: edits the text of an edit field inside another application's object (a Flash movie's text
// field), which the hook library put into the exchange buffer. Report 66 edits one line (a protected field
// shows '*' for every character), report 67 several lines. OK answers with the text in the exchange buffer,
// Cancel answers that nothing changed. Modeless and topmost; it frees itself once its window is gone. The
// dialog's own copies of the text are wiped before they are freed.
#pragma once

#include <string>

#include "TovExchange.h"
#include "mfc/Dialog.h"

class CTovEditDlg : public CDialog {
 public:
  static constexpr UINT kTemplateId = 137;
  static constexpr int kPromptId = 7000;
  static constexpr int kMultiLineId = 1020;
  static constexpr int kSingleLineId = 1022;
  static constexpr int kSingleLineHeight = 135;
  static constexpr int kReportSingleLine = 66;
  static constexpr int kReportMultiLine = 67;
  // The exchange buffer holds this many bytes besides its terminating zero.
  static constexpr int kMaxTextBytes = 16383;

  static CTovEditDlg* Open(HWND owner, int command, bool isProtected);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 protected:
  CTovEditDlg(HWND owner, int command, bool isProtected);
  ~CTovEditDlg() override;
  void PostNcDestroy() override;
  void OnEditChange(int id);
  void OnSingleLineChange() { OnEditChange(kSingleLineId); }
  void OnMultiLineChange() { OnEditChange(kMultiLineId); }
  DECLARE_MESSAGE_MAP()

 private:
  int ActiveEditId() const { return command_ == kReportMultiLine ? kMultiLineId : kSingleLineId; }
  std::string EditText(int id) const;

  HWND owner_;
  int command_;
  bool protected_;
  std::string prompt_;
  std::string lastFitting_;  // the edited text as it last fitted the exchange buffer
  bool restoring_ = false;
};
