// The main frame's address box, navigation and edit commands: the PDF address rule, the selection spoken in
// part, and the commands on a frame with its panes and a local page.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <utility>

#include "FrameCommands.h"
#include "browser/reader/PageSummary.h"
#include "browser/reader/TextView.h"
#include "browser/shell/history/HistoryView.h"
#include "browser/shell/search/SearchEngineRegistry.h"
#include "browser/shell/frame/StatusView.h"
#include "browser/shell/frame/TypedAddress.h"
#include "html/browser.h"
#include "mfc/App.h"

namespace {

// Enter with PDF conversion on: which typed texts are converted, and from which address.
TEST(NavigationTest, PdfConversionAddress) {
  const struct {
    const char* typed;
    const char* converted;  // "" when the text is navigated to as typed
  } kCases[] = {
      {"example.com/docs/paper.pdf ", "http://example.com/docs/paper.pdf"},  // blank dropped, scheme added
      {"example.com/PAPER.PDF", "http://example.com/PAPER.PDF"},
      {"HTTPS://example.com/a.Pdf", "HTTPS://example.com/a.Pdf"},  // a scheme of its own is kept
      {"http://example.com/a.pdf  ", "http://example.com/a.pdf"},
      {"ftp://example.com/a.pdf", "ftp://example.com/a.pdf"},
      {"file:///home/user/a.pdf", "file:///home/user/a.pdf"},
      {"httpbin.org/a.pdf", "http://httpbin.org/a.pdf"},  // a host that merely begins with "http"
      {"~/papers/a.pdf", "~/papers/a.pdf"},                // a file's path gets no scheme
      {"C:\\papers\\a.pdf", "C:\\papers\\a.pdf"},
      {"./a.pdf", "./a.pdf"},
      {"example.com/a.pdf.html", ""},
      {"example.com/a.pdf\t", ""},  // only blanks are trailing
      {"pdf", ""},
      {"", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(std::string(CMainFrame::PdfConversionAddress(CString(c.typed)).GetString()), c.converted) << c.typed;
  }
}

// What a typed text names on this computer: paths from the root, the home and the start folder are files;
// addresses, searches and blank texts are not.
TEST(NavigationTest, TypedLocalPaths) {
  const std::string root = zelora::test::TempDir("typed");
  const std::string start = root + "/start", home = root + "/home";
  ASSERT_EQ(mkdir(start.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
  std::ofstream(start + "/page.html") << "<p>x</p>";
  const std::string page = start + "/page.html";
  const struct {
    std::string typed;
    std::string path;  // "" when the text is no local path
  } kCases[] = {
      {page, page},                                // an existing file from the root
      {page + "  ", page},                         // trailing blanks are not part of it
      {root + "/missing.html", root + "/missing.html"},  // under an existing folder: opened, its absence reported
      {"/home", ""},                               // a word after "/": a search of the page
      {"/and/or", ""},                             // no such folder: a search too
      {"~/notes/a.html", home + "/notes/a.html"},
      {"~", home},
      {"page.html", start + "/page.html"},         // from the start folder, not the program folder
      {"../start/page.html", start + "/../start/page.html"},
      {"http://example.com/a.html", ""},
      {"file:///tmp/a.html", ""},
      {"?weather", ""},
      {"C:\\docs\\a.html", ""},                  // a drive names no folder here
      {"  ", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(CTypedAddress::LocalPath(c.typed, start, home), c.path) << c.typed;
}

// A link's address shown and said without the user name and password before its host.
TEST(NavigationTest, ShownLinkAddress) {
  const std::pair<const char*, const char*> kCases[] = {
      {"http://www.bank.example@evil.example/login", "http://evil.example/login"},
      {"https://ann:secret@host.example:8080/a?b=c@d", "https://host.example:8080/a?b=c@d"},
      {"http://a@b@host.example", "http://host.example"},
      {"http://host.example/a@b", "http://host.example/a@b"},
      {"mailto:ann@host.example", "mailto:ann@host.example"},
      {"javascript:go('http://x@y/')", "javascript:go('http://x@y/')"},
  };
  for (const auto& [address, shown] : kCases) {
    EXPECT_EQ(std::string(CMainFrame::ShownLinkAddress(CString(address)).GetString()), shown) << address;
  }
}

// The selection spoken in part: its length, head and tail.
TEST(NavigationTest, SplitSelection) {
  const struct {
    const char* text;
    int unit;
    const char* delimiters;
    int count;
    const char* head;
    const char* tail;
  } kCases[] = {
      // The head ends before the last delimiter among the first characters; the tail starts at the first word
      // start among the last ones.
      {"one two three four five six", 9, " ", 27, "one two", "five six"},
      {"one two three four five six", 8, " ", 27, "one two", "six"},
      // Without any delimiter: the first and the last `unit` characters.
      {"abcdefghijkl", 4, " ", 12, "abcd", "ijkl"},
      // A delimiter first in the head leaves it empty; delimiters at the end leave the tail whole.
      {" bcdefghijk.", 4, " .", 12, "", "ijk."},
      // Every delimiter of the set counts; the word start is the first one.
      {"a,b;cdefgh;i,j", 5, ",;", 14, "a,b", "i,j"},
  };
  for (const auto& c : kCases) {
    std::string head, tail;
    EXPECT_EQ(CMainFrame::SplitSelection(c.text, c.unit, c.delimiters, &head, &tail), c.count) << c.text;
    EXPECT_EQ(head, c.head) << c.text << " / " << c.unit;
    EXPECT_EQ(tail, c.tail) << c.text << " / " << c.unit;
  }
}

using zelora::test::Text;

class NavigationCommands : public zelora::test::FrameCommandTest {
 protected:
  void SetUp() override {
    FrameCommandTest::SetUp();
    if (HasFailure()) return;
    frame->objectMode_ = false;
    frame->addressEditing_ = false;
  }

  void Type(const char* text) {
    CEdit* edit = frame->GetAddressBox().GetEditCtrl();
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText(text);
  }
  std::string Location() {
    CGraphicsView* view = frame->GetGraphicsView();
    return view ? std::string(view->GetLocationURL().GetString()) : std::string();
  }
  CTextView* TextView() { return frame->GetTextView(); }
  // Fills the text view and selects `length` characters from the start (-1: all).
  void Select(const char* text, int length) {
    TextView()->GetRichEditCtrl().SetWindowText(text);
    TextView()->GetRichEditCtrl().SetSel(0, length);
  }
};

// Enter in the address box: "/" searches the page, "?" the web, anything else is navigated to as typed.
TEST_F(NavigationCommands, AddressBoxEnter) {
  Load("plain.html");
  settings->SetBool(BoolSetting::kConvertPdfToHtml, 0);
  // No search engine is stored: a web search has nothing to go to (the search itself is tested with the dialogs).
  RegDeleteTreeA(HKEY_CURRENT_USER, CSearchEngineRegistry::kKey);
  const struct {
    const char* typed;
    const char* terms;  // STRING 33 afterwards
    bool dialog;        // "/" and "?" alone open the search dialog, which takes a scripted Cancel
    int errors;
  } kCases[] = {
      {"/nothing", "nothing", false, 0},
      {"/", "before", true, 0},
      {"?", "before", true, 0},
      {"?weather today", "before", false, 1},  // no engine: the error sound, the terms stay where they were
  };
  for (const auto& c : kCases) {
    settings->SetString(StringSetting::kSearchText, "before");
    Clear();
    int stale = 0;
    while (zelora::mfc::TakeScriptedAnswer(&stale)) {
    }
    if (c.dialog) zelora::mfc::PushScriptedAnswer(IDCANCEL);
    Type(c.typed);
    frame->SendMessage(WM_COMMAND, IDOK);
    if (c.dialog) {
      EXPECT_TRUE(host_->PumpUntil([] { return !zelora::mfc::HasScriptedAnswer(); })) << c.typed << ": no dialog";
    }
    EXPECT_EQ(settings->GetString(StringSetting::kSearchText), c.terms) << c.typed;
    EXPECT_EQ(ErrorSounds(), c.errors) << c.typed;
    EXPECT_FALSE(frame->addressEditing_);
  }
  // A file named by its path from the root opens, as Open's Browse... gives it too.
  const std::string plain = zelora::test::Fixture("shell/commands/frames.html");
  Type(plain.c_str());
  frame->SendMessage(WM_COMMAND, IDOK);
  EXPECT_TRUE(host_->PumpUntil([&] { return Location().find("frames.html") != std::string::npos; })) << Location();
  EXPECT_EQ(settings->GetString(StringSetting::kSearchText), "before");
  // A page's address with a trailing blank: navigated to.
  const std::string parts = zelora::test::FrameHost::PageUrl("shell/commands/parts.html");
  Type((parts + " ").c_str());
  frame->SendMessage(WM_COMMAND, IDOK);
  EXPECT_TRUE(host_->PumpUntil([&] { return Location().find("parts.html") != std::string::npos; }));
}

// Cut, copy and paste by the active pane, and in the address box.
TEST_F(NavigationCommands, EditCommandsByPane) {
  Load("plain.html");
  CView* history = static_cast<CView*>(frame->GetHistoryView());
  CView* status = static_cast<CView*>(frame->GetStatusView());
  CView* graphics = frame->GetGraphicsView();
  CView* text = frame->GetTextView();
  const struct {
    CView* pane;
    UINT command;
    UINT spoken;  // 0: refused with the error sound
  } kCases[] = {
      {history, 902, 0}, {history, 899, 0},    {history, 900, 0}, {status, 902, 0},
      {status, 899, 1119}, {status, 900, 0},   {graphics, 902, 0}, {graphics, 899, 1119},
      {graphics, 900, 0}, {text, 902, 0},      {text, 899, 1119},  {text, 900, 0},
  };
  for (const auto& c : kCases) {
    ASSERT_NE(c.pane, nullptr);
    frame->SetActiveView(c.pane);
    Clear();
    frame->SendMessage(WM_COMMAND, c.command);
    EXPECT_EQ(ErrorSounds(), c.spoken ? 0 : 1) << c.command;
    EXPECT_EQ(Speak().Last(), c.spoken ? Text(c.spoken) : std::string()) << c.command;
  }
  // While the address is edited the box itself cuts, copies and pastes, silently.
  frame->addressEditing_ = true;
  for (UINT command : {902u, 899u, 900u}) {
    Clear();
    frame->SendMessage(WM_COMMAND, command);
    EXPECT_EQ(ErrorSounds(), 0) << command;
    EXPECT_TRUE(Speak().Texts().empty()) << command;
  }
  frame->addressEditing_ = false;
}

TEST_F(NavigationCommands, SelectAllByPane) {
  Load("plain.html");
  frame->SetActiveView(static_cast<CView*>(frame->GetHistoryView()));
  frame->SendMessage(WM_COMMAND, 932);
  EXPECT_EQ(ErrorSounds(), 1);
  frame->SetActiveView(static_cast<CView*>(frame->GetStatusView()));
  Clear();
  frame->SendMessage(WM_COMMAND, 932);
  EXPECT_EQ(ErrorSounds(), 0);
  EXPECT_EQ(Speak().Last(), Text(1105));
  frame->objectMode_ = true;
  Clear();
  frame->SendMessage(WM_COMMAND, 932);
  EXPECT_EQ(ErrorSounds(), 1);
  EXPECT_TRUE(Speak().Texts().empty());
}

// The selection is spoken whole below three times INT 79 characters, in part from there on; without a
// selection the command is refused, mark or no mark.
TEST_F(NavigationCommands, SpeakSelection) {
  settings->SetInt(IntSetting::kSelectionSummaryUnit, 4);
  settings->SetString(StringSetting::kWordDelimiters, " ");
  const struct {
    const char* text;
    int length;
    std::vector<std::string> spoken;
  } kCases[] = {
      {"abcdefghijk", -1, {Text(1142), "abcdefghijk"}},
      {"abc defg hij", -1, {Text(1175, {"12", "abc"}), Text(1176, {"hij"})}},
      {"abc defg hij", 0, {}},
  };
  for (const auto& c : kCases) {
    Select(c.text, c.length);
    frame->markSet_ = true;
    Clear();
    frame->SendMessage(WM_COMMAND, 933);
    EXPECT_EQ(Speak().Texts(), c.spoken) << c.text;
    EXPECT_EQ(ErrorSounds(), c.spoken.empty() ? 1 : 0) << c.text;
  }
  // A selection without a mark is spoken too.
  Select("abc", -1);
  frame->markSet_ = false;
  Clear();
  frame->SendMessage(WM_COMMAND, 933);
  EXPECT_EQ(Speak().Texts(), (std::vector<std::string>{Text(1142), "abc"}));
}

TEST_F(NavigationCommands, ReadingMark) {
  Load("plain.html");
  frame->markSet_ = false;
  frame->SendMessage(WM_COMMAND, 917);  // no mark yet
  EXPECT_EQ(ErrorSounds(), 1);
  Clear();
  frame->SendMessage(WM_COMMAND, 916);
  EXPECT_TRUE(frame->markSet_);
  EXPECT_EQ(Show().Last(), Text(918));
  // A new document forgets the mark.
  frame->SetAddressText("file:///elsewhere.html");
  EXPECT_FALSE(frame->markSet_);
  EXPECT_EQ(std::string(frame->GetAddressText().GetString()), "file:///elsewhere.html");
  // A page loaded with a user name and password in its address: the box, read aloud, shows neither.
  frame->SetAddressText("https://ann:s3cret@mail.example/inbox");
  EXPECT_EQ(std::string(frame->GetAddressText().GetString()), "https://mail.example/inbox");
  frame->SetAddressText("file:///elsewhere.html");
  frame->objectMode_ = true;
  Clear();
  frame->SendMessage(WM_COMMAND, 916);
  EXPECT_FALSE(frame->markSet_);
  EXPECT_EQ(ErrorSounds(), 1);
}

// Find again without terms opens the find dialog; in object mode it is refused.
TEST_F(NavigationCommands, FindAgain) {
  Load("plain.html");
  for (UINT command : {929u, 930u, 931u}) {
    // No terms yet: the search dialog opens (and takes a scripted Cancel).
    settings->SetString(StringSetting::kSearchText, "");
    Clear();
    zelora::mfc::PushScriptedAnswer(IDCANCEL);
    frame->SendMessage(WM_COMMAND, command);
    EXPECT_TRUE(host_->PumpUntil([] { return !zelora::mfc::HasScriptedAnswer(); })) << command << ": no dialog";
    EXPECT_EQ(ErrorSounds(), 0) << command;
    settings->SetString(StringSetting::kSearchText, "text");
    frame->objectMode_ = true;
    Clear();
    frame->SendMessage(WM_COMMAND, command);
    EXPECT_EQ(ErrorSounds(), 1) << command;
    frame->objectMode_ = false;
  }
}

// Frames read as one page: the summary adds the frames' counts and keeps the current frame.
TEST_F(NavigationCommands, PageSummaryOverFrames) {
  Load("frames.html", 2);
  CPageSummary summary;
  settings->SetBool(BoolSetting::kFramesAsOnePage, 0);
  frame->GetPageSummary(&summary);
  EXPECT_EQ(summary.Links, 1);  // the current frame's own
  EXPECT_EQ(summary.Headers, 1);
  for (LONG current : {0L, 1L}) {
    ASSERT_EQ(browser->put_CurrentFrame(current), S_OK);
    settings->SetBool(BoolSetting::kFramesAsOnePage, 1);
    frame->GetPageSummary(&summary);
    settings->SetBool(BoolSetting::kFramesAsOnePage, 0);
    EXPECT_EQ(summary.Links, 2);
    EXPECT_EQ(summary.Tables, 2);
    LONG after = -1;
    browser->get_CurrentFrame(&after);
    EXPECT_EQ(after, current);
  }
}

}  // namespace
