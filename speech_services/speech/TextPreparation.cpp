#include "speech_services/speech/TextPreparation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include "speech_services/dictionary/CharNamer.h"
#include "speech_services/dictionary/EntityTable.h"
#include "speech_services/settings/CharSet.h"
#include "speech_services/settings/FindCharIndex.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "speech_services/speech/SpeechQueue.h"
#include "speech_services/speech/VoiceSelection.h"
#include "speech_services/dictionary/WordMap.h"
#include "win/language.h"
#include "win/text.h"
#include "zelres/StringIds.h"

namespace {

bool IsUtf8Process();

// Character classes with a quick answer for ASCII.
bool IsUpper(unsigned c) { return c < 0x80 ? (c >= 'A' && c <= 'Z') : _ismbcupper(c) != 0; }
bool IsBlank(unsigned c) { return c < 0x80 ? (c == ' ' || (c >= 0x09 && c <= 0x0D)) : _ismbcspace(c) != 0; }

// The classes of every byte value, taken once from the functions above and the run-time library's (the code
// page is the process's own, fixed at its start).
enum ByteClass : uint8_t { kDigit = 1, kPunct = 2, kBlankClass = 4, kUpper = 8, kLead = 16, kSpace = 32 };
const uint8_t* ByteClasses() {
  static const std::array<uint8_t, 256> classes = [] {
    std::array<uint8_t, 256> t{};
    const bool doubleByte = IsDoubleByteCodePage();
    for (unsigned c = 0; c < 256; ++c) {
      // In UTF-8 a byte past ASCII is part of a character, never one of its own: it has no class.
      if (c >= 0x80 && IsUtf8Process()) continue;
      t[c] = static_cast<uint8_t>((_ismbcdigit(c) ? kDigit : 0) | (_ismbcpunct(c) ? kPunct : 0) |
                                  (IsBlank(c) ? kBlankClass : 0) | (IsUpper(c) ? kUpper : 0) |
                                  (doubleByte && IsDBCSLeadByte(static_cast<BYTE>(c)) ? kLead : 0) |
                                  (_ismbcspace(c) ? kSpace : 0));
    }
    return t;
  }();
  return classes.data();
}

// `classes`: ByteClasses().
bool Is(const uint8_t* classes, unsigned c, ByteClass k) {
  if (c < 256) return classes[c] & k;
  switch (k) {
    case kDigit: return _ismbcdigit(c) != 0;
    case kPunct: return _ismbcpunct(c) != 0;
    case kBlankClass: return IsBlank(c);
    case kUpper: return IsUpper(c);
    case kSpace: return _ismbcspace(c) != 0;
    case kLead: return false;
  }
  return false;
}

// The character at `pos`: its code and its byte count (a lead byte at the end, or before a NUL, counts alone).
unsigned CharAt(const uint8_t* classes, std::string_view text, size_t pos, size_t* size) {
  auto b = static_cast<unsigned char>(text[pos]);
  if ((classes[b] & kLead) && pos + 1 < text.size() && text[pos + 1] != '\0') {
    *size = 2;
    return b << 8 | static_cast<unsigned char>(text[pos + 1]);
  }
  *size = 1;
  return b;
}
unsigned CharAt(std::string_view text, size_t pos, size_t* size) { return CharAt(ByteClasses(), text, pos, size); }

// The bytes of a character code.
void AppendBytes(std::string& s, unsigned code) {
  if (code > 0xFF) s.push_back(static_cast<char>(code >> 8));
  s.push_back(static_cast<char>(code & 0xFF));
}
std::string Bytes(unsigned code) {
  std::string s;
  AppendBytes(s, code);
  return s;
}

// True when the word differs from its upper-case form.
bool HasLowerCase(const std::string& word) {
  bool ascii = true;
  for (char ch : word) {
    auto b = static_cast<unsigned char>(ch);
    if (b >= 'a' && b <= 'z') return true;
    if (b >= 0x80) ascii = false;
  }
  if (ascii) return false;
  std::string upper = word;
  CharUpperBuffA(upper.data(), static_cast<DWORD>(upper.size()));
  return upper != word;
}

// A text whose bytes are UTF-8: then no character but ASCII is a single byte.
bool IsUtf8Process() {
  static const bool utf8 = GetACP() == CP_UTF8;
  return utf8;
}

// The character of the chain at s.link when it is a surrogate pair whose two halves stand in the text at pos and
// the byte after it: its code point, with *units 2; else the entry's code, with *units 1.
unsigned ChainCode(const CharChain& chain, size_t link, size_t pos, size_t n, int* units) {
  const CharChainEntry& e = chain[link];
  *units = 1;
  if (pos + 1 >= n) return e.code;
  int pair = 0;
  const char32_t code = ChainCharAt(chain, e.index, &pair);
  if (pair == 2) *units = 2;
  return pair == 2 ? static_cast<unsigned>(code) : e.code;
}

bool IsTypographic(unsigned code) {
  return code == 0x2013 || code == 0x2014 || code == 0x2018 || code == 0x2019 || code == 0x201A || code == 0x201C ||
         code == 0x201D || code == 0x201E || code == 0x2039 || code == 0x203A;
}

}  // namespace

bool IsAllBlank(std::string_view text) {
  size_t pos = 0, size = 0;
  while (pos < text.size()) {
    if (!Is(ByteClasses(), CharAt(text, pos, &size), kSpace)) return false;
    pos += size;
  }
  return true;
}

// What the options make of characters: the three sets, and for each byte whether it is an ordinary word
// character: one that, standing alone between different characters inside a word, is only added to the word
// (not a blank, a delimiter, a character spoken by name, punctuation spoken by name, a lead byte, nor a
// character that a run of one would already repeat by name).
struct CTextPreparation::Tables {
  CCharSet delimiters, blanks, named;
  int threshold = 0;
  bool punctuationByName = false;
  std::array<bool, 256> ordinary{};
  bool made = false;

  bool Fits(const Options& o) const {
    return made && o.threshold == threshold && o.punctuationByName == punctuationByName &&
           o.delimiters == delimiters.Text() && o.blanks == blanks.Text() && o.named == named.Text();
  }
  void Make(const Options& o) {
    delimiters.Assign(o.delimiters);
    blanks.Assign(o.blanks);
    named.Assign(o.named);
    threshold = o.threshold;
    punctuationByName = o.punctuationByName;
    made = true;
    const uint8_t* classes = ByteClasses();
    for (unsigned c = 0; c < 256; ++c) {
      ordinary[c] = c != ' ' && !(classes[c] & kLead) && !delimiters.Has(c) && !named.Has(c) &&
                    !(punctuationByName && (classes[c] & kPunct)) && ((classes[c] & kDigit) || 1 < threshold);
    }
  }
};

CTextPreparation::CTextPreparation(CSettings* settings, CCharNamer* namer, CWordMap* words, CVoiceSelection* voices,
                                   CEntityTable* entities, CSpeechQueue* pool)
    : settings_(settings), namer_(namer), words_(words), voices_(voices), entities_(entities), pool_(pool) {}

CTextPreparation::~CTextPreparation() = default;

const CTextPreparation::Tables& CTextPreparation::TablesFor(const Options& options) {
  if (!tables_) tables_ = std::make_unique<Tables>();
  if (!tables_->Fits(options)) tables_->Make(options);
  return *tables_;
}

struct CTextPreparation::State {
  int language = 0;
  std::string_view text;
  CSpeechBuffer* buffer = nullptr;
  int offset = -1;
  const CharChain* chain = nullptr;
  size_t link = 0;  // the next chain entry
  std::string word;
  bool endedBlank = true;
  const Options* o = nullptr;
  const Tables* t = nullptr;
  const uint8_t* classes = nullptr;

  const CharChainEntry* Link() const { return chain && link < chain->size() ? &(*chain)[link] : nullptr; }
};

void CTextPreparation::Switch(State& s, int language) { voices_->SwitchLanguage(language, s.buffer); }

void CTextPreparation::Flush(State& s) {
  if (s.word.empty()) return;
  ApplyDictionary(s.buffer, s.language, s.word, s.o->splitMixedCase);
  s.word.clear();
}

std::string CTextPreparation::EntityText(unsigned code, bool* found) {
  std::string first;
  *found = entities_ && entities_->Lookup(static_cast<int>(code), &first, nullptr) == 1;
  return first;
}

std::string CTextPreparation::Converted(unsigned code) {
  if (code <= 0xFF && !IsDoubleByteCodePage() && !IsUtf8Process()) return std::string(1, static_cast<char>(code));
  std::u16string w;
  zelora::win::PutUtf16(code, std::back_inserter(w));
  return zelora::win::WideToAnsi(w);
}

CTextPreparation::Options CTextPreparation::ReadOptions() const {
  Options o;
  o.delimiters = settings_->GetString(StringSetting::kWordDelimiters);
  o.blanks = settings_->GetString(StringSetting::kBlankCharacters);
  o.named = settings_->GetString(StringSetting::kSpokenByName);
  o.threshold = settings_->GetInt(IntSetting::kRepeatedCharacterRun);
  o.mode = settings_->GetInt(IntSetting::kReadingMode);
  o.installLanguage = settings_->GetInt(IntSetting::kInstallLanguage);
  o.punctuationByName = settings_->GetBool(BoolSetting::kPunctuationByName) != 0;
  o.describe = settings_->GetBool(BoolSetting::kSpeakCharacterName) != 0;
  o.splitMixedCase = settings_->GetBool(BoolSetting::kSplitWordsAtCapitals) != 0;
  return o;
}

CSpeechBuffer* CTextPreparation::PrepareText(int language, std::string_view text, CSpeechBuffer* buffer, int offset,
                                             const CharChain* chain) {
  if (text.empty()) return nullptr;
  return PrepareText(ReadOptions(), language, text, buffer, offset, chain);
}

CSpeechBuffer* CTextPreparation::PrepareText(const Options& options, int language, std::string_view text,
                                             CSpeechBuffer* buffer, int offset, const CharChain* chain) {
  if (text.empty()) return nullptr;
  if (!buffer) buffer = pool_ ? pool_->GetBuffer() : nullptr;
  if (!buffer) return nullptr;
  State s;
  s.language = language;
  s.text = text;
  s.buffer = buffer;
  s.offset = offset;
  s.chain = chain;
  s.o = &options;
  s.t = &TablesFor(options);
  s.classes = ByteClasses();
  size_t size = 0;
  CharAt(s.classes, text, 0, &size);
  int units = 0;
  if (chain && offset != -1 && text.size() == 2) ChainCharAt(*chain, offset, &units);
  if (size == text.size() || units == 2) {
    SinglePath(s);
  } else {
    WordPath(s);
  }
  return buffer;
}

void CTextPreparation::WordPath(State& s) {
  int start = s.offset == -1 ? 0 : s.offset;
  while (s.Link() && s.Link()->index < start) ++s.link;
  const Tables& t = *s.t;
  const uint8_t* classes = s.classes;
  const std::string_view text = s.text;
  const size_t n = text.size();
  unsigned prev = ' ';
  int index = start, run = 1;
  bool page = s.offset != -1;
  auto wordStart = [&](unsigned c, size_t pos) {
    if (!page) return;
    if (t.delimiters.Has(prev) && !t.delimiters.Has(c)) {
      s.buffer->AppendIndex(1, 1 << 16 | ((s.offset + static_cast<int>(pos)) & 0xFFFF));
      Flush(s);
    }
  };
  size_t pos = 0;
  while (pos < n) {
    const CharChainEntry* link = s.Link();
    // A stretch of ordinary word characters, each unlike the next and none in the chain, goes into the word as
    // it stands: what the steps below would do one character at a time.
    if (run == 1 && (!page || !t.delimiters.Has(prev))) {
      // Ordinary characters are single bytes: the next chain entry lies `link->index - index` bytes ahead.
      size_t stop = n;
      if (link && link->index >= index) stop = std::min(n, pos + static_cast<size_t>(link->index - index));
      size_t end = pos;
      while (end < stop && t.ordinary[static_cast<unsigned char>(text[end])] &&
             (end + 1 == n || text[end + 1] != text[end])) {
        ++end;
      }
      if (end > pos) {
        s.word.append(text, pos, end - pos);
        s.endedBlank = false;
        prev = static_cast<unsigned char>(text[end - 1]);
        index += static_cast<int>(end - pos);
        pos = end;
        continue;
      }
    }
    size_t size = 0, nextSize = 0;
    unsigned c = CharAt(classes, text, pos, &size);
    size_t nextPos = pos + size;
    bool last = nextPos >= n;
    unsigned next = last ? 0 : CharAt(classes, text, nextPos, &nextSize);
    bool chained = link && link->index == index;
    if (c == ' ' && !chained) {
      Flush(s);
      if (!s.endedBlank) {
        s.buffer->AppendChar(" ");
        s.endedBlank = true;
      }
      if (last && IsAllBlank(text)) {
        Switch(s, s.o->installLanguage);
        s.buffer->AppendText(LoadResString(StringId::kBlank).c_str());
        Switch(s, s.language);
        s.buffer->AppendText(" ");
      }
      run = 1;
    } else if (next != c || last || chained) {
      wordStart(c, pos);
      if (Is(classes, c, kDigit) || run < s.o->threshold || chained) {
        if (chained) {
          int units = 1;
          unsigned code = ChainCode(*s.chain, s.link, pos, n, &units);
          bool keep = s.o->punctuationByName || s.o->mode == 1 || s.o->mode == 3;
          if (IsTypographic(code) && !keep) {
            s.word += (code == 0x2013 || code == 0x2014) ? " - " : "'";
          } else {
            bool found = false;
            std::string entity = EntityText(code, &found);
            if (found && !entity.empty()) {
              size_t entitySize = 0;
              CharAt(classes, entity, 0, &entitySize);
              if (entitySize == entity.size()) {
                s.word += entity;
              } else {
                std::string record = s.word;
                if (!record.empty() && record.back() != '[' && record.back() != '(') record += ' ';
                record += entity + " ";
                s.buffer->AppendText(record.c_str());
                s.word.clear();
              }
            } else if (!IsUnspokenChar(code)) {
              s.word += Converted(code);
            }
          }
          s.endedBlank = false;
          s.link += static_cast<size_t>(units);
          // The second half of a pair went with the first.
          if (units == 2) {
            ++nextPos;
            ++index;
          }
        } else if (t.named.Has(c) || (s.o->punctuationByName && Is(classes, c, kPunct))) {
          for (int k = 0; k < run; ++k) {
            Flush(s);
            Switch(s, s.o->installLanguage);
            s.word = namer_->GetCharName(c);
            Flush(s);
            Switch(s, s.language);
          }
        } else {
          for (int k = 0; k < run; ++k) AppendBytes(s.word, c);
          s.endedBlank = false;
        }
      } else {
        if (!s.endedBlank) s.word += ' ';
        Switch(s, s.o->installLanguage);
        s.word += namer_->FormatRepeated(c, run) + " ";
        s.endedBlank = true;
        Flush(s);
        Switch(s, s.language);
      }
      run = 1;
    } else {
      ++run;
      wordStart(c, pos);
    }
    prev = c;
    pos = nextPos;
    ++index;
  }
  Flush(s);
}

void CTextPreparation::SinglePath(State& s) {
  size_t size = 0;
  unsigned c = CharAt(s.text, 0, &size);
  if (s.offset != -1) s.buffer->AppendIndex(1, 1 << 16 | (s.offset & 0xFFFF));
  if (s.chain) {
    for (const CharChainEntry& e : *s.chain) {
      if (e.index != s.offset) continue;
      int units = 0;
      const unsigned code = ChainCharAt(*s.chain, e.index, &units);
      bool found = false;
      std::string entity = EntityText(code, &found);
      if (found && !entity.empty()) {
        s.buffer->AppendText((" " + entity + " ").c_str());
        return;
      }
      if (found || IsUnspokenChar(code)) {
        // A character that is neither seen nor heard is said as the blank it shows as.
        c = ' ';
      } else if (IsUtf8Process()) {
        // Every character past ASCII is several bytes, which no step below takes as one character.
        std::string converted = Converted(code);
        if (code <= 0xFF) {
          ApplyDictionary(s.buffer, s.language, converted, s.o->splitMixedCase);
        } else {
          s.buffer->AppendText(converted.c_str());
        }
        return;
      } else if (code > 0xFF || IsDoubleByteCodePage()) {
        std::string converted = Converted(code);
        c = CharAt(converted, 0, &size);
        if (s.o->mode != 3) {
          s.buffer->AppendText(converted.c_str());
          return;
        }
      } else {
        ApplyDictionary(s.buffer, s.language, std::string(1, static_cast<char>(e.code)), s.o->splitMixedCase);
        return;
      }
      break;
    }
  }
  if (s.o->describe) {
    Switch(s, s.o->installLanguage);
    s.buffer->AppendText(namer_->GetCharNameLang(c).c_str());
    Switch(s, s.language);
    return;
  }
  bool named = s.t->named.Has(c);
  if (s.o->mode != 1 && s.o->mode != 3 && !named) {
    if (s.o->punctuationByName && Is(s.classes, c, kPunct)) {
      Switch(s, s.o->installLanguage);
      s.buffer->AppendText(namer_->GetCharName(c).c_str());
      Switch(s, s.language);
    } else if (!s.t->blanks.Has(c)) {
      std::string reading;
      if (words_ && words_->Lookup(static_cast<LANGID>(s.language), Bytes(c), &reading)) {
        s.buffer->AppendText(reading.c_str());
      } else {
        std::string bytes = Bytes(c);
        s.buffer->AppendPart(SPEECH_TEXT, bytes.data(), static_cast<int>(bytes.size()));
      }
    } else {
      Switch(s, s.o->installLanguage);
      s.buffer->AppendText(LoadResString(StringId::kBlank).c_str());
      Switch(s, s.language);
      s.buffer->AppendText(" ");
    }
    return;
  }
  Switch(s, s.o->installLanguage);
  s.buffer->AppendText(namer_->GetCharName(c).c_str());
  Switch(s, s.language);
}

bool CTextPreparation::ApplyDictionary(CSpeechBuffer* buffer, int language, const std::string& word) {
  return ApplyDictionary(buffer, language, word, settings_->GetBool(BoolSetting::kSplitWordsAtCapitals) != 0);
}

bool CTextPreparation::ApplyDictionary(CSpeechBuffer* buffer, int language, const std::string& word,
                                       bool splitMixedCase) {
  if (!buffer) return false;
  size_t a = word.find_first_not_of(' '), b = word.find_last_not_of(' ');
  std::string reading;
  if (a != std::string::npos && words_) {
    std::string trimmed;
    const std::string& key = a == 0 && b + 1 == word.size() ? word : (trimmed = word.substr(a, b - a + 1));
    if (words_->Lookup(static_cast<LANGID>(language), key, &reading)) {
      buffer->AppendText(reading.c_str());
      return true;
    }
  }
  if (splitMixedCase && HasLowerCase(word)) {
    // A blank before every upper-case character that follows neither a blank nor punctuation.
    const uint8_t* classes = ByteClasses();
    auto splits = [&](unsigned c, unsigned prev, size_t pos) {
      return pos > 0 && Is(classes, c, kUpper) && !Is(classes, prev, kBlankClass) && !Is(classes, prev, kPunct);
    };
    unsigned prev = ' ';
    size_t pos = 0, size = 0;
    while (pos < word.size()) {
      unsigned c = CharAt(classes, word, pos, &size);
      if (splits(c, prev, pos)) break;
      prev = c;
      pos += size;
    }
    if (pos < word.size()) {
      std::string spoken(word, 0, pos);
      while (pos < word.size()) {
        unsigned c = CharAt(classes, word, pos, &size);
        if (splits(c, prev, pos)) spoken += ' ';
        spoken.append(word, pos, size);
        prev = c;
        pos += size;
      }
      buffer->AppendText(spoken.c_str());
      return false;
    }
  }
  buffer->AppendText(word.c_str());
  return false;
}
