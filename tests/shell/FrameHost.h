// FrameHost: the browser's first window made as zel makes it, inside a test program: the test's fresh station
// gets the component registered, the application object runs its start-up (messages registered, profile,
// resource library, document template, first frame with its four panes), Qt runs offscreen and the speech
// goes to a WAV file in the station. Pump() runs Qt's events and the window layer's messages. The first frame's
// offer to become the default browser is kept away (KeepDefaultBrowserOfferAway), so that no test meets its
// modal dialog; the test of the offer itself clears $BROWSER again. Nor does it start the desktop reader
// (DesktopReaderStandIn).
//
//   zelora::test::FrameHost host;
//   ASSERT_TRUE(host.Ready());
//   host.Navigate(host.PageUrl("shell/Welcome.html"));
//   host.PumpUntil([&] { return ...; });
//   host.Frame()->SendMessage(WM_COMMAND, 885);
#pragma once

#include <QApplication>
#include <QCoreApplication>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DesktopReaderStandIn.h"
#include "browser/shell/frame/GraphicsView.h"
#include "browser/shell/frame/MainFrame.h"
#include "browser/shell/frame/ZelApp.h"
#include "com/runtime.h"
#include "res/resources.h"
#include "testsupport/Support.h"
#include "win/module.h"
#include "win/user.h"
#include "testsupport/QtApp.h"

namespace zelora::test {

class FrameHost {
 public:
  // `arguments` become the application's command line after the program path.
  explicit FrameHost(const std::vector<std::string>& arguments = {}) {
    StartQt();
    wav_ = TempDir("audio") + "/speech.wav";
    setenv("ZELORA_AUDIO_FILE", wav_.c_str(), 1);
    KeepDefaultBrowserOfferAway();
    RegisterComponent();
    std::string error;
    zelora::res::AttachBundle(GetModuleHandleA(nullptr), ProgramDir() + "/res/zel", &error);  // as zel does
    app_ = std::make_unique<CZelApp>();
    std::vector<std::string> words{ProgramDir() + "/zel"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> args;
    for (std::string& w : words) args.push_back(w.data());
    app_->SetCommandLine(static_cast<int>(args.size()), args.data());
    started_ = app_->InitInstance() != FALSE;
    if (app_->m_pMainWnd) main_ = app_->m_pMainWnd->m_hWnd;
    Pump(50);
  }

  ~FrameHost() {
    CloseAll();
    app_.reset();
    unsetenv("ZELORA_AUDIO_FILE");
  }

  FrameHost(const FrameHost&) = delete;
  FrameHost& operator=(const FrameHost&) = delete;

  // True when the start-up made a first frame with its panes.
  bool Ready() const { return started_ && Frame() && Frame()->ArePanesCreated(); }
  CZelApp* App() const { return app_.get(); }
  // The first window while it exists.
  CMainFrame* Frame() const {
    return main_ && ::IsWindow(main_) ? dynamic_cast<CMainFrame*>(CWnd::FromHandlePermanent(main_)) : nullptr;
  }
  CGraphicsView* Graphics() const { return Frame() ? Frame()->GetGraphicsView() : nullptr; }
  const std::string& WavPath() const { return wav_; }

  // Another window, made as the new-window path makes it (the template's new document).
  CMainFrame* NewFrame() {
    CDocTemplate* docTemplate = app_ ? app_->GetDocTemplate(0) : nullptr;
    CDocument* doc = docTemplate ? docTemplate->OpenDocumentFile(nullptr) : nullptr;
    Pump(50);
    if (!doc || doc->Views().empty()) return nullptr;
    return dynamic_cast<CMainFrame*>(doc->Views().front()->GetParentFrame());
  }

  // The address of a page under tests/fixtures.
  static std::string PageUrl(const std::string& fixture) { return "file://" + Fixture(fixture); }
  void Navigate(const std::string& address) {
    if (CGraphicsView* g = Graphics()) g->Navigate(address.c_str());
  }

  // Runs Qt's events and the layer's messages for about `ms` milliseconds.
  void Pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
      QCoreApplication::processEvents();
      int code = 0;
      zelora::win::user::ProcessPendingMessages(1000, &code);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
  }
  // Pumps until `done` answers true (checked between rounds); false after `timeoutMs`.
  bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= end) return false;
      Pump(20);
    }
    return true;
  }

  // Destroys every frame window of the process (the first last), then lets the layer settle.
  void CloseAll() {
    std::vector<HWND> frames;
    ::EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
          DWORD pid = 0;
          ::GetWindowThreadProcessId(window, &pid);
          if (pid == static_cast<DWORD>(getpid()) && dynamic_cast<CMainFrame*>(CWnd::FromHandlePermanent(window)))
            reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&frames));
    for (HWND w : frames)
      if (w != main_ && ::IsWindow(w)) ::DestroyWindow(w);
    if (main_ && ::IsWindow(main_)) ::DestroyWindow(main_);
    if (app_) app_->m_pMainWnd = nullptr;
    Pump(20);
  }

  // With $BROWSER set the desktop cannot tell which browser is the default, and the first frame offers
  // nothing. The value is a program that does nothing, should anything open an address with it. Programs the
  // test starts (zel, children) inherit it.
  static void KeepDefaultBrowserOfferAway() { setenv("BROWSER", "true", 1); }

  // The component's self-registration into the test's station, as the set-up step does (once per process).
  static void RegisterComponent() {
    static bool done = false;
    if (done) return;
    done = true;
    HMODULE server = LoadLibraryA((ProgramDir() + "/OrvDax.so").c_str());
    using Register = HRESULT (*)();
    if (auto reg = server ? reinterpret_cast<Register>(GetProcAddress(server, "DllRegisterServer")) : nullptr) reg();
  }

 private:

  DesktopReaderStandIn reader_;
  std::unique_ptr<CZelApp> app_;
  std::string wav_;
  HWND main_ = nullptr;
  bool started_ = false;
};

}  // namespace zelora::test
