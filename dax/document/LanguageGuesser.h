// CLanguageGuesser: decides the language a packet is spoken in. A language the host chose (CURRENT_LANGUAGE)
// wins, then the lang of the node or its ancestors, then a guess made once per document from the first part
// of the page text: it counts short function words and a few characteristic letters of eight western
// languages. For the double-byte install languages (Chinese, Japanese, Korean) the guesser is off and every
// packet gets the install language.
//
// Each document model owns one, built with the browser object's settings; the model calls Guess once with
// the body's text. Used only on the thread that owns the browser objects.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dax/model/DaxSettings.h"
#include "dax/model/DaxString.h"
#include "dax/model/StringPtrMap.h"

class CNodeSelector;

class CLanguageGuesser {
 public:
  // At most this many characters of words are read, and counting stops once more than kMaxCounted words
  // are counted (so at most kMaxCounted + 1 are).
  static constexpr long kBudget = 0x4000;
  static constexpr long kMaxCounted = 250;

  explicit CLanguageGuesser(CDaxSettings* settings);
  CLanguageGuesser(const CLanguageGuesser&) = delete;
  CLanguageGuesser& operator=(const CLanguageGuesser&) = delete;
  virtual ~CLanguageGuesser();

  // Counts the words of the text (adding to any earlier call's counts) and chooses the guessed language
  // (0 when none is convincing). Answers the guess.
  long Guess(const CDaxString& text);
  // Guesses as Guess would from a longer text of which `start` is the beginning, when the counting stops
  // inside that beginning (a word cut off at its end counts only where it stops the counting, as the whole
  // word would): at the budget, or at the count limit in a beginning of any length. False, with nothing
  // counted, when the beginning runs out first: the caller then guesses from a longer one or the whole text.
  // A longer beginning of the same text is read on from where the last one ran out.
  bool GuessFromStart(const CDaxString& start);
  // The language id for a packet of the position: the install language while disabled; else the host's
  // current language when not 0; else the position's own lang; else the guess (may be 0).
  long LanguageFor(const CNodeSelector& position) const;

  bool IsDisabled() const { return disabled_ != 0; }
  bool IsGuessed() const { return guessed_ != 0; }
  long GetGuessLanguage() const { return guessLanguage_; }
  long GetWordCount() const { return wordCount_; }
  // How often a counted (lower-cased) word was seen; 0 when never.
  long CountOf(const CDaxString& word) const;

  // The token that starts at `position` (the run of characters outside `delimiters`, blank-trimmed at both
  // ends) into `token`; answers the position after it and after the delimiters that follow it.
  static const WCHAR* NextToken(const WCHAR* position, const WCHAR* delimiters, CDaxString& token);
  // The language id of a code's index in the code list (ENU 1033 ... POR 1046); 0 for any other index.
  static long LanguageId(long index);

 private:
  void Clear();
  // Counts the words of the text from `at` until `sum` (the characters of words read) reaches `budget`; true
  // when the counting stopped at the budget or the count limit, false when the text ran out. With `cutEnd`
  // a word that reaches the end of the text may be cut off: it is left unread. `at` and `sum` go on to
  // where the reading ended; the (lower-cased) words counted are added to `counted` when not null.
  bool CountWords(std::u16string_view all, long budget, bool cutEnd, size_t* at, long* sum,
                  std::vector<CDaxString>* counted);
  void Count(const CDaxString& key);
  // Lets go of what a GuessFromStart that ran out kept.
  void DropStart();
  // Chooses the guess from the words counted so far and answers it.
  long Choose();
  long Score(size_t code);

  BYTE disabled_ = 0;
  BYTE guessed_ = 0;
  long guessLanguage_ = 0;
  CDaxSettings* settings_ = nullptr;
  CStringPtrMap wordCounts_;  // word -> owned long
  long wordCount_ = 0;
  // The beginning of the text read by a GuessFromStart that ran out (up to where it stopped), the characters of
  // words read in it, and the words it counted.
  std::u16string startRead_;
  long startSum_ = 0;
  std::vector<CDaxString> startWords_;
  std::vector<CDaxString> languageCodes_;
  std::vector<CDaxString> stopWords_;
  std::vector<CDaxString> markChars_;
  long maxShortWord_ = 3;
  long fewWords_ = 10;
  long minScorePercent_ = 10;
  long fewWordsPercent_ = 50;
  long minWords_ = 3;
};
