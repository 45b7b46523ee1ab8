#include "speech_services/dictionary/WordMap.h"

#include <cstring>

#include "win/text.h"

CUserDictionary* CWordMap::Find(LANGID language) {
  auto it = dictionaries_.find(language);
  return it == dictionaries_.end() ? nullptr : it->second.get();
}

CUserDictionary* CWordMap::Get(LANGID language) {
  if (CUserDictionary* d = Find(language)) return d;
  auto d = std::make_unique<CUserDictionary>(language, folder_);
  d->Load();
  return (dictionaries_[language] = std::move(d)).get();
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
  if (d->Count() == 0) return 0;
  auto pass = [&](const std::string& w) {
    if (d->Lookup(w, reading)) return true;
    return w.size() > 1 && strchr("!,.:;?", w.back()) && d->Lookup(w.substr(0, w.size() - 1), reading);
  };
  if (pass(word)) return 1;
  std::string changed = word;
  auto first = static_cast<BYTE>(changed[0]);
  if (!IsDBCSLeadByte(first)) {
    char c = static_cast<char>(first);
    if (IsCharLowerA(c)) {
      CharUpperBuffA(&changed[0], 1);
    } else if (IsCharUpperA(c)) {
      CharLowerBuffA(&changed[0], 1);
    }
  }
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
