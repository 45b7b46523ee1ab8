// The browser dialogs opened from the frame's commands, and "?" in the address box: each command opens its
// dialog (cancelled by a scripted answer), the options dialog's Clear History empties the saved history, Add to
// Favorites writes the page's shortcut into the folder chosen and replaces a favourite only when the user says
// so, a search typed after "?" reaches the engine's server byte for byte, and a stored engine holding a SCRIPT
// is refused with its box.
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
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
#include "com/variant.h"
#include "html/browser.h"
#include "mfc/App.h"
#include "speech_services/settings/Settings.h"
#include "win/registry.h"
#include "win/text.h"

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

// The shown window that holds both controls, or null.
HWND DialogWith(int first, int second) {
  struct Find {
    int first, second;
    HWND found;
  } find{first, second, nullptr};
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* f = reinterpret_cast<Find*>(data);
        if (!::IsWindowVisible(window) || !::GetDlgItem(window, f->first) || !::GetDlgItem(window, f->second)) return TRUE;
        f->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

// Thread timers of the add-favourite dialog (name 405, folder list 406): OK into the second folder of the list;
// Cancel.
void CALLBACK AddFavoriteIntoSecondFolder(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = DialogWith(405, 406);
  if (!dialog) return;
  ::KillTimer(nullptr, timer);
  ::SendMessageA(::GetDlgItem(dialog, 406), CB_SETCURSEL, 1, 0);
  ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
}
void CALLBACK CancelAddFavorite(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = DialogWith(405, 406);
  if (!dialog) return;
  ::KillTimer(nullptr, timer);
  ::SendMessageA(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
}

// Thread timer of the Internet options dialog (home page 407, cookies 411, scripts 415, text size 416): a new home
// page, the cookies deleted, the scripts turned off, the largest text, OK.
void CALLBACK SetInternetOptions(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = DialogWith(407, 416);
  if (!dialog) return;
  ::KillTimer(nullptr, timer);
  ::SetWindowTextA(::GetDlgItem(dialog, 407), " http://home.example/ ");
  PushScriptedAnswer(IDOK);  // the box that says the cookies are gone
  ::SendMessageA(::GetDlgItem(dialog, 411), BM_CLICK, 0, 0);
  ::SendMessageA(::GetDlgItem(dialog, 415), BM_CLICK, 0, 0);
  ::SendMessageA(::GetDlgItem(dialog, 416), CB_SETCURSEL, 0, 0);
  ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
}

// Thread timer of the Internet options dialog: the current page as the home page, OK.
void CALLBACK UseCurrentPage(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = DialogWith(407, 408);
  if (!dialog) return;
  ::KillTimer(nullptr, timer);
  ::SendMessageA(::GetDlgItem(dialog, 408), BM_CLICK, 0, 0);
  ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
}

std::string ReadText(const std::string& path) {
  std::ostringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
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
      {935, "add favorite", elements},    {873, "internet options", elements},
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

// Add to Favorites: the page's title names the shortcut, which goes into the folder chosen; a favourite of that
// name stays unless the user answers Yes to replacing it (No goes back to the dialog).
TEST_F(FrameDialogsTest, AddToFavoritesAsksBeforeReplacingAFavorite) {
  const std::string folder = zelora::test::TempDir("favorites");
  ASSERT_EQ(mkdir((folder + "/Travel").c_str(), 0700), 0);
  std::snprintf(frame_->favoritesFolder_, sizeof frame_->favoritesFolder_, "%s", folder.c_str());
  host_->Navigate(zelora::test::FrameHost::PageUrl("html/elements.html"));
  ASSERT_TRUE(host_->PumpUntil([&] { return Loaded("elements.html"); }));
  const std::string address = std::string(host_->Graphics()->GetLocationURL());
  const std::string name = std::string(host_->Graphics()->GetLocationName()) + ".url";

  ::SetTimer(nullptr, 0, 50, AddFavoriteIntoSecondFolder);
  frame_->SendMessage(WM_COMMAND, 935);
  EXPECT_NE(ReadText(folder + "/Travel/" + name).find("URL=" + address), std::string::npos);

  std::ofstream(folder + "/" + name) << "[InternetShortcut]\r\nURL=http://kept.example/\r\n";
  PushScriptedAnswer(IDOK);
  PushScriptedAnswer(IDNO);
  ::SetTimer(nullptr, 0, 200, CancelAddFavorite);
  frame_->SendMessage(WM_COMMAND, 935);
  EXPECT_NE(ReadText(folder + "/" + name).find("URL=http://kept.example/"), std::string::npos);

  PushScriptedAnswer(IDOK);
  PushScriptedAnswer(IDYES);
  frame_->SendMessage(WM_COMMAND, 935);
  EXPECT_NE(ReadText(folder + "/" + name).find("URL=" + address), std::string::npos);
  EXPECT_FALSE(HasScriptedAnswer());
}

// Internet Options write the browser control's settings and apply the text size chosen (to the page's zoom and the
// text pane's sizes).
TEST_F(FrameDialogsTest, InternetOptionsTakeEffect) {
  const zelora::html::InternetOptions before = zelora::html::ReadInternetOptions();
  ASSERT_TRUE(before.runScripts);
  ::SetTimer(nullptr, 0, 50, SetInternetOptions);
  frame_->SendMessage(WM_COMMAND, 873);
  const zelora::html::InternetOptions after = zelora::html::ReadInternetOptions();
  EXPECT_EQ(after.homePage, u"http://home.example/");
  EXPECT_FALSE(after.runScripts);
  EXPECT_FALSE(after.proxyOn);
  EXPECT_EQ(frame_->GetSettings()->GetInt(IntSetting::kNormalSize), 24);
  zelora::com::ComVariant zoom;
  ASSERT_EQ(host_->Graphics()->ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, zoom.Out()), S_OK);
  EXPECT_EQ(zoom.lVal, 4);
  EXPECT_FALSE(HasScriptedAnswer());
  ASSERT_TRUE(zelora::html::WriteInternetOptions(before));
  frame_->SendMessage(WM_COMMAND, 839);
}

// The current page taken as the home page, opened with a password in its address, is kept without it.
TEST_F(FrameDialogsTest, TheCurrentPageAsHomePageKeepsNoPassword) {
  const zelora::html::InternetOptions before = zelora::html::ReadInternetOptions();
  zelora::test::html::LocalServer server;
  const std::u16string plain = server.PageUrl("<p>Inbox</p>");
  std::u16string page = plain;
  page.insert(page.find(u"//") + 2, u"ann:s3cret@");
  const std::string opened = zelora::win::WideToUtf8(page);
  host_->Navigate(opened);
  ASSERT_TRUE(host_->PumpUntil([&] { return host_->Graphics()->GetLocationURL().Str() == opened; }));
  ::SetTimer(nullptr, 0, 50, UseCurrentPage);
  frame_->SendMessage(WM_COMMAND, 873);
  std::u16string kept = plain;
  kept.insert(kept.find(u"//") + 2, u"ann@");
  EXPECT_EQ(zelora::html::ReadInternetOptions().homePage, kept);
  ASSERT_TRUE(zelora::html::WriteInternetOptions(before));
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
