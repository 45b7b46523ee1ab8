#include "browser/shell/ZelApp.h"

IMPLEMENT_DYNAMIC(CZelApp, CWinApp)

BEGIN_MESSAGE_MAP(CZelApp, CWinApp)
  ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

CZelApp::CZelApp() = default;
CZelApp::~CZelApp() = default;
BOOL CZelApp::InitInstance() { return FALSE; }
BOOL CZelApp::PreTranslateMessage(MSG* msg) { return CWinApp::PreTranslateMessage(msg); }
void CZelApp::OnAppAbout() {
  CAboutDialog about;
  about.DoModal();
}

CAboutDialog::CAboutDialog() : CDialog(kIdd) {}
void CAboutDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, kIdText, m_strText);
}
