// The page reader's component events and requests, through its event sink on a component double: errors
// spoken once, the settings pushed into the component, each request cookie's batches, the frame-by-frame
// collection, searches that find nothing, page keys and clicks that are not the user's input, and window
// requests of page scripts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testsupport/ReaderDoubles.h"
#include "browser/reader/Announcer.h"
#include "browser/reader/DaxBrowserEventSink.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageReader.h"
#include "browser/reader/PageSummary.h"
#include "com/connection.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "win/keys.h"

namespace {

using zelora::com::ComPtr;
using zelora::com::ComVariant;
using zelora::test::Calls;
using zelora::test::FakeBrowser;
using zelora::test::FakeSummary;
using zelora::test::PageLines;
using zelora::test::RecordingFrame;
using zelora::test::RecordingGraphicsView;
using zelora::test::RecordingOutput;
using zelora::test::RecordingTextView;

// The events the component raises, as the sink receives them.
class EventSource : public zelora::com::Implements<zelora::com::ConnectionPointContainerImpl> {
 public:
  EventSource() { AddConnectionPoint(&events); }
  zelora::com::ConnectionPoint events{Identity(), DIID_DDaxBrowserEvents};
};

// The component as the reader drives it: records its requests and frame moves, raises its events to the sink.
class ReaderBrowser : public FakeBrowser {
 public:
  ComPtr<EventSource> source = zelora::com::Make<EventSource>();
  HRESULT requestResult = S_OK;
  LONG currentFrame = 0;
  LONG frameCount = 1;
  LONG documents = 1;
  std::u16string address = u"http://example.org/page";
  std::u16string selection;
  bool frameSet = false;

  void Record(std::string text) { calls.push_back(std::move(text)); }
  HRESULT Request(std::string text) {
    Record(std::move(text));
    return requestResult;
  }
  STDMETHODIMP PlayBegin(LONG cookie, DAXPLAYPARAM from) override {
    return Request("play " + std::to_string(cookie) + " " + std::to_string(from));
  }
  STDMETHODIMP CollectAllAsync(LONG cookie) override { return Request("all " + std::to_string(cookie)); }
  STDMETHODIMP CollectLinksAsync(LONG cookie) override { return Request("links " + std::to_string(cookie)); }
  STDMETHODIMP CollectMarkAsync(LONG cookie) override { return Request("mark " + std::to_string(cookie)); }
  STDMETHODIMP CollectAccesskeysAsync(LONG cookie) override { return Request("keys " + std::to_string(cookie)); }
  STDMETHODIMP CollectSelectionAsync(LONG cookie) override { return Request("selection " + std::to_string(cookie)); }
  STDMETHODIMP RenderSearchAsync(LONG cookie, BSTR text, DAXNAVDIRECTION d, VARIANT_BOOL m, VARIANT_BOOL f) override {
    return Request("search " + std::to_string(cookie) + " " + zelora::test::Narrow(text) + " " + std::to_string(d) +
                   " " + std::to_string(m != 0) + std::to_string(f != 0));
  }
  STDMETHODIMP get_CurrentFrame(LONG* frame) override {
    *frame = currentFrame;
    return S_OK;
  }
  STDMETHODIMP put_CurrentFrame(LONG frame) override {
    Record("frame " + std::to_string(frame));
    currentFrame = frame;
    return S_OK;
  }
  STDMETHODIMP NextFrame(DAXNAVDIRECTION d) override {
    Record("next frame " + std::to_string(d));
    const LONG next = currentFrame + (d == DAXNAV_NEXT ? 1 : -1);
    if (next < 0 || next >= frameCount) return E_FAIL;
    currentFrame = next;
    return S_OK;
  }
  STDMETHODIMP ResetPOR(DAXNAVDIRECTION d) override {
    Record("reset " + std::to_string(d));
    return S_OK;
  }
  STDMETHODIMP get_NumberOfDocuments(LONG* n) override {
    *n = documents;
    return S_OK;
  }
  STDMETHODIMP get_BrowserAddress(BSTR* out) override {
    *out = SysAllocStringLen(address.data(), static_cast<UINT>(address.size()));
    return S_OK;
  }
  STDMETHODIMP IsFrameSet(VARIANT_BOOL* out) override {
    *out = frameSet ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  STDMETHODIMP get_Selection(BSTR* out) override {
    *out = selection.empty() ? nullptr : SysAllocStringLen(selection.data(), static_cast<UINT>(selection.size()));
    return S_OK;
  }
  STDMETHODIMP MovePorToSelection() override { return Request("por to selection"); }
  STDMETHODIMP MovePorToRenderable() override { return Request("por to renderable"); }
  STDMETHODIMP Run() override { return Request("run"); }

 protected:
  HRESULT QueryExtraInterface(REFIID iid, void** ppv) override {
    if (iid == IID_IConnectionPointContainer) return source->QueryInterface(iid, ppv);
    return FakeBrowser::QueryExtraInterface(iid, ppv);
  }
};

// A page event object that is not the user's input (as one made by a page's script): it answers the key and
// mouse properties it is given and keeps its returnValue.
class ScriptEvent : public zelora::com::Implements<zelora::test::NoDispatch<IHTMLEventObj>> {
 public:
  LONG keyCode = 0;
  bool alt = false;
  ComVariant returnValue;
  STDMETHODIMP get_srcElement(IHTMLElement**) override { return E_NOTIMPL; }
  STDMETHODIMP get_altKey(VARIANT_BOOL* p) override {
    *p = alt ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  STDMETHODIMP get_ctrlKey(VARIANT_BOOL* p) override {
    *p = VARIANT_FALSE;
    return S_OK;
  }
  STDMETHODIMP get_shiftKey(VARIANT_BOOL* p) override {
    *p = VARIANT_FALSE;
    return S_OK;
  }
  STDMETHODIMP put_returnValue(VARIANT v) override { return VariantCopy(&returnValue, &v); }
  STDMETHODIMP get_returnValue(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP put_cancelBubble(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP get_cancelBubble(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP get_fromElement(IHTMLElement**) override { return E_NOTIMPL; }
  STDMETHODIMP get_toElement(IHTMLElement**) override { return E_NOTIMPL; }
  STDMETHODIMP put_keyCode(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_keyCode(LONG* p) override {
    *p = keyCode;
    return S_OK;
  }
  STDMETHODIMP get_button(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_type(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_qualifier(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_reason(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_x(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_y(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_clientX(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_clientY(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_offsetX(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_offsetY(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP get_screenX(LONG* p) override {
    *p = 10;
    return S_OK;
  }
  STDMETHODIMP get_screenY(LONG* p) override {
    *p = 20;
    return S_OK;
  }
};

// The component's packet collection over page-line packets of the given texts.
// The reader's batches keep the packets' own renderable ranges.
ComPtr<zelora::test::PacketCollection> MakePackets(const std::vector<std::u16string>& texts) {
  return zelora::com::Make<zelora::test::PacketCollection>(texts, false);
}

std::string Said(UINT id) { return LoadResString(id); }
std::string Status(UINT id) { return "set 3:" + Said(id) + "|"; }
std::string Shown(UINT id) { return "set 2:" + Said(id) + "|"; }

class PageReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    browser = zelora::com::Make<ReaderBrowser>();
    textView.settings = &settings;
    textView.browser = browser.Get();
    cursor.SetTextView(&textView);
    cursor.AddObserver(&cursorOutput);
    announcer.AddStatusOutput(&speech);
    announcer.AddShowOutput(&speech);
    announcer.AddSpeakOutput(&speech);
  }
  void TearDown() override { reader.reset(); }

  CPageReader& Reader() {
    if (!reader)
      reader = std::make_unique<CPageReader>(&frame, &view, &textView, &announcer, &settings, &cursor, browser.Get());
    return *reader;
  }
  // Raises a component event to the reader's sink.
  void Fire(DISPID id, std::initializer_list<ComVariant> args = {}) { browser->source->events.FireEvent(id, args); }
  void Packets(LONG cookie, IDispatch* collection, LONG flags) {
    Fire(DAXEVENT_PacketsReady, {ComVariant(cookie), ComVariant(collection), ComVariant(flags)});
  }
  // A packet collection of page lines with the given texts.
  ComPtr<IDispatch> Collection(const std::vector<std::u16string>& texts) {
    ComPtr<zelora::test::PacketCollection> made = MakePackets(texts);
    return ComPtr<IDispatch>(static_cast<IDispatch*>(made.Get()));
  }
  void ClearCalls() {
    browser->calls.clear();
    frame.calls.clear();
    view.calls.clear();
    textView.calls.clear();
    speech.calls.clear();
    cursorOutput.calls.clear();
  }

  CSettings settings;
  ComPtr<ReaderBrowser> browser;
  RecordingFrame frame;
  RecordingGraphicsView view;
  RecordingTextView textView;
  CAnnouncer announcer;
  RecordingOutput speech;
  RecordingOutput cursorOutput;
  CLineCursor cursor;
  std::unique_ptr<CPageReader> reader;
};

TEST_F(PageReaderTest, ConstructionPushesTheSettingsAndAdvisesTheSink) {
  settings.SetBool(BoolSetting::kReadRowHeaders, 1);
  settings.SetBool(BoolSetting::kReadColumnHeaders, 0);
  settings.SetBool(BoolSetting::kSuppressScriptErrors, 1);
  settings.SetInt(IntSetting::kTableRowsThreshold, 7);
  settings.SetInt(IntSetting::kTableColumnsThreshold, 3);
  settings.SetInt(IntSetting::kBlockNavThreshold, 40);
  settings.SetInt(IntSetting::kInstallLanguage, 0x409);
  settings.SetInt(IntSetting::kCurrentLanguage, 0x40C);
  settings.SetString(StringSetting::kLinkTextBefore, "link");
  settings.SetString(StringSetting::kWordDelimiters, " .,");
  Reader();
  EXPECT_EQ(browser->source->events.SinkCount(), 1u);
  Calls expected{"bool 5=0", "bool 6=1", "bool 2=1", "bool 3=0", "bool 4=1", "int 1=7", "int 2=3", "int 3=40",
                 "int 4=1033", "int 5=1036", "int 7=1"};
  const std::pair<int, StringSetting> strings[] = {
      {5, StringSetting::kLinkTextBefore},        {6, StringSetting::kLinkTextAfter},
      {7, StringSetting::kVisitedLinkTextBefore}, {8, StringSetting::kVisitedLinkTextAfter},
      {3, StringSetting::kHeadingTextBefore},     {4, StringSetting::kHeadingTextAfter},
      {9, StringSetting::kListItemTextBefore},    {10, StringSetting::kListItemTextAfter},
      {1, StringSetting::kWordDelimiters},        {2, StringSetting::kPdfConvertForm},
      {11, StringSetting::kPlatformBrowserPath}};
  for (auto [key, index] : strings)
    expected.push_back("string " + std::to_string(key) + "=" + settings.GetString(index));
  EXPECT_EQ(browser->calls, expected);
  reader.reset();
  EXPECT_EQ(browser->source->events.SinkCount(), 0u);  // disconnected with the reader
}

TEST_F(PageReaderTest, ErrorsAreSpokenOnceWithTheirStrings) {
  Reader();
  const struct {
    int error;
    LONG documents;
    UINT id;  // 0: not spoken here
  } cases[] = {
      {-1, 1, 1488},  {11, 1, 1136}, {12, 1, 1137}, {13, 1, 1134}, {14, 1, 1135}, {15, 1, 1140},
      {16, 1, 1139},  {17, 1, 1141}, {18, 1, 1155}, {19, 1, 1487}, {19, 2, 1531}, {25, 1, 877},
      {26, 1, 1177},  {8, 1, 0},     {1, 1, 0},     {20, 1, 0},    {33, 1, 0},
  };
  for (const auto& c : cases) {
    ClearCalls();
    browser->documents = c.documents;
    Fire(DAXEVENT_Error, {ComVariant(static_cast<LONG>(c.error))});
    EXPECT_EQ(Reader().LastError(), c.error);
    Reader().SpeakError(c.error);  // the failing call's own path stays silent once spoken
    Calls expected;
    if (c.id) expected.push_back(Status(c.id));
    EXPECT_EQ(speech.calls, expected) << c.error;
    // The cursor stopped: the component's work was aborted.
    EXPECT_EQ(browser->calls.front(), "abort") << c.error;
  }
}

TEST_F(PageReaderTest, EndOfPageEndsAPlayWithoutStoppingTheCursor) {
  Reader();
  for (bool playing : {true, false}) {
    ClearCalls();
    textView.readingContinuously = playing;
    Fire(DAXEVENT_Error, {ComVariant(LONG{6})});
    EXPECT_EQ(speech.calls, playing ? Calls{Status(1081)} : Calls{});
    EXPECT_EQ(Reader().GetFlags() & CPageReader::kPlayBits, 0u);
    EXPECT_EQ(Reader().LastError(), 6);
    EXPECT_TRUE(browser->calls.empty());  // no abort
  }
}

// Reading on ends at the end of the page, with frames read as one page or not: the end of a frame that another
// follows takes the reading on into it as a frame is entered, and the page's end is said at the end of the last.
TEST_F(PageReaderTest, ReadingOnEndsAtTheEndOfThePageNotOfAFrame) {
  struct Case {
    LONG frames, current;
    Calls asked;  // of the component
    Calls said;
    bool readsOn;
  };
  const std::string leaving = "set 2:" + FormatResText(Said(1066), {"1"}) + "|";
  const std::string entering = "set 2:" + FormatResText(Said(1069), {"2", "Two frames"}) + "|";
  const Case cases[] = {
      {1, 0, {}, {Status(1081)}, false},
      {2, 0, {"next frame 5", "reset 1", "play 1 1"}, {leaving, entering}, true},
      {2, 1, {}, {Status(1081)}, false},
  };
  ComPtr<FakeSummary> summary = zelora::com::Make<FakeSummary>();
  summary->title = u"Two frames";
  browser->summary = ComPtr<IDispatch>(static_cast<IDispatch*>(summary.Get()));
  textView.readingContinuously = true;
  Reader();
  for (bool onePage : {false, true}) {
    settings.SetBool(BoolSetting::kFramesAsOnePage, onePage);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.current + 1) + " of " + std::to_string(c.frames) + (onePage ? " as one" : ""));
      summary->frames = browser->frameCount = c.frames;
      Fire(DAXEVENT_NewDocuments, {ComVariant(u"")});
      browser->currentFrame = c.current;
      ClearCalls();
      Fire(DAXEVENT_Error, {ComVariant(LONG{6})});
      EXPECT_EQ(browser->calls, c.asked);
      EXPECT_EQ(speech.calls, c.said);
      EXPECT_EQ((Reader().GetFlags() & CPageReader::kPlaying) != 0, c.readsOn);
    }
  }
}

// Each cookie with the flags a batch can carry: what reaches the cursor, the text view, the frame and speech.
TEST_F(PageReaderTest, EachCookiesBatchesGoWhereTheirRequestSends) {
  const struct {
    LONG cookie, flags;
    Calls text, frame, spoken;
    size_t links;
  } cases[] = {
      {2, 2, {"render 1:one|1:two|"}, {}, {}, 0},
      {2, 0, {"render 1:one|1:two|"}, {}, {}, 0},
      {2, 1, {"render 1:one|1:tw|", "select all"}, {}, {Shown(919)}, 0},
      {0x1000002, 1, {"render 1:one|1:tw|", "select all"}, {}, {Shown(919)}, 0},
      {3, 1, {"render 1:one|1:two|", "select all"}, {}, {Shown(1105)}, 0},
      {4, 1, {"render 1:one|1:two|", "print"}, {}, {}, 0},
      {5, 3, {"render 1:one|1:two|", "save as"}, {}, {}, 0},
      {4, 5, {"render 1:one|1:two|"}, {}, {"stop", Shown(193)}, 0},
      {6, 2, {}, {}, {}, 1},
      {6, 0, {}, {}, {}, 1},
      {6, 1, {}, {"post 1802 0 0"}, {}, 0},
      {6, 5, {}, {}, {"stop", Shown(193)}, 0},
      {9, 1, {}, {"post 1806 0 0"}, {}, 0},
      {9, 5, {}, {"post 1806 0 0"}, {}, 0},
      {8, 1, {}, {}, {}, 0},  // not a cookie of ours
  };
  for (const auto& c : cases) {
    reader.reset();
    Reader();
    ClearCalls();
    Packets(c.cookie, Collection({u"one", u"two"}).Get(), c.flags);
    const std::string label = std::to_string(c.cookie) + "/" + std::to_string(c.flags);
    EXPECT_EQ(textView.calls, c.text) << label;
    EXPECT_EQ(frame.calls, c.frame) << label;
    EXPECT_EQ(speech.calls, c.spoken) << label;
    EXPECT_EQ(Reader().GetLinkList().size() + Reader().GetAccessKeyList().size(), c.links) << label;
  }
}

TEST_F(PageReaderTest, PlayBatchesReplaceOrAppendTheCursorsLines) {
  Reader().PlayFrom(PLAY_FROM_CURSOR, /*noSync=*/true);
  EXPECT_EQ(browser->calls.back(), "play 1 3");
  ClearCalls();
  Packets(1, Collection({u"first"}).Get(), 2);
  Packets(1, Collection({u"second"}).Get(), 0);
  Packets(1, nullptr, 0);  // no collection: nothing changes
  EXPECT_EQ(cursorOutput.calls, (Calls{"set 1:first|", "append 1:second|"}));
}

TEST_F(PageReaderTest, AMarkCollectionLosesOnlyAVisibleLastCharacter) {
  Reader();
  // The last line shows nothing: it is left whole (the mark ends before it).
  auto* lines = new CLineList;
  lines->Add(new CLineRecord(1, "abc", 0, 0, 3));
  lines->Add(new CLineRecord(1, "xyz", 0, 1, 0));
  Reader().OnPacketsReady(2, lines, 1);
  EXPECT_EQ(textView.calls.front(), "render 1:abc|1:|");
}

TEST_F(PageReaderTest, AMarkCollectionLosesAWholeLastCharacter) {
  Reader();
  // "café 😀" marked from its "f": the emoji, two units, goes whole, and é keeps its place in the line.
  ComPtr<zelora::test::PacketCollection> made = MakePackets({u"caf\u00e9 \U0001F600"});
  made->packets[0]->start_ = 2;
  const std::string cafe = "caf\xe9 ";
  for (LONG cookie : {2, 0x1000002}) {
    textView.calls.clear();
    textView.shown.clear();
    Packets(cookie, static_cast<IDispatch*>(made.Get()), 1);
    ASSERT_FALSE(textView.calls.empty()) << cookie;
    EXPECT_EQ(textView.calls[0], "render 1:f\xe9 |") << cookie;
    ASSERT_EQ(textView.shown.size(), 1u) << cookie;
    EXPECT_EQ(textView.shown[0].substr(0, cafe.size()), cafe) << cookie;
  }
}

TEST_F(PageReaderTest, PrintOverAFramesetCollectsEveryFrameAndPrintsOnce) {
  settings.SetBool(BoolSetting::kFramesAsOnePage, 1);
  browser->frameCount = 3;
  browser->currentFrame = 1;
  Reader();
  ClearCalls();
  EXPECT_EQ(Reader().CollectAllForPrint(), 0);
  for (int i = 0; i < 3; ++i) Packets(4, Collection({u"frame" + std::u16string(1, u'0' + i)}).Get(), 3);
  EXPECT_EQ(browser->calls, (Calls{"frame 0", "all 4", "next frame 5", "reset 1", "all 4", "next frame 5", "reset 1",
                                   "all 4", "next frame 5"}));
  EXPECT_EQ(textView.calls, (Calls{"render 1:frame0|", "render 1:frame1|", "render 1:frame2|", "print"}));
}

TEST_F(PageReaderTest, ASearchThatFindsNothingSaysSoWithTheText) {
  for (int direction : {DAXNAV_NEXT, DAXNAV_CURRENT}) {
    ClearCalls();
    EXPECT_EQ(Reader().Search("needle", direction, false, true), 0);
    EXPECT_EQ(browser->calls.back(), "search 7 needle " + std::to_string(direction) + " 01");
    EXPECT_TRUE(Reader().GetFlags() & CPageReader::kSearching);
    Packets(7, nullptr, 3);
    EXPECT_FALSE(Reader().GetFlags() & CPageReader::kSearching);
    const std::string text = FormatResText(Said(direction == DAXNAV_CURRENT ? 1168 : 1169), {"needle"});
    EXPECT_EQ(speech.calls, (Calls{"stop", "set 3:" + text + "|"}));
  }
}

TEST_F(PageReaderTest, ASearchHitLocksTheCursorOnTheMarkedLine) {
  Reader().Search("two", DAXNAV_NEXT, true, false);
  ComPtr<zelora::test::PacketCollection> hit = MakePackets({u"one", u"two"});
  hit->attributes[1]->search = 1;
  ComPtr<IDispatch> node;
  hit->packets[1]->get_Node(node.Out());
  ClearCalls();
  Packets(7, static_cast<IDispatch*>(hit.Get()), 3);
  EXPECT_EQ(Reader().GetFlags() & CPageReader::kSearchBits, 0u);
  ComPtr<IDispatch> at;
  at.Attach(cursor.GetPosition().GetNode());
  EXPECT_EQ(at.Get(), node.Get());
  EXPECT_TRUE(cursor.IsLocked());
  EXPECT_EQ(cursorOutput.calls, (Calls{"set 1:one|1:two|"}));
  EXPECT_TRUE(speech.calls.empty());
}

TEST_F(PageReaderTest, ANewDocumentEndsEverythingOfThePreviousPage) {
  ComPtr<FakeSummary> summary = zelora::com::Make<FakeSummary>();
  summary->title = u"Next";
  summary->frames = 3;
  browser->summary = ComPtr<IDispatch>(static_cast<IDispatch*>(summary.Get()));
  Reader().ListLinks();
  Packets(6, Collection({u"a link"}).Get(), 2);
  ASSERT_EQ(Reader().GetLinkList().size(), 1u);
  ClearCalls();
  Fire(DAXEVENT_NewDocuments, {ComVariant(u"ignored")});
  EXPECT_TRUE(Reader().GetLinkList().empty());
  EXPECT_FALSE(Reader().IsListReady());
  EXPECT_EQ(browser->calls.front(), "abort");  // the cursor stopped
  EXPECT_EQ(Reader().GetPageSummary().Frames, 3);
  EXPECT_EQ(Reader().GetPageSummary().Title, "Next");
  EXPECT_EQ(view.calls, (Calls{"address http://example.org/page"}));
}

TEST_F(PageReaderTest, ARefusedRequestGivesTheLastErrorAndStopsTheWaitCue) {
  Reader();
  browser->requestResult = E_FAIL;
  Fire(DAXEVENT_Error, {ComVariant(LONG{17})});
  EXPECT_EQ(Reader().CollectMark(), 17);
  EXPECT_EQ(Reader().ListLinks(), 17);
  ClearCalls();
  Fire(DAXEVENT_RunRequest, {ComVariant(LONG{40})});
  EXPECT_EQ(view.calls, (Calls{"timer 40"}));  // no wait cue is opened
}

TEST_F(PageReaderTest, PageEventsThatAreNotInputDriveNothing) {
  Reader();
  ClearCalls();
  for (LONG key : {VK_MULTIPLY, VK_ADD, VK_SUBTRACT, VK_DOWN}) {
    ComPtr<ScriptEvent> event = zelora::com::Make<ScriptEvent>();
    event->keyCode = key;
    Fire(DAXEVENT_KeyDown, {ComVariant(static_cast<IDispatch*>(event.Get()))});
    Fire(DAXEVENT_KeyUp, {ComVariant(static_cast<IDispatch*>(event.Get()))});
    EXPECT_EQ(event->returnValue.vt, VT_BOOL);
    EXPECT_EQ(event->returnValue.boolVal, VARIANT_TRUE) << key;
  }
  ComPtr<ScriptEvent> click = zelora::com::Make<ScriptEvent>();
  browser->selection = u"text";
  for (DISPID id : {DAXEVENT_MouseDown, DAXEVENT_MouseMove, DAXEVENT_MouseUp, DAXEVENT_MouseClick}) {
    click->returnValue.Clear();
    Fire(id, {ComVariant(static_cast<IDispatch*>(click.Get()))});
    EXPECT_EQ(click->returnValue.boolVal, VARIANT_TRUE) << id;
  }
  EXPECT_TRUE(textView.calls.empty());
  EXPECT_TRUE(browser->calls.empty());  // no selection collected, no position moved
}

TEST_F(PageReaderTest, TheSinkBindsEventsByNumber) {
  struct Heard : CPageReader {
    using CPageReader::CPageReader;
    Calls* log = nullptr;
    bool OnMouseUp(IHTMLEventObj*) override { return log->push_back("up"), false; }
    bool OnMouseMove(IHTMLEventObj*) override { return log->push_back("move"), true; }
    void OnPacketsReady(int cookie, CLineList* lines, int flags) override {
      log->push_back("packets " + std::to_string(cookie) + (lines ? " list " : " null ") + std::to_string(flags));
      delete lines;
    }
  };
  Calls log;
  auto* heard = new Heard(&frame, &view, &textView, &announcer, &settings, &cursor, browser.Get());
  reader.reset(heard);
  heard->log = &log;
  ComPtr<ScriptEvent> event = zelora::com::Make<ScriptEvent>();
  Fire(6, {ComVariant(static_cast<IDispatch*>(event.Get()))});
  EXPECT_EQ(event->returnValue.boolVal, VARIANT_FALSE);  // the reader's answer
  Fire(7, {ComVariant(static_cast<IDispatch*>(event.Get()))});
  Fire(7, {ComVariant(static_cast<IDispatch*>(zelora::com::Make<zelora::test::Node>().Get()))});  // no event object
  Packets(9, nullptr, 5);
  Packets(6, Collection({u"a"}).Get(), 1);
  EXPECT_EQ(log, (Calls{"up", "move", "packets 9 null 5", "packets 6 list 1"}));
  // The new document's address is the component's own.
  Fire(DAXEVENT_NewDocuments, {ComVariant(u"http://elsewhere.example/")});
  EXPECT_EQ(view.calls.back(), "address http://example.org/page");
}

TEST_F(PageReaderTest, ScriptWindowRequestsStayInsideTheWorkArea) {
  Reader();
  frame.workArea = RECT{0, 0, 1024, 768};
  Fire(DAXEVENT_MoveWindow, {ComVariant(LONG{900}), ComVariant(LONG{-50})});
  EXPECT_EQ(frame.calls, (Calls{"move 224 0", "recalc"}));
  EXPECT_EQ(view.calls, (Calls{"size 801 401"}));
  ClearCalls();
  Fire(DAXEVENT_ResizeWindow, {ComVariant(LONG{10}), ComVariant(LONG{10})});
  EXPECT_TRUE(frame.calls.empty());  // every second request acts
  Fire(DAXEVENT_ResizeWindow, {ComVariant(LONG{10}), ComVariant(LONG{10})});
  Fire(DAXEVENT_ResizeWindow, {ComVariant(LONG{5000}), ComVariant(LONG{5000})});
  Fire(DAXEVENT_ResizeWindow, {ComVariant(LONG{5000}), ComVariant(LONG{5000})});
  EXPECT_EQ(frame.calls, (Calls{"panes 320 240", "panes 1024 768"}));
  ClearCalls();
  browser->frameSet = true;
  Fire(DAXEVENT_MoveWindow, {ComVariant(LONG{5}), ComVariant(LONG{5})});
  EXPECT_TRUE(frame.calls.empty());
}

}  // namespace
