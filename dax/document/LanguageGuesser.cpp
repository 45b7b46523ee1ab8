#include "dax/document/LanguageGuesser.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "dax/model/NodeSelector.h"
#include "win/language.h"

namespace {

struct CodeText {
  const WCHAR* code;
  const WCHAR* text;
};

constexpr WCHAR kCodes[] = u"ENU,ENG,ESP,FRA,DEU,ITA,FIN,POR";

// Short function words per language code (ENG has none); the list ends with an empty code.
constexpr CodeText kStopWords[] = {
    {u"ENU", u"an,as,at,by,for,has,is,it,of,one,or,the"},
    {u"ESP", u"día,dos,el,es,esa,eso,hay,hoy,más,por"},
    {u"FRA", u"à,au,aux,ces,dé,du,dur,été,ils,les,mon,ne,nom,ont,où,pas,ses,sur,vos"},
    {u"DEU", u"auf,aus,den,dem,ein,im,mit,ob,sie,und,von,wie,wir,zu,zug,zum,zur"},
    {u"ITA", u"che,chi,cui,dei,di,è,fra,gli,ha,lì,ma,nei,nel,per,qua,sul,tra"},
    {u"FIN", u"ei,eli,hän,ja,jo,jos,kai,kun,luo,maa,nuo,nyt,ohi,oli,osa,oma,sen,tai,yhä,yli"},
    {u"POR",
     u"ao,aos,ar,até,ela,ele,és,há,ia,já,lá,lhe,má,mau,nas,nem,não,nós,pôs,sem,seu,tem,teu,uma,vós,vou"},
    {u"", u""},
};

// Letters that mark a language wherever they stand in a word.
constexpr CodeText kMarkChars[] = {
    {u"ESP", u"\u00F1,\u00BF"},
    {u"DEU", u"\u00FC,\u00DF"},
    {u"POR", u"\u00E3"},
    {u"", u""},
};

constexpr long kLanguageIds[] = {zelora::win::kLangEnglishUs, zelora::win::kLangEnglishUk, zelora::win::kLangSpanish,
                                 zelora::win::kLangFrench,    zelora::win::kLangGerman,    zelora::win::kLangItalian,
                                 zelora::win::kLangFinnish,   zelora::win::kLangPortugueseBrazil};

// Word delimiters of the count: CR, LF, tab, space and punctuation.
constexpr WCHAR kWordDelimiters[] = u"\r\n\t ,.[](){}<>:;|!?&/\\\"\u00B7";

// The delimiters as a test for each character of the text.
class WordDelimiters {
 public:
  constexpr WordDelimiters() {
    for (const WCHAR* p = kWordDelimiters; *p; ++p) {
      if (*p < 0x80) ascii_[*p] = true;
      else if (other_ == 0) other_ = *p;
      else throw std::logic_error("one delimiter outside ASCII at most");  // stops the build
    }
  }
  constexpr bool operator()(WCHAR c) const { return c < 0x80 ? ascii_[c] : c == other_; }

 private:
  bool ascii_[0x80] = {};
  WCHAR other_ = 0;  // the one delimiter outside ASCII
};
constexpr WordDelimiters kIsWordDelimiter;

size_t FindWordStart(std::u16string_view text, size_t from) {
  for (; from < text.size(); ++from)
    if (!kIsWordDelimiter(text[from])) return from;
  return std::u16string_view::npos;
}

size_t FindWordEnd(std::u16string_view text, size_t from) {
  for (; from < text.size(); ++from)
    if (kIsWordDelimiter(text[from])) return from;
  return std::u16string_view::npos;
}
constexpr WCHAR kListDelimiters[] = u" ,";
constexpr std::u16string_view kNotInShortWords = u"0123456789=+-*$#%";

const WCHAR* TableText(const CodeText* table, const CDaxString& code) {
  for (; table->code[0] != 0; ++table)
    if (code == table->code) return table->text;
  return u"";
}

bool ContainsAnyOf(std::u16string_view word, std::u16string_view set) {
  return !set.empty() && word.find_first_of(set) != std::u16string_view::npos;
}

// Lower-casing as the run-time library does in its default locale: A to Z only.
std::u16string LowerAscii(std::u16string_view word) {
  std::u16string lower(word);
  for (auto& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return lower;
}

}  // namespace

CLanguageGuesser::CLanguageGuesser(CDaxSettings* settings) : settings_(settings) {
  const long install = settings_ ? static_cast<USHORT>(settings_->GetInt(INSTALL_LANGUAGE)) : 0;
  disabled_ = (install == zelora::win::kLangChineseTraditional || install == zelora::win::kLangJapanese ||
               install == zelora::win::kLangKorean || install == zelora::win::kLangChineseSimplified)
                  ? 1
                  : 0;
  if (disabled_) return;
  CDaxString code;
  for (const WCHAR* p = kCodes; *p;) {
    p = NextToken(p, kListDelimiters, code);
    if (code.GetLength() == 0) continue;
    languageCodes_.push_back(code);
    stopWords_.emplace_back(TableText(kStopWords, code));
    markChars_.emplace_back(TableText(kMarkChars, code));
  }
}

CLanguageGuesser::~CLanguageGuesser() {
  if (!disabled_) Clear();
}

void CLanguageGuesser::Clear() {
  wordCounts_.RemoveAll();
  wordCount_ = 0;
}

const WCHAR* CLanguageGuesser::NextToken(const WCHAR* position, const WCHAR* delimiters, CDaxString& token) {
  const std::u16string_view set(delimiters ? delimiters : u"");
  const WCHAR* end = position;
  while (*end && set.find(*end) == std::u16string_view::npos) ++end;
  token = CDaxString(std::u16string_view(position, static_cast<size_t>(end - position)));
  token.TrimLeft(CDaxString::kBlankSet);
  token.TrimRight(CDaxString::kBlankSet);
  while (*end && set.find(*end) != std::u16string_view::npos) ++end;
  return end;
}

long CLanguageGuesser::LanguageId(long index) {
  return index >= 0 && index < static_cast<long>(std::size(kLanguageIds)) ? kLanguageIds[index] : 0;
}

long CLanguageGuesser::CountOf(const CDaxString& word) const {
  void* value = nullptr;
  return wordCounts_.Lookup(word, value) && value ? *static_cast<long*>(value) : 0;
}

bool CLanguageGuesser::CountWords(std::u16string_view all, long budget, bool cutEnd, size_t* at, long* sum,
                                  std::vector<CDaxString>* counted) {
  std::u16string marks;
  for (const CDaxString& m : markChars_) marks.append(m.View());
  while (true) {
    const size_t begin = FindWordStart(all, *at);
    if (begin == std::u16string_view::npos) {
      *at = all.size();
      return false;
    }
    size_t end = FindWordEnd(all, begin);
    const bool cut = end == std::u16string_view::npos;
    if (cut) end = all.size();
    const std::u16string_view word = all.substr(begin, end - begin);
    const long read = *sum + static_cast<long>(word.size());
    // A longer word where the text is cut off would stop the counting here too.
    if (read >= budget || wordCount_ > kMaxCounted) return true;
    if (cut && cutEnd) {
      *at = begin;  // read again whole from a longer text
      return false;
    }
    *at = end;
    *sum = read;
    // Lower-casing changes only A to Z, none of the marks or the characters kept out of short words, so the
    // word is lowered only once it is known to count.
    const bool counts = ContainsAnyOf(word, marks) || (static_cast<long>(word.size()) <= maxShortWord_ &&
                                                       !ContainsAnyOf(word, kNotInShortWords));
    if (!counts) continue;
    CDaxString key(LowerAscii(word));
    Count(key);
    if (counted) counted->push_back(std::move(key));
  }
}

void CLanguageGuesser::Count(const CDaxString& key) {
  void* value = nullptr;
  if (wordCounts_.Lookup(key, value) && value)
    ++*static_cast<long*>(value);
  else
    wordCounts_.SetAt(key, CStringPtrMap::NewValue<long>(1));
  ++wordCount_;
}

long CLanguageGuesser::Score(size_t code) {
  const std::u16string_view marks = markChars_[code].View();
  long score = 0;
  CDaxString word;
  for (const WCHAR* p = stopWords_[code].CStr(); *p;) {
    p = NextToken(p, kListDelimiters, word);
    if (word.GetLength() == 0 || ContainsAnyOf(word.View(), marks)) continue;
    score += CountOf(word);
  }
  if (marks.empty()) return score;
  for (bool more = wordCounts_.MoveFirst(); more; more = wordCounts_.MoveNext()) {
    const CDaxString* key = wordCounts_.GetKeyAt();
    if (key && ContainsAnyOf(key->View(), marks)) score += *static_cast<long*>(wordCounts_.GetValueAt());
  }
  return score;
}

long CLanguageGuesser::Guess(const CDaxString& text) {
  if (disabled_) return 0;
  DropStart();  // a beginning read before is done with
  if (text.GetLength() == 0) {
    guessLanguage_ = 0;
    return 0;
  }
  size_t at = 0;
  long sum = 0;
  CountWords(text.View(), std::min<long>(text.GetLength(), kBudget), false, &at, &sum, nullptr);
  return Choose();
}

bool CLanguageGuesser::GuessFromStart(const CDaxString& start) {
  if (disabled_) return true;
  // A longer beginning of the same text goes on from where the last one ran out, with the words it counted.
  const std::u16string_view text = start.View();
  size_t at = 0;
  long sum = 0;
  if (!startRead_.empty() && text.substr(0, startRead_.size()) == startRead_) {
    for (const CDaxString& word : startWords_) Count(word);
    at = startRead_.size();
    sum = startSum_;
  } else {
    startWords_.clear();
  }
  startRead_.clear();
  // The whole text is at least as long as its beginning, so its budget is kBudget or a length the words read
  // here have not reached: where the counting stops inside the beginning, it stops there in the whole text too.
  if (!CountWords(text, kBudget, true, &at, &sum, &startWords_)) {
    startRead_.assign(text.substr(0, at));
    startSum_ = sum;
    Clear();
    return false;
  }
  DropStart();
  Choose();
  return true;
}

void CLanguageGuesser::DropStart() {
  std::u16string().swap(startRead_);
  std::vector<CDaxString>().swap(startWords_);
}

long CLanguageGuesser::Choose() {
  long best = minScorePercent_ * wordCount_ / 100;
  long bestIndex = -1;
  for (size_t i = 0; i < languageCodes_.size(); ++i) {
    const long score = Score(i);
    if (score > best) {
      best = score;
      bestIndex = static_cast<long>(i);
    }
  }
  bool accept = bestIndex >= 0;
  if (accept && wordCount_ < fewWords_)
    accept = wordCount_ >= minWords_ && best * 100 / wordCount_ >= fewWordsPercent_;
  if (accept) {
    guessLanguage_ = LanguageId(bestIndex);
    guessed_ = 1;
  } else {
    guessLanguage_ = 0;
  }
  return guessLanguage_;
}

long CLanguageGuesser::LanguageFor(const CNodeSelector& position) const {
  const long own = position.GetLanguage();
  const long current = settings_ ? settings_->GetInt(CURRENT_LANGUAGE) : 0;
  const long install = settings_ ? settings_->GetInt(INSTALL_LANGUAGE) : 0;
  if (disabled_) return install;
  if (current != 0) return current;
  if (own != 0) return own;
  return guessLanguage_;
}
