#include "speech_services/dictionary/WordMap.h"

#include <array>

#include "win/text.h"

namespace {

// The byte with its case changed, as the second pass of a look-up changes a word's first letter; the byte
// itself when it has no other case (or leads a double-byte character). Taken once for every byte value (the
// code page is the process's own).
char ChangedCase(char c) {
  static const std::array<char, 256> changed = [] {
    std::array<char, 256> t{};
    for (int i = 0; i < 256; ++i) {
      char b = static_cast<char>(i);
      if (!IsDBCSLeadByte(static_cast<BYTE>(b))) {
        if (IsCharLowerA(b)) {
          CharUpperBuffA(&b, 1);
        } else if (IsCharUpperA(b)) {
          CharLowerBuffA(&b, 1);
        }
      }
      t[static_cast<size_t>(i)] = b;
    }
    return t;
  }();
  return changed[static_cast<unsigned char>(c)];
}

// The word with the case of its first letter changed (the word itself when the letter has no other case). In
// UTF-8 the letter is the whole sequence that begins the word.
std::string FirstCaseChanged(const std::string& w) {
  std::string changed = w;
  if (w.empty()) return changed;
  if (GetACP() != CP_UTF8 || static_cast<unsigned char>(w[0]) < 0x80) {
    changed[0] = ChangedCase(w[0]);
    return changed;
  }
  size_t n = 1;
  while (n < w.size() && n < 4 && (static_cast<unsigned char>(w[n]) & 0xC0) == 0x80) ++n;
  std::u16string first = zelora::win::Utf8ToWide(std::string_view(w).substr(0, n));
  if (first.size() != 1) return changed;
  if (IsCharLowerW(first[0])) {
    CharUpperBuffW(first.data(), 1);
  } else if (IsCharUpperW(first[0])) {
    CharLowerBuffW(first.data(), 1);
  }
  return zelora::win::WideToUtf8(first) + w.substr(n);
}

// A word of more than one character that ends with ! , . : ; or ? (or a NUL, as strchr finds the end too).
bool EndsWithStop(const std::string& w) {
  if (w.size() < 2) return false;
  const char c = w.back();
  return c == '!' || c == ',' || c == '.' || c == ':' || c == ';' || c == '?' || c == '\0';
}

// False when none of the forms Lookup tries (the word, without its closing stop, each with its first letter's
// case changed) can be in the dictionary: most words of a page are turned away here without a search.
bool MayHoldAnyForm(const CUserDictionary& d, const std::string& w) {
  auto forms = [&](const std::string& x) {
    const size_t n = x.size();
    if (d.MayHold(n, x[0], x[n - 1])) return true;
    return EndsWithStop(x) && d.MayHold(n - 1, x[0], x[n - 2]);
  };
  if (forms(w)) return true;
  const std::string changed = FirstCaseChanged(w);
  return changed != w && forms(changed);
}

}  // namespace

CUserDictionary* CWordMap::Find(LANGID language) {
  if (last_ && lastLanguage_ == language) return last_;
  auto it = dictionaries_.find(language);
  if (it == dictionaries_.end()) return nullptr;
  lastLanguage_ = language;
  return last_ = it->second.get();
}

CUserDictionary* CWordMap::Get(LANGID language) {
  if (CUserDictionary* d = Find(language)) return d;
  auto d = std::make_unique<CUserDictionary>(language, folder_);
  d->Load();
  lastLanguage_ = language;
  return last_ = (dictionaries_[language] = std::move(d)).get();
}

int CWordMap::SaveAll() {
  int result = 1;
  for (auto& [language, d] : dictionaries_) {
    if (d->Save() < 0) result = -1;
  }
  return result;
}

int CWordMap::Lookup(LANGID language, const std::string& word, std::string* reading) {
  CUserDictionary* d = Get(language);
  if (!d || word.empty()) return 0;
  d->Refresh();
  if (d->Count() == 0 || !MayHoldAnyForm(*d, word)) return 0;
  auto pass = [&](const std::string& w) {
    if (d->Lookup(w, reading)) return true;
    return EndsWithStop(w) && d->Lookup(w.substr(0, w.size() - 1), reading);
  };
  if (pass(word)) return 1;
  const std::string changed = FirstCaseChanged(word);
  return changed != word && pass(changed) ? 1 : 0;
}

int CWordMap::Insert(LANGID language, const std::string& word, const std::string& reading) {
  CUserDictionary* d = Get(language);
  return d ? d->Insert(word, reading) : 0;
}

int CWordMap::Remove(LANGID language, const std::string& word) {
  CUserDictionary* d = Get(language);
  return d ? d->Remove(word) : 0;
}

int CWordMap::Clear(LANGID language) {
  CUserDictionary* d = Get(language);
  if (!d) return 0;
  d->Clear();
  return 1;
}
