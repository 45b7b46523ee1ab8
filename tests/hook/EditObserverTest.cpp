// The edit observer over edit windows of this process: the factory's edit kind and the companion kinds, what
// is said before a key acts (edges, keypad reading), the page timer (only the library's own), the quiet time
// after the focus and in a spin box, silence without an observed ancestor, and the reference on the parent.
#include "EditObserver.h"

#include "EditFixture.h"
#include "ObserverFactory.h"
#include "Reader.h"
#include "StandInObject.h"
#include "win/keys.h"
#include "win/time.h"

namespace {

using hooktest::Said;
using hooktest::String;

constexpr LPARAM kExtended = 0x01000000;

// The reader of the parent observer: records what the edit observer offers it and takes nothing.
class SpyReader : public CReader {
 public:
  SpyReader() = default;
  bool OnMessage(const CAccessible&, DWORD event, CEditObserver*) override {
    offered.push_back(event);
    return false;
  }
  std::vector<DWORD> offered;
};

class SpyParent : public CObserver {
 public:
  SpyParent(HWND hwnd, bool* gone) : CObserver(hwnd, true), gone_(gone) {}
  ~SpyParent() override { *gone_ = true; }
  CReader* GetReader() override { return &reader; }
  SpyReader reader;

 private:
  bool* gone_;
};

class EditObserverTest : public hooktest::EditFixture {
 protected:
  void SetUp() override {
    zelora::win::SetClockForTesting(&clock_);
    EditFixture::SetUp();
    parent_ = new SpyParent(dialog_, &parentGone_);
    CEventRouter::The().AddObserver(dialog_, parent_);
    hooktest::SetSetting(u"BOOL", u"1", 0);
  }
  void TearDown() override {
    EditFixture::TearDown();
    zelora::win::SetClockForTesting(nullptr);
  }

  // An edit field with its observer, registered as the router would, focused some time ago.
  CEditObserver* Observe(HWND edit) {
    CObserver* made = ObserverFactory::CreateObserver(edit);
    CEventRouter::The().AddObserver(edit, made);
    auto* observer = static_cast<CEditObserver*>(made);
    observer->OnEvent(CAccessible(edit, OBJID_CLIENT), EVENT_OBJECT_FOCUS);
    clock_.Advance(600);
    Spoken();
    return observer;
  }
  // The caret object of a field.
  static CAccessible Caret(HWND edit) {
    auto caret = zelora::com::Make<hooktest::StandInObject>(edit);
    caret->role = LONG{ROLE_SYSTEM_CARET};
    return CAccessible(caret.Get());
  }

  zelora::win::ManualClock clock_{5000000};
  SpyParent* parent_ = nullptr;
  bool parentGone_ = false;
};

TEST_F(EditObserverTest, EditWindowsGetEditObserversWithTheirCompanionKind) {
  struct Case {
    const char16_t* parentClass;
    const char16_t* cls;
    bool upDown;
    bool rich;
    int companion;
  } cases[] = {
      {u"HookPlain", u"Edit", false, false, 0},
      {u"HookPlain", u"RichEdit20W", false, true, 0},
      {u"ComboBox", u"Edit", false, false, CEditObserver::kCompanionCombo},
      {u"HookPlain", u"Edit", true, false, CEditObserver::kCompanionUpDown},
  };
  hooktest::RegisterClasses({u"ComboBox", u"msctls_updown32"});
  for (const Case& c : cases) {
    HWND holder = CreateWindowExW(0, c.parentClass, u"", WS_CHILD | WS_VISIBLE, 0, 0, 290, 60, dialog_, nullptr,
                                  nullptr, nullptr);
    HWND edit = CreateWindowExW(0, c.cls, u"5", WS_CHILD | WS_VISIBLE, 10, 10, 100, 24, holder, nullptr, nullptr,
                                nullptr);
    if (c.upDown) {
      CreateWindowExW(0, u"msctls_updown32", u"", WS_CHILD | WS_VISIBLE, 110, 10, 20, 24, holder, nullptr, nullptr,
                      nullptr);
    }
    ASSERT_EQ(ObserverFactory::GetWindowKind(edit), kKindEdit);
    CEditObserver* observer = Observe(edit);
    EXPECT_EQ(observer->GetKind(), kKindEdit);
    EXPECT_EQ(observer->GetEditReader().IsRichEdit(), c.rich);
    EXPECT_EQ(observer->GetParentObserver(), parent_);
    EXPECT_EQ(observer->GetCompanionKind(), c.companion) << hooktest::Ansi(c.parentClass) << c.upDown;
    CEventRouter::The().RemoveObserver(edit);
    DestroyWindow(holder);
  }
}

TEST_F(EditObserverTest, KeysSayWhatTheControlWillNotShow) {
  struct Case {
    const char16_t* text;
    DWORD caret;
    int code;
    LPARAM data;
    unsigned key;  // the last key
    DWORD keypad;  // keypad reading
    std::vector<Said> want;
  } cases[] = {
      {u"cat", 0, 8, kExtended, VK_LEFT, 0, {{String(40), 28}}},           // Left at the start
      {u"cat", 0, 35, 0, VK_BACK, 0, {{String(40), 28}}},                  // Backspace at the start
      {u"cat", 2, 9, kExtended, VK_RIGHT, 0, {{String(87), 28}}},          // Right on the last letter
      {u"cat", 3, 9, kExtended, VK_RIGHT, 0, {{String(87), 28}}},          // Right at the end
      {u"cat", 1, 9, kExtended, VK_RIGHT, 0, {}},                          // the control moves: the echo says it
      {u"cat", 1, 10, kExtended, VK_DOWN, 0, {{"cat", 28}}},               // Down in one line
      {u"cat", 1, 29, kExtended, VK_UP, 0, {{"cat", 28}}},                 // Up in the first line
      {u"ab\r\ncd", 1, 29, kExtended, VK_UP, 0, {{"ab\r\n", 28}}},
      {u"ab\r\ncd", 1, 10, kExtended, VK_DOWN, 0, {}},
      {u"cat dog", 0, 36, kExtended, VK_HOME, 0, {{"cat", 28}}},           // Home at the line start
      {u"cat", 3, 74, 0, 'A', 0, {{String(1) + " cat", 28}}},              // Ctrl+A at the end
      {u"cat", 1, 23, 0, VK_DIVIDE, 0, {{String(98), 28}}},
      {u"cat", 1, 10, 0, VK_DOWN, 1, {{String(83), 28}}},                  // keypad 2, Num Lock off
      {u"cat", 1, 30, 0, VK_NUMPAD1, 1, {{String(83), 28}}},
      {u"cat dog", 2, 8, 0, VK_LEFT, 1, {{"ca", 28}}},                     // keypad 4
      {u"cat dog", 2, 27, 0, VK_NUMPAD5, 1, {{"cat dog", 28}}},           // keypad 5
      {u"cat dog", 2, 9, 0, VK_RIGHT, 1, {{"t dog", 28}}},                 // keypad 6
      {u"cat dog", 2, 29, 0, VK_NUMPAD8, 1, {{"t", 34}}},                  // keypad 8
      {u"cat dog", 2, 25, 0, VK_NUMPAD0, 1, {{"cat dog", 28}}},            // keypad 0
      {u"cat dog", 2, 27, 0, VK_CLEAR, 0, {}},                             // keypad reading off
      {u"cat dog", 2, 25, kExtended, VK_INSERT, 1, {}},                    // the Insert key
  };
  HWND edit = MakeEdit(u"Edit", u"");
  CEditObserver* observer = Observe(edit);
  CAccessible client(edit, OBJID_CLIENT);
  for (const Case& c : cases) {
    hooktest::SetSetting(u"BOOL", u"1", c.keypad);
    SetText(edit, c.text, c.caret);
    observer->GetEditReader().RefreshText(client);
    observer->GetEditReader().RememberText();
    Spoken();
    CDllInstance::The().RecordKey(c.key, edit);
    observer->OnRequest(client, c.code, c.data);
    EXPECT_EQ(Spoken(), c.want) << hooktest::Ansi(c.text) << " at " << c.caret << " code " << c.code;
  }
}

// Ctrl+A says the text selected once: at the end of the text as the key is pressed, with nothing more as the
// toolkit moves its caret to the start of the selection (GTK); elsewhere as the selection is made.
TEST_F(EditObserverTest, SelectAllIsSaidOnce) {
  HWND edit = MakeEdit(u"Edit", u"");
  CEditObserver* observer = Observe(edit);
  CAccessible client(edit, OBJID_CLIENT);
  const std::vector<Said> selected{{String(1) + " cat", 28}};
  const std::vector<Said> none;
  const std::vector<Said> selectedAsMade{{String(1), 28}, {"cat", 28}};
  for (DWORD caret : {3, 1}) {
    SetText(edit, u"cat", caret);
    observer->GetEditReader().RefreshText(client);
    observer->GetEditReader().RefreshSelection(client);
    observer->GetEditReader().SetSelecting(false);
    Spoken();
    CDllInstance::The().RecordKey('A', edit);
    observer->OnRequest(client, 74, 0);
    EXPECT_EQ(Spoken(), caret == 3 ? selected : none) << "caret " << caret;
    Select(edit, 0, 3);
    observer->OnEvent(Caret(edit), EVENT_OBJECT_LOCATIONCHANGE);
    EXPECT_EQ(Spoken(), caret == 3 ? none : selectedAsMade) << "caret " << caret;
  }
}

TEST_F(EditObserverTest, PageKeysWaitForTheLibrarysOwnTimer) {
  HWND edit = MakeEdit(u"Edit", u"");
  CEditObserver* observer = Observe(edit);
  CAccessible client(edit, OBJID_CLIENT);
  ASSERT_TRUE(SetTimer(edit, 1, 100000, nullptr));  // the application's own timer 1

  for (bool caretFirst : {false, true}) {
    SetText(edit, u"l1\r\nl2\r\nl3", 0);
    observer->GetEditReader().RefreshText(client);
    Spoken();
    observer->OnRequest(client, 54, kExtended);  // Page Down
    Select(edit, 4, 4);                          // the control moved
    if (caretFirst) observer->OnEvent(Caret(edit), EVENT_OBJECT_LOCATIONCHANGE);
    const std::vector<Said> line{{"l2\r\n", 28}};
    EXPECT_EQ(Spoken(), caretFirst ? line : std::vector<Said>{});
    observer->OnMessage(client, WM_TIMER, 1, 0);  // not ours: nothing
    EXPECT_TRUE(Spoken().empty());
    observer->OnMessage(client, WM_TIMER, CEditObserver::kPageTimerId, 0);
    EXPECT_EQ(Spoken(), caretFirst ? std::vector<Said>{} : line);
  }
  EXPECT_TRUE(KillTimer(edit, 1));  // left alone
  EXPECT_FALSE(KillTimer(edit, CEditObserver::kPageTimerId));
}

TEST_F(EditObserverTest, CaretMovesJustAfterTheFocusAreNotEchoed) {
  HWND edit = MakeEdit(u"Edit", u"cat");
  CEditObserver* observer = Observe(edit);
  CAccessible client(edit, OBJID_CLIENT);
  observer->OnEvent(client, EVENT_OBJECT_FOCUS);
  Spoken();
  clock_.Advance(100);
  Select(edit, 1, 1);
  observer->OnRequest(client, 9, kExtended);
  observer->OnEvent(Caret(edit), EVENT_OBJECT_LOCATIONCHANGE);
  EXPECT_TRUE(Spoken().empty());
  clock_.Advance(400);
  Select(edit, 2, 2);
  observer->OnRequest(client, 9, kExtended);
  observer->OnEvent(Caret(edit), EVENT_OBJECT_LOCATIONCHANGE);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{"t", 35}}));

  // A move not echoed still tells where the caret is: the application put it at the start as the field took the
  // focus, and Home, which does not move it, says the word there at once.
  Select(edit, 3, 3);
  observer->OnEvent(client, EVENT_OBJECT_FOCUS);
  Spoken();
  Select(edit, 0, 0);
  observer->OnEvent(Caret(edit), EVENT_OBJECT_LOCATIONCHANGE);
  clock_.Advance(600);
  observer->OnRequest(client, 36, kExtended);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{"cat", 28}}));
}

TEST_F(EditObserverTest, AFieldWhoseFocusWasNotHeardIsReadFromItsFirstKey) {
  // The field took the focus before its observer began: the first key and the first caret move are judged from
  // the text as it stands.
  HWND edit = MakeEdit(u"Edit", u"first line\r\nsecond line\r\nthird");
  CObserver* made = ObserverFactory::CreateObserver(edit);
  CEventRouter::The().AddObserver(edit, made);
  auto* observer = static_cast<CEditObserver*>(made);
  CAccessible client(edit, OBJID_CLIENT);
  SetFocus(edit);
  std::vector<std::string> said;
  for (DWORD caret : {12u, 25u}) {
    CDllInstance::The().RecordKey(VK_DOWN, edit);
    observer->OnRequest(client, 10, kExtended);
    Select(edit, caret, caret);
    observer->OnEvent(Caret(edit), EVENT_OBJECT_LOCATIONCHANGE);
    for (const Said& s : Spoken()) said.push_back(s.text);
  }
  EXPECT_EQ(said, (std::vector<std::string>{"second line\r\n", "third"}));
}

TEST_F(EditObserverTest, ASpinBoxSpeaksItsNewValueNotTheCaret) {
  hooktest::RegisterClasses({u"msctls_updown32"});
  HWND edit = MakeEdit(u"Edit", u"5");
  CreateWindowExW(0, u"msctls_updown32", u"", WS_CHILD | WS_VISIBLE, 210, 10, 20, 24, dialog_, nullptr, nullptr,
                  nullptr);
  // Another program's window that stands over the arrows on the desktop hides nothing of the field's own.
  HWND over = hooktest::MakeWindow(u"HookPlain", u"Over", WS_POPUP | WS_VISIBLE);
  MoveWindow(over, 0, 0, 800, 600, FALSE);
  CEditObserver* observer = Observe(edit);
  DestroyWindow(over);
  ASSERT_EQ(observer->GetCompanionKind(), CEditObserver::kCompanionUpDown);
  CAccessible client(edit, OBJID_CLIENT);
  SetFocus(edit);
  // A busy program may tell the change well after the key, and its caret's move after that.
  struct Row {
    const char16_t* value;
    DWORD late;
  };
  for (const Row& row : {Row{u"6", 0}, Row{u"7", 1200}}) {
    SCOPED_TRACE(row.late);
    CDllInstance::The().RecordKey(VK_UP, edit);
    observer->OnRequest(client, 29, kExtended);
    clock_.Advance(row.late);
    SetText(edit, row.value, 0);
    observer->OnEvent(Caret(edit), EVENT_OBJECT_LOCATIONCHANGE);
    EXPECT_TRUE(Spoken().empty());
    observer->OnEvent(client, EVENT_OBJECT_VALUECHANGE);
    clock_.Advance(row.late / 4);
    observer->OnEvent(Caret(edit), EVENT_OBJECT_LOCATIONCHANGE);
    observer->OnEvent(client, EVENT_OBJECT_VALUECHANGE);
    EXPECT_EQ(Spoken(), (std::vector<Said>{{hooktest::Ansi(row.value), 28}}));
    clock_.Advance(5000);
  }
}

TEST_F(EditObserverTest, TypingIntoTheFieldIsEchoedThroughValueChanges) {
  hooktest::SetSetting(u"BOOL", u"20", 1);
  HWND edit = MakeEdit(u"Edit", u"");
  CEditObserver* observer = Observe(edit);
  CAccessible client(edit, OBJID_CLIENT);
  SetFocus(edit);
  std::vector<Said> said;
  const char16_t* typed[] = {u"c", u"ca", u"cat", u"cat "};
  for (DWORD i = 0; i < 4; ++i) {
    CDllInstance::The().RecordKey(i == 3 ? VK_SPACE : 'C' + i, edit);
    if (i == 3) observer->OnRequest(client, 60, 0);
    SetText(edit, typed[i], i + 1);
    observer->OnEvent(client, EVENT_OBJECT_VALUECHANGE);
    for (const Said& s : Spoken()) said.push_back(s);
  }
  EXPECT_EQ(said, (std::vector<Said>{{"c", 35}, {"a", 35}, {"t", 35}, {"cat", 28}}));
  // Backspace: the deleted letter follows once the reading program has spoken the first text.
  CDllInstance::The().RecordKey(VK_BACK, edit);
  observer->OnRequest(client, 35, 0);
  SetText(edit, u"cat", 3);
  observer->OnEvent(client, EVENT_OBJECT_VALUECHANGE);
  EXPECT_STREQ(Record().szText, String(115).c_str());
  EXPECT_TRUE(CDllInstance::The().GetSpeech().HasPending());
  observer->OnRequest(client, RQ_DONE_SPEAKING, 0);
  EXPECT_STREQ(Record().szText, " ");
  // Backspace in a field whose whole text was selected as it took the focus: the caret's move, told after the
  // change, does not talk over the text deleted.
  HWND full = MakeEdit(u"Edit", u"hello");
  Select(full, 0, 5);
  CEditObserver* fullObserver = Observe(full);
  CAccessible fullClient(full, OBJID_CLIENT);
  SetFocus(full);
  CDllInstance::The().RecordKey(VK_BACK, full);
  fullObserver->OnRequest(fullClient, 35, 0);
  SetText(full, u"", 0);
  fullObserver->OnEvent(fullClient, EVENT_OBJECT_VALUECHANGE);
  fullObserver->OnEvent(Caret(full), EVENT_OBJECT_LOCATIONCHANGE);
  EXPECT_STREQ(Record().szText, String(115).c_str());
  fullObserver->OnRequest(fullClient, RQ_DONE_SPEAKING, 0);
  EXPECT_STREQ(Record().szText, "hello");
  hooktest::SetSetting(u"BOOL", u"20", 0);
}

TEST_F(EditObserverTest, WithoutAnObservedAncestorEventsAreSilent) {
  HWND lone = hooktest::MakeWindow(u"HookPlain", u"Lone", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND edit = CreateWindowExW(0, u"Edit", u"cat", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, lone, nullptr, nullptr,
                              nullptr);
  CEditObserver observer(edit);
  observer.OnEvent(CAccessible(edit, OBJID_CLIENT), EVENT_OBJECT_FOCUS);
  observer.OnEvent(CAccessible(edit, OBJID_CLIENT), EVENT_OBJECT_VALUECHANGE);
  EXPECT_TRUE(Spoken().empty());
  EXPECT_FALSE(observer.GetParentObserver());
  EXPECT_TRUE(observer.GetEditReader().GetText().IsEmpty());
  DestroyWindow(lone);
}

TEST_F(EditObserverTest, TheParentObserverLivesAsLongAsTheEditObserver) {
  HWND edit = MakeEdit(u"Edit", u"cat");
  CEditObserver* observer = Observe(edit);
  CObserverRef keep(observer);
  ASSERT_EQ(observer->GetParentObserver(), parent_);
  CEventRouter::The().RemoveObserver(dialog_);  // the dialog goes first
  EXPECT_FALSE(parentGone_);
  parent_->reader.offered.clear();
  observer->OnEvent(CAccessible(edit, OBJID_CLIENT), EVENT_OBJECT_VALUECHANGE);
  EXPECT_FALSE(parent_->reader.offered.empty());
  CEventRouter::The().RemoveObserver(edit);
  EXPECT_FALSE(parentGone_);
  keep = CObserverRef();
  EXPECT_TRUE(parentGone_);
}

}  // namespace
