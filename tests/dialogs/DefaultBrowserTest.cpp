// The default browser in fresh XDG folders: the desktop entry's Exec word for awkward paths, Yes making the
// browser the desktop's default without touching another program's entry or unrelated associations, the
// address reaching the program as its only argument through `gio open` (a path with blanks and reserved
// characters) and `xdg-open` (a plain path), a failed change reported while the dialog stays open, No storing
// only the question, and the start offer waiting on timers for the reading program and the first reading.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/DialogDriver.h"
#include "browser/shell/system/DefaultBrowser.h"
#include "browser/shell/system/DefaultBrowserDialog.h"
#include "browser/shell/system/DefaultBrowserOffer.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "testsupport/Support.h"

using dialogs::Click;
using dialogs::Driven;
using dialogs::HelpText;
using dialogs::Screenshot;
using zelora::mfc::PushScriptedAnswer;

namespace {

using zelora::test::ReadAll;

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Waits up to 20 s for `path` to hold a whole record (count line, then the arguments).
std::vector<std::string> WaitForRecord(const std::string& path) {
  for (int i = 0; i < 400; ++i) {
    const std::string text = ReadAll(path);
    if (!text.empty() && text.back() == '\n') {
      std::vector<std::string> lines;
      std::stringstream s(text);
      for (std::string line; std::getline(s, line);) lines.push_back(line);
      if (!lines.empty() && lines.size() == static_cast<size_t>(std::atoi(lines[0].c_str())) + 1) return lines;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {"<nothing recorded>"};
}

const char* const kOtherEntry =
    "[Desktop Entry]\nType=Application\nName=Other Browser\nExec=/opt/other/browser %u\n"
    "MimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;\n";
const char* const kMimeApps =
    "[Default Applications]\ntext/html=other-browser.desktop\nx-scheme-handler/http=other-browser.desktop\n"
    "x-scheme-handler/https=other-browser.desktop\nx-scheme-handler/mailto=mailer.desktop\ntext/plain=editor.desktop\n"
    "\n[Added Associations]\nimage/png=viewer.desktop;\n";

class DefaultBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    dialogs::StartQt();
    dialogs::LoadBrowserTexts();
    CDefaultBrowser::SetToolTimeout(60000);  // the desktop's shell scripts are slow on a loaded machine
    root_ = zelora::test::TempDir("xdg");
    for (const char* sub : {"/home", "/data/applications", "/config", "/none", "/bin", "/Program Files/it's $5 (x)"})
      std::filesystem::create_directories(root_ + sub);
    setenv("HOME", (root_ + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root_ + "/none").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (root_ + "/none").c_str(), 1);
    setenv("REC_OUT", (root_ + "/record").c_str(), 1);
    for (const char* name : {"BROWSER", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "DBUS_SESSION_BUS_ADDRESS",
                             "DISPLAY", "WAYLAND_DISPLAY"})
      unsetenv(name);
    WriteFile(root_ + "/data/applications/other-browser.desktop", kOtherEntry);
    WriteFile(root_ + "/config/mimeapps.list", kMimeApps);
    const std::string recorder = "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$REC_OUT\"\n";
    spaced_ = root_ + "/Program Files/it's $5 (x)/zel rec";
    plain_ = root_ + "/bin/zelrec";
    for (const std::string& p : {spaced_, plain_}) {
      WriteFile(p, recorder);
      ASSERT_EQ(chmod(p.c_str(), 0755), 0) << p;
    }
  }
  std::string root_, spaced_, plain_;
};

TEST_F(DefaultBrowser, ExecWordQuotesOnlyWhenNeededAndEscapesWhatTheQuotesDoNot) {
  const struct {
    std::string path, word;
  } cases[] = {
      {"/usr/bin/zel", "/usr/bin/zel"},
      {"/opt/Program Files/zel", "\"/opt/Program Files/zel\""},
      {"/opt/a\"b`c$d\\e/zel", "\"/opt/a\\\"b\\`c\\$d\\\\e/zel\""},
      {"/opt/100%/zel", "/opt/100%%/zel"},
      {"/opt/50% off/zel", "\"/opt/50%% off/zel\""},
      {"/opt/it's/zel", "\"/opt/it's/zel\""},
  };
  for (const auto& c : cases) EXPECT_EQ(CDefaultBrowser::ExecWord(c.path), c.word) << c.path;
  // A tool that takes too long is killed at the limit.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(CDefaultBrowser::RunTool({"sleep", "30"}, 300, nullptr, nullptr), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  EXPECT_EQ(CDefaultBrowser::RunTool({"sh", "-c", "exit 3"}, 20000, nullptr, nullptr), 3);
  EXPECT_EQ(CDefaultBrowser::RunTool({"no-such-tool-here"}, 20000, nullptr, nullptr), -1);
  // In the entry the value's own escapes double the backslashes; paths an entry cannot hold are refused.
  EXPECT_NE(CDefaultBrowser::EntryText("/opt/a\\b/zel").find("Exec=\"/opt/a\\\\\\\\b/zel\" %u\n"), std::string::npos);
  for (const char* bad : {"zel", "", "/opt/\x01/zel", "/opt/\xff/zel", "/opt/\r/zel"})
    EXPECT_EQ(CDefaultBrowser::EntryText(bad), "") << bad;
}

TEST_F(DefaultBrowser, YesMakesItTheDefaultAndAddressesArriveAsTheOnlyArgument) {
  ASSERT_EQ(CDefaultBrowser::Check(), DefaultBrowserState::kNo);
  CSettings settings;
  settings.SetBool(BoolSetting::kOfferDefaultBrowser, 1);
  std::string help;
  long shot = 0;
  Driven<CDefaultBrowserDialog> dlg(
      [&](CDefaultBrowserDialog& self, HWND d) {
        help = HelpText(d, 299);
        shot = Screenshot(self, "defaultbrowser");
        Click(d, 299);  // no more questions
        Click(d, IDOK);
        if (self.GetModalResult() == -1) self.EndDialog(IDABORT);  // failed: the box went, the dialog stayed
      },
      0, &settings, nullptr);
  dlg.program_ = plain_;
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(help, LoadResString(462));
  EXPECT_GT(shot, 0);
  EXPECT_EQ(CDefaultBrowser::Check(), DefaultBrowserState::kYes);
  EXPECT_EQ(CSettings().GetBool(BoolSetting::kOfferDefaultBrowser), 0);
  // Another program's entry and the unrelated associations stay.
  EXPECT_EQ(ReadAll(root_ + "/data/applications/other-browser.desktop"), kOtherEntry);
  const std::string list = ReadAll(root_ + "/config/mimeapps.list");
  for (const char* kept : {"x-scheme-handler/mailto=mailer.desktop", "text/plain=editor.desktop",
                           "[Added Associations]", "image/png=viewer.desktop;"})
    EXPECT_NE(list.find(kept), std::string::npos) << kept << "\n" << list;

  // xdg-open reads the entry's first word itself: a plain path.
  const std::string address = "http://127.0.0.1:8123/x?a=1&b=2";
  std::string out, err;
  setenv("DISPLAY", ":77", 1);  // xdg-open only looks for a desktop's handlers with a display named
  const int opened = CDefaultBrowser::RunTool({"xdg-open", address}, 20000, &out, &err);
  unsetenv("DISPLAY");
  ASSERT_EQ(opened, 0) << err;
  EXPECT_EQ(WaitForRecord(root_ + "/record"), (std::vector<std::string>{"1", address}));

  // GLib follows the quoting: a path with blanks and reserved characters.
  ASSERT_TRUE(CDefaultBrowser::WriteEntry(spaced_, nullptr));
  unlink((root_ + "/record").c_str());
  ASSERT_EQ(CDefaultBrowser::RunTool({"gio", "open", address}, 20000, &out, &err), 0)
      << err << ReadAll(root_ + "/data/applications/zelora-zel.desktop");
  EXPECT_EQ(WaitForRecord(root_ + "/record"), (std::vector<std::string>{"1", address}));
}

TEST_F(DefaultBrowser, AFailedChangeIsReportedAndTheDialogStaysOpen) {
  CSettings settings;
  settings.SetBool(BoolSetting::kOfferDefaultBrowser, 1);
  setenv("BROWSER", "/opt/other/browser", 1);  // decides instead of the desktop's default
  int resultAfterYes = 0;
  bool boxAnswered = false;
  Driven<CDefaultBrowserDialog> dlg(
      [&](CDefaultBrowserDialog& self, HWND d) {
        PushScriptedAnswer(IDOK);  // the box
        Click(d, IDOK);
        resultAfterYes = self.GetModalResult();
        int left = 0;
        boxAnswered = !zelora::mfc::TakeScriptedAnswer(&left);
      },
      IDCANCEL, &settings, nullptr);
  dlg.program_ = plain_;
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  unsetenv("BROWSER");
  EXPECT_EQ(resultAfterYes, -1);
  EXPECT_TRUE(boxAnswered);
  EXPECT_EQ(CSettings().GetBool(BoolSetting::kOfferDefaultBrowser), 1);  // the question was stored all the same

  // No: the question is stored, nothing of the desktop changes.
  settings.SetBool(BoolSetting::kOfferDefaultBrowser, 1);
  Driven<CDefaultBrowserDialog> no([&](CDefaultBrowserDialog&, HWND d) { Click(d, 299); }, IDCANCEL, &settings,
                                   nullptr);
  no.program_ = plain_;
  EXPECT_EQ(no.DoModal(), IDCANCEL);
  EXPECT_EQ(CSettings().GetBool(BoolSetting::kOfferDefaultBrowser), 0);
  EXPECT_EQ(access((root_ + "/data/applications/zelora-zel.desktop").c_str(), F_OK), -1);
  EXPECT_EQ(ReadAll(root_ + "/config/mimeapps.list"), kMimeApps);
}

// Serves the layer's timers and Qt for `ms`, or until `done` says so.
void Serve(int ms, const std::function<bool()>& done = nullptr) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end && !(done && done())) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TEST_F(DefaultBrowser, TheStartOfferWaitsOnTimersForTheReaderAndTheFirstReading) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "ReaderStandIn";
  RegisterClassA(&wc);
  HWND reader = CreateWindowExA(0, "ReaderStandIn", "Varnook", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                nullptr);
  ASSERT_NE(reader, nullptr);
  CSettings settings;
  settings.SetBool(BoolSetting::kOfferDefaultBrowser, 1);
  int earlyShown = 0, lateShown = 0, defaultShown = 0, offShown = 0;
  auto no = [] { return DefaultBrowserState::kNo; };
  CDefaultBrowserOffer early(&settings, [&] { ++earlyShown; }, no);  // reading ends before the waits
  CDefaultBrowserOffer late(&settings, [&] { ++lateShown; }, no);    // and after them
  CDefaultBrowserOffer already(&settings, [&] { ++defaultShown; }, [] { return DefaultBrowserState::kYes; });
  const auto started = std::chrono::steady_clock::now();
  early.Begin();
  late.Begin();
  already.Begin();
  EXPECT_TRUE(early.Waiting());  // Begin returns at once: the window is not held up
  early.ReadingDone();
  already.ReadingDone();
  Serve(300);
  EXPECT_EQ(earlyShown, 0);
  Serve(20000, [&] { return early.Offered() && late.WaitsOver() && already.Offered(); });
  EXPECT_EQ(earlyShown, 1);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(3000));
  EXPECT_EQ(lateShown, 0);  // its reading goes on
  late.ReadingDone();
  late.ReadingDone();
  EXPECT_EQ(lateShown, 1);
  EXPECT_EQ(defaultShown, 0);
  EXPECT_TRUE(already.Offered());

  settings.SetBool(BoolSetting::kOfferDefaultBrowser, 0);  // the question is off: nothing waits
  CDefaultBrowserOffer off(&settings, [&] { ++offShown; }, no);
  off.Begin();
  off.ReadingDone();
  EXPECT_FALSE(off.Waiting());
  EXPECT_EQ(offShown, 0);
  DestroyWindow(reader);
}

}  // namespace
