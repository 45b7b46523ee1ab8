// The report dispatcher: a text taken from the shared record under the mutex, rewritten by its event code,
// shown and spoken; the report commands; the review of the shown text; the timeout of the reading mode; the
// requests, which go only to live windows of hooked processes.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "TovDispatcher.h"
#include "TovTestSupport.h"
#include "TovTextOps.h"
#include "win/text.h"
#include "win/time.h"
#include "win/user.h"
#include "zelora/messages.h"

namespace {

struct Box : CTovTextBox {
  std::string text;
  int start = -1, end = -1;
  int sets = 0;
  std::string GetText() override { return text; }
  void SetText(const std::string& t) override {
    text = t;
    ++sets;
  }
  void Select(int s, int e) override {
    start = s;
    end = e;
  }
};

// Marks every rewriting so a test sees which one ran.
struct MarkingOps : CTovTextOps {
  std::string SpellWithClassNames(const std::string& t) override { return "classes:" + t; }
  std::string ReadCharByChar(const std::string& t) override { return "chars:" + t; }
  std::string ReadChar(const std::string& t) override { return "char:" + t; }
  std::string DescribeChar(const std::string& t, bool readingsOnly, bool combine, int field) override {
    return "describe" + std::to_string(field) + (readingsOnly ? "r" : "") + (combine ? "c" : "") + ":" + t;
  }
  bool HasCharReading(const std::string& t) override { return t != "none"; }
};

class TovDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovtest::LoadTexts();
    CTovTextOps::Use(&ops);
    CTovDispatcher::Actions actions;
    actions.speak = [this](const std::string& t, bool interrupt) { spoken.push_back((interrupt ? "!" : "") + t); };
    actions.stop = [this] { spoken.push_back("stop"); };
    actions.linksList = [this](HWND w, int selection) {
      spoken.push_back("links " + std::to_string(w != nullptr) + " " + std::to_string(selection));
    };
    actions.editDialog = [this](HWND, int command, int arg) {
      spoken.push_back("edit " + std::to_string(command) + " " + std::to_string(arg));
    };
    dispatcher = std::make_unique<CTovDispatcher>(&box, actions);
  }
  void TearDown() override {
    CTovTextOps::Use(nullptr);
    zelora::win::SetClockForTesting(nullptr);
  }
  // A text report with its event code; what was spoken.
  std::vector<std::string> Report(const std::string& text, int code, int interrupt = 1) {
    hook.Put(text, code, interrupt);
    spoken.clear();
    dispatcher->OnReport(0x10000, 0);
    return spoken;
  }
  std::vector<std::string> Command(int command, int arg = 0) {
    spoken.clear();
    dispatcher->OnReport(0, static_cast<LPARAM>((arg << 16) | command));
    return spoken;
  }
  std::string Text(UINT id) { return CTovResources::The().LoadText(id); }

  tovtest::FakeHook hook;
  MarkingOps ops;
  Box box;
  std::vector<std::string> spoken;
  std::unique_ptr<CTovDispatcher> dispatcher;
};

TEST_F(TovDispatchTest, TextsAreRewrittenByTheirEventCode) {
  struct Case {
    int code;
    const char* text;
    const char* shown;
  } cases[] = {
      {26, "ab", "classes:ab"},   {27, "ab", "chars:ab"},       {28, "ab", "ab"},
      {35, "ab", "char:ab"},      {36, "ab", "describe0c:ab"},  {12, "ab", "ab"},
      {12, "none", "chars:none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Report(c.text, c.code, 0), std::vector<std::string>{c.shown}) << c.code;
    EXPECT_EQ(box.text, c.shown);
    EXPECT_EQ(dispatcher->LastText(), c.shown);
    EXPECT_EQ(dispatcher->ReviewPosition(), 0);
    EXPECT_EQ(hook.record->szText[0], '\0') << "taken";
    EXPECT_EQ(hook.record->nEventCode, 0);
  }
  EXPECT_EQ(Report("x", 28, 1), std::vector<std::string>{"!x"}) << "the writer's interrupt flag";
}

TEST_F(TovDispatchTest, DescriptionFieldsAlternateAndModeTextsSpeakTheMode) {
  EXPECT_EQ(Report("a", 34), std::vector<std::string>{"!describe3c:a"});
  EXPECT_EQ(Report("a", 34), std::vector<std::string>{"!describe4c:a"});
  EXPECT_EQ(Report("a", 34), std::vector<std::string>{"!describe3c:a"});
  Report("b", 28);  // as is: the alternation goes on
  EXPECT_EQ(Report("a", 34), std::vector<std::string>{"!describe4c:a"});
  Report("b", 12);  // any other code starts it again
  EXPECT_EQ(Report("a", 34), std::vector<std::string>{"!describe3c:a"});

  hook.record->bMode = 1;
  EXPECT_EQ(Report("Reading mode", 33, 0), std::vector<std::string>{"!" + Text(84)});
  EXPECT_EQ(box.text, "Reading mode") << "shown as the hook library wrote it";
  hook.record->bMode = 0;
  EXPECT_EQ(Report("Reading mode", 33, 0), std::vector<std::string>{"!" + Text(85)});
}

TEST_F(TovDispatchTest, EmptyOrUnreachableTextsDoNothing) {
  EXPECT_TRUE(Report("", 28).empty());
  EXPECT_EQ(box.sets, 0);

  // A writer holding the mutex past the hook side's own wait: the report is dropped.
  hook.Put("late", 28);
  std::atomic<bool> taken{false}, release{false};
  std::thread holder([&] {
    WaitForSingleObject(hook.mutex, INFINITE);
    taken = true;
    while (!release) Sleep(5);
    ReleaseMutex(hook.mutex);
  });
  while (!taken) Sleep(5);
  spoken.clear();
  dispatcher->OnReport(0x10000, 0);
  release = true;
  holder.join();
  EXPECT_TRUE(spoken.empty());
  EXPECT_EQ(box.sets, 0);

  // A writer that died holding it: the mutex is ours, the text taken, and the mutex free again afterwards.
  std::thread([&] { WaitForSingleObject(hook.mutex, INFINITE); }).join();
  EXPECT_EQ(Report("after", 28), std::vector<std::string>{"!after"});
  EXPECT_EQ(WaitForSingleObject(hook.mutex, 0), WAIT_OBJECT_0);
  ReleaseMutex(hook.mutex);

  // Other high words are not reports.
  hook.Put("odd", 28);
  spoken.clear();
  dispatcher->OnReport(0x20000, 1);
  EXPECT_TRUE(spoken.empty());
}

TEST_F(TovDispatchTest, TheTextIsTakenWholeFromItsUtf16Form) {
  // The writer's code page held neither character: its ANSI form has question marks, its UTF-16 form both.
  const std::u16string text = u"\u65E5\u672C";
  std::copy(text.begin(), text.end(), hook.wide.get());
  hook.wide[text.size()] = u'\0';
  EXPECT_EQ(Report("??", 28), std::vector<std::string>{"!" + zelora::win::WideToAnsi(text)});
  EXPECT_EQ(hook.wide[0], u'\0') << "taken";
}

TEST_F(TovDispatchTest, LongTextsAreCutInWholeCharacters) {
  CTovTextOps::Use(nullptr);
  // A block filled to its last byte by a writer that left no NUL, ending in a double-byte character that
  // would cross the 65535 bytes kept.
  std::memset(hook.record->szText, 'a', sizeof hook.record->szText);
  hook.record->szText[65534] = '\x82';
  hook.record->szText[65535] = '\xA0';
  hook.record->nEventCode = 28;
  dispatcher->OnReport(0x10000, 0);
  EXPECT_EQ(box.text, std::string(65534, 'a'));
  std::memset(hook.record->szText, 'b', sizeof hook.record->szText);
  dispatcher->OnReport(0x10000, 0);
  EXPECT_EQ(box.text, std::string(65535, 'b'));
}

TEST_F(TovDispatchTest, ReportCommands) {
  Report("one two", 28);
  struct Case {
    int command;
    std::vector<std::string> spoken;
  } cases[] = {
      {1, {"stop"}},           {24, {"stop"}},        {21, {"!one two"}},      {23, {"!" + Text(98)}},
      {30, {"!" + Text(83)}},  {31, {"!" + Text(83)}}, {0, {"!" + Text(13)}}, {73, {"!" + Text(13)}},
      {65, {"!" + Text(13)}},  {64, {"links 0 3"}},   {66, {"edit 66 3"}},     {67, {"edit 67 3"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Command(c.command, 3), c.spoken) << c.command;
  EXPECT_FALSE(Text(13).empty());
}

TEST_F(TovDispatchTest, RequestsGoOnlyToLiveWindowsOfHookedProcesses) {
  HWND target = tovtest::MakeWindow(u"TovRequestTarget", u"target");
  ASSERT_NE(target, nullptr);
  const UINT request = RegisterWindowMessageW(zelora::messages::kRequest);
  hook.record->hwndObject = CSharedSection::FromWindow(target);
  std::memcpy(hook.record->szExchange, "kept", 5);
  auto pending = [&] {
    MSG msg;
    std::vector<LPARAM> got;
    while (PeekMessageW(&msg, target, request, request, PM_REMOVE)) got.push_back(msg.lParam);
    return got;
  };

  Command(72);
  EXPECT_TRUE(pending().empty()) << "this process holds no hook slot";
  hook.HoldSlot();
  Command(72);
  EXPECT_EQ(pending(), std::vector<LPARAM>{73 << 16}) << "RQ_TEXT_RETURNED";
  EXPECT_STREQ(hook.record->szExchange, "kept");
  EXPECT_TRUE(dispatcher->PostRequest(target, 70, 0));
  EXPECT_EQ(pending(), std::vector<LPARAM>{70 << 16});
  DestroyWindow(target);
  EXPECT_FALSE(dispatcher->PostRequest(target, 70, 0)) << "a window that is gone";
  EXPECT_FALSE(dispatcher->PostRequest(nullptr, 70, 0));
}

TEST_F(TovDispatchTest, ReviewOfTheShownText) {
  EXPECT_TRUE(Command(7).empty()) << "nothing shown yet";
  CTovTextOps::Use(nullptr);
  Report("&File  edit view", 28);
  struct Step {
    int command;
    const char* spoken;
    int start, end;
  } steps[] = {
      {7, "!File", 0, 5},  {6, "!edit", 7, 11}, {6, "!view", 12, 16}, {6, "!view", 12, 16},
      {5, "!edit", 7, 11}, {5, "!&File", 0, 5}, {5, "!&File", 0, 5},
  };
  // Words keep their position; the spoken word loses its last ampersand.
  for (const Step& s : steps) {
    std::vector<std::string> got = Command(s.command);
    ASSERT_EQ(got.size(), 1u) << s.command;
    EXPECT_EQ(got[0], std::string(s.spoken).erase(1, std::string(s.spoken).size() > 1 && s.spoken[1] == '&' ? 1 : 0))
        << s.command;
    EXPECT_EQ(box.start, s.start);
    EXPECT_EQ(box.end, s.end);
  }
  // Characters step over ampersands.
  Report("a&b", 28);
  EXPECT_EQ(Command(9), std::vector<std::string>{"!b"});
  EXPECT_EQ(dispatcher->ReviewPosition(), 2);
  EXPECT_EQ(Command(8), std::vector<std::string>{"!a"});
  EXPECT_EQ(Command(8), std::vector<std::string>{"!a"}) << "stays at the start";
  EXPECT_EQ(Command(10), std::vector<std::string>{"!a"});
}

TEST_F(TovDispatchTest, ReadingModeTimesOutOnTheTickClock) {
  zelora::win::ManualClock clock(1000000);
  zelora::win::SetClockForTesting(&clock);
  struct Case {
    std::uint64_t now;
    std::uint64_t mode;
    bool cleared;
  } cases[] = {
      {1000000, 1000000 - 29000, false},
      {1000000, 1000000 - 31000, true},
      {(std::uint64_t{1} << 32) + 1000, (std::uint64_t{1} << 32) - 30500, true},  // the tick count wrapped
      {(std::uint64_t{1} << 32) + 1000, (std::uint64_t{1} << 32) - 28000, false},
  };
  for (const Case& c : cases) {
    clock.Set(c.now);
    hook.record->bMode = 1;
    hook.record->tickMode = c.mode;
    spoken.clear();
    dispatcher->CheckModeTimeout();
    EXPECT_EQ(hook.record->bMode == 0, c.cleared) << c.now << " " << c.mode;
    EXPECT_EQ(spoken, c.cleared ? std::vector<std::string>{"!" + Text(85)} : std::vector<std::string>{});
  }
  hook.record->bMode = 0;
  spoken.clear();
  dispatcher->CheckModeTimeout();
  EXPECT_TRUE(spoken.empty());
}

}  // namespace
