// The hook library saying Japanese and Chinese typed through the input method stand-in as it is composed.
#include "HookProcessFixture.h"

namespace hooktest {

// Typing Japanese through the input method stand-in with brisel: each kana typed says itself (27), the converted
// clause says itself (26), and the committed result goes into the field; turning the input to katakana says so
// and the kana typed then are katakana. The input method's messages reach the library through the program's
// queue.
TEST_F(HookTest, JapaneseTypedThroughTheInputMethodIsSaidAsItIsComposed) {
  std::unique_ptr<StandIn> program;
  HWND frame = StartInputMethod(program, "ja", "932");
  ASSERT_NE(frame, nullptr) << testing::PrintToString(Texts(0));
  std::size_t from = 0;
  auto press = [&](const char* key, std::size_t count) {
    from = Lines("text ").size();
    Keys(key);
    EXPECT_TRUE(WaitFor([&] { return Texts(from).size() >= count; }, 10000ms)) << key;
  };
  std::vector<std::string> said;
  for (const char* key : {"A", "O", "I", "Space"}) {
    press(key, 1);
    for (const std::string& t : Texts(from)) said.push_back(t);
  }
  EXPECT_EQ(said, (std::vector<std::string>{"27 0 あ", "27 0 お", "27 0 い", "26 0 青い"}));
  // Enter commits: the result is said (28), though the field's own echo of the inserted text may replace it
  // before brisel takes it.
  press("Enter", 1);
  HWND edit = FindWindowExW(frame, nullptr, u"Edit", nullptr);
  EXPECT_TRUE(WaitFor([&] { return GetWindowTextLengthW(edit) == 2; }));
  // Hiragana to katakana: the mode is said (the result's echo may still come first), then a kana is katakana.
  auto sayingFrom = [&](const std::string& text) {
    return WaitFor([&] {
      const std::vector<std::string> texts = Texts(from);
      return std::find(texts.begin(), texts.end(), text) != texts.end();
    }, 10000ms);
  };
  press("F7", 1);
  EXPECT_TRUE(sayingFrom("28 0 " + String(27))) << testing::PrintToString(Texts(from));
  press("A", 1);
  EXPECT_TRUE(sayingFrom("27 0 ア")) << testing::PrintToString(Texts(from));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(program->Wait(30000), 0);
}

// Chinese through the input method stand-in: the pinyin is said as it is composed (26); moving the selection
// ("=") in a candidate list of several candidates says the selected one (26), in a list of one it says nothing.
TEST_F(HookTest, AChineseCandidateListIsSaidOnlyWithSeveralCandidates) {
  std::unique_ptr<StandIn> program;
  HWND frame = StartInputMethod(program, "zh", "936");
  ASSERT_NE(frame, nullptr) << testing::PrintToString(Texts(0));
  // Presses the keys one by one, each time waiting until `reports` text reports were read; answers the texts
  // said for them. Two quick reports may be read as one text (the later one overwrites the block) and an
  // emptied read, so a key is done when its reports are, not at its first text.
  auto type = [&](std::initializer_list<const char*> keys, std::size_t reports) {
    std::vector<std::string> said;
    for (const char* key : keys) {
      const std::size_t from = Lines("text ").size();
      const std::size_t fromReads = Reads();
      Keys(key);
      EXPECT_TRUE(WaitFor([&] { return Reads() - fromReads >= reports; }, 10000ms)) << key;
      for (const std::string& t : Texts(from)) said.push_back(t);
    }
    return said;
  };
  EXPECT_EQ(type({"N", "I"}, 1), (std::vector<std::string>{"26 0 n", "26 0 ni"}));
  // Space shows the first candidate: the list's notice and the composition say it alike.
  const std::vector<std::string> first = type({"Space"}, 2);
  EXPECT_FALSE(first.empty());
  for (const std::string& t : first) EXPECT_EQ(t, "26 0 你");
  EXPECT_EQ(type({"0xBB"}, 1), (std::vector<std::string>{"26 0 尼"}));  // "=": the list alone
  type({"Escape"}, 0);  // drops the composition: nothing to say
  EXPECT_EQ(type({"W", "O", "Space"}, 1), (std::vector<std::string>{"26 0 w", "26 0 wo", "26 0 我"}));
  // One candidate: moving in the list says nothing; the next composition is the next thing said.
  const std::size_t from = Lines("text ").size();
  Keys("0xBB");
  Keys("A");
  EXPECT_TRUE(WaitFor([&] { return !Texts(from).empty(); }, 10000ms));
  EXPECT_EQ(Texts(from), (std::vector<std::string>{"26 0 woa"}));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(program->Wait(30000), 0);
}

}  // namespace hooktest
