// The browser control's options (template 220): the home page (typed, or the page shown), deleting the history
// list (after its question), the cookies and the temporary files of pages at once (a message box says that they
// are gone), the proxy server, whether pages run their scripts, and the text size. OK refuses a proxy turned on without an address, then writes the
// control's settings (which apply from the next page on); the caller applies the text size chosen.
#pragma once

#include "html/browser.h"
#include "mfc/Dialog.h"
#include "mfc/String.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CHistoryView;

class CInternetOptionsDialog : public CDialog {
 public:
  enum { IDD = 220 };
  explicit CInternetOptionsDialog(CWnd* parent = nullptr) : CDialog(IDD, parent) {}

  CString currentPage_;                           // the address "Use the current page" takes
  CHistoryView* history_ = nullptr;               // emptied by "Delete the history"; none: the button does nothing
  UINT textSize_ = 839;                           // in and out: the text-size command, 837 largest to 841 smallest
  zelora::html::InternetOptions options_;         // out: the settings written on OK

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  void OnUseCurrentPage();
  void OnDeleteHistory();
  void OnDeleteCookies();
  void OnDeleteTemporaryFiles();
  void OnProxyClicked();
  DECLARE_MESSAGE_MAP()
};

ZELORA_API_END
