// The graphics view in a plain frame of the class library that plays the main frame's port, over the real
// browser control, component and page reader: the Run timer drives the component to the new document, whose
// update announces the page (and the frame of a frameset), zooms it and resets the per-page settings; the
// new-window guard; the command line's start page; the highlight of the position read; the pane size it records.
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/ReaderDoubles.h"
#include "browser/reader/Announcer.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageReader.h"
#include "browser/shell/frame/GraphicsView.h"
#include "browser/shell/frame/ZelDoc.h"
#include "com/runtime.h"
#include "dax/com/CoDaxBrowser.h"
#include "html/browser.h"
#include "speech_services/lines/LineRecord.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "testsupport/RecordedLines.h"
#include "testsupport/Support.h"
#include "win/files.h"
#include "win/user.h"
#include "testsupport/QtApp.h"
#include "zelora/messages.h"

#include <QApplication>  // after the platform headers: Qt's keywords are macros

namespace {

using zelora::test::Pump;
using zelora::test::PumpUntil;
using zelora::test::StartQt;

using zelora::com::ComPtr;

std::string S(UINT id) { return LoadResString(id); }

using Heard = zelora::test::RecordedLines;  // the texts an announcer channel was given, in order

ReaderParts gParts;  // what every test frame lends its views

#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif
// A frame of the class library that is the reader's frame port.
class PortFrame : public CFrameWnd, public zelora::test::RecordingFrame {
  DECLARE_DYNCREATE(PortFrame)
 public:
  PortFrame() {
    parts = gParts;
    sizing.layoutPending = false;
  }
  BOOL PreCreateWindow(CREATESTRUCT& cs) override {
    cs.lpszClass = AfxRegisterWndClass(0);
    return CFrameWnd::PreCreateWindow(cs);
  }
};
IMPLEMENT_DYNCREATE(PortFrame, CFrameWnd)
#ifdef __clang__
#pragma clang diagnostic pop
#endif

// A node of the component that notes the highlight offsets it is given.
class HighlightNode : public zelora::test::FakeDaxNode {
 public:
  std::vector<LONG> highlights;
  STDMETHODIMP Highlight(LONG offset) override {
    highlights.push_back(offset);
    return S_OK;
  }
};

class GraphicsViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    StartQt();
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
  }

  void SetUp() override {
    settings = std::make_unique<CSettings>();
    settings->SetBool(BoolSetting::kReadOnLoad, 0);  // no reading on load: the tests look at the update itself
    settings->SetInt(IntSetting::kNewWindows, 0);
    settings->SetString(StringSetting::kCustomZoom, "1.0");
    announcer.AddSpeakOutput(&spoken);
    announcer.AddShowOutput(&shown);
    announcer.AddStatusOutput(&status);
    ComPtr<CoDaxBrowser> made = zelora::com::Make<CoDaxBrowser>();
    ASSERT_TRUE(made);
    dax = ComPtr<IDaxBrowser>(static_cast<IDaxBrowser*>(made.Get()));
    textView.settings = settings.get();
    textView.browser = dax.Get();
    cursor.SetTextView(&textView);
    gParts = ReaderParts{};
    gParts.settings = settings.get();
    gParts.browser = dax.Get();
    gParts.cursor = &cursor;
    gParts.announcer = announcer_ptr();

    app = std::make_unique<CWinApp>("GraphicsViewTest");
    app->AddDocTemplate(new CSingleDocTemplate(136, RUNTIME_CLASS(CZelDoc), RUNTIME_CLASS(PortFrame),
                                               RUNTIME_CLASS(CGraphicsView)));
    CDocument* doc = app->GetDocTemplate(0)->OpenDocumentFile(nullptr);
    ASSERT_TRUE(doc);
    frame = dynamic_cast<PortFrame*>(app->m_pMainWnd);
    ASSERT_TRUE(frame);
    view = dynamic_cast<CGraphicsView*>(frame->GetActiveView());
    ASSERT_TRUE(view);
    static_cast<CWnd*>(frame)->MoveWindow(0, 0, 800, 600);
    ASSERT_EQ(dax->put_WebBrowser(view->m_pBrowserApp), S_OK);
    reader = std::make_unique<CPageReader>(frame, view, &textView, &announcer, settings.get(), &cursor, dax.Get());
    frame->parts.pageReader = reader.get();
    ASSERT_TRUE(PumpUntil([&] { return !view->GetBusy(); }));
  }

  void TearDown() override {
    for (PortFrame* f : {frame, opened})
      if (f && ::IsWindow(f->m_hWnd)) ::DestroyWindow(f->m_hWnd);
    Pump();
    reader.reset();
    dax = nullptr;
    app.reset();
  }

  CAnnouncer* announcer_ptr() { return &announcer; }

  static std::string FixtureUrl(const std::string& name) { return "file://" + zelora::test::Fixture(name); }

  // Navigates through the view and waits for the update of the new document.
  bool Load(const std::string& url) {
    const int before = view->GetPageUpdates();
    view->Navigate(url.c_str());
    return PumpUntil([&] { return view->GetPageUpdates() > before && !view->GetBusy(); });
  }

  std::string BodyZoom() {
    ComPtr<IDispatch> document;
    if (FAILED(dax->get_DaxDocument(document.Out())) || !document) return "(none)";
    ComPtr<IDaxDocument> d = document.As<IDaxDocument>();
    zelora::com::ComBstr name(u"zoom"), value;
    if (!d || FAILED(d->get_BodyStyleAttribute(name.Get(), value.Out()))) return "(failed)";
    return CString(value.Get() ? value.Get() : u"").Str();
  }

  std::unique_ptr<CSettings> settings;
  CAnnouncer announcer;
  Heard spoken, shown, status;
  CLineCursor cursor;
  zelora::test::RecordingTextView textView;
  ComPtr<IDaxBrowser> dax;
  std::unique_ptr<CWinApp> app;
  PortFrame* frame = nullptr;
  PortFrame* opened = nullptr;
  CGraphicsView* view = nullptr;
  std::unique_ptr<CPageReader> reader;
};

TEST_F(GraphicsViewTest, TheRunTimerDrivesTheComponentToTheNewDocument) {
  settings->SetInt(IntSetting::kDefaultReadingMode, 1);
  settings->SetInt(IntSetting::kReadingMode, 5);
  settings->SetBool(BoolSetting::kEmbeddedObjectHasKeys, 1);
  const std::string url = FixtureUrl("reader/ShortPage.html");
  ASSERT_TRUE(Load(url));
  EXPECT_TRUE(spoken.Has(FormatResText(S(1106), {url})));
  EXPECT_TRUE(shown.Has("Small page"));  // the title, once the component has the document
  EXPECT_LE(view->GetNavigationsInFlight(), 0);  // a page may bring more than one new document
  EXPECT_TRUE(view->GetScriptFlag());
  EXPECT_EQ(settings->GetInt(IntSetting::kReadingMode), 1);  // the default reading mode again
  EXPECT_EQ(settings->GetBool(BoolSetting::kEmbeddedObjectHasKeys), 0);
  CString caption;
  frame->GetWindowText(caption);
  EXPECT_EQ(caption.Str(), "Small page - " + S(1043));

  // The same title again is not announced again.
  shown.lines.clear();
  ASSERT_TRUE(Load(url));
  EXPECT_FALSE(shown.Has("Small page"));

  // A frameset: which frame is current and its title.
  shown.lines.clear();
  ASSERT_TRUE(Load(FixtureUrl("reader/frames3.html")));
  EXPECT_TRUE(shown.Has(FormatResText(S(1107), {"1", "3"}))) << shown.lines.size();
  EXPECT_TRUE(shown.Has("a")) << ::testing::PrintToString(shown.lines);  // the component names it by its frame
}

// The address of a page loaded with a user name and password is announced without them.
TEST_F(GraphicsViewTest, TheLoadingAnnouncementSaysNoPassword) {
  CByteArray none;
  BOOL cancel = FALSE;
  view->OnBeforeNavigate2("https://ann:s3cret@mail.example/inbox", 0, "", none, "", &cancel);
  EXPECT_FALSE(cancel);
  EXPECT_TRUE(spoken.Has(FormatResText(S(1106), {"https://mail.example/inbox"})))
      << ::testing::PrintToString(spoken.lines);
  view->Stop();
}

TEST_F(GraphicsViewTest, ZoomOfTheDocument) {
  ASSERT_TRUE(Load(FixtureUrl("reader/ShortPage.html")));
  const struct {
    const char* setting;
    const char* zoom;
  } cases[] = {{"1.5", "1.5"}, {"2", "2"}, {"0", "1"}, {"-3", "1"}, {"large", "1"}};
  for (const auto& c : cases) {
    settings->SetString(StringSetting::kCustomZoom, c.setting);
    view->UpdatePageAtCurrentLocation();
    EXPECT_EQ(BodyZoom(), c.zoom) << c.setting;
  }
}

TEST_F(GraphicsViewTest, NewWindowPolicy) {
  const struct {
    const char* name;
    int policy;
    const char* lastAddress;  // the navigation accepted before the request (null: none since Stop)
    bool opened;
  } cases[] = {
      {"allowed", 0, nullptr, true},
      {"refused always", 1, nullptr, false},
      {"policy 2 after Stop", 2, nullptr, true},
      {"policy 2 after a page", 2, "http://example.com/", false},
      {"policy 2 after script", 2, "JavaScript:open('x')", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings->SetInt(IntSetting::kNewWindows, c.policy);
    view->Stop();
    if (c.lastAddress) {
      CByteArray none;
      BOOL cancel = FALSE;
      view->OnBeforeNavigate2(c.lastAddress, 0, "", none, "", &cancel);
    }
    shown.lines.clear();
    LPDISPATCH window = nullptr;
    BOOL cancel = FALSE;
    view->OnNewWindow2(&window, &cancel);
    EXPECT_EQ(cancel == FALSE, c.opened);
    EXPECT_EQ(shown.Has(S(509)), !c.opened);
    if (!c.opened) {
      EXPECT_EQ(window, nullptr);
      continue;
    }
    ASSERT_TRUE(window);
    ComPtr<IWebBrowser2> browser;
    ASSERT_EQ(window->QueryInterface(IID_IWebBrowser2, browser.OutVoid()), S_OK);
    window->Release();
    // The new window's view: the second live one, whose first navigation made way for about:blank.
    HWND page = zelora::html::GetPageWindow(browser.Get());
    ASSERT_TRUE(page);
    // The view is three windows above its page window.
    auto* second =
        dynamic_cast<CGraphicsView*>(CWnd::FromHandlePermanent(::GetParent(::GetParent(::GetParent(page)))));
    ASSERT_TRUE(second);
    opened = dynamic_cast<PortFrame*>(second->GetParentFrame());
    ASSERT_TRUE(opened);
    EXPECT_NE(opened, frame);
    EXPECT_EQ(second->GetInstanceNumber(), 2);
    EXPECT_EQ(second->GetPageUpdates(), 1);
    ASSERT_TRUE(PumpUntil([&] { return !second->GetBusy(); }));
    EXPECT_EQ(second->GetLocationURL().Str(), "about:blank");
    VARIANT_BOOL registered = VARIANT_FALSE;
    browser->get_RegisterAsBrowser(&registered);
    EXPECT_EQ(registered, VARIANT_TRUE);
    ::DestroyWindow(opened->m_hWnd);
    opened = nullptr;
    Pump();
  }
}

TEST_F(GraphicsViewTest, StartPageOfTheCommandLine) {
  const std::string shortcut = zelora::test::TempDir("shortcuts") + "/news.url";
  ASSERT_TRUE(WritePrivateProfileStringA("InternetShortcut", "URL", "http://news.example/", shortcut.c_str()));
  const std::string empty = zelora::test::TempDir("shortcuts") + "/empty.url";
  ASSERT_TRUE(WritePrivateProfileStringA("Other", "Name", "x", empty.c_str()));
  using Start = CGraphicsView::StartPage;
  const struct {
    std::string line;
    Start start;
    std::string address;
  } cases[] = {
      {"", Start::kHome, ""},
      {"/tmp/notes.txt", Start::kHome, ""},
      {"/srv/page.html http://example.com/a b", Start::kAddress, "http://example.com/a b"},  // "http" wins
      {"/home/me/My Page.htm", Start::kAddress, "/home/me/My Page.htm"},
      {"\"/home/me/page.html\"", Start::kAddress, "/home/me/page.html"},
      {"-x C:\\pages\\a.html\"", Start::kAddress, "C:\\pages\\a.html"},
      {"/nl /home/me/handed.html", Start::kAddress, "/home/me/handed.html"},
      {"/NL http://example.com/", Start::kAddress, "http://example.com/"},
      {"/nl", Start::kHome, ""},
      {"http://example.com/nl/page.htm", Start::kAddress, "http://example.com/nl/page.htm"},  // not a hand-off
      {"\"" + shortcut + "\"", Start::kAddress, "http://news.example/"},
      {empty, Start::kAddress, ""},  // a shortcut without "URL" goes to an empty address
  };
  for (const auto& c : cases) {
    CString address;
    EXPECT_EQ(CGraphicsView::StartAddress(CString(c.line), &address), c.start) << c.line;
    EXPECT_EQ(address.Str(), c.address) << c.line;
  }
}

TEST_F(GraphicsViewTest, HighlightOfThePositionRead) {
  ComPtr<HighlightNode> first = zelora::com::Make<HighlightNode>();
  ComPtr<HighlightNode> second = zelora::com::Make<HighlightNode>();
  ComPtr<HighlightNode> stranger = zelora::com::Make<HighlightNode>();
  auto* lines = new CLineList;
  for (HighlightNode* node : {first.Get(), second.Get()}) {
    ComPtr<IDispatch> attributes = zelora::com::Make<zelora::test::Attributes>();
    ComPtr<IDaxPacket> packet = zelora::com::Make<zelora::test::Packet>(u"Weather today in town", 1033,
                                                                        attributes.Get(), node);
    lines->Add(new CPacketLine(packet.Get(), 1033));
  }
  cursor.SetLines(lines);  // the cursor owns the list
  const struct {
    HighlightNode* node;
    int offset, start, end;
    std::vector<LONG> highlights;  // what the node was given
  } cases[] = {
      {second.Get(), 8, 2, 15, {6}},
      {second.Get(), 1, 2, 15, {0}},    // before the renderable part
      {second.Get(), 18, 2, 15, {0}},   // after it
      {second.Get(), 18, 2, 0, {16}},   // no end
      {first.Get(), 500, 0, 0, {21}},   // not beyond the line's text
      {stranger.Get(), 8, 0, 0, {}},    // in no line: nothing
  };
  for (const auto& c : cases) {
    c.node->highlights.clear();
    view->GetLineOutput()->SetPosition(CNodePosition(static_cast<IDaxNode*>(c.node), c.offset, c.start, c.end));
    EXPECT_EQ(c.node->highlights, c.highlights) << c.offset;
  }
}

TEST_F(GraphicsViewTest, ScrollRequestsOfTheHookLibrary) {
  const std::string page = zelora::test::TempDir("long") + "/long.html";
  {
    std::string body;
    for (int i = 0; i < 300; ++i) body += "<p id=\"p" + std::to_string(i) + "\">Line " + std::to_string(i) + "</p>";
    std::ofstream("" + page) << "<html><head><title>Long</title></head><body>" << body << "</body></html>";
  }
  ASSERT_TRUE(Load("file://" + page));
  const auto top = [&] {
    ComPtr<IDispatch> document;
    document.Attach(view->GetHtmlDocument());
    ComPtr<IHTMLDocument2> html = document.As<IHTMLDocument2>();
    for (LONG y = 0; html && y < 200; y += 2) {  // the first paragraph from the top of the view
      ComPtr<IHTMLElement> hit;
      html->elementFromPoint(20, y, hit.Out());
      zelora::com::ComBstr id;
      if (hit) hit->get_id(id.Out());
      if (id.Get() && *id.Get()) return CString(id.Get()).Str();
    }
    return std::string();
  };
  const UINT scroll = RegisterWindowMessageW(zelora::messages::kScrollView);
  const std::string first = top();
  ASSERT_EQ(first, "p0");
  view->SendMessage(scroll, 0, 0);  // nothing to do
  EXPECT_EQ(top(), first);
  view->SendMessage(scroll, 0, 1000000);  // no further than one view height
  const std::string moved = top();
  EXPECT_NE(moved, first);
  EXPECT_LT(std::stoi(moved.substr(1)), 299);
  view->SendMessage(scroll, 0, static_cast<LPARAM>(-1000000));
  EXPECT_EQ(top(), first);
}

TEST_F(GraphicsViewTest, PaneSizeRecorded) {
  ReaderPaneSizing& sizing = frame->sizing;
  const struct {
    const char* name;
    bool layoutPending, graphicsShown, sizeRecorded, usePrevious;
    int cy;
    bool recorded;
  } cases[] = {
      {"recorded", false, true, false, false, 300, true},
      {"layout pending", true, true, false, false, 300, false},
      {"pane hidden", false, false, false, false, 300, false},
      {"no height", false, true, false, false, 0, false},
      {"kept size", false, true, true, true, 300, false},
      {"size recorded only", false, true, true, false, 300, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sizing.layoutPending = c.layoutPending;
    sizing.graphics = ReaderPaneFlags{};
    sizing.graphics.sizeRecorded = c.sizeRecorded;
    sizing.graphics.usePrevious = c.usePrevious;
    settings->SetBool(BoolSetting::kGraphicsPaneShown, c.graphicsShown ? 1 : 0);
    settings->SetInt(IntSetting::kGraphicsHeight, 111);
    settings->SetInt(IntSetting::kPreviousGraphicsHeight, 0);
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(400, c.cy));  // restored
    EXPECT_EQ(settings->GetInt(IntSetting::kGraphicsHeight), c.recorded ? c.cy : 111);
    EXPECT_EQ(settings->GetInt(IntSetting::kPreviousGraphicsHeight), c.recorded ? 111 : 0);
    EXPECT_EQ(sizing.graphics.recording, c.recorded ? 2 : 0);
    if (c.recorded) {
      EXPECT_TRUE(sizing.graphics.usePrevious);
    }
  }
}

}  // namespace
