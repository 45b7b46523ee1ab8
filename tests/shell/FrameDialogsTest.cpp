// The browser dialogs opened from the frame's commands, and "?" in the address box: each command opens its
// dialog (cancelled by a scripted answer), the options dialog's Clear History empties the saved history, a
// search typed after "?" reaches the engine's server byte for byte, and a stored engine holding a SCRIPT is
// refused with its box.
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FrameHost.h"
#include "testsupport/LocalServer.h"
#include "browser/shell/frame/GraphicsView.h"
#include "browser/shell/history/HistoryList.h"
#include "browser/shell/history/HistoryView.h"
#include "browser/shell/frame/MainFrame.h"
#include "browser/shell/search/SearchEngineRegistry.h"
#include "mfc/App.h"
#include "speech_services/settings/Settings.h"
#include "win/registry.h"

namespace {

using zelora::mfc::HasScriptedAnswer;
using zelora::mfc::PushScriptedAnswer;
using zelora::mfc::TakeScriptedAnswer;

std::string EngineDefinition(const std::string& title, const std::string& action, const std::string& further) {
  return title + "\n" + action + "\nget\napplication/x-www-form-urlencoded\n<INPUT type='text' value='\n' name='q'>\n" +
         further;
}

// Stores the default engine `title`, whose form goes to the server's /echo with `further` after its field.
bool StoreDefaultEngine(zelora::test::html::LocalServer& server, const std::string& title, const std::string& further) {
  setenv("no_proxy", "127.0.0.1", 1);
  const std::u16string echo = server.Url("/echo");
  RegDeleteTreeA(HKEY_CURRENT_USER, CSearchEngineRegistry::kKey);
  return CSearchEngineRegistry::WriteEntry("Default", title,
                                           EngineDefinition(title, std::string(echo.begin(), echo.end()), further));
}

// Thread timer: once the options dialog shows, Clear History (288) is clicked, its question answered Yes,
// and the dialog cancelled.
void CALLBACK ClearHistoryInOptions(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = nullptr;
  ::EnumWindows(
      [](HWND window, LPARAM found) -> BOOL {
        if (!::IsWindowVisible(window) || !::GetDlgItem(window, 288) || !::GetDlgItem(window, 300)) return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) return;
  ::KillTimer(nullptr, timer);
  PushScriptedAnswer(IDYES);
  ::SendMessageA(::GetDlgItem(dialog, 288), BM_CLICK, 0, 0);
  ::SendMessageA(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
}

class FrameDialogsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Dial-up asks a session bus where nothing listens, never the machine's NetworkManager: 949 shows its box
    // for a missing service (the connections themselves are the dial-up helper's tests).
    setenv("ZELORA_NM_BUS", "session", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + zelora::test::TempDir("bus") + "/none").c_str(), 1);
    host_ = new zelora::test::FrameHost();
  }
  static void TearDownTestSuite() {
    delete host_;
    host_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(host_->Ready());
    frame_ = host_->Frame();
    int stale = 0;
    while (TakeScriptedAnswer(&stale)) {
    }
  }
  bool Loaded(const std::string& page) {
    CGraphicsView* view = host_->Graphics();
    return view && !view->GetBusy() && std::string(view->GetLocationURL()).find(page) != std::string::npos;
  }

  static zelora::test::FrameHost* host_;
  CMainFrame* frame_ = nullptr;
};
zelora::test::FrameHost* FrameDialogsTest::host_ = nullptr;

// Each command's dialog opens and takes the scripted Cancel; a cancelled dialog changes no setting. The frame
// list needs a page with frames.
TEST_F(FrameDialogsTest, EachCommandOpensItsDialog) {
  struct Case {
    UINT command;
    const char* name;
    const char* page;
  };
  const char* elements = "html/elements.html";
  const Case cases[] = {
      {869, "speech settings", elements}, {871, "options", elements},      {872, "reading options", elements},
      {912, "search", elements},          {926, "search engines", elements}, {996, "toolbar", elements},
      {1737, "animation", elements},      {854, "links list", elements},   {997, "access keys list", elements},
      {57601, "open location", elements}, {934, "save as", elements},      {949, "dial-up's box", elements},
      {867, "frame list", "reader/frames3.html"},
  };
  std::string shown;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (shown != c.page) {
      shown = c.page;
      host_->Navigate(zelora::test::FrameHost::PageUrl(shown));
      const std::string file = shown.substr(shown.rfind('/') + 1);
      ASSERT_TRUE(host_->PumpUntil([&] { return Loaded(file); }));
      host_->Pump(300);
    }
    const int mode = frame_->GetSettings()->GetInt(IntSetting::kDefaultReadingMode);
    PushScriptedAnswer(IDCANCEL);
    frame_->SendMessage(WM_COMMAND, c.command);
    // The element lists open once the reader has gathered the page's entries.
    EXPECT_TRUE(host_->PumpUntil([] { return !HasScriptedAnswer(); })) << "no dialog took the answer";
    int left = 0;
    while (TakeScriptedAnswer(&left)) {
    }
    EXPECT_EQ(frame_->GetSettings()->GetInt(IntSetting::kDefaultReadingMode), mode);
    host_->Pump(50);
  }
}

// The options dialog's Clear History empties the history pane, after its question, and the file it keeps.
TEST_F(FrameDialogsTest, ClearHistoryInTheOptionsDialogEmptiesTheSavedHistory) {
  host_->Navigate(zelora::test::FrameHost::PageUrl("html/elements.html"));
  ASSERT_TRUE(host_->PumpUntil([&] { return Loaded("elements.html"); }));
  CHistoryView* history = frame_->GetHistoryView();
  ASSERT_TRUE(history);
  ASSERT_TRUE(host_->PumpUntil([&] { return history->List().Count() > 0; }));
  ASSERT_TRUE(history->SaveHistory());
  auto savedEntries = [] {
    CHistoryList saved(CHistoryList::UserFile());
    return saved.Load(365, std::time(nullptr), CHistoryView::kMaxRows);
  };
  ASSERT_GT(savedEntries(), 0);

  const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, ClearHistoryInOptions);
  ASSERT_NE(timer, 0u);
  frame_->SendMessage(WM_COMMAND, 871);
  ::KillTimer(nullptr, timer);
  EXPECT_FALSE(HasScriptedAnswer()) << "the question was not asked";
  EXPECT_EQ(history->List().Count(), 0);
  EXPECT_EQ(history->GetListCtrl().GetItemCount(), 0);
  EXPECT_EQ(savedEntries(), 0);
}

// "?" then terms: the stored default engine's form carries the terms to its server as typed.
TEST_F(FrameDialogsTest, AQuestionMarkSearchReachesTheServerByteForByte) {
  zelora::test::html::LocalServer server;
  ASSERT_TRUE(StoreDefaultEngine(server, "Local", "<INPUT type='hidden' name='h' value='1'>"));
  frame_->HandleAddressText(CString("?O'Brien <b>&"), true);
  ASSERT_TRUE(host_->PumpUntil([&] { return !server.RequestsFor("/echo").empty(); }));
  const auto got = server.RequestsFor("/echo");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].query, "q=O%27Brien+%3Cb%3E%26&h=1");
}

// An imported definition holding a SCRIPT is not run: its box is shown and nothing is searched.
TEST_F(FrameDialogsTest, AnEngineHoldingAScriptIsRefused) {
  zelora::test::html::LocalServer server;
  ASSERT_TRUE(StoreDefaultEngine(server, "Imported", "<SCRIPT>steal()</SCRIPT>"));
  PushScriptedAnswer(IDOK);
  frame_->HandleAddressText(CString("?terms"), true);
  EXPECT_FALSE(HasScriptedAnswer()) << "no box";
  host_->Pump(500);
  EXPECT_TRUE(server.RequestsFor("/echo").empty());
  RegDeleteTreeA(HKEY_CURRENT_USER, CSearchEngineRegistry::kKey);
}

}  // namespace
