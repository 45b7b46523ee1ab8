// The browser's start-up: the hand-off to a running browser, the profile, the resource library and the
// document template that makes the first frame.
#include "browser/shell/frame/ZelApp.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "browser/reader/Announcer.h"
#include "browser/shell/system/FileTypeGuard.h"
#include "browser/shell/frame/GraphicsView.h"
#include "browser/shell/frame/MainFrame.h"
#include "browser/shell/frame/ZelDoc.h"
#include "res/resources.h"
#include "win/module.h"
#include "win/process.h"
#include "win/registry.h"
#include "win/station.h"

IMPLEMENT_DYNAMIC(CZelApp, CWinApp)

BEGIN_MESSAGE_MAP(CZelApp, CWinApp)
  ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

namespace {

constexpr const char* kZelFrameClass = "Afx:400000:0";

struct ZelBrowserSearch {
  std::string program;
  HWND found = nullptr;
};

BOOL CALLBACK ZelFindBrowser(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<ZelBrowserSearch*>(param);
  char name[64] = {};
  ::GetClassNameA(window, name, sizeof name);
  if (std::strcmp(name, kZelFrameClass) != 0 || !::IsWindowVisible(window)) return TRUE;
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  if (pid == GetCurrentProcessId() || CMainFrame::ProcessExecutable(pid) == search->program) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// The set-up's steps take well under a second; a step still running after this is taken for hung.
constexpr unsigned kSetUpStepLimitMs = 60000;
// Long enough for the longest message said before any settings are read.
constexpr unsigned kSayLimitMs = 30000;

}  // namespace

CZelApp::CZelApp() = default;
CZelApp::~CZelApp() = default;

int CZelApp::ProgramPathLength(const CString& commandLine) {
  if (commandLine.IsEmpty()) return 0;
  if (commandLine[0] == '"') {
    const int close = commandLine.Find('"', 1);
    return close < 0 ? commandLine.GetLength() : close + 1;
  }
  const int blank = commandLine.Find(' ');
  return blank < 0 ? commandLine.GetLength() : blank;
}

CString CZelApp::HandOffAddress(const CString& commandLine, int programLength, bool* found) {
  const int at = commandLine.Find("/nl", programLength < 0 ? 0 : programLength);
  if (found) *found = at >= 0;
  if (at < 0) return CString();
  const int tail = commandLine.GetLength() - at - 4;
  return tail > 0 ? commandLine.Right(tail) : CString();
}

HWND CZelApp::FindRunningBrowser() {
  ZelBrowserSearch search;
  search.program = CMainFrame::ProcessExecutable(GetCurrentProcessId());
  if (search.program.empty()) return nullptr;
  ::EnumWindows(ZelFindBrowser, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool CZelApp::WriteHandOff(const CString& address) {
  BYTE value[kHandOffBytes] = {};
  std::memcpy(value, address.GetString(), std::min<size_t>(static_cast<size_t>(address.GetLength()), sizeof value));
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kTempKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const LONG written = RegSetValueExA(key, "LoadUrl", 0, REG_SZ, value, sizeof value);
  RegCloseKey(key);
  return written == ERROR_SUCCESS;
}

bool CZelApp::RegisterInstallation() {
  // The set-up's own steps (scripts/install): the web-access component's classes, then the speech runtime.
  const std::string folder = zelora::station::ProgramDir();
  return zelora::station::RunInstalledProgram({folder + "/regsvr", "/s", folder + "/OrvDax.so"}, kSetUpStepLimitMs) ==
             0 &&
         zelora::station::RunInstalledProgram({folder + "/tts/tsisetup"}, kSetUpStepLimitMs) == 0;
}

std::string CZelApp::DamagedSettingsStore() {
  HKEY key = nullptr;
  const LONG error = RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key);
  if (error == ERROR_SUCCESS) RegCloseKey(key);
  if (error != ERROR_BADDB && error != ERROR_REGISTRY_CORRUPT) return "";
  return zelora::station::StationDir() + "/registry.db";
}

CString CZelApp::StoreText(UINT id, const std::string& store, const std::string& aside) {
  char format[512] = {};
  ::LoadStringA(reinterpret_cast<HINSTANCE>(::GetModuleHandleA(nullptr)), id, format, sizeof format);
  CString text;
  text.Format(format, store.c_str(), aside.c_str());
  return text;
}

BOOL CZelApp::InitInstance() {
  CMainFrame::RegisterMessages();

  // A damaged settings store is set aside whole (nothing of it is lost) and the browser starts on new settings;
  // the user hears so once the first page is shown. One that cannot be set aside (a store of a newer build, or
  // a folder that cannot be written) is never run on nor written over: the user is told which file it is, by the
  // speech runtime's own speaking tool (no settings can be read), and then by a message box.
  if (const std::string store = DamagedSettingsStore(); !store.empty()) {
    std::string aside;
    if (zelora::win::SetDamagedRegistryAside(&aside) != ERROR_SUCCESS || aside.empty()) {
      const CString message = StoreText(kIdsStoreDamaged, store, aside);
      std::fprintf(stderr, "zel: %s\n", message.GetString());
      outcome_ = Outcome::kStoreDamaged;
      zelora::station::RunInstalledProgram({zelora::station::ProgramDir() + "/tts/tsisay", message.GetString()},
                                           kSayLimitMs);
      AfxMessageBox(message, MB_OK | MB_ICONERROR);
      return FALSE;
    }
    // The new store holds nothing of the installation yet: it is made again, as the set-up made it.
    if (!RegisterInstallation()) std::fprintf(stderr, "zel: the installation could not be registered again\n");
  }
  // A store set aside by this start, or by the set-up's steps before it, is told once.
  CString storeMessage;
  if (const std::string aside = zelora::win::TakeRegistrySetAsideNotice(); !aside.empty()) {
    storeMessage = StoreText(kIdsStoreSetAside, zelora::station::StationDir() + "/registry.db", aside);
    std::fprintf(stderr, "zel: %s\n", storeMessage.GetString());
  }

  bool handOff = false;
  const CString address = HandOffAddress(m_strCmdLine, ProgramPathLength(m_strCmdLine), &handOff);
  if (handOff) {
    if (HWND running = FindRunningBrowser()) {
      DWORD_PTR result = 0;
      const DWORD limit = zelora::win::user::kCrossProcessSendLimitMs;
      if (WriteHandOff(address) && SendMessageTimeoutA(running, WM_LOAD_URL, 0, 0, SMTO_NORMAL, limit, &result)) {
        outcome_ = Outcome::kHandedOff;
        return FALSE;
      }
      RegDeleteKeyA(HKEY_CURRENT_USER, kTempKey);  // nobody took it: this process opens the address itself
    }
  }

  if (!AfxSocketInit()) {
    AfxMessageBox(105, MB_OK);
    return FALSE;
  }
  AfxEnableControlContainer();
  SetRegistryKey("Orv");
  LoadStdProfileSettings(0);

  // The frame's menu, accelerators and icon (136), its bitmaps, animation and texts are the resource
  // library's.
  if (HMODULE resources = LoadLibraryA("zelres.dll")) AfxSetResourceHandle(reinterpret_cast<HINSTANCE>(resources));
  CFileTypeGuard::The();

  AddDocTemplate(new CSingleDocTemplate(CMainFrame::kIdFrameResource, RUNTIME_CLASS(CZelDoc), RUNTIME_CLASS(CMainFrame),
                                        RUNTIME_CLASS(CGraphicsView)));
  outcome_ = Outcome::kFirstInstance;
  OnFileNew();
  if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd); frame && !storeMessage.IsEmpty()) {
    if (CAnnouncer* announcer = frame->GetAnnouncer()) announcer->Hold(storeMessage);
  }
  return TRUE;
}

BOOL CZelApp::PreTranslateMessage(MSG* msg) { return CWinApp::PreTranslateMessage(msg); }

void CZelApp::OnAppAbout() {
  CAboutDialog about;
  about.DoModal();
}

CAboutDialog::CAboutDialog() : CDialog(kIdd) {
  char version[120] = {};
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Orv\\Zelora 3.04\\Settings", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD size = sizeof version - 1, type = 0;
    if (RegQueryValueExA(key, "Version", nullptr, &type, reinterpret_cast<BYTE*>(version), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
      version[0] = '\0';
    RegCloseKey(key);
  }
  text_ = CString("Build  ") + version;
}

void CAboutDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, kIdText, text_);
}
