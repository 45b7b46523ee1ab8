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

// A word of more than one character that ends with ! , . : ; or ? (or a NUL, as strchr finds the end too).
bool EndsWithStop(const std::string& w) {
  if (w.size() < 2) return false;
  const char c = w.back();
  return c == '!' || c == ',' || c == '.' || c == ':' || c == ';' || c == '?' || c == '\0';
}

// False when none of the forms Lookup tries (the word, without its closing stop, each with its first letter's
// case changed) can be in the dictionary: most words of a page are turned away here without a search.
bool MayHoldAnyForm(const CUserDictionary& d, const std::string& w) {
  const size_t n = w.size();
  auto forms = [&](char first) {
    if (d.MayHold(n, first, n == 1 ? first : w[n - 1])) return true;
    return EndsWithStop(w) && d.MayHold(n - 1, first, n == 2 ? first : w[n - 2]);
  };
  if (forms(w[0])) return true;
  const char changed = ChangedCase(w[0]);
  return changed != w[0] && forms(changed);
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
  std::string changed = word;
  changed[0] = ChangedCase(word[0]);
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
