// The PDF viewer's reader, observer and form-field navigator over the fixture's document views.
#include "ControlReader.h"
#include "ObserverFactory.h"
#include "PdfFixture.h"
#include "PdfMsaaWalker.h"
#include "PdfObserver.h"

namespace hooktest {
namespace {

constexpr DWORD kShow = 0x8002;
constexpr DWORD kFocus = 0x8005;
constexpr DWORD kLocationChange = 0x800B;
constexpr DWORD kValueChange = 0x800E;

class PdfReaderTest : public PdfFixture {
 protected:
  void SetUp() override {
    PdfFixture::SetUp();
    observer_.reset(static_cast<CPdfObserver*>(ObserverFactory::CreateObserver(page_)));
  }
  void TearDown() override {
    observer_.reset();
    Record().bMode = 0;
    PdfFixture::TearDown();
  }
  CPdfReader& Reader() { return observer_->GetPdfReader(); }
  void Request(int code, LPARAM data = 0) { observer_->OnRequest(CAccessible(page_), code, data); }
  static std::string TextOf(FixtureNode* node) { return Ansi(CPdfMsaaWalker::TextOf(Object(node))); }
  static std::string Announced(unsigned id, FixtureNode* node) { return String(id) + ".\n" + TextOf(node); }
  // Continuous reading: each text asks for the finished notice, which is given until nothing more is said.
  std::vector<std::string> ReadByNotices() {
    std::vector<std::string> texts;
    for (int i = 0; i < 30; ++i) {
      const bool notice = Record().bNotifyWhenDone != 0;
      std::vector<Said> said = Spoken();
      if (said.empty()) break;
      for (const Said& s : said) texts.push_back(s.text);
      if (!notice) break;
      Request(RQ_DONE_SPEAKING);
    }
    return texts;
  }
  std::vector<std::string> DocumentTexts() {
    std::vector<std::string> texts{TextOf(page1_), "Hello PDF world.", "Inside a window.", "Hidden note."};
    texts.push_back(Ansi(GetRoleTextOf(ROLE_SYSTEM_ROW)) + " 5");
    for (FixtureNode* node : {link_, field_, signature_}) texts.push_back(TextOf(node));
    return texts;
  }

  std::unique_ptr<CPdfObserver> observer_;
};

TEST_F(PdfReaderTest, TheFactoryMakesThePdfObserverForTheViewerViews) {
  EXPECT_EQ(ObserverFactory::GetWindowKind(page_), kKindAcrobatView);
  ASSERT_TRUE(observer_);
  EXPECT_EQ(observer_->GetKind(), kKindAcrobatView);
  EXPECT_EQ(observer_->GetReader(), &Reader());
  EXPECT_EQ(Reader().GetViewKind(), CPdfReader::kViewPage);
  CPdfReader overview(overview_);
  EXPECT_EQ(overview.GetViewKind(), CPdfReader::kViewOverview);
  // Views of other texts are settled when first announced: the task view chain, or another view.
  HWND table = GetAncestor(page_, GA_PARENT);
  CPdfReader inTask(GetAncestor(table, GA_PARENT));
  EXPECT_EQ(inTask.GetViewKind(), CPdfReader::kViewUnsettled);
  EXPECT_FALSE(CPdfReader::IsInTaskView(CAccessible(GetAncestor(table, GA_PARENT))));
  EXPECT_TRUE(CPdfReader::IsInTaskView(CAccessible(table)));
  EXPECT_EQ(Ansi(inTask.GetViewAnnouncement(CAccessible(GetAncestor(table, GA_PARENT)))), String(172));
  CPdfReader table1(table);
  EXPECT_EQ(Ansi(table1.GetViewAnnouncement(CAccessible(table))), String(171));
}

TEST_F(PdfReaderTest, AShownPageIsReadObjectByObjectAndFocusStaysQuietForFiveSeconds) {
  observer_->OnEvent(Root(), kShow);
  EXPECT_EQ(Record().bNotifyWhenDone, 1);
  const std::vector<std::string> texts = ReadByNotices();
  EXPECT_EQ(texts, DocumentTexts());
  EXPECT_FALSE(Reader().IsReading());
  // A notice nobody waits for reads nothing.
  Request(RQ_DONE_SPEAKING);
  EXPECT_TRUE(Spoken().empty());

  observer_->OnEvent(Object(link_), kFocus);
  EXPECT_TRUE(Spoken().empty());
  clock_.Advance(5001);
  observer_->OnEvent(Object(link_), kFocus);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{TextOf(link_), 28}}));
}

TEST_F(PdfReaderTest, AnyKeyStopsContinuousReadingAndReadingFromThePosition) {
  observer_->OnEvent(Root(), kShow);
  EXPECT_EQ(Spoken().size(), 1u);
  Request(14);  // Ctrl+Alt+Up: not here
  EXPECT_EQ(Spoken(), (std::vector<Said>{{String(83), 28}}));
  Request(RQ_DONE_SPEAKING);
  EXPECT_TRUE(Spoken().empty());
  EXPECT_FALSE(Reader().IsReading());

  // From the reading position (the focused link) to the end, and from the top up to it.
  clock_.Advance(6000);
  observer_->OnEvent(Object(link_), kFocus);
  Spoken();
  Request(17);
  EXPECT_EQ(ReadByNotices(), (std::vector<std::string>{TextOf(field_), TextOf(signature_)}));
  observer_->OnEvent(Object(link_), kFocus);
  Spoken();
  Request(16);
  std::vector<std::string> top = DocumentTexts();
  top.resize(6);  // up to the link
  EXPECT_EQ(ReadByNotices(), top);
}

TEST_F(PdfReaderTest, FocusFromTheOverviewAnnouncesThePageViewAndValueChangesReadShownObjects) {
  CPdfReader overview(overview_);
  overview.OnEvent(CAccessible(overview_, OBJID_CLIENT), kFocus);
  std::vector<Said> said = Spoken();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].text.rfind(String(170) + ".\n", 0), 0u) << said[0].text;
  clock_.Advance(1000);
  observer_->OnEvent(Object(link_), kFocus);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{Announced(169, link_), 28}}));
  clock_.Advance(300);
  observer_->OnEvent(Object(field_), kFocus);  // the view has not changed: no announcement
  EXPECT_EQ(Spoken(), (std::vector<Said>{{TextOf(field_), 28}}));
  // Within 5 s of the switch a value change reads on from the first shown object; later from the first one.
  page1_->Spec().state |= STATE_SYSTEM_INVISIBLE;
  observer_->OnEvent(Object(page1_), kValueChange);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{"Hello PDF world.", 28}}));
  clock_.Advance(5000);
  observer_->OnEvent(Object(page1_), kValueChange);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{"Page 1", 28}}));
  // A value change of a text is the document's own, not a new page.
  observer_->OnEvent(Object(hello_), kValueChange);
  EXPECT_TRUE(Spoken().empty());
}

TEST_F(PdfReaderTest, ThePageTimerTellsTheFirstAndLastPage) {
  struct Case {
    int code;
    unsigned said;
  };
  for (const Case& c : {Case{54, 41}, Case{53, 40}, Case{8, 40}, Case{9, 41}}) {
    Request(c.code);
    observer_->OnMessage(CAccessible(page_), WM_TIMER, 1, 0);  // the viewer's own timer
    EXPECT_TRUE(Spoken().empty());
    observer_->OnMessage(CAccessible(page_), WM_TIMER, CPdfReader::kPageTimerId, 0);
    EXPECT_EQ(Spoken(), (std::vector<Said>{{String(c.said), 28}})) << c.code;
    observer_->OnMessage(CAccessible(page_), WM_TIMER, CPdfReader::kPageTimerId, 0);  // killed: once only
    EXPECT_TRUE(Spoken().empty());
  }
  // A page turn inside the 250 ms kills the timer and reads the new page instead.
  Request(54);
  observer_->OnEvent(Object(page1_), kValueChange);
  EXPECT_EQ(Spoken().size(), 1u);
  observer_->OnMessage(CAccessible(page_), WM_TIMER, CPdfReader::kPageTimerId, 0);
  EXPECT_TRUE(Spoken().empty());
}

TEST_F(PdfReaderTest, ReadingModeMovesByObjectsAndReadsRowsByPosition) {
  Request(11);  // Ctrl+F12 with no reading position: the page's first readable object
  EXPECT_EQ(Record().bMode, 1);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{String(84) + ".\n" + String(169), 28}}));
  EXPECT_TRUE(Reader().GetCurrent().IsSameObject(Object(page1_)));
  std::vector<std::string> texts;
  for (int i = 0; i < 10; ++i) {
    Request(3);  // Alt+Right
    for (const Said& s : Spoken()) texts.push_back(s.text);
  }
  std::vector<std::string> expected = DocumentTexts();
  expected.erase(expected.begin());
  expected.push_back(String(41));
  expected.push_back(String(41));
  expected.push_back(String(41));
  EXPECT_EQ(texts, expected);
  Request(2);  // Alt+Left
  EXPECT_EQ(Spoken(), (std::vector<Said>{{TextOf(field_), 28}}));
  Request(11);
  EXPECT_EQ(Record().bMode, 0);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{String(85), 28}}));
}

TEST_F(PdfReaderTest, TheLinksListAndItsRequests) {
  clock_.Advance(6000);
  observer_->OnEvent(Object(link_), kFocus);  // the reading position
  Spoken();
  Request(32);
  int initial = -1;
  MSG msg;
  std::vector<std::string> said;
  while (PeekMessageW(&msg, reader_, 0, 0, PM_REMOVE)) {
    if (msg.message == TovMessages::The().nWmReport && (msg.lParam & 0xFFFF) == AC_LINKS_LIST)
      initial = static_cast<int>(msg.lParam >> 16);
  }
  EXPECT_EQ(std::string(Record().szText), String(176));
  const std::string list(Record().szExchange);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < list.size();) {
    std::size_t end = list.find("\r\n", at);
    lines.push_back(list.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? list.size() : end + 2;
  }
  const std::string link = Ansi(CControlReader(Object(link_)).Describe());
  auto found = std::find(lines.begin(), lines.end(), link.substr(0, link.find('\r')));
  ASSERT_NE(found, lines.end()) << list;
  EXPECT_EQ(initial, found - lines.begin());

  long selected = 0;
  int activated = 0;
  link_->onSelect = [&](FixtureNode*, long flags, LONG) {
    selected = flags;
    return S_OK;
  };
  link_->onDefaultAction = [&](FixtureNode*, LONG) {
    ++activated;
    return S_OK;
  };
  Request(RQ_LINK_MOVETO, initial);
  EXPECT_EQ(selected, SELFLAG_TAKEFOCUS);
  observer_->OnEvent(Object(link_), kFocus);  // quiet for a second after the move
  EXPECT_TRUE(Spoken().empty());
  Request(RQ_LINK_ACTIVATE, initial);
  EXPECT_EQ(activated, 1);
  link_->onDefaultAction = [&](FixtureNode*, LONG) { return E_FAIL; };
  Request(RQ_LINK_ACTIVATE, initial);  // the error sound; nothing said
  Request(RQ_LINK_ACTIVATE, 999);      // no such line: nothing
  EXPECT_TRUE(Spoken().empty());
}

TEST_F(PdfReaderTest, InAWritableFieldEveryRequestGoesToTheNavigator) {
  PutCaret(field_, u"ab", 2);
  Request(11);
  EXPECT_EQ(Record().bMode, 0);
  Request(32);
  Request(15);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{"ab", 28}}));
  // A read-only field is the document's text: the reader keeps the request.
  field_->Spec().state |= STATE_SYSTEM_READONLY;
  Request(14);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{String(83), 28}}));
}

TEST_F(PdfReaderTest, TheNavigatorTellsEdgesAndReadsPartsOfTheText) {
  struct Case {
    std::u16string text;
    int offset;
    int code;
    std::vector<Said> said;
  };
  const std::vector<Case> cases{
      {u"Ada", 0, 8, {{String(40), 28}}},
      {u"Ada", 0, 35, {{String(40), 28}}},
      {u"Ada", 1, 8, {}},
      {u"Ada", 3, 9, {{String(87), 28}}},
      {u"Ada", 2, 42, {}},
      {u"one\rtwo", 5, 10, {{"two", 28}}},
      {u"one\rtwo", 5, 29, {}},
      {u"one\rtwo", 1, 29, {{"one\r", 28}}},
      {u"one\rtwo", 1, 14, {{"one\r", 28}}},
      {u"one\rtwo", 1, 15, {{"one\rtwo", 28}}},
      {u"one two", 4, 16, {{"one ", 28}}},
      {u"one two", 4, 17, {{"two", 28}}},
      {u"ab", 0, 16, {{String(54), 28}}},
      {u"one\rtwo", 6, 18, {{"tw", 28}}},
      {u"one\rtwo", 1, 19, {{"ne\r", 28}}},
      {u"ab", 99, 17, {{String(54), 28}}},  // an offset past the text stands at its end
  };
  for (const Case& c : cases) {
    PutCaret(field_, c.text, c.offset);
    Request(c.code);
    EXPECT_EQ(Spoken(), c.said) << Ansi(c.text.c_str()) << " at " << c.offset << " code " << c.code;
  }
  // A password field is read as stars.
  field_->Spec().state |= STATE_SYSTEM_PROTECTED;
  PutCaret(field_, u"Secret", 3);
  Request(15);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{"******", 28}}));
  EXPECT_EQ(CPdfEditReader::GetCaretOffset(Object(caret_)), 3);
  caret_->Spec().description = u"  12abc";
  EXPECT_EQ(CPdfEditReader::GetCaretOffset(Object(caret_)), 12);
  caret_->Spec().description = u"caret";
  EXPECT_EQ(CPdfEditReader::GetCaretOffset(Object(caret_)), 0);
}

TEST_F(PdfReaderTest, TheNavigatorSpeaksWhereTheCaretWent) {
  struct Case {
    int lastCode;
    std::u16string text;
    int offset;
    Said said;
  };
  const std::vector<Case> cases{
      {9, u"Ada", 1, {"d", 35}},
      {6, u"one two", 4, {"two", 28}},
      {6, u"one two", 3, {" ", 35}},
      {29, u"one\rtwo", 1, {"one\r", 28}},
      {38, u"one two", 3, {"one ", 28}},    // one line: Ctrl+Home is Home
      {38, u"a b\rc", 1, {"a b\r", 28}},     // several lines: the whole line
      {37, u"one two", 3, {"two", 28}},
      {0, u"ab", 2, {"b", 35}},              // a typed character
  };
  // Left at the start moves no caret: a character typed next is said as typed, not as a caret move.
  clock_.Advance(100);
  PutCaret(field_, u"ab", 0);
  Request(8);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{String(40), 28}}));
  PutCaret(field_, u"xab", 1);
  observer_->OnEvent(Object(caret_), kLocationChange);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{"x", 35}}));

  for (const Case& c : cases) {
    clock_.Advance(100);
    PutCaret(field_, c.text, c.offset);
    Request(c.lastCode);
    Spoken();
    observer_->OnEvent(Object(caret_), kLocationChange);
    EXPECT_EQ(Spoken(), (std::vector<Said>{c.said})) << c.lastCode << " " << Ansi(c.text.c_str());
  }
  // Two caret events 30 ms apart: the second is not said.
  clock_.Advance(30);
  observer_->OnEvent(Object(caret_), kLocationChange);
  EXPECT_TRUE(Spoken().empty());

  // Backspace after "ab": "deleted" with the notice, then the deleted "b" once the notice came.
  clock_.Advance(100);
  PutCaret(field_, u"a", 1);
  Request(35);
  observer_->OnEvent(Object(caret_), kLocationChange);
  EXPECT_EQ(Record().bNotifyWhenDone, 1);
  EXPECT_EQ(Record().hwndNotify, CSharedSection::FromWindow(page_));
  ASSERT_TRUE(CDllInstance::The().GetSpeech().HasPending());
  Request(RQ_DONE_SPEAKING);
  EXPECT_FALSE(CDllInstance::The().GetSpeech().HasPending());
  EXPECT_EQ(std::string(Record().szText), "b");
  EXPECT_EQ(Record().nEventCode, 35);
}

TEST_F(PdfReaderTest, AnObserverGoesQuietlyWhileReadingAfterItsWindowIsGone) {
  observer_->OnEvent(Root(), kShow);
  ASSERT_TRUE(Reader().IsReading());
  Views().erase(page_);
  DestroyWindow(page_);
  EXPECT_NO_THROW(observer_.reset());
}

}  // namespace
}  // namespace hooktest
