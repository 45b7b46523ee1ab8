// CZelApp: the browser's application object. Its start-up hands an address to a browser that already runs
// ("/nl" on the command line), or makes the document template and the first frame.
#pragma once

#include "mfc/App.h"
#include "mfc/Dialog.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CZelApp : public CWinApp {
  DECLARE_DYNAMIC(CZelApp)
 public:
  CZelApp();
  ~CZelApp() override;

  BOOL InitInstance() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnAppAbout();

 protected:
  DECLARE_MESSAGE_MAP()
};

// The About box (dialog 104): "Build  " and the stored version.
class CAboutDialog : public CDialog {
 public:
  static constexpr UINT kIdd = 104;
  static constexpr UINT kIdText = 342;
  CAboutDialog();
  CString m_strText;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
};

ZELORA_API_END
