// Speech control over the recording fake of the speech-output library: the language choice, the words and
// index marks of a text, the voice commands, the engine's start and close, and the marker listener.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "TovClock.h"
#include "TovSpeech.h"
#include "TovTestSupport.h"
#include "win/sync.h"
#include "win/user.h"
#include "zelora/messages.h"

using zelora::test::Vek;

namespace {

// The records of a buffer as lines: "text <t>", "mark <value & 0xFFFF>", "index <kind>:<mark>", "cmd <n>=<v>".
std::vector<std::string> Records(CSpeechBuffer& buffer) {
  std::vector<std::string> out;
  SpeechRecord r;
  for (bool more = buffer.First(&r); more; more = buffer.Next(&r)) {
    if (r.type == SPEECH_TEXT) out.push_back("text " + std::string(r.text ? r.text : ""));
    else if (r.type == SPEECH_INDEX && r.value1 == 1) out.push_back("mark " + std::to_string(r.value2 & 0xFFFF));
    else if (r.type == SPEECH_INDEX) out.push_back("index " + std::to_string(r.value1));
    else out.push_back("cmd " + std::to_string(r.value1) + "=" + std::to_string(r.value2));
  }
  return out;
}

class TovSpeechTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Vek().Reset();
    tovtest::LoadTexts();
    for (const char* name : {"77", "tov_lang", "11", "21"}) tovtest::DeleteSetting("INT", name);
    for (const char* name : {"23", "100"}) tovtest::DeleteSetting("BOOL", name);
    tovtest::DeleteSetting("STRING", "0");
    speech = std::make_unique<CTovSpeech>();
    speech->SetProgramFolder(folder);
    speech->SetErrorBoxForTesting([this](const std::string& text) { errors.push_back(text); });
  }
  void TearDown() override {
    if (speech) speech->CloseEngine();
  }
  std::vector<std::string> Prepare(const std::string& text) {
    CSpeechBuffer buffer;
    speech->PrepareText(text, &buffer);
    return Records(buffer);
  }

  tovtest::FakeHook hook;
  std::string folder = zelora::test::TempDir("tov") + "/";
  std::unique_ptr<CTovSpeech> speech;
  std::vector<std::string> errors;
};

TEST_F(TovSpeechTest, LanguageFromTheInstallSettingOrTheTemplatesFile) {
  struct Case {
    const char* code;
    LANGID language;
  } cases[] = {{"dk", 0x0406}, {"DK", 0x0409}, {"jp", 0x0411}, {"fc", 0x0C0C}, {"uk", 0x0809}, {"", 0x0409},
               {"xx", 0x0409}};
  for (const Case& c : cases) EXPECT_EQ(CTovSpeech::LanguageForCode(c.code), c.language) << c.code;

  EXPECT_EQ(speech->ChooseLanguage(), 0x0409) << "no file, no setting";
  std::ofstream(folder + "Messages.TBL") << "[TextToSpeech]\r\nLanguage=dk\r\n";
  EXPECT_EQ(speech->ChooseLanguage(), 0x0406);
  tovtest::SetDword("INT", "77", 0x0407);
  EXPECT_EQ(speech->ChooseLanguage(), 0x0407) << "the install language wins";
}

TEST_F(TovSpeechTest, WordsAndProgressMarks) {
  // Default delimiters: one blank.
  EXPECT_EQ(Prepare("a  b"),
            (std::vector<std::string>{"text a", "mark 0", "text  ", "mark 2", "text b", "mark 4"}));
  EXPECT_TRUE(Prepare("").empty());
  // The marks of the next text of the same utterance go on from this one's length.
  EXPECT_EQ(speech->ProgressBase(), 4);
  EXPECT_EQ(Prepare("c"), (std::vector<std::string>{"text c", "mark 5"}));

  tovtest::SetString("0", ",");
  CTovSpeech commas;
  commas.SetProgramFolder(folder);
  commas.SetErrorBoxForTesting([](const std::string&) {});
  ASSERT_EQ(commas.StartEngine(), 1);
  EXPECT_EQ(commas.Delimiters(), ",");
  CSpeechBuffer buffer;
  commas.PrepareText("x,y", &buffer);
  EXPECT_EQ(Records(buffer), (std::vector<std::string>{"mark 1", "text x,", "text y", "mark 3"}));
  commas.CloseEngine();
}

TEST_F(TovSpeechTest, MixedCaseSplittingAndTheUserDictionary) {
  tovtest::SetDword("BOOL", "23", 1);
  struct Case {
    const char* word;
    const char* sent;
  } cases[] = {{"myWord", "my Word"}, {"ABC", "ABC"}, {"Abc3Go", "Abc3 Go"}, {"a.Bc", "a.Bc"}, {"plain", "plain"}};
  for (const Case& c : cases) {
    CSpeechBuffer buffer;
    speech->SendWord(&buffer, 0x0409, c.word);
    EXPECT_EQ(Records(buffer), std::vector<std::string>{std::string("text ") + c.sent}) << c.word;
  }
  CUserDictionary dictionary(0x0409, zelora::test::TempDir("dict") + "/");
  dictionary.Insert("HomePage", "home page");
  speech->SetDictionaryForTesting(&dictionary);
  CSpeechBuffer buffer;
  speech->SendWord(&buffer, 0x0409, "HomePage");
  EXPECT_EQ(Records(buffer), std::vector<std::string>{"text home page"}) << "known words are not split";
  speech->SetDictionaryForTesting(nullptr);
}

TEST_F(TovSpeechTest, StartSpeakAndClose) {
  ASSERT_EQ(speech->StartEngine(), 1);
  std::vector<std::string> start = Vek().Take();
  ASSERT_GE(start.size(), 3u);
  EXPECT_EQ(start[0], "init");
  EXPECT_EQ(start[1], "param 0=1");
  EXPECT_EQ(start[2], "listener set");
  EXPECT_EQ(start.back(), "voice 9=0") << "the probe of the languages ends on the current one";

  hook.record->dwUtteranceId = 42;
  speech->Speak("hi there", /*interrupt=*/true);
  std::vector<std::string> calls = Vek().Take();
  // Stopped first (interrupting), then the voice, the start mark, the words with their marks, the end mark.
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "stop");
  auto at = [&](const std::string& s) { return std::find(calls.begin(), calls.end(), s) - calls.begin(); };
  EXPECT_LT(at("text `v1"), at("index 196608"));
  EXPECT_LT(at("index 196608"), at("text hi"));
  EXPECT_LT(at("text hi"), at("index 65538"));
  EXPECT_LT(at("index 65538"), at("text there"));
  EXPECT_LT(at("text there"), at("index 65544"));
  EXPECT_LT(at("index 65544"), at("index 720896"));
  EXPECT_EQ(calls.back(), "talk");
  EXPECT_EQ(speech->LastUtteranceId(), 42u);
  EXPECT_EQ(hook.record->dwSpeechState & 3u, 1u) << "stopped: idle";

  // Without interrupting and of the same utterance, the marks go on.
  speech->Speak("x", /*interrupt=*/false);
  calls = Vek().Take();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "stop"), 0);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "index 65545"), calls.end());

  speech->CloseEngine();
  calls = Vek().Take();
  EXPECT_EQ(calls, (std::vector<std::string>{"stop", "listener removed", "close"}));
  EXPECT_EQ(speech->Id(), -1);
  speech->Speak("silent", /*interrupt=*/true);
  EXPECT_TRUE(Vek().Take().empty());
}

TEST_F(TovSpeechTest, ATextLongerThanTheBufferIsSaidFromItsStart) {
  ASSERT_EQ(speech->StartEngine(), 1);
  Vek().Take();
  std::string text;
  for (int i = 0; text.size() < 65000; ++i) text += "word" + std::to_string(i) + " ";
  speech->Speak(text, /*interrupt=*/true);
  const std::vector<std::string> calls = Vek().Take();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "talk") << "the utterance got its end mark";
  EXPECT_NE(std::find(calls.begin(), calls.end(), "text word0"), calls.end());
}

TEST_F(TovSpeechTest, AnEngineThatCannotStart) {
  Vek().initResult = VEK_E_NO_RUNTIME;
  EXPECT_EQ(speech->StartEngine(), 0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_FALSE(errors[0].empty()) << "resource text 99";

  // Any refusal is no speech, the language code too; with BOOL 100 the program goes on silently.
  Vek().initResult = VEK_E_LANGUAGE;
  tovtest::SetDword("BOOL", "100", 1);
  EXPECT_EQ(speech->StartEngine(), 1);
  EXPECT_EQ(speech->Id(), -1);
  speech->Speak("nothing", /*interrupt=*/true);
  speech->Stop();
  EXPECT_TRUE(Vek().Take().empty());
  EXPECT_EQ(errors.size(), 1u);
}

// On an account where the installation's set-up never ran, no runtime is found: its set-up runs once and
// speech starts. Speech that cannot start for another reason, or after a set-up that failed, is said by the
// voice outside the library before the error box.
TEST_F(TovSpeechTest, ASpeechRuntimeNeverSetUpIsSetUpOnce) {
  struct Case {
    int refusal;
    bool setUpWorks;
    int setUps;
    int started;
  } cases[] = {
      {VEK_E_NO_RUNTIME, true, 1, 1},
      {VEK_E_NO_RUNTIME, false, 1, 0},
      {VEK_E_NO_ENGINE, true, 0, 0},
  };
  for (const Case& c : cases) {
    Vek().initResult = c.refusal;
    errors.clear();
    int setUps = 0;
    std::vector<std::string> said;
    speech->SetStartAids(
        [&] {
          ++setUps;
          if (c.setUpWorks) Vek().initResult = 0;
          return c.setUpWorks;
        },
        [&](const std::string& text) {
          EXPECT_TRUE(errors.empty()) << "said before the box";
          said.push_back(text);
        });
    EXPECT_EQ(speech->StartEngine(), c.started) << c.refusal;
    EXPECT_EQ(setUps, c.setUps) << c.refusal;
    EXPECT_EQ(said.size(), errors.size()) << c.refusal;
    if (!c.started) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(said[0], errors[0]);
    }
    speech->CloseEngine();
  }
}

// What is said before the program ends is waited for: until the end marks of every text sent have come back, or
// the speech was stopped or taken by another program, and never longer than the limit.
TEST_F(TovSpeechTest, WaitingUntilTheWordsAreSaid) {
  ASSERT_EQ(speech->StartEngine(), 1);
  struct Case {
    const char* what;
    std::vector<bool> interrupts;       // the texts spoken
    std::function<void()> afterPause2;  // what happens after the second pause
    int pauses;
  } cases[] = {
      {"its end mark", {true}, [] { Vek().listener->markerReached(0xB0000); }, 2},
      {"both texts' end marks", {true, false}, [] { Vek().listener->markerReached(0xB0000); }, 50},
      {"a text that cut another", {false, true}, [] { Vek().listener->markerReached(0xB0000); }, 2},
      {"stopped", {true}, [this] { speech->Stop(); }, 2},
      {"taken by another program", {true}, [] { Vek().listener->speechPreempted(); }, 2},
      {"no end mark", {true}, [] {}, 50},
  };
  for (const Case& c : cases) {
    for (bool interrupt : c.interrupts) speech->Speak("Varnook ends.", interrupt);
    int pauses = 0;
    SetTovSleepForTesting([&](DWORD) {
      if (++pauses == 2) c.afterPause2();
    });
    speech->WaitUntilSaid(1000);
    EXPECT_EQ(pauses, c.pauses) << c.what;
    speech->Stop();
  }
  SetTovSleepForTesting(nullptr);
}

TEST_F(TovSpeechTest, MarkerListenerReportsIntoTheSharedRecord) {
  ASSERT_EQ(speech->StartEngine(), 1);
  ASSERT_NE(Vek().listener, nullptr);
  hook.record->dwUtteranceId = 7;
  speech->Speak("one", /*interrupt=*/true);
  HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, u"TovFinishedSpeakingEvent");

  Vek().listener->markerReached(0x30000);
  EXPECT_EQ(hook.record->dwSpeechState & 3u, 2u) << "speaking";
  Vek().listener->markerReached(0x10002);
  EXPECT_EQ(hook.record->nProgress, 2);
  hook.record->dwUtteranceId = 8;  // another text took over: its progress is not ours
  Vek().listener->markerReached(0x10003);
  EXPECT_EQ(hook.record->nProgress, 2);

  hook.record->bNotifyWhenDone = 0;
  Vek().listener->markerReached(0xB0000);
  EXPECT_EQ(hook.record->dwSpeechState & 3u, 1u) << "idle";
  EXPECT_EQ(WaitForSingleObject(finished, 0), WAIT_OBJECT_0);
  CloseHandle(finished);
}

// Another program that starts talking cuts the text whose end a window waits for: that end never comes, so the
// notice is withdrawn, and the next text this program says of its own (Ctrl+F3's repeat) brings the window no
// late notice, which would let out the text it held back. A newer text not yet taken keeps the notice it asks for.
TEST_F(TovSpeechTest, ACutTextOwesNoNotice) {
  HWND target = tovtest::MakeWindow(u"TovNoticeTarget", u"target");
  ASSERT_NE(target, nullptr);
  hook.HoldSlot();
  const UINT request = RegisterWindowMessageW(zelora::messages::kRequest);
  auto notices = [&] {
    int n = 0;
    MSG msg;
    while (PeekMessageW(&msg, target, request, request, PM_REMOVE)) n += msg.lParam == (57 << 16);
    return n;
  };
  ASSERT_EQ(speech->StartEngine(), 1);
  struct Case {
    const char* waiting;  // a newer text in the block, not yet taken
    int notices;          // at the end of the next text
  } cases[] = {{"", 0}, {"newer", 1}};
  for (const Case& c : cases) {
    hook.record->bNotifyWhenDone = 1;
    hook.record->hwndNotify = CSharedSection::FromWindow(target);
    speech->Speak("Deleted", /*interrupt=*/true);
    Vek().listener->markerReached(0x30000);
    hook.Put(c.waiting, 28);
    Vek().listener->speechPreempted();
    EXPECT_EQ(hook.record->dwSpeechState & 3u, 1u) << "idle once cut: " << c.waiting;
    speech->Speak("the repeated text", /*interrupt=*/true);
    Vek().listener->markerReached(0xB0000);
    EXPECT_EQ(notices(), c.notices) << c.waiting;
  }
  DestroyWindow(target);
}

}  // namespace
