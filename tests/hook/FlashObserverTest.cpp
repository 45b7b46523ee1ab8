// The Flash player's observer: the first focus on a movie tells the browser frame that holds it, surveys the
// movie and reads it one object per finished notice; requests and key commands by reading mode; which keys go
// on to the player; focus and state events while the mouse is captured or after Tab.
#include <gtest/gtest.h>

#include "FlashFixture.h"
#include "zelora/messages.h"

namespace {

using hooktest::Said;
using hooktest::Str;
using hooktest::TreeNode;

class FlashObserverTest : public hooktest::FlashFixture {
 protected:
  void SetUp() override {
    FlashFixture::SetUp();
    title_ = Add(u"Title", ROLE_SYSTEM_STATICTEXT);
    go_ = Add(u"Go", ROLE_SYSTEM_PUSHBUTTON);
    end_ = Add(u"The end", ROLE_SYSTEM_STATICTEXT);
  }
  // Whether "nWmEmbeddedObjectActivated" reached the window, with the player as wParam.
  bool Activated(HWND frame) {
    const UINT message = RegisterWindowMessageW(zelora::messages::kEmbeddedObjectActivated);
    MSG msg;
    bool got = false;
    while (PeekMessageW(&msg, frame, message, message, PM_REMOVE)) got = reinterpret_cast<HWND>(msg.wParam) == player_;
    return got;
  }
  Said Text(TreeNode* node) { return Said{Describe(CAccessible(node)), 28}; }

  TreeNode* title_ = nullptr;
  TreeNode* go_ = nullptr;
  TreeNode* end_ = nullptr;
};

TEST_F(FlashObserverTest, TheFirstFocusTellsTheFrameAndReadsOnePerNotice) {
  SetForegroundWindow(frame_);
  Event(movie_.Get(), 0x8005);
  EXPECT_EQ(Take().said, (Said{Str(162), 28}));
  EXPECT_EQ(Record().bNotifyWhenDone, 1);
  EXPECT_EQ(CSharedSection::ToWindow(Record().hwndNotify), player_);
  EXPECT_TRUE(Activated(frame_));
  EXPECT_TRUE(CZELRegistry::GetBool(u"86", false));
  EXPECT_TRUE(CZELRegistry::GetBool(u"87", false));
  EXPECT_TRUE(CZELRegistry::GetBool(u"88", false));

  // Each notice reads the next object; after the last, string 41 and the chain ends; a stray notice is ignored.
  const Said steps[] = {Text(title_), Text(go_), Text(end_), {Str(41), 28}, {}};
  for (const Said& step : steps) {
    Request(RQ_DONE_SPEAKING);
    EXPECT_EQ(Take().said, step);
  }
  EXPECT_FALSE(observer_->IsChainActive());

  // A later focus reads the current object once; it does not tell the frame again.
  Event(movie_.Get(), 0x8005);
  EXPECT_EQ(Take().said, (Said{Str(162), 28}));
  EXPECT_FALSE(Activated(frame_));
  EXPECT_EQ(observer_->GetChainState(), CFlashObserver::ChainStep::kReadCurrent);
  // Any other request ends the reading: its notice then reads nothing.
  Request(71);
  Take();
  EXPECT_FALSE(observer_->IsChainActive());
  Request(RQ_DONE_SPEAKING);
  EXPECT_EQ(Take().said, Said{});
  // After RQ_EXIT_OBJECT the next focus enters the movie again.
  Request(RQ_EXIT_OBJECT);
  Event(movie_.Get(), 0x8005);
  Take();
  EXPECT_TRUE(Activated(frame_));
}

TEST_F(FlashObserverTest, OnlyTheFrameHoldingThePlayerIsTold) {
  HWND other = Top(u"Static", u"Another page - ZEL", WS_POPUP, RECT{0, 0, 100, 100});
  HWND program = Top(u"Static", u"Some program", WS_POPUP, RECT{0, 0, 100, 100});
  for (HWND foreground : {other, program}) {
    CZELRegistry::SetBool88(false);
    Request(RQ_EXIT_OBJECT);
    SetForegroundWindow(foreground);
    Event(movie_.Get(), 0x8005);
    EXPECT_EQ(Take().said, (Said{Str(162), 28}));
    EXPECT_FALSE(Activated(foreground));
    EXPECT_FALSE(Activated(frame_));
    EXPECT_TRUE(CZELRegistry::GetBool(u"88", false));  // the survey still runs
  }
}

TEST_F(FlashObserverTest, SpaceReadsOnAndStopsAtTheEnd) {
  SetCurrent(go_);
  Request(60);
  EXPECT_EQ(Take().said, Text(end_));
  EXPECT_TRUE(observer_->IsChainActive());
  Request(RQ_DONE_SPEAKING);
  EXPECT_EQ(Take().said, (Said{Str(41), 28}));
  EXPECT_FALSE(observer_->IsChainActive());
  // Space on the last object: nothing read, the chain stops at once.
  Request(60);
  EXPECT_EQ(Take().said, (Said{Str(41), 28}));
  EXPECT_FALSE(observer_->IsChainActive());
}

TEST_F(FlashObserverTest, CodesByReadingMode) {
  struct Case {
    int mode, code;
    Said said;
    bool errorSound;
  } cases[] = {
      {0, 9, {}, false},  // filled below: the next object
      {0, 8, {}, false},
      {1, 29, {}, false},
      {2, 47, {}, true},
      {4, 9, {}, false},
      {0, 11, {}, true},
      {0, 62, {}, true},
  };
  cases[0].said = Text(end_);
  cases[1].said = Text(title_);
  cases[2].said = Text(title_);
  cases[4].said = {Str(41), 28};  // no control after Go
  for (const Case& c : cases) {
    SetCurrent(go_);
    Mode(c.mode);
    const unsigned sounds = ErrorSoundsPlayed();
    Request(c.code);
    hooktest::FlashFixture::Out out = Take();
    EXPECT_EQ(out.said, c.said) << c.mode << " " << c.code;
    EXPECT_EQ(ErrorSoundsPlayed(), sounds + (c.errorSound ? 1u : 0u)) << c.mode << " " << c.code;
  }
  // Mode 6 and above: the codes that go by mode do nothing, Up and Shift+Up give the error sound.
  Mode(6);
  for (int code : {8, 9, 10, 36, 37, 45, 46, 48, 49, 50, 29, 47}) {
    SetCurrent(go_);
    const unsigned sounds = ErrorSoundsPlayed();
    Request(code);
    EXPECT_EQ(Take().said, Said{}) << code;
    EXPECT_EQ(ErrorSoundsPlayed(), sounds + (code == 29 || code == 47 ? 1u : 0u)) << code;
    EXPECT_TRUE(Reader().GetCurrent().IsSameObject(CAccessible(go_))) << code;
  }
}

TEST_F(FlashObserverTest, WhichKeysGoOnToThePlayer) {
  TreeNode* field = Add(u"Query", ROLE_SYSTEM_TEXT);
  TreeNode* list = Add(u"Letters", ROLE_SYSTEM_LIST);
  TreeNode* a = Add(list, u"A", ROLE_SYSTEM_LISTITEM);
  Add(list, u"B", ROLE_SYSTEM_LISTITEM, STATE_SYSTEM_SELECTED);
  struct Case {
    TreeNode* current;
    int command;
    UINT key;
    DWORD data;
    bool pass;
    std::string said;
  } cases[] = {
      {go_, 24, VK_RETURN, 0, false, ""},
      {go_, 24, VK_RETURN, 0x10000000, true, ""},  // the library's own
      {go_, 35, VK_BACK, 0, false, ""},
      {go_, 9, VK_RIGHT, 0, false, ""},
      {go_, 63, 'L', 0, false, ""},
      {go_, 0, 'A', 0, true, ""},
      {field, 0, 'A', 0, false, Str(173)},
      {field, 60, VK_SPACE, 0, false, ""},
      {field, 58, VK_TAB, 0, true, ""},
      {field, 0, VK_F5, 0, true, ""},
  };
  for (const Case& c : cases) {
    SetCurrent(c.current);
    EXPECT_EQ(observer_->KeyToText(c.command, c.key, c.data), c.pass) << c.command << " " << c.key;
    EXPECT_EQ(Take().said.text, c.said) << c.command << " " << c.key;
  }

  // Down held: it reaches the player only while the reader's own Down keys are pending.
  keybd_event(VK_DOWN, 0x50, 0, 0);
  SetCurrent(a);
  EXPECT_FALSE(observer_->KeyToText(10, VK_DOWN, 0));
  Request(24);  // one Down pair posted to select A... A is above B: one Up pair
  EXPECT_TRUE(Reader().AreUpKeysPending());
  EXPECT_FALSE(observer_->KeyToText(10, VK_DOWN, 0));
  Reader().SetDownKeysPending(true);
  EXPECT_TRUE(observer_->KeyToText(10, VK_DOWN, 0));
  // The posted Down is not handled as a command while pending.
  Request(10);
  EXPECT_EQ(Take().said, Said{});
  keybd_event(VK_DOWN, 0x50, KEYEVENTF_KEYUP, 0);
  PlayerKeys();
}

TEST_F(FlashObserverTest, FocusAndStateEventsAfterTabOrUnderTheMouse) {
  SetCurrent(title_);
  // A focus on an object of the movie is not read on its own...
  Event(go_, 0x8005);
  EXPECT_EQ(Take().said, Said{});
  // ...but after Tab it is.
  Request(58);
  Event(go_, 0x8005);
  EXPECT_EQ(Take().said, Text(go_));
  // With the mouse captured, focus and state changes are read and become the current object.
  Request(9);
  Take();
  Event(title_, 8);
  Event(end_, 0x800A);
  EXPECT_EQ(Take().said, Text(end_));
  Event(title_, 9);
  Event(go_, 0x800A);
  EXPECT_EQ(Take().said, Said{});
  EXPECT_EQ(CurrentName(), u"The end");
}

}  // namespace
