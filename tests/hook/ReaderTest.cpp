// The reader base: requests only while the reading mode is on, the mode switch and where it puts the reading
// position, focus and pointer, reading object by object, the links list, and review by word and character
// across objects.
#include "MsaaWalker.h"
#include "ReaderFixture.h"
#include "TestWindows.h"
#include "TovException.h"
#include "win/display.h"

using namespace hooktest;

namespace {

// A window without a caption holding three static texts: "ab", "cd ef" and "gh".
class ReaderTest : public ReaderFixture {
 protected:
  void SetUp() override {
    ReaderFixture::SetUp();
    RegisterClasses({u"HookPlain"});
    top_ = Top(u"HookPlain", u"Notes", WS_POPUP, RECT{100, 100, 400, 300});
    ab_ = Child(top_, u"Static", u"ab", 0, RECT{10, 10, 200, 30});
    cd_ = Child(top_, u"Static", u"cd ef", 0, RECT{10, 40, 200, 60});
    gh_ = Child(top_, u"Static", u"gh", 0, RECT{10, 70, 200, 90});
    reader_ = &Observe(top_);
  }
  void Request(int code) { reader_->OnRequest(Client(top_), code); }
  bool ModeOn() { return Record().bMode != 0; }
  POINT Cursor() {
    POINT p{};
    GetCursorPos(&p);
    return p;
  }
  static POINT CornerOf(HWND hwnd) {
    RECT r = CAccessible(hwnd, OBJID_CLIENT).GetLocation();
    return POINT{r.left, r.top};
  }
  std::string Text(HWND hwnd) { return Describe(Client(hwnd)); }

  HWND top_ = nullptr, ab_ = nullptr, cd_ = nullptr, gh_ = nullptr;
  CReader* reader_ = nullptr;
};

TEST_F(ReaderTest, RequestsWaitForTheReadingModeAndTheSwitchPutsThePositionOnTheFocus) {
  SetFocus(cd_);
  for (int code : {2, 3, 4, 5, 6, 7, 8, 9, 10, 21}) {
    Request(code);
    EXPECT_TRUE(Drain().empty()) << code;
  }
  EXPECT_TRUE(reader_->GetCurrent().IsEmpty());

  clock_.Advance(5);
  Request(11);
  EXPECT_TRUE(ModeOn());
  EXPECT_EQ(Record().tickMode, static_cast<std::uint64_t>(GetTickCount()));
  EXPECT_EQ(Heard(), (Said{Str(84), 28}));
  EXPECT_TRUE(reader_->GetCurrent().IsSameObject(Client(cd_)));
  EXPECT_TRUE(reader_->GetSaved().IsSameObject(Client(cd_)));
  EXPECT_EQ(Cursor().x, CornerOf(cd_).x);
  EXPECT_EQ(Cursor().y, CornerOf(cd_).y);

  // Repeat asks the reading program to say its text again, with the window type.
  Request(21);
  auto reports = Drain();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].lParam, 21);

  // Off: the focus and the pointer go back to where the mode was switched on.
  Request(3);
  Heard();
  SetFocus(ab_);
  Request(11);
  EXPECT_FALSE(ModeOn());
  EXPECT_EQ(Heard(), (Said{Str(85), 28}));
  EXPECT_EQ(GetFocus(), cd_);
  EXPECT_EQ(Cursor().y, CornerOf(cd_).y);
}

TEST_F(ReaderTest, WithoutFocusInTheWindowTheSwitchTakesTheWindowsClient) {
  HWND elsewhere = Top(u"HookPlain", u"Elsewhere", WS_POPUP, RECT{0, 0, 50, 50});
  SetFocus(elsewhere);
  Request(11);
  EXPECT_TRUE(reader_->GetCurrent().IsSameObject(Client(top_)));
  // A reader that never switched the mode on leaves the focus alone when another switches it off.
  CReader other;
  other.OnRequest(Client(top_), 11);
  EXPECT_FALSE(ModeOn());
  EXPECT_EQ(GetFocus(), elsewhere);
}

TEST_F(ReaderTest, ReadingObjectByObjectStopsAtTheEndsOfTheWindow) {
  reader_->SetCurrent(Client(ab_), 0);
  Record().bMode = 1;
  struct Step {
    int code;
    HWND spoken;     // the object read, or null for the end of the window
    unsigned atEnd;  // the string said at an end
  } steps[] = {{3, cd_, 0}, {3, gh_, 0}, {3, nullptr, 41}, {4, gh_, 0}, {2, cd_, 0}, {2, ab_, 0}, {2, nullptr, 40}};
  HWND current = ab_;
  for (const Step& s : steps) {
    Request(s.code);
    if (s.spoken) {
      current = s.spoken;
      EXPECT_EQ(Heard(), (Said{Text(s.spoken), 28})) << s.code;
      EXPECT_EQ(Cursor().y, CornerOf(s.spoken).y) << s.code;
    } else {
      EXPECT_EQ(Heard(), (Said{Str(s.atEnd), 28})) << s.code;
    }
    EXPECT_TRUE(reader_->GetCurrent().IsSameObject(Client(current))) << s.code;
    EXPECT_EQ(reader_->GetPosition(), 0);
  }

  // Reading needs the window's observer.
  CEventRouter::The().RemoveAll();
  CReader lone;
  lone.SetCurrent(Client(ab_), 0);
  try {
    lone.OnRequest(Client(top_), 3);
    ADD_FAILURE() << "no exception";
  } catch (const CTovException& e) {
    EXPECT_EQ(e.GetFile(), u"Reader");
    EXPECT_EQ(e.GetLine(), 832);
  }
}

// A reader with a links list of its own.
class ListReader : public CReader {
 public:
  CWideString GetObjectText(const CAccessible&, int* index) override {
    *index = index_;
    return list_;
  }
  CWideString list_;
  int index_ = 0;
};

TEST_F(ReaderTest, ALinksListGoesThroughTheExchangeBufferWhenItFits) {
  CReader base;
  base.ReportText(Client(top_));
  EXPECT_EQ(Heard(), (Said{Str(131), 28}));

  ListReader list;
  list.index_ = 3;
  // 16383 characters and trailing blanks: with its terminating zero the list fills the buffer exactly.
  list.list_ = CWideString(std::u16string(16383, u'x') + u" \r\n");
  list.ReportText(Client(ab_));
  auto reports = Drain();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].wParam, 0u);
  EXPECT_EQ(reports[0].lParam, (3 << 16) + 64);
  EXPECT_EQ(std::strlen(Record().szExchange), 16383u);
  EXPECT_EQ(Record().hwndObject, CSharedSection::FromWindow(ab_));

  list.list_ = CWideString(std::u16string(16384, u'y'));
  Record().hwndObject = 0;
  try {
    list.ReportText(Client(ab_));
    ADD_FAILURE() << "no exception";
  } catch (const CTovException& e) {
    EXPECT_EQ(e.GetLine(), 878);
  }
  EXPECT_EQ(Record().szExchange[0], 'x');
  EXPECT_EQ(Record().hwndObject, 0u);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(ReaderTest, ReviewMovesByCharacterAndWordAcrossObjects) {
  // The texts are the objects' descriptions: "ab ", "cd ef ", "gh ".
  ASSERT_EQ(Text(ab_), "ab ");
  ASSERT_EQ(Text(cd_), "cd ef ");
  reader_->SetCurrent(Client(ab_), 0);
  Record().bMode = 1;
  struct Step {
    int code;
    Said said;
    HWND current;
    int position;
  } steps[] = {
      {10, {"a", 34}, ab_, 0},     {9, {"b", 35}, ab_, 1},      {9, {" ", 35}, ab_, 2},
      {9, {"c", 35}, cd_, 0},      {8, {" ", 35}, ab_, 2},      {6, {"cd ", 28}, cd_, 0},
      {6, {"ef ", 28}, cd_, 3},    {7, {"ef ", 28}, cd_, 3},    {5, {"cd ", 28}, cd_, 0},
      {5, {"ab ", 28}, ab_, 0},    {5, {Str(40), 28}, ab_, 0},  {8, {Str(40), 28}, ab_, 0},
      {6, {"cd ", 28}, cd_, 0},    {6, {"ef ", 28}, cd_, 3},    {6, {"gh ", 28}, gh_, 0},
      {6, {Str(41), 28}, gh_, 0},  {9, {"h", 35}, gh_, 1},      {9, {" ", 35}, gh_, 2},
      {9, {Str(41), 28}, gh_, 2},
  };
  for (const Step& s : steps) {
    Request(s.code);
    EXPECT_EQ(Heard(), s.said) << s.code << " at " << s.said;
    EXPECT_TRUE(reader_->GetCurrent().IsSameObject(Client(s.current))) << s.code << " at " << s.said;
    EXPECT_EQ(reader_->GetPosition(), s.position) << s.code << " at " << s.said;
  }

  // A position past the end of a text that became shorter: the current character is the previous object's
  // last one.
  reader_->SetCurrent(Client(cd_), 40);
  Request(10);
  EXPECT_EQ(Heard(), (Said{" ", 34}));
  EXPECT_TRUE(reader_->GetCurrent().IsSameObject(Client(ab_)));
  EXPECT_EQ(reader_->GetPosition(), 2);
}

TEST_F(ReaderTest, ANextWordSkipsTheDelimitersThatBeginTheNextObject) {
  // The leading blanks of " ij" belong to no word of the text to read: the next word after "gh " is "ij ".
  Child(top_, u"Static", u"  ij", 0, RECT{10, 100, 200, 120});
  reader_->SetCurrent(Client(gh_), 0);
  Record().bMode = 1;
  Request(6);
  EXPECT_EQ(Heard(), (Said{"ij ", 28}));
  EXPECT_EQ(reader_->GetPosition(), 2);
}

}  // namespace
