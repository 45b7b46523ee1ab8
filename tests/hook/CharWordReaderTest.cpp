// CCharWordReader: words and lines of a text with the worked examples as tables, the delimiter setting read
// afresh (absent reads as one blank), and range errors instead of answers outside the text.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "CharWordReader.h"
#include "ZELRegistry.h"
#include "win/registry.h"

namespace {

void SetDelimiters(const std::u16string* delimiters) {
  std::u16string path = std::u16string(CZELRegistry::kRoot) + u"\\Settings\\STRING";
  if (!delimiters) {
    RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
  } else {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"0", 0, REG_SZ, reinterpret_cast<const BYTE*>(delimiters->c_str()),
                   static_cast<DWORD>((delimiters->size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
  }
  CZELRegistry::LoadCache();
}

class CharWordReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDelimiters(nullptr); }
  void TearDown() override { SetDelimiters(nullptr); }
};

enum class Op { kWordAt, kNextWord, kPreviousWord, kFirstWord, kLastWord };

struct WordCase {
  const char16_t* text;
  Op op;
  int from;  // start (and end) going in
  bool result;
  int start, end;
};

TEST_F(CharWordReaderTest, WordsOwnTheDelimitersAfterThem) {
  const WordCase cases[] = {
      // "one two  three": delimiters belong to the word before them.
      {u"one two  three", Op::kWordAt, 5, true, 4, 8},
      {u"one two  three", Op::kWordAt, 8, true, 4, 8},
      {u"one two  three", Op::kWordAt, 13, true, 9, 13},
      {u"one two  three", Op::kNextWord, 0, true, 4, 8},
      {u"one two  three", Op::kNextWord, 7, true, 9, 13},
      {u"one two  three", Op::kPreviousWord, 9, true, 4, 8},
      {u"one two  three", Op::kPreviousWord, 3, true, 0, 3},  // at a delimiter: its own word
      {u"one two  three", Op::kLastWord, 0, true, 9, 13},
      {u"one two  three", Op::kFirstWord, 0, true, 0, 3},
      // Leading delimiters form a word of their own.
      {u"  hi", Op::kFirstWord, 0, true, 0, 1},
      {u"  hi", Op::kWordAt, 1, true, 0, 1},
      {u"  hi", Op::kWordAt, 2, true, 2, 3},
      {u" hi", Op::kFirstWord, 0, true, 0, 0},
      {u"    ", Op::kWordAt, 2, true, 0, 3},
      {u"a", Op::kLastWord, 0, true, 0, 0},
      // No next word: the pair rests on the last character reached.
      {u"one two  three", Op::kNextWord, 10, false, 13, 13},
      {u"hi  ", Op::kNextWord, 0, false, 3, 3},
      // No previous word from inside the first one: the pair keeps that word's bounds.
      {u"one two", Op::kPreviousWord, 1, false, 0, 3},
      {u"", Op::kFirstWord, 0, false, -1, -1},
      {u"", Op::kLastWord, 0, false, 0, 0},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(CWideString(c.text).ToUtf8()) << " op "
                                    << static_cast<int>(c.op) << " from " << c.from);
    CCharWordReader reader{CWideString(c.text)};
    int start = c.from, end = c.from;
    if (c.op == Op::kFirstWord || c.op == Op::kLastWord) start = end = -1;
    bool result = false;
    switch (c.op) {
      case Op::kWordAt: result = reader.WordAt(start, end); break;
      case Op::kNextWord: result = reader.NextWord(start, end); break;
      case Op::kPreviousWord: result = reader.PreviousWord(start, end); break;
      case Op::kFirstWord: result = reader.FirstWord(start, end); break;
      case Op::kLastWord: result = reader.LastWord(start, end); break;
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
  }
}

TEST_F(CharWordReaderTest, DelimitersComeFromTheSettingEachTime) {
  CCharWordReader reader{CWideString(u"a,b c")};
  int start = 0, end = 0;
  // Absent setting: one blank.
  EXPECT_TRUE(reader.WordAt(start, end));
  EXPECT_EQ(end, 3);
  const std::u16string comma = u",";
  SetDelimiters(&comma);
  start = end = 0;
  reader.WordAt(start, end);
  EXPECT_EQ(end, 1);
  EXPECT_TRUE(reader.IsDelimiter(1));
  EXPECT_FALSE(reader.IsDelimiter(3));
  // An empty setting reads as one blank too, so a text is never one word for want of delimiters.
  const std::u16string empty;
  SetDelimiters(&empty);
  start = end = 0;
  reader.WordAt(start, end);
  EXPECT_EQ(end, 3);
  start = end = 0;
  EXPECT_TRUE(reader.NextWord(start, end));
  EXPECT_EQ(start, 4);
}

TEST_F(CharWordReaderTest, CharacterMovesStopAtTheEnds) {
  CCharWordReader reader{CWideString(u"ab")};
  int end = -1;
  EXPECT_TRUE(reader.CharacterEnd(1, end));
  EXPECT_EQ(end, 1);
  EXPECT_FALSE(reader.CharacterEnd(2, end));
  int s = 0, e = 0;
  EXPECT_TRUE(reader.NextCharacter(s, e));
  EXPECT_EQ(s, 1);
  EXPECT_FALSE(reader.NextCharacter(s, e));
  EXPECT_EQ(s, 1);
  EXPECT_TRUE(reader.PreviousCharacter(s, e));
  EXPECT_FALSE(reader.PreviousCharacter(s, e));
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 0);

  // A character beyond the BMP is one character of two units, ending at its second.
  CCharWordReader pair{CWideString(u"a\U0001F600b")};
  EXPECT_TRUE(pair.CharacterEnd(1, end));
  EXPECT_EQ(end, 2);
  s = e = 0;
  EXPECT_TRUE(pair.NextCharacter(s, e));
  EXPECT_EQ(std::pair(s, e), std::pair(1, 2));
  EXPECT_TRUE(pair.NextCharacter(s, e));
  EXPECT_EQ(std::pair(s, e), std::pair(3, 3));
  EXPECT_TRUE(pair.PreviousCharacter(s, e));
  EXPECT_EQ(std::pair(s, e), std::pair(1, 2));
  s = e = 0;
  EXPECT_TRUE(pair.WordAt(s, e));
  EXPECT_EQ(std::pair(s, e), std::pair(0, 3));
}

TEST_F(CharWordReaderTest, LinesAreCutAtCarriageReturns) {
  struct Case {
    const char16_t* text;
    int position;
    const char16_t* line;
  };
  const Case cases[] = {
      {u"ab\rcd", 4, u"cd"},   {u"ab\rcd", 1, u"ab\r"}, {u"ab\rcd", 2, u"ab\r"}, {u"ab\r\rcd", 3, u""},
      {u"ab\rcd", 0, u"ab\r"}, {u"ab\rcd", 5, u"cd"},   {u"\rab", 0, u""},      {u"a\nb", 2, u"a\nb"},
  };
  for (const Case& c : cases) {
    CCharWordReader reader{CWideString(c.text)};
    reader.KeepLineAt(c.position);
    EXPECT_EQ(reader.GetText(), CWideString(c.line)) << c.position;
  }
  const bool first[] = {true, true, true, false, false};
  const bool last[] = {false, false, true, true, true};
  CCharWordReader reader{CWideString(u"ab\rcd")};
  for (int p = 0; p < 5; ++p) {
    EXPECT_EQ(reader.IsOnFirstLine(p), first[p]) << p;
    EXPECT_EQ(reader.IsOnLastLine(p), last[p]) << p;
  }
  EXPECT_TRUE(reader.HasLineBreak());
  EXPECT_FALSE(CCharWordReader(CWideString(u"a\nb")).HasLineBreak());
}

TEST_F(CharWordReaderTest, BlankTexts) {
  EXPECT_TRUE(CCharWordReader().IsBlank());
  EXPECT_TRUE(CCharWordReader(CWideString(u" \t")).IsBlank());
  EXPECT_FALSE(CCharWordReader(CWideString(u" a")).IsBlank());
}

TEST_F(CharWordReaderTest, PositionsOutsideTheTextRaise) {
  CCharWordReader empty;
  int s = 0, e = 0;
  EXPECT_THROW(empty.WordAt(s, e), std::out_of_range);
  CCharWordReader reader{CWideString(u"ab")};
  EXPECT_THROW(reader.IsDelimiter(2), std::out_of_range);
  EXPECT_THROW(reader.IsDelimiter(-1), std::out_of_range);
  EXPECT_THROW(reader.KeepLineAt(3), std::out_of_range);
  EXPECT_THROW(reader.IsOnLastLine(3), std::out_of_range);
  // A copy handed out is independent of the reader.
  CWideString copy = reader.GetText();
  reader.KeepLineAt(0);
  EXPECT_EQ(copy, CWideString(u"ab"));
}

}  // namespace
