// The page-language guesser: the guess from the page text and the language each packet gets.
#include <gtest/gtest.h>

#include <vector>

#include "ModelTestSupport.h"
#include "dax/document/LanguageGuesser.h"

using namespace zelora::test::dax;

namespace {

std::u16string Repeat(std::u16string_view piece, int times) {
  std::u16string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

TEST(LanguageGuesserTest, GuessFromThePageText) {
  struct Case {
    std::u16string text;
    long language;
    long counted;
  } cases[] = {
      // der, und, die, und, wir: DEU scores 3 of 5 words (60 %).
      {u"Der Hund und die Katze und wir", 1031, 5},
      // One word without a delimiter reaches the budget and is not counted.
      {u"Donaudampfschiff", 0, 0},
      {u"und wir", 0, 2},  // two words are too few, whatever they are
      {u"the und is wir", 1033, 4},  // ENU and DEU score 2 each: the earlier code wins
      // ß marks DEU in a long word; a capital Ü is not lowered, so that word is not counted at all.
      {u"Straße, Straße. Straße!", 1031, 3},
      {u"ÜBERALL und wir zu", 1031, 3},
      {u"el niño es ¿qué", 1034, 4},
      {u"ils ont les yeux", 1036, 3},
      // Counting stops once more than 250 words are counted.
      {Repeat(u"of ", 400), 1033, 251},
      // Only words within the first 16384 characters count: "und" ends at 16383, "wir" at 16386.
      {std::u16string(16380, u'x') + u" und wir zu der", 0, 1},
      // Too few stop words among many counted words: below the 10 % threshold.
      {Repeat(u"ab cd ef gh ij kl mn op qr st ", 3) + u"the", 0, 31},
      {u"", 0, 0},
  };
  for (const Case& c : cases) {
    CDaxSettings settings;
    CLanguageGuesser guesser(&settings);
    EXPECT_EQ(guesser.Guess(CDaxString(c.text)), c.language) << Page::ToUtf8(c.text.substr(0, 40));
    EXPECT_EQ(guesser.GetGuessLanguage(), c.language);
    EXPECT_EQ(guesser.IsGuessed(), c.language != 0);
    EXPECT_EQ(guesser.GetWordCount(), c.counted) << Page::ToUtf8(c.text.substr(0, 40));
    EXPECT_NE(guesser.GetGuessLanguage(), 2057);  // ENG has no words of its own: never the guess
  }
  CDaxSettings settings;
  CLanguageGuesser guesser(&settings);
  guesser.Guess(CDaxString(u"Der Hund und die Katze und wir"));
  EXPECT_EQ(guesser.CountOf(CDaxString(u"und")), 2);
  EXPECT_EQ(guesser.CountOf(CDaxString(u"der")), 1);
  EXPECT_EQ(guesser.CountOf(CDaxString(u"hund")), 0);
  EXPECT_EQ(guesser.CountOf(CDaxString(u"Der")), 0);
}

// The guess from the beginning of a long text is the guess from the whole text, or declined with nothing
// counted when the beginning does not decide it.
TEST(LanguageGuesserTest, GuessFromTheStartOfALongText) {
  // Three counted words, then words of nine letters: the 1820th of them (characters 18202 to 18210) brings the
  // letters read to the budget.
  const std::u16string budgeted = u"und der wir " + Repeat(u"abcdefghi ", 2000);
  struct Case {
    std::u16string whole;
    size_t start;  // characters of the whole text in the beginning
    bool decided;
  } cases[] = {
      {Repeat(u"of ", 400) + Repeat(u"der ", 5000), CLanguageGuesser::kBudget, true},  // 251 words counted
      // A word cut at the end of the beginning stops the counting there as the whole word would...
      {budgeted, 18211, true},
      {budgeted, 18206, true},
      // ... but cut shorter it would be counted as a short word: the beginning runs out first.
      {budgeted, 18205, false},
      // Shorter than the budget, a beginning decides when the count limit is reached inside it...
      {Repeat(u"und ", 5000), 14000, true},
      {Repeat(u"of ", 400) + Repeat(u"der ", 5000), 1000, true},
      // ... and declines when it runs out first.
      {budgeted, 4000, false},
      {Repeat(u"abcdefghijkl              ", 1200), 20000, false},  // the letters read stay below the budget
  };
  for (const Case& c : cases) {
    CDaxSettings settings;
    CLanguageGuesser whole(&settings), start(&settings);
    const long language = whole.Guess(CDaxString(c.whole));
    EXPECT_EQ(start.GuessFromStart(CDaxString(std::u16string_view(c.whole).substr(0, c.start))), c.decided)
        << c.start;
    if (c.decided) {
      EXPECT_EQ(start.GetGuessLanguage(), language) << c.start;
      EXPECT_EQ(start.GetWordCount(), whole.GetWordCount()) << c.start;
      EXPECT_EQ(start.CountOf(CDaxString(u"der")), whole.CountOf(CDaxString(u"der"))) << c.start;
    } else {
      EXPECT_EQ(start.GetWordCount(), 0) << c.start;
      EXPECT_EQ(start.GetGuessLanguage(), 0) << c.start;
    }
  }
  CDaxSettings settings;
  CLanguageGuesser german(&settings);
  EXPECT_TRUE(german.GuessFromStart(CDaxString(std::u16string_view(budgeted).substr(0, 18206))));
  EXPECT_EQ(german.GetGuessLanguage(), 1031);
}

// Longer and longer beginnings handed in turn (as the document reads its page text) end in the guess and the
// counts of the last one alone: a word cut off at the end of one beginning is read again whole from the next,
// and a beginning that is not the start of the one before is read from its start.
TEST(LanguageGuesserTest, LongerBeginningsGoOnFromTheLastOne) {
  const std::u16string budgeted = u"und der wir " + Repeat(u"abcdefghi ", 2000);
  const std::u16string limited = Repeat(u"of ", 400) + Repeat(u"der ", 5000);
  const std::u16string german = Repeat(u"und ", 300);
  struct Case {
    std::vector<std::u16string> beginnings;
  } cases[] = {
      {{budgeted.substr(0, 4000), budgeted.substr(0, 18205), budgeted.substr(0, 18206)}},
      {{limited.substr(0, 100), limited.substr(0, 101), limited.substr(0, 1000)}},
      {{u"the the the ab", u"the the the abcd wir", german}},  // the second one starts over
      {{german.substr(0, 2), german.substr(0, 5), german}},  // "un" is cut from "und"
      {{Repeat(u"of ", 100), Repeat(u"of ", 100) + u"    ", Repeat(u"of ", 100) + u"    " + german}},
  };
  for (const Case& c : cases) {
    CDaxSettings settings;
    CLanguageGuesser stepwise(&settings), once(&settings);
    bool decided = false;
    for (const std::u16string& beginning : c.beginnings) decided = stepwise.GuessFromStart(CDaxString(beginning));
    const std::u16string& last = c.beginnings.back();
    EXPECT_EQ(decided, once.GuessFromStart(CDaxString(last))) << last.size();
    EXPECT_EQ(stepwise.GetGuessLanguage(), once.GetGuessLanguage()) << last.size();
    EXPECT_EQ(stepwise.GetWordCount(), once.GetWordCount()) << last.size();
    for (const char16_t* word : {u"und", u"of", u"the", u"der", u"wir", u"un"})
      EXPECT_EQ(stepwise.CountOf(CDaxString(word)), once.CountOf(CDaxString(word))) << last.size();
  }
}

TEST(LanguageGuesserTest, CodesTokensAndIds) {
  const long ids[] = {1033, 2057, 1034, 1036, 1031, 1040, 1035, 1046, 0};
  for (long i = 0; i < 9; ++i) EXPECT_EQ(CLanguageGuesser::LanguageId(i), ids[i]);
  EXPECT_EQ(CLanguageGuesser::LanguageId(-1), 0);
  const WCHAR* text = u" ENU ,, ENG";
  CDaxString token;
  const WCHAR* next = CLanguageGuesser::NextToken(text, u",", token);
  EXPECT_EQ(token, u"ENU");
  EXPECT_EQ(std::u16string_view(next), u" ENG");
  next = CLanguageGuesser::NextToken(next, u" ,", token);
  EXPECT_EQ(token, u"");  // a leading delimiter gives an empty token
  next = CLanguageGuesser::NextToken(next, u" ,", token);
  EXPECT_EQ(token, u"ENG");
  EXPECT_EQ(*next, 0);
}

TEST(LanguageGuesserTest, LanguageOfAPacket) {
  Page page("<p id=fr lang=fr>bonjour</p><p id=plain>text</p>");
  CLanguageGuesser guesser(&page.settings);
  guesser.Guess(CDaxString(u"Der Hund und die Katze und wir"));
  // The host's current language (1033 by default) wins over everything.
  EXPECT_EQ(guesser.LanguageFor(page.Child(u"fr")), 1033);
  page.settings.PutInt(CURRENT_LANGUAGE, 0);
  EXPECT_EQ(guesser.LanguageFor(page.Child(u"fr")), 1036);
  EXPECT_EQ(guesser.LanguageFor(page.Child(u"plain")), 1031);
  page.settings.PutInt(CURRENT_LANGUAGE, 1040);
  EXPECT_EQ(guesser.LanguageFor(page.Child(u"plain")), 1040);

  // A double-byte install language switches the guesser off: everything is the install language.
  for (long install : {1041L, 0x10000L + 1041L, 1028L, 1042L, 2052L}) {
    page.settings.PutInt(INSTALL_LANGUAGE, install);
    CLanguageGuesser off(&page.settings);
    EXPECT_TRUE(off.IsDisabled()) << install;
    EXPECT_EQ(off.Guess(CDaxString(u"Der Hund und die Katze und wir")), 0);
    EXPECT_EQ(off.GetWordCount(), 0);
    EXPECT_EQ(off.LanguageFor(page.Child(u"fr")), install);
  }
  page.settings.PutInt(INSTALL_LANGUAGE, 1031);
  EXPECT_FALSE(CLanguageGuesser(&page.settings).IsDisabled());
}

}  // namespace
