// The runtime's phrase records: scanning SPR texts, phrase buffers, '$' buffering and index data.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "EngineTestSupport.h"
#include "SprScanner.h"
#include "VandrelInst.h"
#include "win/station.h"

using namespace zelora::engine;
using zelora::engine::test::LogCapture;
using zelora::engine::test::MakeDataset;

namespace {

const char kPhrase[] =
    "{. 1$ <hello 1 [.1 h(p50 b0 t0) @(p40 b0 t0) .0 l(p50 b0 t0) oU(p100 b0 t0) w1> #(p200,t5) w2 "
    "<world 2 [.2 w(p60 b0 t0) 3:(p120 b0 t0) l(p40) d(p50) c3> } (0,120) (100,130) (240,110) %Hello world%";

std::string Names(const druSprWord& w) {
  std::string s;
  for (const druSprSyllable& y : w.syllables) {
    s += "[" + std::to_string(y.stress);
    for (const druSprPhone& p : y.phones) s += " " + p.name + ":" + std::to_string(p.p + p.b + p.t);
    s += "]";
  }
  return s;
}

}  // namespace

// In a fresh process a "[" syllable before any "[." has stress 0; afterwards it keeps the last one.
ZELORA_CHILD(fresh_stress) {
  const char text[] = "{. 1 <a 0 [ a(p1) w1> <b 0 [.2 b(p1) w2> <c 0 [ c(p1) w3> } (0,1) %a%";
  druSprPhrase ph;
  if (SprScanner::Scan(text, sizeof text, &ph) != 0 || ph.words.size() != 3) return 2;
  return ph.words[0].syllables[0].stress == 0 && ph.words[2].syllables[0].stress == 2 ? 0 : 1;
}

TEST(Spr, StressOfPlainSyllablesInAFreshProcess) {
  EXPECT_EQ(zelora::test::WaitChild(zelora::test::SpawnChild("fresh_stress")), 0);
}

TEST(Spr, PhraseBecomesItsRecord) {
  druSprPhrase ph;
  ASSERT_EQ(SprScanner::Scan(kPhrase, sizeof kPhrase, &ph), 0);
  EXPECT_EQ(ph.intonationalPhraseInfo.value_or(""), ". 1$");
  ASSERT_EQ(ph.words.size(), 3u);
  struct Expect {
    const char* label;
    int stress, length, endKind, timing;
    const char* phones;
  } expect[] = {
      {"hello", 1, 1, 0, 240, "[1 h:50 @:40][0 l:50 oU:100]"},
      {"SIL", 0, 2, 0, 205, "[0 $:205]"},
      {"world", 2, 3, 1, 270, "[2 w:60 3::120 l:40 d:50]"},
  };
  for (size_t i = 0; i < 3; ++i) {
    const druSprWord& w = ph.words[i];
    EXPECT_EQ(w.label, expect[i].label);
    EXPECT_EQ(w.stress, expect[i].stress) << i;
    EXPECT_EQ(w.length, expect[i].length) << i;
    EXPECT_EQ(w.endKind, expect[i].endKind) << i;
    EXPECT_EQ(w.timingSum, expect[i].timing) << i;
    EXPECT_EQ(w.phraseNumber, 1);
    EXPECT_EQ(w.phraseInfo, ". 1$");
    EXPECT_EQ(Names(w), expect[i].phones) << i;
  }
  ASSERT_EQ(ph.pitchPoints.size(), 3u);
  EXPECT_EQ(ph.pitchPoints[1].time, 100);
  EXPECT_EQ(ph.pitchPoints[2].value, 110);
  EXPECT_EQ(ph.normalisedText.value_or(""), "Hello world");
}

TEST(Spr, MarkersStressAndSecondPhrases) {
  const char text[] =
      "{, 1 ui <a 0 [.1 a(p10) w1> ui <b 0 [ b(p5) w2> } (0,100) %a b%"
      "{. 2-3 <c 0 [ c(p7) c3> } (4,90) %c%";
  druSprPhrase ph;
  ASSERT_EQ(SprScanner::Scan(text, sizeof text, &ph), 0);
  ASSERT_EQ(ph.words.size(), 3u);
  EXPECT_EQ(ph.words[0].markerCount, 1);  // read after "{": it waits for the next word
  EXPECT_EQ(ph.words[1].markerCount, 1);
  EXPECT_EQ(ph.words[1].syllables[0].stress, 1);  // "[" takes the stress of the last "[."
  EXPECT_EQ(SprScanner::LastStress(), 1);
  EXPECT_EQ(ph.words[2].phraseNumber, 2);
  EXPECT_EQ(ph.intonationalPhraseInfo.value_or(""), ". 2-3");
  // The second phrase's first pitch time is offset by the timing of the first.
  ASSERT_EQ(ph.pitchPoints.size(), 2u);
  EXPECT_EQ(ph.pitchPoints[1].time, 4 + 15);
  EXPECT_EQ(ph.normalisedText.value_or(""), "a bc");
}

TEST(Spr, IncompleteRecordsFail) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"{. 1$ <a 0 [.1 a(p10) w1> } (0,100)", "spr_end != 1"},
      {"x{. 1$ <a 0 [.1 a(p10) w1> } (0,100) %a%", "rc != 0"},
      {"<a 0 [.1 a w1> } (0,100) %a%", "intonationalPhraseInfo == NULL"},
      {"{. 1$ } (0,100) %%", "words == NULL"},
      {"{. 1$ <a 0 [.1 a(p10) w1> %a%", "f0arr == NULL"},
  };
  for (const Case& c : cases) {
    druSprPhrase ph;
    LogCapture log(1);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(SprScanner::Scan(c.text, strlen(c.text) + 1, &ph), 1) << c.text;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_NE(log.Text().find(c.message), std::string::npos) << c.text;
  }
  std::string huge(SprScanner::kMaxText + 1, 'a');
  druSprPhrase ph;
  LogCapture log(1);
  EXPECT_EQ(SprScanner::Scan(huge.c_str(), huge.size() + 1, &ph), 1);
}

TEST(Spr, PhraseBuffersAndTheirEnd) {
  std::string dir = MakeDataset("  synthesis_mode = 1\n  language = 0x10000\n");
  CVandrelInst inst;
  {
    LogCapture quiet(0);
    inst.tts_init(dir.c_str(), nullptr);
  }
  syn_sentence s;
  LogCapture log(1);
  EXPECT_EQ(inst.process_ebuf(&s, "a\0b\0", 4), 1);
  EXPECT_EQ(inst.process_ebuf(&s, "a\0b\0c\0\0", 7), 1);
  EXPECT_EQ(inst.process_ebuf(&s, "a\0\0\0", 4), 1);
  std::string text = log.Text();
  EXPECT_NE(text.find("does not have three \\0s"), std::string::npos);
  EXPECT_NE(text.find("SPR specified is empty"), std::string::npos);

  // Text without the phrase end waits; the piece with it joins and goes on as one phrase.
  LogCapture log2(1);
  EXPECT_EQ(inst.synthesise(std::string("\0abc\0\0", 6).data(), 6), nullptr);
  EXPECT_FALSE(inst.LastFailed());
  EXPECT_EQ(inst.TextBuffer(), std::string("\0abc\0\0", 6));
  EXPECT_EQ(inst.synthesise(std::string("\0x\0\0", 4).data(), 4), nullptr);  // too short: ignored
  EXPECT_EQ(inst.synthesise(std::string("\0de$\0\0", 6).data(), 6), nullptr);
  EXPECT_TRUE(inst.LastFailed());
  EXPECT_TRUE(inst.TextBuffer().empty());
  text = log2.Text();
  EXPECT_NE(text.find("Problem parsing the DRU SPR abcde$"), std::string::npos);
  EXPECT_NE(text.find("Problem loading phones from DRU, aborting"), std::string::npos);

  // Console commands only in console mode.
  LogCapture log3(1);
  EXPECT_EQ(inst.synthesise("*logspr /tmp/x", 15), nullptr);
  EXPECT_TRUE(inst.LastFailed());
  inst.SetConsoleMode(true);
  inst.synthesise("*nosuch", 8);
  text = log3.Text();
  EXPECT_NE(text.find("Console commands are not accepted here (logspr /tmp/x)"), std::string::npos);
  EXPECT_NE(text.find("Unrecognised command (nosuch)"), std::string::npos);
}

TEST(Spr, IndexDataOfAPhrase) {
  CVandrelInst inst;
  inst.sampleRate = 22050;
  syn_sentence s;
  s.druphrase = std::make_unique<druSprPhrase>();
  ASSERT_EQ(SprScanner::Scan(kPhrase, sizeof kPhrase, s.druphrase.get()), 0);
  s.druphrase->words[0].length = 0;  // a word without index value takes the silence's
  inst.prepareIndexData(s);
  ASSERT_EQ(inst.PhonemeList().size(), 9u);
  EXPECT_EQ(inst.PhonemeList()[0].code, PhoneCode("h"));
  EXPECT_EQ(inst.PhonemeList()[0].samples, 1102);  // 50 ms, the half sample carried
  EXPECT_EQ(inst.PhonemeList()[1].samples, 882);
  EXPECT_EQ(inst.PhonemeList().back().endPosition, (240 + 205 + 270) * 22050 / 1000);
  ASSERT_EQ(inst.WordList().size(), 3u);
  EXPECT_EQ(inst.WordList()[0].value, 2);
  EXPECT_EQ(inst.WordList()[0].durationMs, 445);
  EXPECT_EQ(inst.WordList()[1].value, 0);
  EXPECT_EQ(inst.WordList()[2].value, 3);
  EXPECT_EQ(inst.WordList()[2].kind, 1);
  EXPECT_EQ(PhoneCode("abcdefgh"), 0x64636261u);

  static std::vector<std::string> calls;
  calls.clear();
  inst.wordIndexCallback = {[](int v, uint32_t u) { calls.push_back("w" + std::to_string(v) + "/" + std::to_string(u)); }, 9};
  inst.charIndexCallback = {[](int v, uint32_t) { calls.push_back("c" + std::to_string(v)); }, 0};
  inst.sendRemainingIndexData();
  EXPECT_EQ(calls, (std::vector<std::string>{"w2/9", "w0/9", "c3"}));
  EXPECT_TRUE(inst.WordList().empty());
}

TEST(Spr, PhraseRecordLogOnlyInConsoleModeInTheDataFolder) {
  std::string dir = MakeDataset("  synthesis_mode = 1\n  language = 0x10000\n");
  CVandrelInst inst;
  LogCapture log(0);
  inst.tts_init(dir.c_str(), nullptr);
  const std::string inside = zelora::station::DataDir() + "/spr.log";
  inst.setSprLog(inside.c_str());  // not in console mode
  inst.synthesise(std::string("\0ab$\0\0", 6).data(), 6);
  EXPECT_EQ(zelora::engine::test::ReadAll(inside), "");
  inst.SetConsoleMode(true);
  inst.setSprLog("/tmp/elsewhere.log");
  inst.synthesise(std::string("\0ab$\0\0", 6).data(), 6);
  EXPECT_EQ(zelora::engine::test::ReadAll("/tmp/elsewhere.log"), "");
  inst.setSprLog(inside.c_str());
  inst.synthesise(std::string("\0ab$\0\0", 6).data(), 6);
  EXPECT_EQ(zelora::engine::test::ReadAll(inside), "ab$\n");
  struct stat st {};
  ASSERT_EQ(stat(inside.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}
