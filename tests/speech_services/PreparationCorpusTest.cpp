// Text preparation over a generated corpus: what each text becomes (every record, byte for byte) is compared
// with the recorded digests in tests/fixtures/speech_services, in the Western code page and in the Japanese
// one. The corpus mixes words, mixed case, numbers, punctuation and its runs, blanks, characters of the line's
// character chain (entities, typographic marks, characters without an entity), high bytes, double-byte
// characters, words of the user dictionary and single characters, under several sets of settings.
//
// When the preparation changes on purpose, the test writes the digests it got next to its temporary files and
// names them: check the new records, then copy that file over the fixture.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "speech_services/dictionary/CharNamer.h"
#include "speech_services/dictionary/EntityTable.h"
#include "speech_services/dictionary/WordMap.h"
#include "speech_services/settings/Settings.h"
#include "speech_services/speech/SpeechEngine.h"
#include "speech_services/speech/SpeechQueue.h"
#include "speech_services/speech/TextPreparation.h"
#include "speech_services/speech/VoiceSelection.h"
#include "testsupport/FakeVekpch.h"
#include "testsupport/Support.h"
#include "win/text.h"

namespace {

struct CorpusCase {
  std::string text;
  int offset = -1;
  CharChain chain;
  int language = 0x409;
};

// Pieces the texts are made of; "\x01" stands for a character of the chain (written "?" in the text).
const std::vector<std::string>& Pieces(bool doubleByte) {
  static const std::vector<std::string> western = {
      "the", "reader", "Zelora", "Zelora,", "zelora.", "WebPage", "ABCdef", "HTML", "x.Net", "html", "Html!",
      "2004", "1000000", "3.14", "news,", "text.", "a", "I", " ", " ", " ", "  ", "   ", "\t", "-", "--", "----",
      "......", "...", "!!!!!", "=====", "aaaa", "zzzzzzz", "(", ")", "[", "\"", "'", "`", "\\", "#", "@", "&amp;",
      "caf\xE9", "na\xEFve", "\xC9t\xE9", "\xA0", "\xAB" "quoted\xBB", "\x80", "\x99", "\xFF\xFF\xFF\xFF", "e", "E",
      "Dr", "Dr.", "co", "\x01", "\x01", "\x01\x01", "(\x01", "[\x01", "a\x01" "b", "\x01\x01\x01\x01\x01", "99999",
      "McDonald", "iPhone", "eBay", "O'Neil", "x", "\x7F", "\x1F", "UPPER", "lower", "Mixed-Case", "a.b.c",
      "\xE9\xE9\xE9\xE9\xE9", "?", "??", "....", "~~~", "\r\n"};
  static const std::vector<std::string> japanese = {
      "the", "Zelora", "WebPage", "2004", " ", " ", "  ", "\x82\xA0", "\x82\xA0\x82\xA2", "\x81\x40",
      "\x81\x40\x81\x40", "\x81\x44", "\x81\x44\x81\x44\x81\x44\x81\x44\x81\x44", "\x82\x60\x82\x81",
      "\x82\x4F\x82\x50", "\x82\x4F\x82\x4F\x82\x4F\x82\x4F\x82\x4F", "\x88\x9F", "\x88\x9F\x88\x9F\x88\x9F\x88\x9F",
      "\xB1\xB2\xB3",
      "\xB1\xB1\xB1\xB1\xB1", "\x83\x41", "\x83\x41\x83\x41", "a\x82\xA0" "b", "\x01", "\x01\x01", "(\x01", "....",
      "-----", "\x8E\x9A", "Web\x82\xA0Page", "\x82\x60" "bc", "x", "?", "\x93\xFA\x96\x7B",
      "\x81\x5B\x81\x5B\x81\x5B"};
  return doubleByte ? japanese : western;
}

// Characters the chain holds: with entity texts of one and several characters, an empty one, typographic
// marks, and characters without an entity (converted to the code page or not representable).
const uint16_t kChainCodes[] = {0x2014, 0x2013, 0x2018, 0x2019, 0x201C, 0x201D, 0x2039, 0x203A, 0x201A, 0x201E,
                                0x20AC, 0x2030, 0x2122, 0x2026, 0x00E9, 0x00A1, 0x00FF, 0x3042, 0x4E00, 0x263A,
                                0x0416, 0x00B0};

uint64_t gSeed = 0;
unsigned Random(unsigned n) {
  gSeed = gSeed * 6364136223846793005ull + 1442695040888963407ull;
  return static_cast<unsigned>((gSeed >> 33) % n);
}

// Characters of `text` by the code page's lead bytes.
int CharCount(const std::string& text, bool doubleByte) {
  int n = 0;
  for (size_t i = 0; i < text.size(); ++n) {
    i += doubleByte && IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < text.size() && text[i + 1] ? 2 : 1;
  }
  return n;
}

std::vector<CorpusCase> MakeCorpus(bool doubleByte) {
  gSeed = doubleByte ? 932 : 1252;
  const std::vector<std::string>& pieces = Pieces(doubleByte);
  std::vector<CorpusCase> corpus;
  // Every piece alone, as a message and as page text.
  for (const std::string& p : pieces) {
    for (int offset : {-1, 12}) {
      CorpusCase c;
      c.offset = offset;
      for (char ch : p) {
        if (ch == '\x01') {
          c.chain.push_back({kChainCodes[Random(std::size(kChainCodes))],
                             static_cast<uint16_t>((offset < 0 ? 0 : offset) + CharCount(c.text, doubleByte))});
          c.text += '?';
        } else {
          c.text += ch;
        }
      }
      corpus.push_back(c);
    }
  }
  // Single characters, each byte value.
  for (int b = 1; b < 256; ++b) corpus.push_back({std::string(1, static_cast<char>(b)), b % 2 ? -1 : 3, {}, 0x409});
  // Lines of pieces.
  for (int i = 0; i < 600; ++i) {
    CorpusCase c;
    c.offset = Random(3) == 0 ? -1 : static_cast<int>(Random(300));
    c.language = Random(4) == 0 ? 0x40C : 0x409;
    if (Random(8) == 0) c.chain.push_back({0x2014, 0});  // an entry before the text, skipped
    const unsigned count = 1 + Random(i % 10 == 0 ? 60 : 12);
    for (unsigned k = 0; k < count; ++k) {
      const std::string& p = pieces[Random(static_cast<unsigned>(pieces.size()))];
      for (char ch : p) {
        if (ch == '\x01') {
          c.chain.push_back({kChainCodes[Random(std::size(kChainCodes))],
                             static_cast<uint16_t>((c.offset < 0 ? 0 : c.offset) + CharCount(c.text, doubleByte))});
          c.text += '?';
        } else {
          c.text += ch;
        }
      }
      if (Random(3)) c.text += ' ';
    }
    if (doubleByte && i % 50 == 7) c.text += '\x82';  // a lead byte with nothing after it
    corpus.push_back(c);
  }
  return corpus;
}

// The settings of each pass over the corpus.
void Configure(CSettings& s, int pass) {
  s.SetString(StringSetting::kWordDelimiters, pass == 4 ? " -.,(" : " \t-");
  s.SetString(StringSetting::kBlankCharacters, pass == 4 ? " \t\xA0" : " ");
  s.SetString(StringSetting::kSpokenByName, pass == 4 ? "`\\#@\x81\x44" : "`\\");
  s.SetInt(IntSetting::kRepeatedCharacterRun, pass == 3 ? 3 : 4);
  s.SetInt(IntSetting::kReadingMode, pass == 2 ? 1 : pass == 3 ? 3 : 0);
  s.SetBool(BoolSetting::kPunctuationByName, pass == 1 || pass == 4 ? 1 : 0);
  s.SetBool(BoolSetting::kSpeakCharacterName, pass == 4 ? 1 : 0);
  s.SetBool(BoolSetting::kSplitWordsAtCapitals, pass == 3 ? 0 : 1);
}
constexpr int kPasses = 5;

uint64_t Fnv(const std::string& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

// Every record of the prepared text, types, values and text bytes.
std::string Records(CSpeechBuffer* buffer) {
  std::string out;
  if (!buffer) return "null";
  buffer->CloseRecord();
  SpeechRecord r;
  for (bool more = buffer->First(&r); more; more = buffer->Next(&r)) {
    out += std::to_string(r.type) + ":" + std::to_string(r.value1) + ":";
    out += r.type == SPEECH_TEXT ? std::string(r.text, static_cast<size_t>(r.value1)) : std::to_string(r.value2);
    out += '\n';
  }
  return out;
}

std::string Show(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char hex[8];
    if (c == 0x0A || (c >= 0x20 && c < 0x7F && c != '\\')) {
      out += static_cast<char>(c);
    } else {
      snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// Prepares the corpus in every pass and compares with the fixture; a message naming the differences, or "".
std::string CompareWithFixture(bool doubleByte) {
  zelora::test::Vek().Reset();
  zelora::test::Vek().languages = {1, 5, 12};
  CVekEngine engine;
  engine.ProbeVoices(1);
  const std::string dir = zelora::test::TempDir("corpus") + "/";
  FILE* f = fopen((dir + "specent.tbl").c_str(), "wb");
  fputs("8212,dash,--\r\n8364,euro\r\n8240,%\r\n8482,\r\n8230,dot dot dot\r\n161,!\r\n9786,smile\r\n", f);
  fclose(f);
  CEntityTable entities;
  entities.SetFolder(dir);
  CWordMap words(dir);
  for (LANGID language : {0x409, 0x40C, 0x411}) {
    words.Insert(language, "Zelora", "zeh lora");
    words.Insert(language, "html", "H T M L");
    words.Insert(language, "Dr", "doctor");
    words.Insert(language, "e", "ee");
    words.Insert(language, "caf\xE9", "kaffay");
    words.Insert(language, "\x82\xA0", "ah");
    words.Insert(language, "the reader", "never whole");
  }
  CSettings settings;
  CCharNamer namer{&settings};
  CVoiceSelection voices{&settings, &engine};
  CSpeechQueue pool;
  CTextPreparation prep{&settings, &namer, &words, &voices, &entities, &pool};

  const std::vector<CorpusCase> corpus = MakeCorpus(doubleByte);
  std::string got;
  std::vector<std::string> shown;  // input and records of each case, for the message
  for (int pass = 0; pass < kPasses; ++pass) {
    Configure(settings, pass);
    const CTextPreparation::Options options = prep.ReadOptions();
    for (const CorpusCase& c : corpus) {
      CSpeechBuffer buffer;
      const int language = doubleByte && c.language == 0x409 ? 0x411 : c.language;
      const std::string records = Records(
          prep.PrepareText(options, language, c.text, &buffer, c.offset, c.chain.empty() ? nullptr : &c.chain));
      char line[32];
      snprintf(line, sizeof line, "%016" PRIx64 "\n", Fnv(records));
      got += line;
      shown.push_back("pass " + std::to_string(pass) + ", offset " + std::to_string(c.offset) + ", \"" +
                      Show(c.text) + "\":\n" + Show(records));
    }
  }
  const std::string name = doubleByte ? "preparation-932.txt" : "preparation-1252.txt";
  const std::string want = zelora::test::ReadAll(zelora::test::Fixture("speech_services/" + name));
  if (got == want) return "";
  std::string message;
  int differences = 0;
  for (size_t i = 0, at = 0; i < shown.size(); ++i, at += 17) {
    if (at + 17 <= want.size() && want.compare(at, 17, got, at, 17) == 0) continue;
    if (++differences <= 5) message += shown[i] + "\n";
  }
  const std::string actual = ::testing::TempDir() + "zelora-" + name;
  if (FILE* out = fopen(actual.c_str(), "wb")) {
    fwrite(got.data(), 1, got.size(), out);
    fclose(out);
  }
  return std::to_string(differences) + " of " + std::to_string(shown.size()) + " cases differ (digests written to " +
         actual + "); the first:\n" + message;
}

TEST(PreparationCorpusTest, WesternCodePageKeepsEveryRecord) {
  ASSERT_EQ(GetACP(), 1252u);
  EXPECT_EQ(CompareWithFixture(false), "");
}

ZELORA_CHILD(JapaneseCorpus) {
  if (GetACP() != 932) return 2;
  std::string message = CompareWithFixture(true);
  if (message.empty()) return 0;
  fprintf(stderr, "%s\n", message.c_str());
  return 1;
}

TEST(PreparationCorpusTest, JapaneseCodePageKeepsEveryRecord) {
  setenv("ZELORA_ACP", "932", 1);
  setenv("ZELORA_LANGID", "0x411", 1);
  pid_t child = zelora::test::SpawnChild("JapaneseCorpus");
  unsetenv("ZELORA_ACP");
  unsetenv("ZELORA_LANGID");
  EXPECT_EQ(zelora::test::WaitChild(child, 120000), 0);
}

}  // namespace
