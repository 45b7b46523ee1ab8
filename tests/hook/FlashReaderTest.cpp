// The Flash movie's reader over a movie of test objects: lists and combo boxes opened and closed with Enter,
// items selected with posted arrow keys, the links list and its requests, the survey the browser reads, the
// first and last object, word and character, and the scroll of the browser's view before the pointer moves.
#include <gtest/gtest.h>

#include "FlashFixture.h"
#include "zelora/messages.h"

namespace {

using hooktest::Ansi;
using hooktest::Str;
using hooktest::TreeNode;

class FlashReaderTest : public hooktest::FlashFixture {};

TEST_F(FlashReaderTest, EnterOpensListsAndSelectsItemsWithPostedKeys) {
  Add(u"Intro", ROLE_SYSTEM_STATICTEXT);
  TreeNode* list = Add(u"Letters", ROLE_SYSTEM_LIST);
  std::vector<TreeNode*> items;
  for (const char16_t* name : {u"A", u"B", u"C", u"D", u"E"}) items.push_back(Add(list, name, ROLE_SYSTEM_LISTITEM));
  items[4]->SetState(STATE_SYSTEM_SELECTED);
  TreeNode* button = Add(u"Go", ROLE_SYSTEM_PUSHBUTTON);
  TreeNode* combo = Add(u"Size", ROLE_SYSTEM_COMBOBOX);
  combo->value = u"big";
  Add(combo, u"", ROLE_SYSTEM_LISTITEM)->value = u"small";
  Add(combo, u"", ROLE_SYSTEM_LISTITEM)->value = u"big";

  // Enter twice on the combo box opens and closes it; Enter on the list then opens that one.
  SetCurrent(combo);
  Request(24);
  EXPECT_EQ(Take().said.text, Str(164));
  EXPECT_TRUE(Reader().IsListOpen());
  Request(24);
  EXPECT_EQ(Take().said.text, Str(165));
  EXPECT_FALSE(Reader().IsListOpen());
  SetCurrent(list);
  Request(24);
  EXPECT_EQ(Take().said.text, Str(164));
  EXPECT_TRUE(Reader().GetOpenList().IsSameObject(CAccessible(list)));
  // Its text tells the open state, the count and the selected item.
  EXPECT_EQ(Ansi(Reader().ComposeObjectText(CAccessible(list))),
            "Letters " + Ansi(CAccessible(list).GetRoleText()) + " 5 items " + Str(164) + " - E");

  // Enter on the selected item reads it at once; no keys.
  SetCurrent(items[4]);
  Request(24);
  EXPECT_EQ(Take().said.text, "E " + Str(1) + " " + Str(167));
  EXPECT_TRUE(PlayerKeys().empty());

  // Three above the selection: three Up pairs, nothing read until the selection event shows B selected.
  SetCurrent(items[1]);
  Request(24);
  EXPECT_EQ(Take().said.text, "");
  std::vector<KeyMessage> keys = PlayerKeys();
  ASSERT_EQ(keys.size(), 6u);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].message, i % 2 ? WM_KEYUP : WM_KEYDOWN);
    EXPECT_EQ(keys[i].key, static_cast<WPARAM>(VK_UP));
    EXPECT_EQ(static_cast<DWORD>(keys[i].data), i % 2 ? 0xC0480001u : 0x00480001u);
  }
  EXPECT_TRUE(Reader().AreUpKeysPending());
  Event(items[4], 0x8006);  // the player's first step: not yet B
  EXPECT_EQ(Take().said.text, "");
  items[4]->SetState(0);
  items[1]->SetState(STATE_SYSTEM_SELECTED);
  Event(items[1], 0x8006);
  EXPECT_EQ(Take().said.text, "B " + Str(1));
  EXPECT_FALSE(Reader().AreUpKeysPending());

  // Right in item mode from the last item to the button closes the list.
  SetCurrent(items[4]);
  Request(9);
  EXPECT_EQ(Take().said.text, Describe(CAccessible(button)));
  EXPECT_FALSE(Reader().IsListOpen());
}

TEST_F(FlashReaderTest, PostedKeysStopCountingAfterTwoSeconds) {
  TreeNode* list = Add(u"Letters", ROLE_SYSTEM_LIST);
  TreeNode* a = Add(list, u"A", ROLE_SYSTEM_LISTITEM);
  Add(list, u"B", ROLE_SYSTEM_LISTITEM, STATE_SYSTEM_SELECTED);
  SetCurrent(a);
  Request(24);
  EXPECT_EQ(PlayerKeys().size(), 2u);
  EXPECT_TRUE(Reader().AreUpKeysPending());
  clock_.Advance(1999);
  EXPECT_TRUE(Reader().AreUpKeysPending());
  clock_.Advance(1);
  EXPECT_FALSE(Reader().AreUpKeysPending());
}

TEST_F(FlashReaderTest, TheLinksListAndItsRequests) {
  Add(u"Welcome", ROLE_SYSTEM_STATICTEXT);
  TreeNode* link = Add(u"Home", ROLE_SYSTEM_LINK);
  Add(u"Between", ROLE_SYSTEM_STATICTEXT);
  TreeNode* button = Add(u"Go", ROLE_SYSTEM_PUSHBUTTON);
  TreeNode* refused = Add(u"Stop", ROLE_SYSTEM_PUSHBUTTON);
  refused->actionResult = E_FAIL;

  struct Case {
    TreeNode* current;
    int initial;
  } cases[] = {{nullptr, 0}, {link, 0}, {button, 1}, {movie_->Add(u"Between2", ROLE_SYSTEM_STATICTEXT), 2}};
  for (const Case& c : cases) {
    if (c.current) SetCurrent(c.current);
    int initial = -1;
    CWideString text = Reader().GetObjectText(CAccessible(), &initial);
    EXPECT_EQ(Ansi(text), Describe(CAccessible(link)) + "\r\n" + Describe(CAccessible(button)) + "\r\n" +
                              Describe(CAccessible(refused)) + "\r\n");
    EXPECT_EQ(initial, c.initial);
  }
  // Ctrl+L hands the list over with the line of the current object.
  SetCurrent(button);
  Request(63);
  Out out = Take();
  ASSERT_EQ(out.reports.size(), 1u);
  EXPECT_EQ(out.reports[0], 64 | 1 << 16);
  EXPECT_EQ(CSharedSection::ToWindow(Record().hwndObject), player_);

  // Request 65 moves to the line's control; 33 does its action and reads it; a refused action is not read.
  Request(RQ_LINK_MOVETO, 0);
  EXPECT_EQ(Take().said.text, Describe(CAccessible(link)));
  EXPECT_EQ(CurrentName(), u"Home");
  Request(RQ_LINK_ACTIVATE, 1);
  EXPECT_EQ(button->actions, 1);
  EXPECT_EQ(Take().said.text, Describe(CAccessible(button)));
  const unsigned sounds = ErrorSoundsPlayed();
  Request(RQ_LINK_ACTIVATE, 2);
  EXPECT_EQ(refused->actions, 1);
  EXPECT_EQ(Take().said.text, "");
  EXPECT_EQ(ErrorSoundsPlayed(), sounds + 1);
  // A line past the last control does nothing.
  Request(RQ_LINK_MOVETO, 3);
  EXPECT_EQ(Take().said.text, "");
  EXPECT_EQ(CurrentName(), u"Stop");
}

TEST_F(FlashReaderTest, TheSurveyTellsTheBrowserWhatTheMovieHolds) {
  struct Case {
    std::vector<LONG> roles;
    bool links, forms;
  } cases[] = {
      {{ROLE_SYSTEM_STATICTEXT}, false, false},
      {{ROLE_SYSTEM_STATICTEXT, ROLE_SYSTEM_LINK}, true, false},
      {{ROLE_SYSTEM_LINK, ROLE_SYSTEM_PUSHBUTTON}, true, true},
      {{}, false, false},
  };
  for (const Case& c : cases) {
    movie_ = zelora::com::Make<TreeNode>(player_, u"", ROLE_SYSTEM_CLIENT);
    s_movie = movie_.Get();
    for (LONG role : c.roles) Add(u"object", role);
    CZELRegistry::SetBool86(true);
    CZELRegistry::SetBool87(true);
    CZELRegistry::SetBool88(false);
    Reader().SurveyMovie();
    EXPECT_EQ(CZELRegistry::GetBool(u"86", false), c.links) << c.roles.size();
    EXPECT_EQ(CZELRegistry::GetBool(u"87", false), c.forms) << c.roles.size();
    EXPECT_TRUE(CZELRegistry::GetBool(u"88", false));
    // The current object: the first readable one, else the movie's window.
    EXPECT_EQ(Reader().GetCurrent().GetRole(), c.roles.empty() ? ROLE_SYSTEM_WINDOW : c.roles[0]);
  }
}

TEST_F(FlashReaderTest, FirstAndLastObjectsWordsAndCharacters) {
  // A movie without readable objects: Home gives the error sound and keeps the current object.
  TreeNode* hidden = Add(u"", ROLE_SYSTEM_STATICTEXT);
  SetCurrent(hidden);
  unsigned sounds = ErrorSoundsPlayed();
  Request(36);
  EXPECT_EQ(ErrorSoundsPlayed(), sounds + 1);
  EXPECT_TRUE(Reader().GetCurrent().IsSameObject(CAccessible(hidden)));

  TreeNode* first = Add(u"Title", ROLE_SYSTEM_STATICTEXT);
  TreeNode* field = Add(u"Query", ROLE_SYSTEM_TEXT);
  field->value = u"alpha beta gamma";
  TreeNode* empty = Add(u"Empty", ROLE_SYSTEM_TEXT);
  TreeNode* secret = Add(u"Secret", ROLE_SYSTEM_TEXT, STATE_SYSTEM_PROTECTED);
  secret->value = u"hunter 2\U0001F511";  // its own value, as a player may answer it
  TreeNode* last = Add(u"Send", ROLE_SYSTEM_PUSHBUTTON);

  struct Case {
    TreeNode* current;
    int mode, code;
    hooktest::Said said;
  } cases[] = {
      {field, 0, 36, {Describe(CAccessible(first)), 28}},
      {field, 0, 37, {Describe(CAccessible(last)), 28}},
      {field, 4, 36, {Describe(CAccessible(field)), 28}},  // the first control: a writable text
      {field, 5, 37, {Describe(CAccessible(last)), 28}},   // the last form control
      {field, 1, 36, {"alpha", 28}},
      {field, 2, 37, {"gamma", 28}},
      {field, 3, 36, {"a", 35}},
      {field, 3, 37, {"a", 35}},
      {empty, 1, 37, {}},
      {empty, 3, 37, {}},
      // A password speaks stars as long as it is (the pair counts once), never its own words or characters.
      {secret, 1, 36, {"*********", 28}},
      {secret, 2, 37, {"*********", 28}},
      {secret, 3, 36, {"*", 35}},
      {secret, 3, 37, {"*", 35}},
  };
  for (const Case& c : cases) {
    SetCurrent(c.current);
    Mode(c.mode);
    Request(c.code);
    EXPECT_EQ(Take().said, c.said) << c.mode << " " << c.code;
  }
  // Words and characters do not move the current object.
  EXPECT_TRUE(Reader().GetCurrent().IsSameObject(CAccessible(secret)));
}

TEST_F(FlashReaderTest, AnObjectBelowTheViewIsScrolledToBeforeThePointerMoves) {
  TreeNode* top = Add(u"Top", ROLE_SYSTEM_STATICTEXT);
  TreeNode* low = Add(u"Low", ROLE_SYSTEM_PUSHBUTTON);
  low->Place(RECT{100, 900, 200, 920});
  SetCurrent(top);
  Reader().PointMouse();
  POINT at{};
  GetCursorPos(&at);
  EXPECT_EQ(at.x, 101);

  const UINT scroll = RegisterWindowMessageW(zelora::messages::kScrollView);
  SetCurrent(low);
  Reader().PointMouse();
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, view_, scroll, scroll, PM_REMOVE));
  EXPECT_EQ(static_cast<LONG>(msg.wParam), 0);
  EXPECT_GT(static_cast<LONG>(msg.lParam), 0);
  EXPECT_FALSE(PeekMessageW(&msg, view_, scroll, scroll, PM_REMOVE));
  GetCursorPos(&at);
  EXPECT_EQ(at.x, 101);  // not yet
  EXPECT_TRUE(Reader().IsScrollPending());
  // The view has scrolled: the movie's location change moves the pointer.
  low->Place(RECT{150, 300, 200, 320});
  Event(movie_.Get(), 0x800B);
  GetCursorPos(&at);
  EXPECT_EQ(at.x, 151);
  EXPECT_EQ(at.y, 301);
  EXPECT_FALSE(Reader().IsScrollPending());
}

}  // namespace
