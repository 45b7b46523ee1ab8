// Open a location (template 177): an address typed, or a file chosen with Browse. OK is enabled only while
// the address is not empty; on OK the caller reads address_.
#pragma once

#include "mfc/Dialog.h"
#include "mfc/String.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class COpenLocationDialog : public CDialog {
 public:
  enum { IDD = 177 };
  COpenLocationDialog(CWnd* frame, CWnd* parent = nullptr) : CDialog(IDD, parent), frame_(frame) {}
  CString address_;  // edit 313
  CWnd* frame_;

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  // Confirms only a non-empty address.
  void OnOK() override;

 protected:
  void OnAddressChange();
  void OnBrowse();
  BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()
};

ZELORA_API_END
