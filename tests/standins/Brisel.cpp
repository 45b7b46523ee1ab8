// brisel: a recording stand-in for the desktop reading program. Its title makes it a reading process for the
// hook library: it loads tov/tovhook.so, publishes its window as hwndReader, sets bReadingActive and installs
// the hooks; it takes each text under "TOVHookMutex" as the reading program does and writes one UTF-8 line per
// report to its log (line breaks escaped as \n, \r and \\):
//   ready <hwnd>                                   the hooks are set
//   text <code> <interrupt> <notify> <pid> <text>  a text handed over
//   taken                                          a text report whose text a later one had already taken
//   command <n> <arg>                              a report command (stop for AC_STOP and TOV_STOP)
//   exchange <text>                                after commands 64, 66, 67, 72: the exchange text
//   setting <name> <value>                         at exit, for each --get
// Options: --log <file> (else standard output), --for <seconds>, --done-after <ms> (answers RQ_DONE_SPEAKING
// that long after a text that asked for it), --set <INT|BOOL|STRING>:<n>=<value> (before the library loads),
// --get <INT|BOOL|STRING>:<n> or --get ExcludedApps, --speak (speaks each text with the speech-output library).
// Standard input: "request object|notify|<hwnd> <code> <data>" posts a request; "exchange <text>" writes
// szExchange. At exit (end of --for, SIGINT, SIGTERM, or the window closed) the fields are cleared and the hooks
// removed.
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SharedSection.h"
#include "speech_output/Vekpch.h"
#include "win/module.h"
#include "win/process.h"
#include "win/registry.h"
#include "win/sync.h"
#include "win/text.h"
#include "win/user.h"
#include "zelora/messages.h"

namespace {

using InstallHookProc = BOOL (*)(HWND, UINT, UINT, UINT);

FILE* gLog = stdout;
TovSharedRecord* gShared = nullptr;
HANDLE* gMutex = nullptr;
HWND gWindow = nullptr;
UINT gReport = 0, gRequest = 0, gTovStop = 0;
DWORD gDoneAfter = 0;
bool gSpeak = false;
int gVoice = 0;
std::atomic<bool> gStop{false};
std::mutex gLinesLock;
std::deque<std::string> gLines;
constexpr UINT_PTR kPollTimer = 1, kDoneTimer = 2, kEndTimer = 3;
constexpr UINT kStdinLine = WM_USER + 100;

void Line(const std::string& text) {
  std::fprintf(gLog, "%s\n", text.c_str());
  std::fflush(gLog);
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}

// An ANSI field of the record, bounded, as UTF-8.
std::string Field(const char* field, std::size_t size) {
  std::size_t n = strnlen(field, size);
  return zelora::win::AnsiToUtf8(std::string(field, n));
}

const char16_t* Section(const std::string& name) {
  if (name == "INT") return u"Software\\Orv\\Zelora 3.04\\Settings\\INT";
  if (name == "BOOL") return u"Software\\Orv\\Zelora 3.04\\Settings\\BOOL";
  if (name == "STRING") return u"Software\\Orv\\Zelora 3.04\\Settings\\STRING";
  return nullptr;
}

bool SetSetting(const std::string& item) {
  std::size_t colon = item.find(':'), eq = item.find('=');
  if (colon == std::string::npos || eq == std::string::npos || eq < colon) return false;
  const char16_t* section = Section(item.substr(0, colon));
  if (!section) return false;
  std::u16string name = zelora::win::Utf8ToWide(item.substr(colon + 1, eq - colon - 1));
  std::string value = item.substr(eq + 1);
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, section, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != 0)
    return false;
  LONG r;
  if (item.compare(0, 7, "STRING:") == 0) {
    std::u16string w = zelora::win::Utf8ToWide(value);
    r = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                       static_cast<DWORD>((w.size() + 1) * 2));
  } else {
    DWORD d = static_cast<DWORD>(std::stoul(value));
    r = RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), sizeof d);
  }
  RegCloseKey(key);
  return r == 0;
}

std::string GetSetting(const std::string& item) {
  if (item == "ExcludedApps") {
    HKEY key = nullptr;
    std::string names;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Orv\\Zelora 3.04\\ExcludedApps", 0, KEY_READ, &key) != 0)
      return names;
    for (DWORD i = 0;; ++i) {
      char16_t name[260];
      DWORD n = 260;
      if (RegEnumKeyExW(key, i, name, &n, nullptr, nullptr, nullptr, nullptr) != 0) break;
      if (!names.empty()) names += ',';
      names += zelora::win::WideToUtf8(std::u16string_view(name, n));
    }
    RegCloseKey(key);
    return names;
  }
  std::size_t colon = item.find(':');
  const char16_t* section = colon == std::string::npos ? nullptr : Section(item.substr(0, colon));
  if (!section) return "-";
  std::u16string name = zelora::win::Utf8ToWide(item.substr(colon + 1));
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, section, 0, KEY_READ, &key) != 0) return "-";
  BYTE data[1024] = {};
  DWORD size = sizeof data - 2, type = 0;
  std::string out = "-";
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, data, &size) == 0) {
    if (type == REG_DWORD && size == 4) {
      DWORD d;
      std::memcpy(&d, data, 4);
      out = std::to_string(d);
    } else if (type == REG_SZ) {
      out = zelora::win::WideToUtf8(reinterpret_cast<const char16_t*>(data));
    }
  }
  RegCloseKey(key);
  return out;
}

// Takes the text block as the reading program does.
void TakeText() {
  if (!gShared || !gMutex || !*gMutex) return;
  WaitForSingleObject(*gMutex, INFINITE);
  std::string text = Field(gShared->szText, sizeof gShared->szText);
  const int code = gShared->nEventCode;
  gShared->nEventCode = 0;
  gShared->szText[0] = '\0';
  const int interrupt = gShared->bInterrupt;
  const int notify = gShared->bNotifyWhenDone;
  const unsigned pid = gShared->dwUtteranceId;
  ReleaseMutex(*gMutex);
  if (text.empty()) {
    Line("taken");
    return;
  }
  Line("text " + std::to_string(code) + " " + std::to_string(interrupt) + " " + std::to_string(notify) + " " +
       std::to_string(pid) + " " + Escaped(text));
  if (gSpeak && gVoice > 0) {
    std::string ansi = zelora::win::WideToAnsi(zelora::win::Utf8ToWide(text));
    if (interrupt) vekStop(gVoice);
    vekSendText(gVoice, ansi.c_str());
    vekTalk(gVoice);
  }
  if (notify && gDoneAfter) SetTimer(gWindow, kDoneTimer, gDoneAfter, nullptr);
}

void PostRequest(HWND target, unsigned code, unsigned data) {
  if (!target || !IsWindow(target)) {
    Line("request-refused");
    return;
  }
  PostMessageW(target, gRequest, 0x30000, static_cast<LPARAM>(((code & 0xFFFF) << 16) | (data & 0xFFFF)));
}

void StdinCommand(const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  if (verb == "request") {
    std::string target;
    unsigned code = 0, data = 0;
    in >> target >> code >> data;
    HWND hwnd = nullptr;
    if (target == "object") hwnd = CSharedSection::ToWindow(gShared->hwndObject);
    else if (target == "notify") hwnd = CSharedSection::ToWindow(gShared->hwndNotify);
    else hwnd = CSharedSection::ToWindow(static_cast<std::uint32_t>(std::stoul(target, nullptr, 0)));
    PostRequest(hwnd, code, data);
  } else if (verb == "exchange") {
    std::string text = line.size() > 9 ? line.substr(9) : std::string();
    std::string ansi = zelora::win::WideToAnsi(zelora::win::Utf8ToWide(text));
    if (ansi.size() >= sizeof gShared->szExchange) ansi.resize(sizeof gShared->szExchange - 1);
    std::memcpy(gShared->szExchange, ansi.c_str(), ansi.size() + 1);
  }
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == gReport && gReport) {
    if ((wParam >> 16) == 1) {
      TakeText();
    } else if ((wParam >> 16) == 0) {
      const unsigned command = static_cast<unsigned>(lParam & 0xFFFF);
      const unsigned arg = command == 21 ? static_cast<unsigned>(wParam & 0xFFFF)
                                         : static_cast<unsigned>((static_cast<std::uint64_t>(lParam) >> 16) & 0xFFFF);
      if (command == 1) {
        Line("stop");
      } else {
        Line("command " + std::to_string(command) + " " + std::to_string(arg));
        if (command == 64 || command == 66 || command == 67 || command == 72)
          Line("exchange " + Escaped(Field(gShared->szExchange, sizeof gShared->szExchange)));
      }
    }
    return 0;
  }
  if (msg == gTovStop && gTovStop) {
    Line("stop");
    return 0;
  }
  switch (msg) {
    case WM_TIMER:
      if (wParam == kPollTimer) {
        if (gStop.load()) PostQuitMessage(0);
      } else if (wParam == kDoneTimer) {
        KillTimer(hwnd, kDoneTimer);
        if (gShared->bNotifyWhenDone) PostRequest(CSharedSection::ToWindow(gShared->hwndNotify), 57, 0);
      } else if (wParam == kEndTimer) {
        PostQuitMessage(0);
      }
      return 0;
    case kStdinLine: {
      std::deque<std::string> lines;
      {
        std::lock_guard<std::mutex> guard(gLinesLock);
        lines.swap(gLines);
      }
      for (const std::string& l : lines) StdinCommand(l);
      return 0;
    }
    case WM_CLOSE:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void OnSignal(int) { gStop.store(true); }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> gets;
  DWORD forMs = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (a == "--log") {
      gLog = std::fopen(next().c_str(), "w");
      if (!gLog) return 2;
    } else if (a == "--for") {
      forMs = static_cast<DWORD>(std::stod(next()) * 1000);
    } else if (a == "--done-after") {
      gDoneAfter = static_cast<DWORD>(std::stoul(next()));
    } else if (a == "--set") {
      if (!SetSetting(next())) return 2;
    } else if (a == "--get") {
      gets.push_back(next());
    } else if (a == "--speak") {
      gSpeak = true;
    } else {
      std::fprintf(stderr, "brisel: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  HMODULE hook = LoadLibraryW(u"tov\\tovhook.dll");
  if (!hook) {
    std::fprintf(stderr, "brisel: the hook library does not load\n");
    return 1;
  }
  auto install = reinterpret_cast<InstallHookProc>(GetProcAddress(hook, "InstallHook"));
  auto sharedExport = reinterpret_cast<TovSharedRecord**>(GetProcAddress(hook, "shared"));
  gMutex = reinterpret_cast<HANDLE*>(GetProcAddress(hook, "theMutex"));
  if (!install || !sharedExport || !*sharedExport || !gMutex) return 1;
  gShared = *sharedExport;
  gReport = RegisterWindowMessageW(zelora::messages::kReport);
  gRequest = RegisterWindowMessageW(zelora::messages::kRequest);
  gTovStop = RegisterWindowMessageW(zelora::messages::kTovStop);
  if (gSpeak && vekInit(&gVoice) != 0) gVoice = 0;

  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.lpszClassName = u"BriselWindow";
  RegisterClassW(&wc);
  gWindow = CreateWindowExW(0, u"BriselWindow", u"brisel", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                            nullptr, nullptr);
  if (!gWindow) return 1;
  gShared->hwndReader = CSharedSection::FromWindow(gWindow);
  gShared->bInterrupt = 0;
  gShared->bReadingActive = 1;
  if (!install(gWindow, 1, gReport, gRequest)) {
    std::fprintf(stderr, "brisel: the hooks cannot be set\n");
    gShared->hwndReader = 0;
    gShared->bReadingActive = 0;
    return 1;
  }
  SetTimer(gWindow, kPollTimer, 50, nullptr);
  if (forMs) SetTimer(gWindow, kEndTimer, forMs, nullptr);
  Line("ready " + std::to_string(CSharedSection::FromWindow(gWindow)));

  std::thread([] {
    for (std::string line; std::getline(std::cin, line);) {
      {
        std::lock_guard<std::mutex> guard(gLinesLock);
        gLines.push_back(line);
      }
      PostMessageW(gWindow, kStdinLine, 0, 0);
    }
  }).detach();

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  for (const std::string& g : gets) Line("setting " + g + " " + GetSetting(g));
  gShared->hwndReader = 0;
  gShared->bReadingActive = 0;
  install(nullptr, 0, 0, 0);
  if (gVoice > 0) vekClose(gVoice);
  DestroyWindow(gWindow);
  std::fflush(gLog);
  ExitProcess(0);
}
