// The application object: command line, registry profile, resource module, document templates and the loop.
#include <QApplication>
#include <QEventLoop>

#include "Control.h"
#include "mfc/App.h"
#include "res/resources.h"
#include "win/module.h"
#include "win/process.h"
#include "win/text.h"
#include "win/userfolders.h"
#include "winqt/QtMessagePump.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {
CWinApp* gApp = nullptr;
HINSTANCE gResource = nullptr;
}  // namespace

CWinApp* AfxGetApp() { return gApp; }
CWnd* AfxGetMainWnd() { return gApp ? gApp->m_pMainWnd : nullptr; }
HINSTANCE AfxGetInstanceHandle() { return reinterpret_cast<HINSTANCE>(GetModuleHandleA(nullptr)); }
HINSTANCE AfxGetResourceHandle() { return gResource ? gResource : AfxGetInstanceHandle(); }
void AfxSetResourceHandle(HINSTANCE instance) { gResource = instance; }

int AfxMessageBox(const char* text, UINT type) {
  CWnd* main = AfxGetMainWnd();
  return ::MessageBoxA(main ? main->m_hWnd : nullptr, text, gApp ? gApp->m_strAppName.GetString() : "", type);
}

int AfxMessageBox(UINT textId, UINT type) {
  CString text;
  text.LoadString(textId);
  return AfxMessageBox(text, type);
}

CWinApp::CWinApp(const char* appName) : m_strAppName(appName ? appName : "") {
  gApp = this;
  m_hInstance = AfxGetInstanceHandle();
  zelora::mfc::InstallLayerProviders();
}

CWinApp::~CWinApp() {
  for (CDocTemplate* t : m_templates) delete t;
  if (gApp == this) gApp = nullptr;
}

void CWinApp::SetCommandLine(int argc, char** argv) {
  std::string whole, tail;
  for (int i = 0; i < argc; ++i) {
    std::string arg = zelora::win::QuoteCommandLineArgument(std::string(argv[i]));
    if (i) whole += ' ';
    whole += arg;
    if (i == 1) tail = arg;
    else if (i > 1) tail += ' ' + arg;
  }
  m_strCmdLine = whole;
  static std::string keep;  // m_lpCmdLine points into it for the process's life
  keep = tail;
  m_lpCmdLine = keep.c_str();
}

int CWinApp::Run() {
  if (!m_pMainWnd) return ExitInstance();  // no main window: nothing to wait for
  zelora::winqt::QtMessagePump pump;
  QCoreApplication::exec();
  return ExitInstance();
}

int CWinApp::ExitInstance() { return 0; }

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
  return zelora::mfc::WalkPreTranslate(msg);
}

BOOL CWinApp::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  if (CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  for (CDocTemplate* t : m_templates)
    if (t->OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  return FALSE;
}

void CWinApp::SetRegistryKey(const char* company) {
  m_strRegistryKey = company ? company : "";
  CString title;
  if (title.LoadString(AFX_IDS_APP_TITLE)) m_strAppName = title;
  m_strProfileName = m_strAppName;
}

HKEY CWinApp::SectionKey(const char* section, bool create) {
  if (m_strRegistryKey.IsEmpty() || !section) return nullptr;
  CString path = CString("Software\\") + m_strRegistryKey + "\\" + m_strProfileName + "\\" + section;
  HKEY key = nullptr;
  LONG r = create ? RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
                  : RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key);
  return r == ERROR_SUCCESS ? key : nullptr;
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) {
  HKEY key = SectionKey(section, false);
  if (!key) return static_cast<UINT>(defaultValue);
  DWORD value = 0, size = sizeof value, type = 0;
  LONG r = RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return r == ERROR_SUCCESS && type == REG_DWORD ? value : static_cast<UINT>(defaultValue);
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value) {
  HKEY key = SectionKey(section, true);
  if (!key) return FALSE;
  DWORD v = static_cast<DWORD>(value);
  LONG r = RegSetValueExA(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  RegCloseKey(key);
  return r == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue) {
  HKEY key = SectionKey(section, false);
  CString fallback(defaultValue);
  if (!key) return fallback;
  DWORD size = 0, type = 0;
  LONG r = RegQueryValueExA(key, entry, nullptr, &type, nullptr, &size);
  CString value;
  if (r == ERROR_SUCCESS && type == REG_SZ) {
    r = RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(value.GetBufferSetLength(static_cast<int>(size) + 1)), &size);
    value.ReleaseBuffer();
  }
  RegCloseKey(key);
  return r == ERROR_SUCCESS && type == REG_SZ ? value : fallback;
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) {
  HKEY key = SectionKey(section, true);
  if (!key) return FALSE;
  LONG r = value ? RegSetValueExA(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                  static_cast<DWORD>(std::strlen(value) + 1))
                 : RegDeleteValueA(key, entry);
  RegCloseKey(key);
  return r == ERROR_SUCCESS;
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) { m_templates.push_back(docTemplate); }

void CWinApp::OnFileNew() {
  if (!m_templates.empty()) m_templates.front()->OpenDocumentFile(nullptr);
}

int AfxWinMain(int argc, char** argv) {
  zelora::userfolders::PrepareRuntime();  // before the toolkit looks for the session's runtime folder
  QApplication qt(argc, argv);
  zelora::mfc::InstallDesktopClipboard();
  CWinApp* app = AfxGetApp();
  if (!app) return 1;
  app->SetCommandLine(argc, argv);
  if (!app->InitApplication() || !app->InitInstance()) return app->ExitInstance();
  return app->Run();
}
