// Text entry into a movie's editable texts: the hand-over and the dialog it asks for, the exchange buffer's
// bound and code page, and the edited text typed back with Unicode key events, counted by their key-ups and
// committed by moving the focus away and back; a Backspace for an empty text; only the answer to an open
// hand-over is typed.
#include <gtest/gtest.h>

#include <cstring>

#include "FlashFixture.h"
#include "TovException.h"

namespace {

using hooktest::TreeNode;

class FlashTextEntryTest : public hooktest::FlashFixture {
 protected:
  void SetUp() override {
    FlashFixture::SetUp();
    field_ = Add(u"Name", ROLE_SYSTEM_TEXT);
    field_->value = u"old";
    next_ = Add(u"Send", ROLE_SYSTEM_PUSHBUTTON);
  }
  // Enter on the field; answers the report commands it posted, the stop aside.
  std::vector<LPARAM> HandOver(TreeNode* field) {
    SetCurrent(field);
    Request(24);
    return Commands();
  }
  std::vector<LPARAM> Commands() {
    std::vector<LPARAM> got;
    for (LPARAM report : Take().reports) {
      if (report != 1) got.push_back(report);
    }
    return got;
  }
  std::string Exchange() { return std::string(Record().szExchange); }
  void Answer(const char* text) { std::strcpy(Record().szExchange, text); }
  // The key messages the player got, handed to its observer as its thread would.
  std::vector<KeyMessage> Deliver() {
    std::vector<KeyMessage> keys = PlayerKeys();
    for (const KeyMessage& key : keys) observer_->OnMessage(CAccessible(player_), key.message, key.key, key.data);
    return keys;
  }

  TreeNode* field_ = nullptr;
  TreeNode* next_ = nullptr;
};

TEST_F(FlashTextEntryTest, TheHandOverAndTheDialogItAsksFor) {
  struct Case {
    LONG height;
    LONG state;
    LPARAM dialog;
    std::string exchange;
  } cases[] = {
      {24, 0, 66, "old"},
      {25, 0, 67, "old"},
      {20, STATE_SYSTEM_PROTECTED, 0x10042, ""},  // a password is never handed over
  };
  for (const Case& c : cases) {
    field_->Place(RECT{100, 100, 300, 100 + c.height});
    field_->SetState(c.state);
    EXPECT_EQ(HandOver(field_), std::vector<LPARAM>{72});
    EXPECT_EQ(Exchange(), "Name");
    EXPECT_EQ(CSharedSection::ToWindow(Record().hwndObject), player_);
    Request(RQ_TEXT_RETURNED);
    EXPECT_EQ(Commands(), std::vector<LPARAM>{c.dialog}) << c.height;
    EXPECT_EQ(Exchange(), c.exchange);
  }
  // A read-only text is not handed over.
  field_->SetState(STATE_SYSTEM_READONLY);
  const unsigned sounds = ErrorSoundsPlayed();
  EXPECT_TRUE(HandOver(field_).empty());
  EXPECT_EQ(ErrorSoundsPlayed(), sounds + 1);
}

TEST_F(FlashTextEntryTest, TheExchangeBufferBoundAndCodePage) {
  Record().szExchange[0] = '\0';
  TreeNode* fits = Add(std::u16string(16383, u'x'), ROLE_SYSTEM_TEXT);
  EXPECT_EQ(HandOver(fits), std::vector<LPARAM>{72});
  EXPECT_EQ(Exchange().size(), 16383u);

  Answer("kept");
  TreeNode* tooLong = Add(std::u16string(16384, u'x'), ROLE_SYSTEM_TEXT);
  SetCurrent(tooLong);
  EXPECT_THROW(Request(24), CTovException);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(Exchange(), "kept");

  // A name the code page cannot carry would come back changed: nothing is handed over.
  if (GetACP() != CP_UTF8) {
    TreeNode* foreign = Add(u"\u4e2d\u6587", ROLE_SYSTEM_TEXT);
    const unsigned sounds = ErrorSoundsPlayed();
    EXPECT_TRUE(HandOver(foreign).empty());
    EXPECT_EQ(ErrorSoundsPlayed(), sounds + 1);
    EXPECT_EQ(Exchange(), "kept");
  }
}

TEST_F(FlashTextEntryTest, TheEditedTextIsTypedAndCommitted) {
  HandOver(field_);
  Answer("ab");
  Request(RQ_EDIT_OK);
  // The text is taken out of the shared record at once.
  EXPECT_EQ(Exchange(), "");
  EXPECT_TRUE(Reader().IsCommitPending());
  EXPECT_EQ(Reader().GetTypedKeysPending(), 2);
  // While its keys are pending they reach the player, Enter too.
  EXPECT_TRUE(observer_->KeyToText(0, VK_PACKET, 0));
  EXPECT_TRUE(observer_->KeyToText(24, VK_RETURN, 0));
  EXPECT_FALSE(observer_->KeyToText(35, VK_BACK, 0));

  const int focusBefore = field_->focusRequests;
  std::vector<KeyMessage> keys = Deliver();
  ASSERT_EQ(keys.size(), 4u);
  const char16_t typed[] = {u'a', u'a', u'b', u'b'};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].message, i % 2 ? WM_KEYUP : WM_KEYDOWN);
    EXPECT_EQ(keys[i].key, static_cast<WPARAM>(VK_PACKET));
    EXPECT_EQ(static_cast<char16_t>((static_cast<unsigned long long>(keys[i].data) >> 32) & 0xFFFF), typed[i]);
  }
  // Committed after the second key-up: the focus went to the next object and back to the field.
  EXPECT_EQ(Reader().GetTypedKeysPending(), 0);
  EXPECT_FALSE(Reader().IsCommitPending());
  EXPECT_EQ(next_->focusRequests, 1);
  EXPECT_EQ(field_->focusRequests, focusBefore + 1);
  EXPECT_FALSE(observer_->KeyToText(24, VK_RETURN, 0));
}

TEST_F(FlashTextEntryTest, AnEmptyTextIsOneBackspace) {
  HandOver(field_);
  Answer("");
  Request(RQ_EDIT_OK);
  EXPECT_TRUE(Reader().IsBackspaceSent());
  // The Backspace passes and is not answered as a command.
  EXPECT_TRUE(observer_->KeyToText(35, VK_BACK, 0));
  const unsigned sounds = ErrorSoundsPlayed();
  Request(35);
  EXPECT_EQ(ErrorSoundsPlayed(), sounds);
  std::vector<KeyMessage> keys = Deliver();
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].key, static_cast<WPARAM>(VK_BACK));
  EXPECT_FALSE(Reader().IsBackspaceSent());
  EXPECT_FALSE(observer_->KeyToText(35, VK_BACK, 0));
  // Outside a commit, Backspace stops speech and gives the error sound.
  Request(35);
  EXPECT_EQ(ErrorSoundsPlayed(), sounds + 1);
}

TEST_F(FlashTextEntryTest, OnlyTheAnswerToAnOpenHandOverIsTyped) {
  struct Case {
    const char* what;
    bool handOver;
    LONG stateAtAnswer;
  } cases[] = {
      {"no hand-over", false, 0},
      {"answered twice", true, 0},
      {"field became read-only", true, STATE_SYSTEM_READONLY},
  };
  for (const Case& c : cases) {
    field_->SetState(0);
    if (c.handOver) HandOver(field_);
    if (std::string(c.what) == "answered twice") {
      Answer("first");
      Request(RQ_EDIT_OK);
      Deliver();
    }
    field_->SetState(c.stateAtAnswer);
    Answer("zz");
    Request(RQ_EDIT_OK);
    EXPECT_TRUE(PlayerKeys().empty()) << c.what;
    EXPECT_EQ(Reader().GetTypedKeysPending(), 0) << c.what;
  }
}

TEST_F(FlashTextEntryTest, KeysThatNeverComeBackStopCounting) {
  HandOver(field_);
  Answer("abc");
  Request(RQ_EDIT_OK);
  PlayerKeys();  // lost on the way
  EXPECT_EQ(Reader().GetTypedKeysPending(), 3);
  clock_.Advance(2000);
  EXPECT_EQ(Reader().GetTypedKeysPending(), 0);
  EXPECT_FALSE(Reader().IsCommitPending());
  EXPECT_FALSE(observer_->KeyToText(24, VK_RETURN, 0));
}

}  // namespace
