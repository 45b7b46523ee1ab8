// The browser dialogs opened from the frame's commands, and "?" in the address box: each command opens its
// dialog (cancelled by a scripted answer), a search typed after "?" reaches the engine's server byte for byte,
// and a stored engine holding a SCRIPT is refused with its box.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FrameHost.h"
#include "LocalServer.h"
#include "browser/shell/GraphicsView.h"
#include "browser/shell/MainFrame.h"
#include "browser/shell/SearchEngineRegistry.h"
#include "mfc/App.h"
#include "speech_services/Settings.h"
#include "win/registry.h"

namespace {

using zelora::mfc::HasScriptedAnswer;
using zelora::mfc::PushScriptedAnswer;
using zelora::mfc::TakeScriptedAnswer;

std::string EngineDefinition(const std::string& title, const std::string& action, const std::string& further) {
  return title + "\n" + action + "\nget\napplication/x-www-form-urlencoded\n<INPUT type='text' value='\n' name='q'>\n" +
         further;
}

class FrameDialogsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { host_ = new zelora::test::FrameHost(); }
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

// Each command's dialog opens and takes the scripted Cancel; a cancelled dialog changes no setting.
TEST_F(FrameDialogsTest, EachCommandOpensItsDialog) {
  host_->Navigate(zelora::test::FrameHost::PageUrl("html/elements.html"));
  ASSERT_TRUE(host_->PumpUntil([&] { return Loaded("elements.html"); }));
  host_->Pump(300);
  struct Case {
    UINT command;
    const char* name;
  };
  const Case cases[] = {
      {869, "speech settings"}, {871, "options"},      {872, "reading options"}, {912, "search"},
      {926, "search engines"},  {996, "toolbar"},      {1737, "animation"},      {854, "links list"},
      {997, "access keys list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int mode = frame_->GetSettings()->GetInt(3);
    PushScriptedAnswer(IDCANCEL);
    frame_->SendMessage(WM_COMMAND, c.command);
    // The element lists open once the reader has gathered the page's entries.
    EXPECT_TRUE(host_->PumpUntil([] { return !HasScriptedAnswer(); })) << "no dialog took the answer";
    int left = 0;
    while (TakeScriptedAnswer(&left)) {
    }
    EXPECT_EQ(frame_->GetSettings()->GetInt(3), mode);
    host_->Pump(50);
  }
}

// "?" then terms: the stored default engine's form carries the terms to its server as typed.
TEST_F(FrameDialogsTest, AQuestionMarkSearchReachesTheServerByteForByte) {
  setenv("no_proxy", "127.0.0.1", 1);
  zelora::test::html::LocalServer server;
  const std::u16string echo = server.Url("/echo");
  RegDeleteTreeA(HKEY_CURRENT_USER, CSearchEngineRegistry::kKey);
  ASSERT_TRUE(CSearchEngineRegistry::WriteEntry(
      "Default", "Local",
      EngineDefinition("Local", std::string(echo.begin(), echo.end()), "<INPUT type='hidden' name='h' value='1'>")));
  frame_->HandleAddressText(CString("?O'Brien <b>&"), true);
  ASSERT_TRUE(host_->PumpUntil([&] { return !server.RequestsFor("/echo").empty(); }));
  const auto got = server.RequestsFor("/echo");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].query, "q=O%27Brien+%3Cb%3E%26&h=1");
}

// An imported definition holding a SCRIPT is not run: its box is shown and nothing is searched.
TEST_F(FrameDialogsTest, AnEngineHoldingAScriptIsRefused) {
  setenv("no_proxy", "127.0.0.1", 1);
  zelora::test::html::LocalServer server;
  const std::u16string echo = server.Url("/echo");
  RegDeleteTreeA(HKEY_CURRENT_USER, CSearchEngineRegistry::kKey);
  ASSERT_TRUE(CSearchEngineRegistry::WriteEntry(
      "Default", "Imported",
      EngineDefinition("Imported", std::string(echo.begin(), echo.end()), "<SCRIPT>steal()</SCRIPT>")));
  PushScriptedAnswer(IDOK);
  frame_->HandleAddressText(CString("?terms"), true);
  EXPECT_FALSE(HasScriptedAnswer()) << "no box";
  host_->Pump(500);
  EXPECT_TRUE(server.RequestsFor("/echo").empty());
  RegDeleteTreeA(HKEY_CURRENT_USER, CSearchEngineRegistry::kKey);
}

}  // namespace
