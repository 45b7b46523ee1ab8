// The edit dialog.
#include "EditDialog.h"

#include <algorithm>
#include <vector>

#include "LinksDialog.h"
#include "win/display.h"

namespace {

void WipeEditText(std::string* text) {
  std::fill(text->begin(), text->end(), '\0');
  text->clear();
}

}  // namespace

CTovEditDlg* CTovEditDlg::Open(HWND owner, int command, bool isProtected) {
  auto* dialog = new CTovEditDlg(owner, command, isProtected);
  if (!dialog->CreateForForeignOwner(kTemplateId, owner && IsWindow(owner) ? owner : nullptr)) {
    delete dialog;
    return nullptr;
  }
  return dialog;
}

CTovEditDlg::CTovEditDlg(HWND owner, int command, bool isProtected)
    : CDialog(kTemplateId),
      owner_(owner),
      command_(command),
      protected_(command == kReportSingleLine && isProtected) {}

CTovEditDlg::~CTovEditDlg() { WipeEditText(&lastFitting_); }

BEGIN_MESSAGE_MAP(CTovEditDlg, CDialog)
  ON_EN_CHANGE(CTovEditDlg::kSingleLineId, OnSingleLineChange)
  ON_EN_CHANGE(CTovEditDlg::kMultiLineId, OnMultiLineChange)
END_MESSAGE_MAP()

std::string CTovEditDlg::EditText(int id) const {
  HWND edit = ::GetDlgItem(m_hWnd, id);
  const int length = GetWindowTextLengthA(edit);
  if (length <= 0) return std::string();
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
  const int got = GetWindowTextA(edit, buffer.data(), length + 1);
  std::string text(buffer.data(), static_cast<std::size_t>(std::max(got, 0)));
  std::fill(buffer.begin(), buffer.end(), '\0');
  return text;
}

BOOL CTovEditDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  std::string text = ReadExchangeText();
  restoring_ = true;
  for (int id : {kSingleLineId, kMultiLineId}) SendDlgItemMessage(id, EM_LIMITTEXT, kMaxTextBytes, 0);
  if (protected_) SendDlgItemMessage(kSingleLineId, EM_SETPASSWORDCHAR, '*', 0);
  SetDlgItemText(kSingleLineId, text.c_str());
  // A protected text goes only into the edit that shows it as '*'.
  SetDlgItemText(kMultiLineId, protected_ ? "" : text.c_str());
  SetDlgItemText(kPromptId, prompt_.c_str());
  lastFitting_ = text;
  WipeEditText(&text);
  restoring_ = false;

  if (command_ == kReportMultiLine) {
    PlaceTovDialog(this);
    ::ShowWindow(::GetDlgItem(m_hWnd, kSingleLineId), SW_HIDE);
  } else {
    PlaceTovDialog(this, kSingleLineHeight);
    ::ShowWindow(::GetDlgItem(m_hWnd, kMultiLineId), SW_HIDE);
  }
  ShowWindow(SW_SHOW);
  ::SetFocus(::GetDlgItem(m_hWnd, ActiveEditId()));
  return FALSE;
}

// The exchange buffer takes at most kMaxTextBytes: an edit that would hold more goes back to its last text
// that fitted, with a beep, so nothing is cut unseen when the text is handed back.
void CTovEditDlg::OnEditChange(int id) {
  if (restoring_ || id != ActiveEditId()) return;
  HWND edit = ::GetDlgItem(m_hWnd, id);
  if (GetWindowTextLengthA(edit) <= kMaxTextBytes) {
    WipeEditText(&lastFitting_);
    lastFitting_ = EditText(id);
    return;
  }
  restoring_ = true;
  ::SetWindowTextA(edit, lastFitting_.c_str());
  restoring_ = false;
  MessageBeep(MB_OK);
}

void CTovEditDlg::OnOK() {
  if (owner_) {
    std::string text = EditText(ActiveEditId());
    if (static_cast<int>(text.size()) > kMaxTextBytes) {
      WipeEditText(&text);
      MessageBeep(MB_OK);
      return;
    }
    // A text nobody is told about does not stay in the shared buffer.
    if (WriteExchangeText(text) && !PostTovRequest(owner_, RQ_EDIT_OK, 0)) WriteExchangeText("");
    WipeEditText(&text);
  }
  DestroyWindow();
}

void CTovEditDlg::OnCancel() {
  PostTovRequest(owner_, RQ_CANCEL, 0);
  DestroyWindow();
}

void CTovEditDlg::PostNcDestroy() { delete this; }
