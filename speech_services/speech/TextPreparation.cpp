#include "speech_services/speech/TextPreparation.h"

#include "speech_services/dictionary/CharNamer.h"
#include "speech_services/dictionary/EntityTable.h"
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

bool DoubleByteCodePage() {
  static const bool doubleByte = [] {
    UINT cp = GetACP();
    return cp == 932 || cp == 936 || cp == 949 || cp == 950;
  }();
  return doubleByte;
}

// The character at `pos`: its code and its byte count (a lead byte at the end counts alone).
unsigned CharAt(std::string_view text, size_t pos, size_t* size) {
  auto b = static_cast<unsigned char>(text[pos]);
  if (DoubleByteCodePage() && IsDBCSLeadByte(b) && pos + 1 < text.size() && text[pos + 1] != '\0') {
    *size = 2;
    return b << 8 | static_cast<unsigned char>(text[pos + 1]);
  }
  *size = 1;
  return b;
}

std::string Bytes(unsigned code) {
  std::string s;
  if (code > 0xFF) s.push_back(static_cast<char>(code >> 8));
  s.push_back(static_cast<char>(code & 0xFF));
  return s;
}

// Character classes with a quick answer for ASCII.
bool IsUpper(unsigned c) { return c < 0x80 ? (c >= 'A' && c <= 'Z') : _ismbcupper(c) != 0; }
bool IsBlank(unsigned c) { return c < 0x80 ? (c == ' ' || (c >= 0x09 && c <= 0x0D)) : _ismbcspace(c) != 0; }
bool IsPunct(unsigned c) { return _ismbcpunct(c) != 0; }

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

bool IsTypographic(unsigned code) {
  return code == 0x2013 || code == 0x2014 || code == 0x2018 || code == 0x2019 || code == 0x201A || code == 0x201C ||
         code == 0x201D || code == 0x201E || code == 0x2039 || code == 0x203A;
}

}  // namespace

bool IsAllBlank(std::string_view text) {
  size_t pos = 0, size = 0;
  while (pos < text.size()) {
    if (!_ismbcspace(CharAt(text, pos, &size))) return false;
    pos += size;
  }
  return true;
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
  if (code <= 0xFF && !DoubleByteCodePage()) return std::string(1, static_cast<char>(code));
  char16_t w = static_cast<char16_t>(code);
  return zelora::win::WideToAnsi(std::u16string_view(&w, 1));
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
  size_t size = 0;
  CharAt(text, 0, &size);
  if (size == text.size()) {
    SinglePath(s);
  } else {
    WordPath(s);
  }
  return buffer;
}

void CTextPreparation::WordPath(State& s) {
  int start = s.offset == -1 ? 0 : s.offset;
  while (s.Link() && s.Link()->index < start) ++s.link;
  unsigned prev = ' ';
  int index = start, run = 1;
  bool page = s.offset != -1;
  auto wordStart = [&](unsigned c, size_t pos) {
    if (!page) return;
    if (FindCharIndex(prev, s.o->delimiters) >= 0 && FindCharIndex(c, s.o->delimiters) < 0) {
      s.buffer->AppendIndex(1, 1 << 16 | ((s.offset + static_cast<int>(pos)) & 0xFFFF));
      Flush(s);
    }
  };
  size_t pos = 0;
  while (pos < s.text.size()) {
    size_t size = 0, nextSize = 0;
    unsigned c = CharAt(s.text, pos, &size);
    size_t nextPos = pos + size;
    bool last = nextPos >= s.text.size();
    unsigned next = last ? 0 : CharAt(s.text, nextPos, &nextSize);
    const CharChainEntry* link = s.Link();
    bool chained = link && link->index == index;
    if (c == ' ' && !chained) {
      Flush(s);
      if (!s.endedBlank) {
        s.buffer->AppendChar(" ");
        s.endedBlank = true;
      }
      if (last && IsAllBlank(s.text)) {
        Switch(s, s.o->installLanguage);
        s.buffer->AppendText(LoadResString(StringId::kBlank).c_str());
        Switch(s, s.language);
        s.buffer->AppendText(" ");
      }
      run = 1;
    } else if (next != c || last || chained) {
      wordStart(c, pos);
      if (_ismbcdigit(c) || run < s.o->threshold || chained) {
        if (chained) {
          unsigned code = link->code;
          bool keep = s.o->punctuationByName || s.o->mode == 1 || s.o->mode == 3;
          if (IsTypographic(code) && !keep) {
            s.word += (code == 0x2013 || code == 0x2014) ? " - " : "'";
          } else {
            bool found = false;
            std::string entity = EntityText(code, &found);
            if (found && !entity.empty()) {
              size_t entitySize = 0;
              CharAt(entity, 0, &entitySize);
              if (entitySize == entity.size()) {
                s.word += entity;
              } else {
                std::string record = s.word;
                if (!record.empty() && record.back() != '[' && record.back() != '(') record += ' ';
                record += entity + " ";
                s.buffer->AppendText(record.c_str());
                s.word.clear();
              }
            } else {
              s.word += Converted(code);
            }
          }
          s.endedBlank = false;
          ++s.link;
        } else {
          for (int k = 0; k < run; ++k) {
            if (FindCharIndex(c, s.o->named) >= 0 || (s.o->punctuationByName && _ismbcpunct(c))) {
              Flush(s);
              Switch(s, s.o->installLanguage);
              s.word = namer_->GetCharName(c);
              Flush(s);
              Switch(s, s.language);
            } else {
              s.word += Bytes(c);
              s.endedBlank = false;
            }
          }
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
      bool found = false;
      std::string entity = EntityText(e.code, &found);
      if (found && !entity.empty()) {
        s.buffer->AppendText((" " + entity + " ").c_str());
        return;
      }
      if (found) {
        c = ' ';
      } else if (e.code > 0xFF || DoubleByteCodePage()) {
        std::string converted = Converted(e.code);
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
  bool named = FindCharIndex(c, s.o->named) >= 0;
  if (s.o->mode != 1 && s.o->mode != 3 && !named) {
    if (s.o->punctuationByName && _ismbcpunct(c)) {
      Switch(s, s.o->installLanguage);
      s.buffer->AppendText(namer_->GetCharName(c).c_str());
      Switch(s, s.language);
    } else if (FindCharIndex(c, s.o->blanks) < 0) {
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
  if (a != std::string::npos && words_ &&
      words_->Lookup(static_cast<LANGID>(language), word.substr(a, b - a + 1), &reading)) {
    buffer->AppendText(reading.c_str());
    return true;
  }
  std::string spoken = word;
  if (splitMixedCase && HasLowerCase(word)) {
    spoken.clear();
    unsigned prev = ' ';
    size_t pos = 0, size = 0;
    while (pos < word.size()) {
      unsigned c = CharAt(word, pos, &size);
      if (IsUpper(c) && pos > 0 && !IsBlank(prev) && !IsPunct(prev)) spoken += ' ';
      spoken.append(word, pos, size);
      prev = c;
      pos += size;
    }
  }
  buffer->AppendText(spoken.c_str());
  return false;
}
