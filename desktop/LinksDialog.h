// CTovLinksDlg: the links of an object in another application (a Flash movie, a PDF document), which the hook
// library put into the exchange buffer one per line. Activate or Move To answers the object's window with the
// chosen index; Cancel answers that nothing was chosen. Modeless and topmost; it frees itself once its window
// is gone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "TovExchange.h"
#include "mfc/Dialog.h"

class CTovLinksDlg : public CDialog {
 public:
  static constexpr UINT kTemplateId = 135;
  static constexpr int kListId = 1018;
  static constexpr int kMoveToId = 1019;

  // Opens the list over the owner window with the item at firstSelection chosen; null when no window could
  // be made.
  static CTovLinksDlg* Open(HWND owner, int firstSelection);

  // The exchange text's lines: CR and LF left out, each LF (and the end) closing an item.
  static std::vector<std::string> SplitLinks(std::string_view text, UINT codePage = 0);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnMoveTo();

 protected:
  CTovLinksDlg(HWND owner, int firstSelection);
  void PostNcDestroy() override;
  void Answer(int code);
  DECLARE_MESSAGE_MAP()

 private:
  HWND owner_;
  int firstSelection_;
  CListBox list_;
};

// Places a dialog, its size kept, in the middle of the work area (at 200, 200 without one), topmost.
void PlaceTovDialog(CWnd* dialog, int height = -1);
