// Speech command buffers, their pool and the voice engine's walk of them over the recording fake Vekpch.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "speech_services/speech/SpeechBuffer.h"
#include "speech_services/speech/SpeechEngine.h"
#include "speech_services/speech/SpeechQueue.h"
#include "testsupport/FakeVekpch.h"

namespace {

std::vector<std::string> Records(CSpeechBuffer& b) {
  std::vector<std::string> out;
  SpeechRecord r;
  for (bool more = b.First(&r); more; more = b.Next(&r)) {
    if (r.type == SPEECH_TEXT) {
      out.push_back("T" + std::to_string(r.value1) + ":" + r.text);
    } else {
      out.push_back(std::to_string(r.type) + ":" + std::to_string(r.value1) + ":" + std::to_string(r.value2));
    }
  }
  return out;
}

TEST(SpeechBufferTest, RecordsAndHeader) {
  CSpeechBuffer b;
  EXPECT_FALSE(b.First(nullptr));
  ASSERT_EQ(b.AppendIndex(1, 0x1000A), 0);
  ASSERT_EQ(b.AppendCommand(3, 2), 0);
  ASSERT_EQ(b.AppendText("ab"), 0);
  EXPECT_EQ(b.TotalLength(), 12u + 12u + 11u);
  EXPECT_EQ(b.Count(), 3);
  EXPECT_EQ(b.Data()[7], 0x10);
  EXPECT_EQ(Records(b), (std::vector<std::string>{"257:1:65546", "260:3:2", "T3:ab"}));
  // Parts make one record when closed; a following append closes it too.
  b.Reset();
  EXPECT_EQ(b.AppendChar("a"), 0);
  EXPECT_EQ(b.AppendPart(SPEECH_TEXT, "bc", 1), 0);
  EXPECT_EQ(b.Count(), 0);
  b.CloseRecord();
  EXPECT_EQ(b.Count(), 1);
  EXPECT_EQ(b.AppendPart(SPEECH_TEXT, "x", 1), 0);
  EXPECT_EQ(b.AppendIndex(11, 11 << 16), 0);
  EXPECT_EQ(Records(b), (std::vector<std::string>{"T3:ab", "T2:x", "257:11:720896"}));
  EXPECT_EQ(b.AppendPart(SPEECH_INDEX, "x", 1), 3);
  EXPECT_EQ(b.AppendPart(SPEECH_TEXT, nullptr, 1), 3);
  EXPECT_EQ(b.Append(0x300, 0, 0, "zz", 2), 0);
  EXPECT_EQ(b.Count(), 3);
}

TEST(SpeechBufferTest, GrowthStopsAtTheLimit) {
  CSpeechBuffer b;
  std::string big(3000, 'x');
  ASSERT_EQ(b.AppendText(big.c_str()), 0);
  EXPECT_EQ(b.Capacity(), 3072);
  std::string chunk(30000, 'y');
  int added = 0;
  while (b.AppendText(chunk.c_str()) == 0) ++added;
  EXPECT_EQ(added, 4);
  uint32_t before = b.TotalLength();
  EXPECT_EQ(b.AppendText(chunk.c_str()), 2);
  EXPECT_EQ(b.TotalLength(), before);
  EXPECT_LE(b.Capacity(), CSpeechBuffer::kLimit);
  // Parts up to the limit, then the NUL still fits or replaces the last byte.
  while (b.AppendPart(SPEECH_TEXT, "z", 1) == 0) {
  }
  b.CloseRecord();
  EXPECT_LE(static_cast<int>(b.TotalLength()) + CSpeechBuffer::kHeader, CSpeechBuffer::kLimit);
  SpeechRecord r;
  for (bool more = b.First(&r); more; more = b.Next(&r)) {
    EXPECT_EQ(r.text[r.value1 - 1], '\0');
  }
}

TEST(SpeechBufferTest, PoolKeepsAtMost101Buffers) {
  CSpeechQueue pool;
  std::vector<CSpeechBuffer*> taken;
  for (int i = 0; i < 103; ++i) taken.push_back(pool.GetBuffer());
  for (CSpeechBuffer* b : taken) pool.ReturnBuffer(b);
  EXPECT_EQ(pool.FreeCount(), 101u);
  CSpeechBuffer* again = pool.GetBuffer();
  again->AppendText("left over");
  pool.ReturnBuffer(again);
  again = pool.GetBuffer();
  EXPECT_EQ(again->Count(), 0);
  CSyncQueue<CSpeechBuffer> queue;
  queue.Push(again);
  pool.ReturnAll(queue);
  EXPECT_EQ(queue.Count(), 0u);
}

class VekEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { zelora::test::Vek().Reset(); }
};

TEST_F(VekEngineTest, CommandTexts) {
  struct Case {
    int command, value;
    const char* text;
  } cases[] = {{2, 1, "`l1"},   {2, 11, "`l7.0"}, {2, 14, "`l10"}, {2, 15, "`l11.1"}, {2, 16, "`l12"},
               {2, 20, "`l17"}, {2, 21, ""},      {2, 0, ""},      {3, 8, "`v8"},     {3, 9, ""},
               {4, 100, "`vv100"}, {5, 55, "`vs55"}, {6, 40, "`vf40"}, {7, 100, "`vy100"}, {1, 1, ""},
               {8, 1, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(CVekEngine::CommandText(c.command, c.value), c.text) << c.command << " " << c.value;
  }
}

TEST_F(VekEngineTest, SpeaksRecordsAndNeverPassesCommandsInText) {
  CVekEngine engine;
  CSpeechBuffer b;
  b.AppendCommand(3, 2);
  b.AppendCommand(2, 5);
  b.AppendCommand(2, 14);
  b.AppendCommand(1, 1);
  b.AppendIndex(1, 0x10000);
  b.AppendText("say `v8 `l3 this");
  b.AppendIndex(11, 11 << 16);
  EXPECT_EQ(engine.Speak(&b, 1), 0);
  EXPECT_EQ(engine.Speak(nullptr, 1), -1);
  EXPECT_EQ(zelora::test::Vek().Take(),
            (std::vector<std::string>{"text `v2", "text `l3", "text `l10", "param 1=1", "index 65536",
                                      "text say  v8  l3 this", "index 720896", "talk"}));
  EXPECT_EQ(engine.CurrentLanguage(), 14);
}

TEST_F(VekEngineTest, VoiceForLanguage) {
  CVekEngine engine;
  EXPECT_EQ(engine.VoiceForLanguage(0x409), 0) << "never probed";
  zelora::test::Vek().languages = {1, 9, 10, 15, 5};
  engine.ProbeVoices(1);
  EXPECT_EQ(engine.GetVoiceCount(), 5);
  struct Case {
    LANGID language;
    int index;
  } cases[] = {{0x0C04, 15}, {0x0804, 10}, {0x0404, 9}, {0x0809, 1}, {0x409, 1}, {0xC0C, 5},
               {0x407, 0},   {0x413, 0},   {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(engine.VoiceForLanguage(c.language), c.index) << std::hex << c.language;
  zelora::test::Vek().languages = {9};
  engine.ProbeVoices(1);
  EXPECT_EQ(engine.VoiceForLanguage(0x0C04), 9);
  EXPECT_EQ(engine.HasVoice(0), 0);
  EXPECT_EQ(engine.HasVoice(9), 9);
}

}  // namespace
