// The frame's message map, the browser's registered messages and the first instance's side of the hand-off.
//
// Messages from other processes are taken only from those entitled to send them: the hand-off (0x709) from
// this program, "RasDialEvent" from this process, "nWmEmbeddedObjectActivated" only naming a live window of
// its sender.
#include <climits>
#include <cstdlib>

#include "browser/shell/frame/GraphicsView.h"
#include "browser/shell/frame/MainFrame.h"
#include "win/peers.h"
#include "win/process.h"
#include "win/registry.h"
#include "zelora/messages.h"

UINT CMainFrame::s_msgStopSpeaking = 0;
UINT CMainFrame::s_msgEmbeddedObject = 0;
UINT CMainFrame::s_msgStartedTov = 0;
UINT CMainFrame::s_msgClosing = 0;
UINT CMainFrame::s_msgRasDialEvent = 0;
UINT CMainFrame::s_msgSpeechMarker = 0;
UINT CMainFrame::s_pageEventIds[7] = {};

namespace {

// A registered message handled only when `allowed` says its sender may send it.
#define ZEL_CHECKED_REGISTERED_MESSAGE(var, allowed, fn)                                                 \
  {0xC000, 0, 0, 0, &(var), [](CCmdTarget* t, const zelora::mfc::MsgArgs& a) -> LRESULT {                \
     auto* frame = static_cast<CMainFrame*>(t);                                                          \
     return (allowed) ? frame->fn(a.wParam, a.lParam) : 0;                                               \
   }},

}  // namespace

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_MOVE()
  ON_WM_SIZING()
  ON_WM_INITMENU()
  ON_WM_EXITMENULOOP()
  ON_WM_MENUCHAR()
  ON_WM_ACTIVATE()
  ON_WM_SYSCOLORCHANGE()
  ON_WM_CLOSE()
  ON_WM_HELPINFO()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_SETTINGCHANGE, OnSettingChange)
  ON_NOTIFY(CBEN_BEGINEDIT, ID_ZEL_ADDRESS_BOX, OnAddressBeginEdit)
  ON_NOTIFY(CBEN_ENDEDIT, ID_ZEL_ADDRESS_BOX, OnAddressEndEdit)
  ON_CBN_EDITCHANGE(ID_ZEL_ADDRESS_BOX, OnAddressEditChange)
  ON_CBN_SELCHANGE(ID_ZEL_ADDRESS_BOX, OnAddressSelChange)
  ON_NOTIFY(TBN_DROPDOWN, ID_ZEL_TOOLBAR, OnToolbarDropDown)
  ON_REGISTERED_MESSAGE(CMainFrame::s_msgStopSpeaking, OnStopSpeaking)
  ON_REGISTERED_MESSAGE(CMainFrame::s_msgSpeechMarker, OnSpeechMarker)
  ZEL_CHECKED_REGISTERED_MESSAGE(CMainFrame::s_msgEmbeddedObject,
                                 CMainFrame::SenderOwnsWindow(reinterpret_cast<HWND>(a.wParam)),
                                 OnEmbeddedObjectActivated)
  ZEL_CHECKED_REGISTERED_MESSAGE(CMainFrame::s_msgRasDialEvent,
                                 GetHandledMessageSenderProcessId() == GetCurrentProcessId(), OnDialEvent)
  // Commands.
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(108, OnDropDownButton)
  ON_COMMAND(846, OnDropDownButton)
  ON_COMMAND(847, OnDropDownButton)
  ON_COMMAND(835, OnStop)
  ON_COMMAND(836, OnRefresh)
  ON_COMMAND_RANGE(837, 841, OnTextSize)
  ON_COMMAND(842, OnBack)
  ON_COMMAND(843, OnForward)
  ON_COMMAND(844, OnHome)
  ON_COMMAND(845, OnMenuBar)
  ON_COMMAND(991, OnMenuBar)
  ON_COMMAND(993, OnMenuBar)
  ON_COMMAND(852, OnToggleTextView)
  ON_COMMAND(853, OnToggleHistoryPane)
  ON_COMMAND(854, OnLinkList)
  ON_COMMAND_RANGE(855, 863, OnReadingMode)
  ON_COMMAND(867, OnFrameList)
  ON_COMMAND(869, OnSettingsDialog)
  ON_COMMAND(871, OnOptionsDialog)
  ON_COMMAND(872, OnReadingOptionsDialog)
  ON_COMMAND(873, OnInternetOptions)
  ON_COMMAND_RANGE(874, 874, OnHelpPage)
  ON_COMMAND_RANGE(878, 879, OnHelpPage)
  ON_COMMAND_RANGE(881, 881, OnHelpPage)
  ON_COMMAND_RANGE(890, 890, OnHelpPage)
  ON_COMMAND_RANGE(895, 895, OnHelpPage)
  ON_COMMAND_RANGE(995, 995, OnHelpPage)
  ON_COMMAND_RANGE(57666, 57666, OnHelpPage)
  ON_COMMAND(880, OnPageSource)
  ON_COMMAND(882, OnNewMail)
  ON_COMMAND(883, OnPageSummary)
  ON_COMMAND(884, OnWhereAmI)
  ON_COMMAND(885, OnNextPane)
  ON_COMMAND(898, OnPreviousPane)
  ON_COMMAND(891, OnDisplayDialog)
  ON_COMMAND(892, OnVoiceLanguageAuto)
  ON_COMMAND(894, OnElementInfo)
  ON_COMMAND(896, OnTogglePunctuation)
  ON_COMMAND(897, OnToggleStatusPane)
  ON_COMMAND(899, OnCopy)
  ON_COMMAND(900, OnPaste)
  ON_COMMAND(901, OnAnnouncePaneAndMode)
  ON_COMMAND(902, OnCut)
  ON_COMMAND(904, OnVoiceLanguageEnglishUS)
  ON_COMMAND(905, OnVoiceLanguageEnglishUK)
  ON_COMMAND(906, OnVoiceLanguageSpanish)
  ON_COMMAND(907, OnVoiceLanguageFrench)
  ON_COMMAND(908, OnVoiceLanguageGerman)
  ON_COMMAND(909, OnVoiceLanguageItalian)
  ON_COMMAND(910, OnVoiceLanguagePortuguese)
  ON_COMMAND(911, OnVoiceLanguageFinnish)
  ON_COMMAND(912, OnFind)
  ON_COMMAND(916, OnSetMark)
  ON_COMMAND(917, OnReadFromMark)
  ON_COMMAND(920, OnFaster)
  ON_COMMAND(921, OnSlower)
  ON_COMMAND(926, OnSearchEngines)
  ON_COMMAND(929, OnFindNext)
  ON_COMMAND(930, OnFindFromCurrent)
  ON_COMMAND(931, OnFindPrevious)
  ON_COMMAND(932, OnSelectAll)
  ON_COMMAND(933, OnSpeakSelection)
  ON_COMMAND(934, OnSaveAs)
  ON_COMMAND(935, OnAddFavorite)
  ON_COMMAND(936, OnOrganizeFavorites)
  ON_COMMAND(944, OnCloseWindow)
  ON_COMMAND(949, OnDialUp)
  ON_UPDATE_COMMAND_UI(949, OnUpdateDialUp)
  ON_COMMAND(952, OnViewSource)
  ON_COMMAND_RANGE(953, 961, OnDefaultVoiceLanguage)
  ON_COMMAND(970, OnToggleGraphicsPane)
  ON_COMMAND_RANGE(972, 975, OnZoom)
  ON_COMMAND_RANGE(980, 980, OnZoom)
  ON_COMMAND_RANGE(977, 977, OnMailPage)
  ON_COMMAND_RANGE(979, 979, OnMailPage)
  ON_COMMAND_RANGE(982, 982, OnMailPage)
  ON_COMMAND(984, OnStartMail)
  ON_COMMAND(985, OnMagnifier)
  ON_COMMAND(986, OnVolumeControl)
  ON_COMMAND(988, OnAddressBand)
  ON_COMMAND(990, OnStatusBar)
  ON_COMMAND(994, OnImpliedSubmission)
  ON_COMMAND(996, OnCustomizeToolbar)
  ON_COMMAND(997, OnAccessKeyList)
  ON_COMMAND_RANGE(998, 1033, OnAccessKey)
  ON_COMMAND_RANGE(1034, 1036, OnControlPanel)
  ON_COMMAND(1038, OnSystemColors)
  ON_COMMAND(1040, OnBrowserColors)
  ON_COMMAND(1041, OnSpeakReadingMode)
  ON_COMMAND(1048, OnContextMenu)
  ON_COMMAND(1056, OnNextReadingMode)
  ON_COMMAND(1737, OnAnimationDialog)
  ON_COMMAND(1738, OnImportSettings)
  ON_COMMAND(1739, OnExportSettings)
  ON_COMMAND_RANGE(CMainFrame::kFirstFavoriteId, CMainFrame::kLastFavoriteId, OnFavorite)
  ON_COMMAND(57601, OnFileOpen)
  ON_COMMAND(57607, OnPrint)
  ON_COMMAND(59392, OnToolbar)
END_MESSAGE_MAP()

void CMainFrame::RegisterMessages() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  s_msgStopSpeaking = RegisterWindowMessageW(zelora::messages::kStopSpeaking);
  s_msgEmbeddedObject = RegisterWindowMessageW(zelora::messages::kEmbeddedObjectActivated);
  s_msgStartedTov = RegisterWindowMessageW(zelora::messages::kStartedTov);
  s_msgClosing = RegisterWindowMessageW(zelora::messages::kClosing);
  s_msgRasDialEvent = RegisterWindowMessageW(zelora::messages::kRasDialEvent);
  s_msgSpeechMarker = RegisterWindowMessageW(zelora::messages::kSpeechMarker);
  for (int i = 0; i < 7; ++i) s_pageEventIds[i] = RegisterWindowMessageW(zelora::messages::kPageEventCommands[i]) & 0xFFFF;

  // The entries that could not be fixed when the program was built: the page-event commands, then the
  // private messages. An id that an earlier entry takes stays with that entry.
  const zelora::mfc::MessageMap* map = GetThisMessageMap();
  for (int i = 0; i < 7; ++i) {
    zelora::mfc::AppendEntry(map, {WM_COMMAND, CN_COMMAND, s_pageEventIds[i], s_pageEventIds[i], nullptr,
                                   [](CCmdTarget* t, const zelora::mfc::MsgArgs& a) -> LRESULT {
                                     static_cast<CMainFrame*>(t)->OnPageEvent(a.id);
                                     return 0;
                                   }});
  }
  zelora::mfc::AppendEntry(map, {WM_LOAD_URL, 0, 0, 0, nullptr,
                                 [](CCmdTarget* t, const zelora::mfc::MsgArgs& a) -> LRESULT {
                                   if (!SenderRunsThisProgram()) return 0;
                                   return static_cast<CMainFrame*>(t)->OnLoadUrl(a.wParam, a.lParam);
                                 }});
  zelora::mfc::AppendEntry(map, {WM_ZEL_LINKS_READY, 0, 0, 0, nullptr,
                                 [](CCmdTarget* t, const zelora::mfc::MsgArgs& a) -> LRESULT {
                                   return static_cast<CMainFrame*>(t)->OnLinksReady(a.wParam, a.lParam);
                                 }});
  zelora::mfc::AppendEntry(map, {WM_ZEL_ACCESSKEYS_READY, 0, 0, 0, nullptr,
                                 [](CCmdTarget* t, const zelora::mfc::MsgArgs& a) -> LRESULT {
                                   return static_cast<CMainFrame*>(t)->OnAccessKeysReady(a.wParam, a.lParam);
                                 }});
  zelora::mfc::AppendEntry(map, {WM_ZEL_COLLECTED, 0, 0, 0, nullptr,
                                 [](CCmdTarget* t, const zelora::mfc::MsgArgs& a) -> LRESULT {
                                   return static_cast<CMainFrame*>(t)->OnCollectionReady(a.wParam, a.lParam);
                                 }});
}

std::string CMainFrame::ProcessExecutable(DWORD pid) {
  if (!pid) return std::string();
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return std::string();
  char16_t name[PATH_MAX];
  DWORD size = PATH_MAX;
  const BOOL ok = QueryFullProcessImageNameW(process, 0, reinterpret_cast<LPWSTR>(name), &size);
  CloseHandle(process);
  if (!ok) return std::string();
  const std::string path = CString(std::u16string(name, size).c_str()).Str();
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

bool CMainFrame::SenderRunsThisProgram() {
  const DWORD sender = GetHandledMessageSenderProcessId();
  if (sender == GetCurrentProcessId()) return true;
  const std::string theirs = ProcessExecutable(sender);
  return !theirs.empty() && theirs == ProcessExecutable(GetCurrentProcessId());
}

bool CMainFrame::SenderOwnsWindow(HWND window) {
  if (!window || !::IsWindow(window)) return false;
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  return owner != 0 && owner == GetHandledMessageSenderProcessId();
}

LRESULT CMainFrame::OnLoadUrl(WPARAM, LPARAM) {
  static constexpr const char* kTempKey = "Software\\Orv\\Zelora 3.04\\temp";
  // Read zero-filled: a 200-byte value without a terminator still ends inside the buffer.
  char address[255] = {};
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kTempKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
    DWORD size = 254, type = 0;
    if (RegQueryValueExA(key, "LoadUrl", nullptr, &type, reinterpret_cast<BYTE*>(address), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
      address[0] = '\0';
    address[254] = '\0';
    RegCloseKey(key);
  }
  RegDeleteKeyA(HKEY_CURRENT_USER, kTempKey);
  lastHandOff_ = address;
  if (CGraphicsView* graphics = GetGraphicsView()) graphics->Navigate(address);
  return 0;
}
