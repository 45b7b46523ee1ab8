// The exports of the speech-output library against a runtime that records every call (FakeRuntime.h): ids
// and the switch between instances, ids that name no instance, the exports after the last close, voice
// levels and switches, the version text, and finding the runtime through the registry.
#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FakeRuntime.h"
#include "VekSupport.h"
#include "speech_output/VekLimits.h"
#include "tts/runtime.h"

FakeTsiControl fakeTsiControl;

using zelora::test::FakeRuntimeFolder;
using zelora::test::RecordingListener;
using zelora::test::SetRuntimeFolder;
using zelora::test::WaitUntil;

namespace {

class ExportsTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetFakeRuntime();
    zelora::vek::VekLimits limits;
    limits.engineStartMs = 2000;
    limits.threadStopMs = 1000;
    zeloraVekLimits = limits;
    ASSERT_TRUE(SetRuntimeFolder(FakeRuntimeFolder()));
    ASSERT_TRUE(SetRuntimeFolder("", zelora::test::kAppPathKey));
  }
  void TearDown() override {
    fakeTsiControl.holdNewEngine = fakeTsiControl.holdDeleteEngine = fakeTsiControl.holdSpeaking = 0;
    for (int id : open_) vekClose(id);
  }
  int Open() {
    int id = 0;
    EXPECT_EQ(vekInit(&id), VEK_OK);
    open_.push_back(id);
    return id;
  }
  void Closed(int id) { std::erase(open_, id); }

  std::vector<int> open_;
};

// The names a shared library defines in its dynamic symbol table (what it exports), sorted.
std::vector<std::string> ExportedNames(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> names;
  Elf64_Ehdr header{};
  if (image.size() < sizeof header) return names;
  std::memcpy(&header, image.data(), sizeof header);
  auto section = [&](size_t i) {
    Elf64_Shdr s{};
    const size_t at = header.e_shoff + i * sizeof s;
    if (at + sizeof s <= image.size()) std::memcpy(&s, image.data() + at, sizeof s);
    return s;
  };
  for (size_t i = 0; i < header.e_shnum; ++i) {
    const Elf64_Shdr symbols = section(i);
    if (symbols.sh_type != SHT_DYNSYM) continue;
    const Elf64_Shdr strings = section(symbols.sh_link);
    for (size_t at = symbols.sh_offset; at + sizeof(Elf64_Sym) <= symbols.sh_offset + symbols.sh_size &&
                                        at + sizeof(Elf64_Sym) <= image.size();
         at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol{};
      std::memcpy(&symbol, image.data() + at, sizeof symbol);
      if (symbol.st_shndx == SHN_UNDEF || ELF64_ST_BIND(symbol.st_info) == STB_LOCAL) continue;
      if (strings.sh_offset + symbol.st_name < image.size())
        names.emplace_back(image.c_str() + strings.sh_offset + symbol.st_name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// The library exports its entry points and nothing else (its limits come from the program, see VekLimits.h).
TEST(VekpchExports, OnlyTheEntryPoints) {
  std::vector<std::string> expected = {"vekClose",        "vekGetCommandChars", "vekGetName",   "vekGetVoiceLevel",
                                       "vekInit",         "vekSendIndex",       "vekSendText",  "vekSetIndexListener",
                                       "vekSetParameter", "vekSetVoice",        "vekSpeaking",  "vekStop",
                                       "vekTalk"};
  EXPECT_EQ(ExportedNames(zelora::test::ProgramDir() + "/Vekpch.so"), expected);
}

// Ids count up and are never reused; the newest instance is current; a closed record is taken again.
TEST_F(ExportsTest, IdsCountUpAndTheNewestInstanceIsCurrent) {
  const int a = Open();
  const int b = Open();
  EXPECT_GE(a, 1);
  EXPECT_EQ(b, a + 1);
  // vekSetParameter only works for the current instance and never switches.
  EXPECT_EQ(vekSetParameter(a, VEK_PARAM_INLINE_COMMANDS, 1), VEK_E_NOT_READY);
  EXPECT_EQ(vekSetParameter(b, VEK_PARAM_INLINE_COMMANDS, 1), VEK_OK);
  EXPECT_EQ(vekClose(b), VEK_OK);
  Closed(b);
  const int c = Open();
  EXPECT_EQ(c, b + 1);
  EXPECT_EQ(vekSetParameter(c, VEK_PARAM_INLINE_COMMANDS, 1), VEK_OK);
  // One engine serves every instance of the process, made once with its start-up parameters.
  EXPECT_EQ(FakeCalls(TSI_ORD_NEW_ENGINE), 1);
  EXPECT_EQ(fakeTsiControl.params[TSI_PARAM_UNITS], 0);
  EXPECT_EQ(fakeTsiControl.params[TSI_PARAM_NUMBERS], 1);
  EXPECT_EQ(fakeTsiControl.params[TSI_PARAM_AUDIO_OUTPUT], 1);
  EXPECT_EQ(FakeCalls(TSI_ORD_REGISTER_CALLBACK), 1);
}

// An id that names no open instance (closed, never handed out, 0, negative) is refused by every export that
// takes one, without a runtime call: a second close of the same id cannot stop another instance's speech.
TEST_F(ExportsTest, AnIdThatNamesNoOpenInstanceChangesNothing) {
  const int a = Open();
  const int b = Open();
  ASSERT_EQ(vekClose(b), VEK_OK);
  Closed(b);
  ASSERT_EQ(vekSendText(a, "speaking"), VEK_OK);
  ASSERT_EQ(vekTalk(a), VEK_OK);
  fakeTsiControl.speaking = 1;
  RecordingListener listener;
  unsigned int level = 12345;
  for (int id : {b, b + 1000, 0, -1}) {
    SCOPED_TRACE(id);
    const int before = FakeCalls();
    EXPECT_EQ(vekClose(id), VEK_E_NOT_READY);
    EXPECT_EQ(vekSendText(id, "x"), VEK_E_NOT_READY);
    EXPECT_EQ(vekSendIndex(id, 1), VEK_E_NOT_READY);
    EXPECT_EQ(vekTalk(id), VEK_E_NOT_READY);
    EXPECT_EQ(vekStop(id), VEK_E_NOT_READY);
    EXPECT_EQ(vekSetVoice(id, 3, 70), VEK_E_NOT_READY);
    EXPECT_EQ(vekGetVoiceLevel(id, 3, &level), VEK_E_NOT_READY);
    EXPECT_EQ(vekSetParameter(id, VEK_PARAM_DIGITS, 1), VEK_E_NOT_READY);
    EXPECT_EQ(vekSetIndexListener(id, &listener), VEK_E_NOT_READY);
    EXPECT_EQ(vekSpeaking(id), 0);
    EXPECT_EQ(FakeCalls(), before);
  }
  EXPECT_EQ(level, 12345u);
  // a is still current, still talking, and still open.
  EXPECT_EQ(vekSpeaking(a), 1);
  EXPECT_EQ(vekSetParameter(a, VEK_PARAM_DIGITS, 1), VEK_OK);
  EXPECT_EQ(FakeCalls(TSI_ORD_STOP), 2);  // the close of b and the switch back to a
}

// After the last close every export answers "not ready" (vekSpeaking 0) and the runtime is unloaded.
TEST_F(ExportsTest, ExportsAfterTheLastCloseAnswerNotReady) {
  const int a = Open();
  ASSERT_EQ(vekClose(a), VEK_OK);
  Closed(a);
  EXPECT_TRUE(WaitUntil([] { return fakeTsiControl.loaded == 0; }));
  RecordingListener listener;
  unsigned int level = 0;
  EXPECT_EQ(vekClose(a), VEK_E_NOT_READY);
  EXPECT_EQ(vekSendText(a, "x"), VEK_E_NOT_READY);
  EXPECT_EQ(vekSendIndex(a, 1), VEK_E_NOT_READY);
  EXPECT_EQ(vekTalk(a), VEK_E_NOT_READY);
  EXPECT_EQ(vekStop(a), VEK_E_NOT_READY);
  EXPECT_EQ(vekSpeaking(a), 0);
  EXPECT_EQ(vekSetVoice(a, 3, 70), VEK_E_NOT_READY);
  EXPECT_EQ(vekGetVoiceLevel(a, 3, &level), VEK_E_NOT_READY);
  EXPECT_EQ(vekSetParameter(a, VEK_PARAM_DIGITS, 1), VEK_E_NOT_READY);
  EXPECT_EQ(vekSetIndexListener(a, &listener), VEK_E_NOT_READY);
  char name[64] = "untouched";
  EXPECT_EQ(vekGetName(name, sizeof name), VEK_E_NOT_READY);
  EXPECT_STREQ(name, "");
  char chars[2] = {};
  EXPECT_EQ(vekGetCommandChars(chars, sizeof chars), VEK_OK);
  EXPECT_STREQ(chars, "`");
  // A new start works as the first did.
  const int b = Open();
  EXPECT_GT(b, a);
  EXPECT_EQ(vekSendText(b, "again"), VEK_OK);
}

// Exports that name another instance stop the speech and switch to it; vekTalk of another instance only
// switches; vekSetIndexListener switches without stopping; a failed stop is answered and still switches.
TEST_F(ExportsTest, TheSwitchRule) {
  const int a = Open();
  const int b = Open();
  fakeTsiControl.speaking = 1;
  EXPECT_EQ(vekSpeaking(b), 1);
  EXPECT_EQ(vekSpeaking(a), 0);  // not current

  EXPECT_EQ(vekSendText(a, "to a"), VEK_OK);
  EXPECT_EQ(FakeCalls(TSI_ORD_STOP), 1);
  EXPECT_EQ(vekSendText(a, "still a"), VEK_OK);
  EXPECT_EQ(FakeCalls(TSI_ORD_STOP), 1);
  EXPECT_EQ(FakeCalls(TSI_ORD_ADD_TEXT), 2);

  RecordingListener listener;
  EXPECT_EQ(vekSetIndexListener(b, &listener), VEK_OK);
  EXPECT_EQ(FakeCalls(TSI_ORD_STOP), 1);
  EXPECT_EQ(vekSetParameter(b, VEK_PARAM_DIGITS, 0), VEK_OK);  // b is current now

  EXPECT_EQ(vekTalk(a), VEK_OK);
  EXPECT_EQ(FakeCalls(TSI_ORD_STOP), 2);
  EXPECT_EQ(FakeCalls(TSI_ORD_SYNTHESIZE), 0);
  EXPECT_EQ(vekTalk(a), VEK_OK);
  EXPECT_EQ(FakeCalls(TSI_ORD_SYNTHESIZE), 1);
  EXPECT_EQ(vekStop(a), VEK_OK);
  EXPECT_EQ(FakeCalls(TSI_ORD_STOP), 3);

  unsigned int level = 0;
  EXPECT_EQ(vekGetVoiceLevel(b, 6, &level), VEK_OK);
  EXPECT_EQ(FakeCalls(TSI_ORD_STOP), 4);

  fakeTsiControl.failStop = TSI_ERR_STATE;
  EXPECT_EQ(vekSendText(a, "not sent"), TSI_ERR_STATE);
  EXPECT_EQ(FakeCalls(TSI_ORD_ADD_TEXT), 2);
  EXPECT_EQ(vekSetParameter(a, VEK_PARAM_DIGITS, 0), VEK_OK);  // switched all the same
  EXPECT_EQ(FakeCalls(TSI_ORD_CLEAR_ERRORS), 1);
  fakeTsiControl.failStop = 0;
}

// An index mark needs a listener on the instance it goes to; without one nothing is queued.
TEST_F(ExportsTest, AnIndexMarkNeedsAListener) {
  const int a = Open();
  EXPECT_EQ(vekSendIndex(a, 0x10005), VEK_E_NO_LISTENER);
  EXPECT_EQ(FakeCalls(TSI_ORD_INSERT_INDEX), 0);
  RecordingListener listener;
  ASSERT_EQ(vekSetIndexListener(a, &listener), VEK_OK);
  EXPECT_EQ(vekSendIndex(a, 0x10005), VEK_OK);
  EXPECT_EQ(FakeCalls(TSI_ORD_INSERT_INDEX), 1);
  ASSERT_EQ(vekSetIndexListener(a, nullptr), VEK_OK);
  EXPECT_EQ(vekSendIndex(a, 0x10006), VEK_E_NO_LISTENER);
  EXPECT_EQ(FakeCalls(TSI_ORD_INSERT_INDEX), 1);
}

// Voice levels: the values cached at the start, a level equal to its cached value sends nothing, refusals
// answer the runtime's status and change nothing, presets and languages re-read the voice.
TEST_F(ExportsTest, VoiceLevels) {
  const int a = Open();
  unsigned int v[VEK_LEVEL_COUNT] = {};
  for (int level = 0; level < VEK_LEVEL_COUNT; ++level) ASSERT_EQ(vekGetVoiceLevel(a, level, &v[level]), VEK_OK);
  EXPECT_EQ(std::vector<unsigned int>(v, v + 10), (std::vector<unsigned int>{0, 50, 50, 50, 0, 0, 50, 75, 1, 1}));
  EXPECT_EQ(vekGetVoiceLevel(a, 10, &v[0]), VEK_E_INVALID_ARG);
  EXPECT_EQ(vekGetVoiceLevel(a, 0, nullptr), VEK_E_INVALID_ARG);

  struct Case {
    int level;
    unsigned int value;
    int result;
    int calls;  // runtime calls made
  };
  const Case cases[] = {
      {-1, 5, VEK_E_INVALID_ARG, 0},
      {10, 5, VEK_E_INVALID_ARG, 0},
      {6, 50, VEK_OK, 0},               // cached speed
      {8, 1, VEK_OK, 0},                // cached preset
      {9, 1, VEK_OK, 0},                // cached language
      {3, 70, VEK_OK, 1},
      {3, 300, TSI_ERR_PARAMETER, 3},   // refused: set, status, clear
      {9, 0, VEK_E_INVALID_ARG, 0},
      {9, 21, VEK_E_INVALID_ARG, 0},
      {9, 5, VEK_E_LANGUAGE, 1},        // French is not in this runtime's list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " value " << c.value);
    const int before = FakeCalls();
    EXPECT_EQ(vekSetVoice(a, c.level, c.value), c.result);
    EXPECT_EQ(FakeCalls() - before, c.calls);
  }
  EXPECT_EQ(vekGetVoiceLevel(a, 3, &v[0]), VEK_OK);
  EXPECT_EQ(v[0], 70u);

  // A preset voice re-reads levels 0 to 5 (the fake's preset n holds n*10 + parameter) and sends speed and
  // volume again.
  ASSERT_EQ(vekSetVoice(a, 6, 120), VEK_OK);
  const int volumeSets = FakeCalls(TSI_ORD_SET_VOICE_PARAM);
  ASSERT_EQ(vekSetVoice(a, 8, 3), VEK_OK);
  EXPECT_EQ(FakeCalls(TSI_ORD_SET_VOICE_PARAM) - volumeSets, 2);
  for (int level = 0; level < 6; ++level) {
    ASSERT_EQ(vekGetVoiceLevel(a, level, &v[0]), VEK_OK);
    EXPECT_EQ(v[0], 30u + level);
  }
  EXPECT_EQ(vekSetVoice(a, 8, 9), TSI_ERR_VOICE);
  ASSERT_EQ(vekGetVoiceLevel(a, 8, &v[0]), VEK_OK);
  EXPECT_EQ(v[0], 3u);

  // Languages: the index is kept, not the runtime's value; Japanese text comes in its own code page.
  ASSERT_EQ(vekSetVoice(a, 9, 12), VEK_OK);
  EXPECT_EQ(fakeTsiControl.params[TSI_PARAM_LANGUAGE], TSI_LANG_JAPANESE);
  EXPECT_EQ(fakeTsiControl.params[TSI_PARAM_TEXT_CODE_PAGE], 2);
  ASSERT_EQ(vekGetVoiceLevel(a, 9, &v[0]), VEK_OK);
  EXPECT_EQ(v[0], 12u);
  ASSERT_EQ(vekSetVoice(a, 9, 2), VEK_OK);
  EXPECT_EQ(fakeTsiControl.params[TSI_PARAM_LANGUAGE], TSI_LANG_ENGLISH_UK);
  EXPECT_EQ(fakeTsiControl.params[TSI_PARAM_TEXT_CODE_PAGE], 1);

  // A refused language answers the runtime's status, or "language" when the status is 0; nothing changes.
  fakeTsiControl.refuseLanguage = 1;
  fakeTsiControl.refuseStatus = TSI_ERR_LANGUAGE;
  EXPECT_EQ(vekSetVoice(a, 9, 7), TSI_ERR_LANGUAGE);
  fakeTsiControl.refuseStatus = 0;
  EXPECT_EQ(vekSetVoice(a, 9, 7), VEK_E_LANGUAGE);
  ASSERT_EQ(vekGetVoiceLevel(a, 9, &v[0]), VEK_OK);
  EXPECT_EQ(v[0], 2u);
}

// The two switches, for the current instance only.
TEST_F(ExportsTest, Switches) {
  const int a = Open();
  EXPECT_EQ(vekSetParameter(a, VEK_PARAM_INLINE_COMMANDS, 7), VEK_OK);
  EXPECT_EQ(fakeTsiControl.params[TSI_PARAM_INLINE_COMMANDS], 1);
  EXPECT_EQ(vekSetParameter(a, VEK_PARAM_INLINE_COMMANDS, 0), VEK_OK);
  EXPECT_EQ(fakeTsiControl.params[TSI_PARAM_INLINE_COMMANDS], 0);
  EXPECT_EQ(vekSetParameter(a, VEK_PARAM_DIGITS, 1), VEK_OK);
  EXPECT_EQ(fakeTsiControl.params[TSI_PARAM_NUMBERS], 0);
  EXPECT_EQ(vekSetParameter(a, VEK_PARAM_DIGITS, 0), VEK_OK);
  EXPECT_EQ(fakeTsiControl.params[TSI_PARAM_NUMBERS], 1);
  EXPECT_EQ(vekSetParameter(a, 2, 1), VEK_E_INVALID_ARG);
}

// The version text: the runtime's part is cut to its promised size however much it writes, and the whole
// text is cut to the caller's buffer.
TEST_F(ExportsTest, NameAndCommandCharacters) {
  Open();
  char name[128];
  ASSERT_EQ(vekGetName(name, sizeof name), VEK_OK);
  EXPECT_STREQ(name, "01.00.00.20040229[win], tsiVersion(6.1.0 fake)");
  const int exact = static_cast<int>(strlen(name)) + 1;
  EXPECT_EQ(vekGetName(name, exact), VEK_OK);
  EXPECT_EQ(vekGetName(name, exact - 1), VEK_E_INVALID_ARG);
  memset(name, 'x', sizeof name);
  EXPECT_EQ(vekGetName(name, 10), VEK_E_INVALID_ARG);
  EXPECT_STREQ(name, "01.00.00.");
  EXPECT_EQ(name[10], 'x');
  EXPECT_EQ(vekGetName(nullptr, 10), VEK_E_INVALID_ARG);
  EXPECT_EQ(vekGetName(name, 0), VEK_E_INVALID_ARG);

  memset(fakeTsiControl.version, 'v', 100);
  fakeTsiControl.version[100] = '\0';
  ASSERT_EQ(vekGetName(name, sizeof name), VEK_OK);
  EXPECT_EQ(std::string(name), "01.00.00.20040229[win], tsiVersion(" + std::string(TSI_VERSION_SIZE - 1, 'v') + ")");

  char chars[4];
  memset(chars, 'x', sizeof chars);
  EXPECT_EQ(vekGetCommandChars(chars, sizeof chars), VEK_OK);
  EXPECT_EQ(std::string(chars, 4), std::string("`\0\0\0", 4));
  memset(chars, 'x', sizeof chars);
  EXPECT_EQ(vekGetCommandChars(chars, 1), VEK_OK);
  EXPECT_EQ(std::string(chars, 2), "`x");
  EXPECT_EQ(vekGetCommandChars(chars, 0), VEK_OK);
  EXPECT_EQ(vekGetCommandChars(nullptr, 4), VEK_E_INVALID_ARG);
  EXPECT_EQ(vekGetCommandChars(chars, -1), VEK_E_INVALID_ARG);
}

// The runtime is found through its own registry entry, else the application-path entry; a folder value that
// does not fit in 260 bytes is not taken, even when it would lead to the runtime.
TEST_F(ExportsTest, TheRuntimeIsFoundThroughTheRegistry) {
  std::string fake = FakeRuntimeFolder();
  std::string noSlash = fake.substr(0, fake.size() - 1);
  std::string empty = zelora::test::TempDir("noruntime") + "/";
  std::string padded = "/";
  while (padded.size() + fake.size() <= 260) padded += "./";
  padded += fake.substr(1);  // the same folder, spelled in more than 260 bytes
  struct Case {
    std::string primary, appPath;
    int result;
  };
  const Case cases[] = {
      {"", "", VEK_E_NO_RUNTIME},
      {fake, "", VEK_OK},
      {noSlash, "", VEK_OK},
      {"", fake, VEK_OK},
      {empty, fake, VEK_OK},
      {empty, "", VEK_E_NO_RUNTIME},
      {padded, "", VEK_E_NO_RUNTIME},
      {std::string(400, 'a'), fake, VEK_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.primary + " | " + c.appPath);
    ASSERT_TRUE(SetRuntimeFolder(c.primary));
    ASSERT_TRUE(SetRuntimeFolder(c.appPath, zelora::test::kAppPathKey));
    int id = -7;
    EXPECT_EQ(vekInit(&id), c.result);
    if (c.result == VEK_OK) {
      EXPECT_EQ(vekClose(id), VEK_OK);
    } else {
      EXPECT_EQ(id, -7);
    }
    EXPECT_TRUE(WaitUntil([] { return fakeTsiControl.loaded == 0; }));
  }
  EXPECT_EQ(vekInit(nullptr), VEK_E_INVALID_ARG);
}
