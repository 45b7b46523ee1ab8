// The text view's commands over a small view of page lines: reading a range and the caret-mode lines, the help
// pages, storing the page's form as a search engine, printing, saving, the selection and the mouse. The
// program's code page is the browser's, UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "browser/reader/Announcer.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageReader.h"
#include "browser/reader/TextView.h"
#include "mfc/App.h"
#include "mfc/CommonDialogs.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "testsupport/Support.h"
#include "win/registry.h"
#include "win/text.h"
#include "testsupport/ReaderDoubles.h"
#include "testsupport/FakeFormSubmission.h"
#include "testsupport/QtApp.h"
#include "zelres/StringIds.h"

// After the component's headers: Qt's keywords are macros.
#include <QApplication>

ZELORA_PROGRAM_CODE_PAGE_UTF8;

namespace {

using zelora::test::StartQt;

using zelora::com::ComPtr;
using zelora::test::Calls;
using zelora::test::FakeFormSubmission;
using zelora::test::ClassAttributes;
using zelora::test::RecordingFrame;
using zelora::test::RecordingGraphicsView;
using zelora::test::RecordingOutput;

// The component as the commands use it: records the mark, collections, jumps, selections and events; a request
// may fail with a component error raised to the reader first.
class CommandsBrowser : public zelora::test::FakeBrowser {
 public:
  CPageReader* reader = nullptr;
  int requestError = 0;  // raised and failed with, when not 0
  ComPtr<FakeFormSubmission> form;

  HRESULT Request(const std::string& what) {
    calls.push_back(what);
    if (!requestError) return S_OK;
    if (reader) reader->OnFireError(requestError);
    return E_FAIL;
  }
  STDMETHODIMP SetMark() override { return Request("mark"); }
  STDMETHODIMP CollectMarkAsync(LONG cookie) override { return Request("collect mark " + std::to_string(cookie)); }
  STDMETHODIMP CollectAllAsync(LONG cookie) override { return Request("collect all " + std::to_string(cookie)); }
  // Every jump fails with the end of the page.
  STDMETHODIMP RenderJump(DAXNAVDIRECTION d, DAXUNIT u, IDispatch**) override {
    calls.push_back("jump " + std::to_string(d) + " " + std::to_string(u));
    if (reader) reader->OnFireError(DAXERR_NAV_EndOfPage);
    return E_FAIL;
  }
  STDMETHODIMP ConfigureFormSubmission(IDispatch** out) override {
    *out = nullptr;
    if (!form) return E_FAIL;
    return form->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
  }
  STDMETHODIMP put_Selection(IDispatch*, LONG begin, IDispatch*, LONG end) override {
    calls.push_back("selection " + std::to_string(begin) + " " + std::to_string(end));
    return S_OK;
  }
  STDMETHODIMP put_ActivateableJSEvents(LONG mask) override {
    calls.push_back("events " + std::to_string(mask));
    return S_OK;
  }
};

struct LineSpec {
  std::u16string text;
  bool item = false;
  bool link = false;
  ELTCLASS cls = ELTCLASS_DEFAULT;
};

class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    StartQt();
    settings.SetString(StringSetting::kProgramFolder, "/zel/");
    settings.SetInt(IntSetting::kReadingMode, 1);
    browser = zelora::com::Make<CommandsBrowser>();
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 300,
                              nullptr, nullptr));
    view = new CTextView;
    ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 880, 280), &host, AFX_IDW_PANE_FIRST));
    reader = std::make_unique<CPageReader>(&frame, &graphics, view, &announcer, &settings, &cursor, browser.Get());
    browser->reader = reader.get();
    frame.parts = ReaderParts{&settings, browser.Get(), reader.get(), &cursor, &announcer, nullptr, &graphics, nullptr};
    view->AttachFrame(&frame);
    cursor.SetTextView(view);
    cursor.AddObserver(view);
    cursor.AddObserver(&spoken);
    announcer.AddShowOutput(&shown);
    static_cast<CView*>(view)->OnInitialUpdate();
  }
  void TearDown() override {
    cursor.ReleaseDocument();
    reader.reset();
    if (IsWindow(host.m_hWnd)) host.DestroyWindow();
  }

  // Shows the lines as the reading cursor does (the cursor keeps the list).
  void Show(const std::vector<LineSpec>& specs) {
    auto* list = new CLineList;
    for (const LineSpec& s : specs) {
      ComPtr<IDispatch> node = zelora::com::Make<zelora::test::Node>();
      ComPtr<ClassAttributes> a = zelora::com::Make<ClassAttributes>();
      a->item = s.item;
      a->link = s.link;
      a->cls = s.cls;
      ComPtr<zelora::test::Packet> packet = zelora::com::Make<zelora::test::Packet>(s.text, 0, a.Get(), node.Get());
      list->Add(new CPacketLine(packet.Get(), 0));
      nodes.push_back(node);
    }
    cursor.SetLines(list);
    spoken.calls.clear();
    browser->calls.clear();
  }
  // What the cursor's outputs were last given to read: each line's visible text.
  std::string Read() const {
    for (auto c = spoken.calls.rbegin(); c != spoken.calls.rend(); ++c)
      if (c->rfind("set ", 0) == 0) return *c;
    return "(nothing)";
  }

  CSettings settings;
  ComPtr<CommandsBrowser> browser;
  RecordingFrame frame;
  RecordingGraphicsView graphics;
  CAnnouncer announcer;
  CLineCursor cursor;
  RecordingOutput spoken, shown;
  std::unique_ptr<CPageReader> reader;
  CWnd host;
  CTextView* view = nullptr;
  std::vector<ComPtr<IDispatch>> nodes;
};

// Three items: "Alpha beta" / "gamma delta" / "epsilon", each after a break but the first.
const std::vector<LineSpec> kThreeItems = {{u"Alpha beta", true}, {u"gamma delta", true}, {u"epsilon", true}};

}  // namespace

TEST_F(Commands, ReadRangeReadsTheCharactersOfTheRangeOverItsLines) {
  struct Case {
    int start, end, result;
    const char* read;
  } cases[] = {
      {0, 11, 0, "set 1:Alpha beta|1:|1:|"},         // a whole line; its break is not read
      {6, 17, 0, "set 1:beta|1:gamma|1:|"},          // over two lines; the closing blank is not read
      {23, 30, 0, "set 1:|1:|1:epsilon|"},           // to the end of the text
      {12, 15, 0, "set 1:|1:amm|1:|"},
      {0, 1, 0, "set 1:A|1:|1:|"},
      {5, 6, -1, "(nothing)"},                        // a lone blank: nothing
      {3, 3, -1, "(nothing)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "-" + std::to_string(c.end));
    Show(kThreeItems);
    ASSERT_EQ(view->GetShownText(), "Alpha beta\ngamma delta\nepsilon");
    EXPECT_EQ(view->ReadRange(c.start, c.end), c.result);
    EXPECT_EQ(Read(), c.read);
    EXPECT_EQ(browser->calls, c.result == 0 ? Calls{"style 2"} : Calls{});
  }
  view->Clear();
  EXPECT_EQ(view->ReadRange(0, 5), -1);  // no node entries
}

TEST_F(Commands, ReadRangeCountsACharacterPastAsciiAsOneByteOfTheLine) {
  ASSERT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
  Show({{u"a\u00a0bc \u65e5x", true}});
  ASSERT_EQ(cursor.GetLines()->GetAt(0)->GetText(), "a?bc ?x");
  EXPECT_EQ(view->ReadRange(2, 4), 0);
  EXPECT_EQ(Read(), "set 1:bc|");
  EXPECT_EQ(view->ReadRange(5, 7), 0);
  EXPECT_EQ(Read(), "set 1:?x|");
}

TEST_F(Commands, CaretModeLinesAndWordsReadTheControlsLines) {
  Show(kThreeItems);
  settings.SetString(StringSetting::kWordDelimiters, " ");
  CRichEditCtrl& edit = view->GetRichEditCtrl();
  edit.SetSel(2, 2);
  view->NextLine();
  EXPECT_EQ(Read(), "set 1:|1:gamma delta|1:|");
  edit.SetSel(13, 13);
  view->PreviousLine();
  EXPECT_EQ(Read(), "set 1:Alpha beta|1:|1:|");
  edit.SetSel(13, 13);
  view->FirstWordOfLine();
  EXPECT_EQ(Read(), "set 1:|1:gamma|1:|");
  edit.SetSel(13, 13);
  view->LastWordOfLine();
  EXPECT_EQ(Read(), "set 1:|1:delta|1:|");
  // On the last line the next line is the component's next item.
  spoken.calls.clear();
  browser->calls.clear();
  edit.SetSel(25, 25);
  view->NextLine();
  ASSERT_FALSE(browser->calls.empty());
  EXPECT_EQ(browser->calls.back(), "jump " + std::to_string(DAXNAV_NEXT) + " " + std::to_string(DAXUNIT_ITEM));
  EXPECT_EQ(Read(), "(nothing)");
}

TEST_F(Commands, HelpKeysOpenTheProgramFoldersPagesAtTheElementsTopic) {
  struct Case {
    ELTCLASS cls;
    bool link;
    const char* f1;
    const char* f2;
  } cases[] = {
      {ELTCLASS_DEFAULT, false, "zel4hlp.html#itemrm", "zel4test.html#itemrm"},
      {ELTCLASS_DEFAULT, true, "zel4hlp.html#linkrm", "zel4test.html#altattr"},
      {ELTCLASS_Heading, true, "zel4hlp.html#linkrm", "zel4test.html#miscset"},
      {ELTCLASS_Heading, false, "zel4hlp.html#headrm", "zel4test.html#miscset"},
      {ELTCLASS_LI, false, "zel4hlp.html#speechset", "zel4test.html#miscset"},
      {ELTCLASS_IMG, false, "zel4hlp.html#miscset", "zel4test.html#miscset"},
      {ELTCLASS_DT, true, "zel4hlp.html#linkrm", "zel4test.html#altattr"},
      {ELTCLASS_MAP, false, "zel4hlp.html#speclink", "zel4test.html#speclink"},
      {ELTCLASS_INPUT_Password, false, "zel4hlp.html#forms", "zel4test.html#forms"},
      {ELTCLASS_SELECT, false, "zel4hlp.html#select", "zel4test.html#select"},
      {ELTCLASS_TD, false, "zel4hlp.html#tablenavrm", "zel4test.html#tablenavrm"},
      {ELTCLASS_TEXTAREA, false, "zel4hlp.html#textfield", "zel4test.html#textfield"},
      {ELTCLASS_EmbededObject, false, "zel4hlp.html#unsupported", "zel4test.html#unsupported"},
      {ELTCLASS_BUTTON, false, "zel4hlp.html#submit", "zel4test.html#submit"},
      {ELTCLASS_UL, false, "zel4hlp.html", "zel4test.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cls) + (c.link ? " link" : ""));
    Show({{u"First", true}, {u"Last", false, c.link, c.cls}});
    graphics.calls.clear();
    view->OnKeyF1(false);
    view->OnKeyF1(true);
    EXPECT_EQ(graphics.calls, (Calls{std::string("navigate /zel/") + c.f1, std::string("navigate /zel/") + c.f2}));
    // The pages in the program folder hold the anchors.
    for (const std::string& target : {std::string(c.f1), std::string(c.f2)}) {
      const size_t hash = target.find('#');
      std::ifstream in(std::string(ZELORA_BUILD_PROGRAM_DIR "/") + target.substr(0, hash));
      std::stringstream page;
      page << in.rdbuf();
      ASSERT_FALSE(page.str().empty()) << target;
      if (hash != std::string::npos) {
        EXPECT_NE(page.str().find("id=\"" + target.substr(hash + 1) + "\""), std::string::npos) << target;
      }
    }
  }
}

namespace {

std::string RegText(const char* key, const char* value) {
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return "(no key)";
  char buffer[20100] = {};
  DWORD size = sizeof buffer - 1, type = 0;
  const LONG r = RegQueryValueExA(h, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(h);
  return r == ERROR_SUCCESS ? std::string(buffer) : "(none)";
}

constexpr const char* kEngines = "Software\\Orv\\Zelora 3.04\\Engines";

}  // namespace

TEST_F(Commands, StoringTheFormAsksFirstAndReusesTheEntryOfItsName) {
  RegDeleteTreeA(HKEY_CURRENT_USER, kEngines);  // without the engines the settings' installer wrote
  EXPECT_EQ(view->StoreFormAsSearchEngine(true), 0);  // no form on the page
  browser->form = zelora::com::Make<FakeFormSubmission>();
  browser->form->title = u"Harbour\tsearch";
  browser->form->definition = u"Harbour search\nhttp://h.example/s\nget\nenc\n<b>\n</b>\n";
  frame.confirmAnswer = false;
  EXPECT_EQ(view->StoreFormAsSearchEngine(true), 0);  // declined: nothing written
  EXPECT_EQ(RegText((std::string(kEngines) + "\\1").c_str(), nullptr), "(no key)");
  EXPECT_EQ(frame.calls.back(), "confirm " + FormatResText(LoadResString(StringId::kAskStoreEngine), {"Harboursearch"}));  // no tab

  frame.confirmAnswer = true;
  EXPECT_EQ(view->StoreFormAsSearchEngine(true), 1);
  browser->form->title = u"Other";
  EXPECT_EQ(view->StoreFormAsSearchEngine(true), 1);
  const std::string key1 = std::string(kEngines) + "\\1", key2 = std::string(kEngines) + "\\2";
  EXPECT_EQ(RegText(key1.c_str(), nullptr), "Harboursearch");
  EXPECT_EQ(RegText(key1.c_str(), "String"), "Harbour search\nhttp://h.example/s\nget\nenc\n<b>\n</b>\n");
  EXPECT_EQ(RegText(key2.c_str(), nullptr), "Other");
  EXPECT_EQ(RegText(kEngines, nullptr), "2");
  EXPECT_EQ(RegText((std::string(kEngines) + "\\Default").c_str(), nullptr), "Other");

  // The same form again: a second question, then its own entry is replaced.
  browser->form->title = u"Harboursearch";
  browser->form->definition = u"Harbour search\nhttp://h.example/new\nget\nenc\n<b>\n</b>\n";
  frame.calls.clear();
  EXPECT_EQ(view->StoreFormAsSearchEngine(true), 1);
  EXPECT_EQ(frame.calls.size(), 2u);
  EXPECT_EQ(RegText(key1.c_str(), "String"), "Harbour search\nhttp://h.example/new\nget\nenc\n<b>\n</b>\n");
  EXPECT_EQ(RegText((std::string(kEngines) + "\\3").c_str(), nullptr), "(no key)");
  EXPECT_EQ(RegText(kEngines, nullptr), "2");
  EXPECT_EQ(RegText((std::string(kEngines) + "\\Default").c_str(), "String"), RegText(key1.c_str(), "String"));

  // A long name and definition are cut; control characters go, the definition's line feeds stay.
  browser->form->title = std::u16string(300, u'n');
  browser->form->definition = u"a\r\nb" + std::u16string(30000, u'x');
  EXPECT_EQ(view->StoreFormAsSearchEngine(false), 1);
  const std::string key3 = std::string(kEngines) + "\\3";
  EXPECT_EQ(RegText(key3.c_str(), nullptr), std::string(119, 'n'));
  const std::string stored = RegText(key3.c_str(), "String");
  EXPECT_EQ(stored.size(), 19999u);
  EXPECT_EQ(stored.substr(0, 4), "a\nbx");
  EXPECT_EQ(RegText((std::string(kEngines) + "\\Default").c_str(), nullptr), "Harboursearch");  // not the default
}

TEST_F(Commands, SaveWritesPlainTextOrRichTextAndKeepsTheOldFileWhenItCannot) {
  Show(kThreeItems);
  const std::string dir = zelora::test::TempDir("save");
  const auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  {
    std::ofstream(dir + "/page.txt") << "old content that is longer than the new text of the view";
  }
  for (const char* name : {"page.txt", "page.rtf", "page.doc"}) {
    SCOPED_TRACE(name);
    zelora::mfc::PushScriptedText(dir + "/" + name);
    view->OnFileSaveAs();
    const std::string saved = read(dir + "/" + name);
    if (std::string(name) == "page.txt") {
      EXPECT_EQ(saved.find("{\\rtf"), std::string::npos);
      EXPECT_NE(saved.find("Alpha beta"), std::string::npos);
      EXPECT_EQ(saved.find("old content"), std::string::npos);
    } else {
      EXPECT_EQ(saved.rfind("{\\rtf", 0), 0u);
    }
  }
  size_t files = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 3u);  // no temporary file left behind
  // A folder that does not exist: said, nothing written.
  shown.calls.clear();
  zelora::mfc::PushScriptedText(dir + "/missing/page.txt");
  view->OnFileSaveAs();
  EXPECT_EQ(shown.calls.size(), 2u);  // stop, then the message
  EXPECT_FALSE(std::filesystem::exists(dir + "/missing"));
}

TEST_F(Commands, PrintCollectsThePageAndPrintsTheViewToPdf) {
  Show(kThreeItems);
  view->CollectForPrint();
  EXPECT_EQ(view->GetShownText(), "");
  EXPECT_EQ(browser->calls.back(), "collect all 4");
  Show(kThreeItems);
  browser->requestError = 24;
  view->CollectForPrint();
  EXPECT_EQ(shown.calls.back(), "set 2:" + FormatResText(LoadResString(StringId::kIsEmpty), {LoadResString(StringId::kTheSelection)}) + "|");
  const std::string pdf = zelora::test::TempDir("print") + "/page.pdf";
  zelora::mfc::PushScriptedText(pdf);
  view->Print();
  EXPECT_GT(std::filesystem::exists(pdf) ? std::filesystem::file_size(pdf) : 0, 500u);
}

TEST_F(Commands, SelectionMarksThenCollectsFromTheMark) {
  Show(kThreeItems);
  view->BeginSelection();
  EXPECT_EQ(browser->calls.back(), "mark");
  ASSERT_FALSE(frame.calls.empty());
  EXPECT_EQ(frame.calls.back().rfind("send 12 0 ", 0), 0u);  // the caption
  browser->calls.clear();
  view->EndSelection();
  EXPECT_EQ(view->GetShownText(), "");
  EXPECT_EQ(browser->calls.back(), "collect mark 2");
  EXPECT_EQ(shown.calls.back(), "set 2:" + LoadResString(StringId::kSelectionEnded) + "|");
  for (int error : {17, 24}) {
    browser->requestError = error;
    view->EndSelection();
    EXPECT_EQ(shown.calls.back(), "set 2:" + (error == 17 ? LoadResString(StringId::kNoPage)
                                                         : FormatResText(LoadResString(StringId::kIsEmpty), {LoadResString(StringId::kTheSelection)})) +
                                      "|");
  }
}

TEST_F(Commands, AClickReadsItsWholeItemOrActivatesItsLink) {
  // Item one: "Alpha" + "beta" (two lines); item two: "gamma" (a link) + "delta".
  const std::vector<LineSpec> lines = {
      {u"Alpha ", true}, {u"beta", false}, {u"gamma", true, true}, {u"delta", false}};
  struct Case {
    int at;
    bool clickReads;
    const char* read;
    const char* browserCalls;
  } cases[] = {
      {8, true, "set 1:Alpha |1:beta|1:|1:|", ""},          // in the first item's second line
      {2, true, "set 1:Alpha |1:beta|1:|1:|", ""},
      {20, true, "set 1:|1:|1:gamma|1:delta|", ""},          // the last item: to the end of the text
      {13, true, "(nothing)", "events 1052"},                // the link: activated, not read
      {8, false, "(nothing)", ""},                           // clicks do not read: nothing moves
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    Show(lines);
    ASSERT_EQ(view->GetShownText(), "Alpha beta\ngammadelta");
    settings.SetBool(BoolSetting::kClicksActOnPage, c.clickReads);
    view->GetRichEditCtrl().SetSel(c.at, c.at);
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    view->GetRichEditCtrl().SetSel(c.at, c.at);
    spoken.calls.clear();
    browser->calls.clear();
    view->SendMessage(WM_LBUTTONUP, 0, 0);
    std::string calls;
    for (auto& call : browser->calls)
      if (call != "abort" && call.rfind("setpor", 0) != 0 && call.rfind("style", 0) != 0) calls += call;
    EXPECT_EQ(Read(), c.read);
    EXPECT_EQ(calls, c.browserCalls);
  }
  // An empty view reads nothing.
  cursor.SetLines(new CLineList);
  spoken.calls.clear();
  view->SendMessage(WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(Read(), "(nothing)");
}

TEST_F(Commands, AMouseSelectionSelectsTheSameRangeOfThePage) {
  Show(kThreeItems);
  settings.SetBool(BoolSetting::kSpeakMouseSelection, 1);
  view->GetRichEditCtrl().SetSel(6, 16);
  frame.calls.clear();
  view->SendMessage(WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(browser->calls.back(), "selection 6 5");
  EXPECT_EQ(frame.calls.back(), "post " + std::to_string(WM_COMMAND) + " 933 0");
}

TEST_F(Commands, ARightClickMovesTheCursorThereAndAsksForTheContextMenu) {
  Show(kThreeItems);
  frame.calls.clear();
  const CPoint at = view->GetRichEditCtrl().PosFromChar(14);
  view->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(at.x + 1, at.y + 2));
  ASSERT_FALSE(frame.calls.empty());
  EXPECT_EQ(frame.calls.back(), "send " + std::to_string(WM_COMMAND) + " 1048 0");
  const CNodePosition p = cursor.GetPosition();
  ComPtr<IDispatch> node = ComPtr<IDispatch>::Adopt(p.GetNode());
  EXPECT_EQ(node.Get(), nodes[1].Get());
  EXPECT_EQ(p.GetOffset(), 3);
  // Without lines: nothing asked.
  cursor.SetLines(new CLineList);
  frame.calls.clear();
  view->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(at.x + 1, at.y + 2));
  EXPECT_TRUE(frame.calls.empty());
}
