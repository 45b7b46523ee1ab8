// The links list.
#include "LinksDialog.h"

#include <algorithm>

#include "win/text.h"

CTovLinksDlg* CTovLinksDlg::Open(HWND owner, int firstSelection) {
  auto* dialog = new CTovLinksDlg(owner, firstSelection);
  if (!dialog->CreateForForeignOwner(kTemplateId, owner && IsWindow(owner) ? owner : nullptr)) {
    delete dialog;
    return nullptr;
  }
  return dialog;
}

CTovLinksDlg::CTovLinksDlg(HWND owner, int firstSelection)
    : CDialog(kTemplateId), owner_(owner), firstSelection_(firstSelection) {}

std::vector<std::string> CTovLinksDlg::SplitLinks(std::string_view text, UINT codePage) {
  const UINT cp = codePage ? codePage : GetACP();
  std::vector<std::string> items;
  if (text.empty()) return items;
  std::string line;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t n = MbcsCharLength(text, pos, cp);
    if (n == 1 && text[pos] == '\n') {
      items.push_back(line);
      line.clear();
    } else if (n == 2 || text[pos] != '\r') {
      line.append(text.substr(pos, n));
    }
    pos += n;
  }
  items.push_back(line);
  return items;
}

BEGIN_MESSAGE_MAP(CTovLinksDlg, CDialog)
  ON_BN_CLICKED(CTovLinksDlg::kMoveToId, OnMoveTo)
END_MESSAGE_MAP()

void PlaceTovDialog(CWnd* dialog, int height) {
  CRect r;
  dialog->GetWindowRect(&r);
  const int cx = r.Width();
  const int cy = height >= 0 ? height : r.Height();
  RECT work{};
  int x = 200, y = 200;
  if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
    x = (work.right - cx) / 2;
    y = (work.bottom - cy) / 2;
  }
  ::SetWindowPos(dialog->m_hWnd, HWND_TOPMOST, x, y, cx, cy, 0);
}

BOOL CTovLinksDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  list_.SubclassDlgItem(kListId, this);
  PlaceTovDialog(this);

  const std::vector<std::string> items = SplitLinks(ReadExchangeText());
  for (const std::string& item : items) list_.AddString(item.c_str());

  CClientDC dc(&list_);
  TEXTMETRIC metrics{};
  dc.GetTextMetrics(&metrics);
  int widest = 0;
  for (const std::string& item : items) {
    widest = std::max(widest, static_cast<int>(dc.GetTextExtent(CString(item.c_str())).cx + metrics.tmAveCharWidth));
  }
  list_.SetHorizontalExtent(widest);

  list_.SetCurSel(firstSelection_);
  ShowWindow(SW_SHOW);
  return TRUE;
}

void CTovLinksDlg::Answer(int code) {
  const int index = list_.GetCurSel();
  if (owner_ && index != LB_ERR) PostTovRequest(owner_, code, index & 0xFFFF);
  DestroyWindow();
}

void CTovLinksDlg::OnOK() { Answer(RQ_LINK_ACTIVATE); }

void CTovLinksDlg::OnMoveTo() { Answer(RQ_LINK_MOVETO); }

void CTovLinksDlg::OnCancel() {
  PostTovRequest(owner_, RQ_CANCEL, 0);
  DestroyWindow();
}

void CTovLinksDlg::PostNcDestroy() {
  list_.UnsubclassWindow();
  delete this;
}
