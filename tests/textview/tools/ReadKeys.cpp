// read-keys <page> "<keys>": an offscreen browser frame of pane splitters holding the text view and the status
// view, wired to the real browser control, component, reading cursor, speech output manager and announcer as the
// main frame wires them. After the page has loaded it types the keys into the text view, one after the other,
// each once the last utterance has ended, and prints what happens:
//   sel <start> <end> <text>   for each change of the text view's selection,
//   say <channel> <text>       for each announcement (channel speak, status or show).
// Keys are separated by blanks: names such as Down, Right, Space, Home, F1, Num2, Add, with Ctrl+, Shift+ and Alt+
// prefixes. The main block's arrows and navigation keys are typed as extended keys, Num0-Num9 and Decimal as the
// keypad's. When ZELORA_SCREENSHOT_DIR is set, a screenshot of the frame goes there after each key (read-keys-1.png,
// read-keys-2.png, ...) and at the end (read-keys.png). With
// ZELORA_AUDIO_FILE set the speech goes to that WAV file. The station must have the runtime installed
// (tts/tsisetup) and the component registered.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "browser/reader/Announcer.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageReader.h"
#include "browser/reader/TextView.h"
#include "browser/shell/frame/MainSplitter.h"
#include "browser/shell/frame/StatusView.h"
#include "com/runtime.h"
#include "dax/com/OrvDaxLib.h"
#include "html/browser.h"
#include "mfc/App.h"
#include "speech_services/settings/Settings.h"
#include "speech_services/speech/SpeechManager.h"
#include "win/keys.h"
#include "testsupport/QuietPorts.h"

// After the component's headers: Qt's keywords are macros.
#include <QApplication>

namespace {

using Clock = std::chrono::steady_clock;

// Prints each announcement of one channel.
class SayPrinter : public ILineListOutput {
 public:
  explicit SayPrinter(const char* channel) : channel_(channel) {}
  void SetLines(CLineList* lines) override {
    for (int i = 0; lines && i < lines->GetCount(); ++i)
      printf("say %s %s\n", channel_, lines->GetAt(i)->GetText().c_str());
    fflush(stdout);
  }
  void Stop() override {}

 private:
  const char* channel_;
};

class BlankPane : public CView {
  DECLARE_DYNCREATE(BlankPane)
};
IMPLEMENT_DYNCREATE(BlankPane, CView)

#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif
// The frame: the status splitter (the other panes over the status pane) and the text-and-graphics splitter
// (a blank page pane over the text view). Its reader port lends the parts and keeps quiet otherwise.
class KeysFrame : public CFrameWnd, public IReaderFrame {
 public:
  ReaderParts parts;
  ReaderPaneSizing sizing;
  CMainSplitter* status = new CMainSplitter;
  CMainSplitter* textGraphics = new CMainSplitter;

  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* context) override {
    if (!status->CreateStatic(this, 2, 1) ||
        !textGraphics->CreateStatic(status, 2, 1, WS_CHILD | WS_VISIBLE, status->IdFromRowCol(0, 0)) ||
        !status->CreateView(1, 0, RUNTIME_CLASS(CStatusView), CSize(640, 40), context) ||
        !textGraphics->CreateView(0, 0, RUNTIME_CLASS(BlankPane), CSize(640, 120), context) ||
        !textGraphics->CreateView(1, 0, RUNTIME_CLASS(CTextView), CSize(640, 300), context))
      return FALSE;
    status->SetRowInfo(0, 420, 10);
    textGraphics->SetRowInfo(0, 120, 10);
    return TRUE;
  }
  CTextView* Text() const { return static_cast<CTextView*>(textGraphics->GetPane(1, 0)); }
  CStatusView* Status() const { return static_cast<CStatusView*>(status->GetPane(1, 0)); }

  // IReaderFrame.
  void PostFrameMessage(UINT message, WPARAM wParam, LPARAM lParam) override { PostMessage(message, wParam, lParam); }
  bool IsObjectMode() override { return false; }
  HWND LeaveObjectMode() override { return nullptr; }
  void EnterObjectMode(HWND) override {}
  void SetReadingMode(int mode) override { parts.settings->SetInt(IntSetting::kReadingMode, mode); }
  void GetWindowRect(RECT* r) override { CWnd::GetWindowRect(r); }
  void MoveWindow(int, int) override {}
  void GetWorkArea(RECT* r) override { *r = RECT{0, 0, 1024, 768}; }
  void RecalcLayout() override { CFrameWnd::RecalcLayout(); }
  void ResizePanes(int, int) override {}
  void ActivateTextView() override { Text()->SetFocus(); }
  void ActivateGraphicsView() override {}
  INT_PTR RunFieldEntryDialog(IDaxNode*, CSettings*) override { return IDCANCEL; }
  CString GetAddressText() override { return CString(); }
  void RebuildFavoritesMenu() override {}
  bool Confirm(const CString&) override { return false; }
  ReaderParts GetReaderParts() override { return parts; }
  LRESULT SendFrameMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    return SendMessage(message, wParam, lParam);
  }
  void AnnounceActivePane() override {
    for (CMainSplitter* s : {status, textGraphics}) s->ClearFocusPane();
    textGraphics->SetFocusPane(1, 0);
    for (CMainSplitter* s : {status, textGraphics}) s->InvalidateBars();
  }
  ReaderPaneSizing* GetPaneSizing() override { return &sizing; }
};
#ifdef __clang__
#pragma clang diagnostic pop
#endif

struct KeyStroke {
  std::vector<BYTE> modifiers;
  BYTE key = 0;
  bool extended = false;
};

bool ParseKey(const std::string& text, KeyStroke* stroke) {
  static const std::map<std::string, std::pair<BYTE, bool>> names = {
      {"Down", {VK_DOWN, true}},       {"Up", {VK_UP, true}},         {"Left", {VK_LEFT, true}},
      {"Right", {VK_RIGHT, true}},     {"Home", {VK_HOME, true}},     {"End", {VK_END, true}},
      {"PageUp", {VK_PRIOR, true}},    {"PageDown", {VK_NEXT, true}}, {"Insert", {VK_INSERT, true}},
      {"Delete", {VK_DELETE, true}},   {"Space", {VK_SPACE, false}},  {"Enter", {VK_RETURN, false}},
      {"Tab", {VK_TAB, false}},        {"Escape", {VK_ESCAPE, false}}, {"Add", {VK_ADD, false}},
      {"Subtract", {VK_SUBTRACT, false}}, {"Multiply", {VK_MULTIPLY, false}}, {"Divide", {VK_DIVIDE, true}},
      {"Decimal", {VK_DECIMAL, false}}, {"Ctrl", {VK_CONTROL, false}}, {"Shift", {VK_SHIFT, false}},
  };
  std::string rest = text;
  for (;;) {
    const size_t plus = rest.find('+');
    if (plus == std::string::npos || plus + 1 >= rest.size()) break;
    const std::string modifier = rest.substr(0, plus);
    if (modifier == "Ctrl") stroke->modifiers.push_back(VK_CONTROL);
    else if (modifier == "Shift") stroke->modifiers.push_back(VK_SHIFT);
    else if (modifier == "Alt") stroke->modifiers.push_back(VK_MENU);
    else return false;
    rest = rest.substr(plus + 1);
  }
  if (auto it = names.find(rest); it != names.end()) {
    stroke->key = it->second.first;
    stroke->extended = it->second.second;
    return true;
  }
  if (rest.size() == 4 && rest.compare(0, 3, "Num") == 0 && rest[3] >= '0' && rest[3] <= '9') {
    stroke->key = static_cast<BYTE>(VK_NUMPAD0 + (rest[3] - '0'));
    return true;
  }
  if (rest.size() >= 2 && rest[0] == 'F' && std::atoi(rest.c_str() + 1) >= 1 && std::atoi(rest.c_str() + 1) <= 12) {
    stroke->key = static_cast<BYTE>(VK_F1 + std::atoi(rest.c_str() + 1) - 1);
    return true;
  }
  if (rest.size() == 1 && ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= '0' && rest[0] <= '9'))) {
    stroke->key = static_cast<BYTE>(rest[0]);
    return true;
  }
  return false;
}

void Type(const KeyStroke& k) {
  for (BYTE m : k.modifiers) keybd_event(m, 0, 0, 0);
  const DWORD extended = k.extended ? KEYEVENTF_EXTENDEDKEY : 0;
  keybd_event(k.key, 0, extended, 0);
  keybd_event(k.key, 0, extended | KEYEVENTF_KEYUP, 0);
  for (auto m = k.modifiers.rbegin(); m != k.modifiers.rend(); ++m) keybd_event(*m, 0, KEYEVENTF_KEYUP, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: read-keys <page> \"<keys>\"\n");
    return 2;
  }
  setenv("ZELORA_PROGRAM_DIR", ZELORA_READ_KEYS_PROGRAM_DIR, 0);
  std::vector<KeyStroke> strokes;
  {
    std::stringstream words(argv[2]);
    std::string word;
    while (words >> word) {
      KeyStroke k;
      if (!ParseKey(word, &k)) {
        fprintf(stderr, "read-keys: unknown key \"%s\"\n", word.c_str());
        return 2;
      }
      strokes.push_back(k);
    }
  }
  std::string address = argv[1];
  if (address.find("://") == std::string::npos) {
    char real[4096];
    if (!realpath(address.c_str(), real)) {
      fprintf(stderr, "read-keys: no such page %s\n", argv[1]);
      return 2;
    }
    address = std::string("file://") + real;
  }
  int qtArgc = 1;
  char qtName[] = "read-keys";
  char* qtArgv[] = {qtName, nullptr};
  QApplication qt(qtArgc, qtArgv);
  if (FAILED(CoInitialize(nullptr))) return 1;
  int result = 0;
  {
    zelora::com::ComPtr<IWebBrowser2> control;
    if (FAILED(zelora::html::CreateWebBrowser(nullptr, control.Out()))) {
      fprintf(stderr, "read-keys: no browser control\n");
      return 1;
    }
    CLSID clsid{};
    zelora::com::ComPtr<IDaxBrowser> dax;
    if (FAILED(CLSIDFromProgID(u"ORVDAX.CoDaxBrowser", &clsid)) || FAILED(zelora::com::Create(clsid, &dax)) ||
        FAILED(dax->put_WebBrowser(control.Get()))) {
      fprintf(stderr, "read-keys: no component (is OrvDax.so registered in this station?)\n");
      return 1;
    }

    CSettings settings;
    settings.SetString(StringSetting::kProgramFolder, std::string(getenv("ZELORA_PROGRAM_DIR")) + "/");
    zelora::reader_tools::QuietGraphicsView view;
    CLineCursor cursor;
    CAnnouncer announcer;
    CSpeechManager speech(&settings, &cursor);
    if (!speech.InstanceId()) {
      fprintf(stderr, "read-keys: no speech output (is the runtime installed in this station?)\n");
      return 1;
    }

    auto* frame = new KeysFrame;
    frame->sizing.layoutPending = false;
    if (!frame->Create(AfxRegisterWndClass(0), "Zelora - ZEL", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480))) {
      fprintf(stderr, "read-keys: no frame\n");
      return 1;
    }
    CTextView* text = frame->Text();
    CStatusView* status = frame->Status();
    CPageReader reader(frame, &view, text, &announcer, &settings, &cursor, dax.Get());
    reader.SetSpeechManager(&speech);
    frame->parts = ReaderParts{&settings, dax.Get(), &reader, &cursor, &announcer, &speech, &view, nullptr};

    SayPrinter spoken("speak"), said("status"), shown("show");
    cursor.SetTextView(text);
    cursor.AddObserver(&speech);
    cursor.AddObserver(text);
    announcer.AddSpeakOutput(&speech);
    announcer.AddSpeakOutput(&spoken);
    announcer.AddStatusOutput(status);
    announcer.AddStatusOutput(&said);
    announcer.AddShowOutput(&speech);
    announcer.AddShowOutput(status);
    announcer.AddShowOutput(&shown);
    status->OnInitialUpdate();
    static_cast<CView*>(text)->OnInitialUpdate();
    frame->SetActiveView(text);
    SetForegroundWindow(frame->m_hWnd);
    text->SetFocus();

    long lastStart = -1, lastEnd = -1;
    auto reportSelection = [&] {
      long s = 0, e = 0;
      text->GetRichEditCtrl().GetSel(s, e);
      if (s == lastStart && e == lastEnd) return;
      lastStart = s, lastEnd = e;
      printf("sel %ld %ld %s\n", s, e, text->GetRichEditCtrl().GetSelText().GetString());
      fflush(stdout);
    };
    // Runs the component, the queues and Qt until the work and the speech have ended and the last mark is back.
    auto settle = [&] {
      const auto deadline = Clock::now() + std::chrono::minutes(3);
      auto lastHeard = Clock::now();
      while (Clock::now() < deadline) {
        QCoreApplication::processEvents();
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
          if (msg.message == speech.MarkerMessage()) lastHeard = Clock::now();
          TranslateMessage(&msg);
          DispatchMessageA(&msg);
        }
        zelora::html::PumpBrowser(control.Get(), 0);
        if (view.timerSet && Clock::now() >= view.due) {
          view.timerSet = false;
          reader.Run();
        }
        reportSelection();
        VARIANT_BOOL busy = VARIANT_FALSE;
        dax->IsWorkInProgress(&busy);
        if (!busy && !view.timerSet && !speech.IsSpeaking() && !(reader.GetFlags() & CPageReader::kPlaying) &&
            Clock::now() - lastHeard > std::chrono::milliseconds(500))
          return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    };

    zelora::com::ComVariant url(std::u16string(address.begin(), address.end()));
    if (FAILED(control->Navigate2(&url, nullptr, nullptr, nullptr, nullptr)) ||
        !zelora::html::WaitForBrowser(control.Get(), 30000) || !view.newDocuments) {
      fprintf(stderr, "read-keys: the page did not load\n");
      return 1;
    }
    settle();
    int typed = 0;
    for (const KeyStroke& k : strokes) {
      Type(k);
      settle();
      zelora::mfc::Screenshot(frame, ("read-keys-" + std::to_string(++typed)).c_str());
    }
    zelora::mfc::Screenshot(frame, "read-keys");
    // The views go with the frame, as the main frame's do: the cursor lets go of the text view first (it outlives
    // it); nothing is pumped after that, so no late mark reaches them.
    cursor.RemoveObserver(text);
    ::DestroyWindow(frame->m_hWnd);
  }
  CoUninitialize();
  return result;
}
