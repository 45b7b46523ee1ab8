#include "TovApp.h"

#include <cstring>

#include "ReadingTables.h"
#include "TovBridges.h"
#include "TovClock.h"
#include "TovDlg.h"
#include "TovHookLink.h"
#include "TovKeyGrab.h"
#include "TovResources.h"
#include "TovSpeech.h"
#include "TovTextOps.h"
#include "speech_services/settings/Settings.h"
#include "tovres/StringIds.h"
#include "win/files.h"
#include "win/module.h"
#include "win/process.h"
#include "win/station.h"
#include "win/sync.h"
#include "win/text.h"
#include "win/user.h"
#include "zelora/messages.h"

namespace {

constexpr int kDiskCheckRounds = 60;
constexpr DWORD kDiskCheckPauseMs = 1000;

struct InstanceSearch {
  HWND except = nullptr;
  std::string second;
  HWND found = nullptr;
};

BOOL CALLBACK FindOtherInstanceProc(HWND hwnd, LPARAM lParam) {
  auto* search = reinterpret_cast<InstanceSearch*>(lParam);
  if (hwnd == search->except) return TRUE;
  char title[257] = {};
  GetWindowTextA(hwnd, title, 257);
  if (std::strcmp(title, "Varnook") == 0 || (!search->second.empty() && search->second == title)) {
    search->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

constexpr DWORD kSetUpLimitMs = 30000;
constexpr DWORD kSayLimitMs = 30000;

// Runs a program of the speech runtime (tts/ in the browser's folder) and waits for it, at most `limitMs`;
// true when it ended with 0.
bool RunSpeechTool(const std::string& browserFolder, const char* name, const std::vector<std::string>& args,
                   DWORD limitMs) {
  std::vector<std::string> words{browserFolder + "tts/" + name};
  words.insert(words.end(), args.begin(), args.end());
  return zelora::station::RunInstalledProgram(words, limitMs) == 0;
}

std::string ProgramFolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

}  // namespace

void WaitForDiskCheck() {
  for (int round = 0; round < kDiskCheckRounds && FindWindowA("ScanDskWDlgClass", nullptr); ++round)
    TovSleep(kDiskCheckPauseMs);
}

HWND FindOtherInstance(HWND except) {
  InstanceSearch search;
  search.except = except;
  search.second = CTovResources::The().LoadText(TovStringId::kReaderTitle);
  EnumWindows(FindOtherInstanceProc, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

int SpeechStartStop(int flag, const std::string& programFolder) {
  if (flag == 1) {
    CTovTextOps::The().LoadTables(programFolder);
    CTovSpeech::The().SetProgramFolder(programFolder);
    return CTovSpeech::The().StartEngine();
  }
  CTovSpeech::The().CloseEngine();
  return 1;
}

CTovApp::CTovApp() : CWinApp("tov") {}

BOOL CTovApp::InitInstance() {
  InstallReadingTables();
  WaitForDiskCheck();
  AfxEnableControlContainer();
  char path[4096] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  programFolder_ = ProgramFolderOf(path);
  if (CTovResources::The().Load(programFolder_)) AfxSetResourceHandle(CTovResources::The().Module());

  const TovCommand command = ParseTovCommand(args_);
  if (HWND other = FindOtherInstance()) {
    if (command.anyStop || command.anyToggle) {
      SendMessageW(other, RegisterWindowMessageW(zelora::messages::kTovStop), 0, 0);
      outcome_ = Outcome::kStopSent;
    } else {
      outcome_ = Outcome::kEnded;
    }
  } else if (command.stop < 0) {
    if (command.anyToggle) {
      // The companion program beside this one, never one found through PATH.
      const std::string companion = programFolder_ + "TOV2";
      std::u16string wide = zelora::win::Utf8ToWide(companion);
      std::u16string line = zelora::win::Utf8ToWide(zelora::win::QuoteCommandLineArgument(companion));
      STARTUPINFOW startup{};
      startup.cb = sizeof startup;
      startup.dwFlags = STARTF_USESHOWWINDOW;
      startup.wShowWindow = SW_HIDE;
      PROCESS_INFORMATION info{};
      if (CreateProcessW(wide.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
      }
      outcome_ = Outcome::kToggleStarted;
      return FALSE;
    }
    // On an account where the browser has never run, the settings are laid out as its first start lays them
    // out (values already stored stay), so that other applications are read at once.
    CSettings::InstallMissingDefaults();
    if (!CTovHookLink::The().Load()) {
      std::fprintf(stderr, "tov: the hook library tov/tovhook cannot be loaded\n");
      outcome_ = Outcome::kEnded;
      return FALSE;
    }
    CTovDlg dialog;
    m_pMainWnd = &dialog;
    dialog.SetProgramFolder(programFolder_);
    if (command.HasRun()) dialog.SetBrowserArgs(command.BrowserArgs());
    // Other applications are read through the bridges while the hooks are installed, and the reader's keys
    // are kept from them.
    CTovBridges bridges;
    CTovKeyGrab keys;
    std::string browserFolder = programFolder_.substr(0, programFolder_.size() - 1);
    browserFolder = browserFolder.substr(0, browserFolder.find_last_of('/') + 1);
    dialog.SetHookCallbacks(
        [&] {
          if (!bridges.Start(browserFolder + "zelatspi"))
            dialog.SetText(CTovResources::The().LoadText(TovStringId::kNoSessionBus));
          keys.Start([&bridges](pid_t application) { return bridges.TakesKeysOf(application); },
                     [] {
                       const TovSharedRecord* record = CTovHookLink::The().Record();
                       return record && __atomic_load_n(&record->bMode, __ATOMIC_RELAXED) != 0;
                     });
          // Keys the desktop acts on itself: the person hears which, once. Beside a running browser they are
          // only shown, as saying them would cut the page it reads.
          if (!keys.KeysHeldElsewhere().empty()) {
            std::string names;
            for (const std::string& name : keys.KeysHeldElsewhere()) names += (names.empty() ? "" : ", ") + name;
            const std::string text = CTovResources::The().FormatText(TovStringId::kDesktopKeys, names);
            dialog.SetText(text);
            if (!dialog.BrowserAtStart()) CTovSpeech::The().Speak(text, /*interrupt=*/false);
          }
        },
        [&] {
          keys.Stop();
          bridges.Stop();
        });
    dialog.SetReadingModeLeftProbe([&keys] { return keys.ReadingModeLeft(); });
    // Where the installation's set-up never ran for this account, speech sets up its runtime itself; should
    // it still not start, the runtime's own speaking tool says so.
    CTovSpeech::The().SetStartAids(
        [&browserFolder] { return RunSpeechTool(browserFolder, "tsisetup", {}, kSetUpLimitMs); },
        [&browserFolder](const std::string& text) { RunSpeechTool(browserFolder, "tsisay", {text}, kSayLimitMs); });
    if (SpeechStartStop(1, programFolder_)) {
      outcome_ = Outcome::kRunning;
      dialog.DoModal();
      CTovHookLink::The().InstallHook(nullptr, 0, 0, 0);
      keys.Stop();
      bridges.Stop();
      CTovSpeech::The().Stop();
      SpeechStartStop(0, programFolder_);
    } else {
      outcome_ = Outcome::kSpeechFailed;
    }
    m_pMainWnd = nullptr;
    return FALSE;
  } else {
    outcome_ = Outcome::kEnded;
  }
  if (command.HasRun()) {
    LaunchBrowser(command.BrowserArgs());
    outcome_ = Outcome::kBrowserStarted;
  }
  return FALSE;
}
