// alert, confirm and prompt of a page's script: asked of the control's window, their answers go back to the
// script; one dialog at a time, with the page's timers and the control's loads waiting meanwhile and the
// waiting time not counted against the script's limits; no dialog while the page is left, and none after a
// run of them one right after another.
#include <chrono>
#include <thread>

#include "testsupport/BrowserTestSupport.h"
#include "win/user.h"

namespace {

using namespace zelora::test::html;
using zelora::html::PageDialog;
using zelora::html::ScriptRecord;

uint64_t gNow = 1000;
uint64_t TestNow() { return gNow; }

struct Asked {
  PageDialog kind;
  std::u16string text;
  std::u16string start;  // prompt's starting answer
  bool operator==(const Asked&) const = default;
};

// A control whose window answers the page's dialogs with `ok` (and `typed` for prompt), the first one after
// `during` ran.
class PageDialogs : public ::testing::Test {
 protected:
  void Open(const char* page, const zelora::html::BrowserOptions& options = TestOptions()) {
    b = NewBrowser(options);
    zelora::html::BrowserUi ui;
    ui.pageDialog = [this](PageDialog kind, const std::u16string& text, std::u16string* answer) {
      asked.push_back({kind, text, answer ? *answer : u""});
      if (during) std::exchange(during, nullptr)();  // once
      if (answer && ok) *answer = typed;
      return ok;
    };
    ASSERT_EQ(zelora::html::SetBrowserUi(b.Get(), ui), S_OK);
    ASSERT_TRUE(Go(b.Get(), FileUrl(page)));
  }
  HRESULT Exec(const char16_t* code) {
    ComPtr<IHTMLWindow2> window;
    Doc(b.Get())->get_parentWindow(window.Out());
    ComVariant result;
    return window->execScript(ComBstr(code), ComBstr(u"JavaScript"), result.Out());
  }
  std::u16string Text(const char16_t* id) { return Get(ElementIn(b.Get(), id).Get(), &IHTMLElement::get_innerText); }
  size_t Limits() {
    std::vector<ScriptRecord> records;
    zelora::html::GetScriptRecords(b.Get(), &records);
    size_t n = 0;
    for (const auto& r : records) n += r.kind == ScriptRecord::Kind::kLimit;
    return n;
  }

  ComPtr<IWebBrowser2> b;
  std::vector<Asked> asked;
  bool ok = true;
  std::u16string typed;
  std::function<void()> during;
};

TEST_F(PageDialogs, TheAnswersGoBackToTheScript) {
  zelora::win::user::SetClockForTesting(TestNow);
  const struct {
    bool ok;
    const char16_t* answers;
  } cases[] = {{true, u"Kept true, name Alice."}, {false, u"Kept false, name null."}};
  for (const auto& c : cases) {
    Open("trial/dialogs.html");
    ok = c.ok;
    typed = u"Alice";
    asked.clear();
    ASSERT_EQ(ElementIn(b.Get(), u"ask")->click(), S_OK);
    EXPECT_EQ(Text(u"answers"), c.answers);
    const std::u16string thanks = c.ok ? u"Thank you Alice" : u"Thank you null";
    EXPECT_EQ(asked, (std::vector<Asked>{{PageDialog::kConfirm, u"Keep the answers?", u""},
                                         {PageDialog::kPrompt, u"Your name?", u"Guest"},
                                         {PageDialog::kAlert, thanks, u""}}));
  }
  // A text longer than a dialog takes is cut (asked for a while after the dialogs before).
  gNow += zelora::html::kPageDialogRunGapMs;
  asked.clear();
  ASSERT_EQ(Exec(u"alert(new Array(10001).join('x'))"), S_OK);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text.size(), zelora::html::kPageDialogTextMax);
  zelora::win::user::SetClockForTesting(nullptr);
}

TEST_F(PageDialogs, WhileOneIsOpenThePageWaits) {
  zelora::win::user::SetClockForTesting(TestNow);
  Open("trial/dialogs.html");
  // The page's timer comes due: it waits. Its script asks for another dialog: none is shown.
  bool nestedAsked = true;
  std::u16string titleDuring;
  during = [&] {
    gNow += 100;
    zelora::test::DispatchPending();
    titleDuring = Title(b.Get());
    const size_t before = asked.size();
    Exec(u"alert('nested')");
    nestedAsked = asked.size() > before;
  };
  ASSERT_EQ(Exec(u"setTimeout(function () { document.title = 'timer ran'; }, 50); alert('wait')"), S_OK);
  EXPECT_EQ(titleDuring, u"Page dialogs");
  EXPECT_FALSE(nestedAsked);
  gNow += 100;
  zelora::test::DispatchPending();
  EXPECT_EQ(Title(b.Get()), u"timer ran");
  // The load the page asked for arrives: it waits too.
  std::u16string addressDuring;
  during = [&] {
    zelora::html::PumpBrowser(b.Get(), 300);
    addressDuring = Location(b.Get());
  };
  ASSERT_EQ(Exec(u"location = 'second.html'; alert('leaving')"), S_OK);
  EXPECT_EQ(addressDuring, FileUrl("trial/dialogs.html"));
  EXPECT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Location(b.Get()), FileUrl("trial/second.html"));
  zelora::win::user::SetClockForTesting(nullptr);
}

TEST_F(PageDialogs, TheUsersTimeIsNotTheScripts) {
  zelora::html::BrowserOptions options = TestOptions();
  options.scriptEntryMs = 200;
  Open("trial/dialogs.html", options);
  during = [] { std::this_thread::sleep_for(std::chrono::milliseconds(400)); };
  const size_t limits = Limits();
  EXPECT_EQ(Exec(u"alert('slow reader'); document.title = 'went on'"), S_OK);
  EXPECT_EQ(Title(b.Get()), u"went on");
  EXPECT_EQ(Limits(), limits);
}

TEST_F(PageDialogs, NoneWhileThePageIsLeftAndNoneAfterARunOfThem) {
  // Its onunload alerts.
  Open("windowhandlers.html");
  ASSERT_TRUE(Go(b.Get(), FileUrl("second.html")));
  EXPECT_TRUE(asked.empty());
  // Its onload alerts without end: the first few are shown, then none; the page loads and keeps no dialog.
  Open("trial/loop.html");
  EXPECT_EQ(asked.size(), static_cast<size_t>(zelora::html::kPageDialogsInARun));
  EXPECT_EQ(Title(b.Get()), u"Looping alerts");
  EXPECT_GE(Limits(), 1u);
  ASSERT_EQ(Exec(u"alert('later')"), S_OK);
  EXPECT_EQ(asked.size(), static_cast<size_t>(zelora::html::kPageDialogsInARun));
  // Another page may again.
  ASSERT_TRUE(Go(b.Get(), FileUrl("trial/dialogs.html")));
  ASSERT_EQ(Exec(u"alert('a new page')"), S_OK);
  EXPECT_EQ(asked.back().text, u"a new page");
}

}  // namespace
