// CWordMap: the pronunciation dictionaries of every language asked for, and the lookup of text preparation.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "speech_services/dictionary/UserDictionary.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CWordMap {
 public:
  explicit CWordMap(const std::string& dataFolder) : folder_(dataFolder) {}
  virtual ~CWordMap() = default;

  virtual CUserDictionary* Find(LANGID language);
  // The dictionary of the language, made and loaded on first use.
  virtual CUserDictionary* Get(LANGID language);
  // 1, or -1 when a dictionary could not be saved.
  virtual int SaveAll();
  // 1 and the reading when the word (or the word without a trailing ! , . : ; ?, or either with the case of
  // its first letter changed) is in the dictionary; else 0.
  virtual int Lookup(LANGID language, const std::string& word, std::string* reading);
  virtual int Insert(LANGID language, const std::string& word, const std::string& reading);
  virtual int Remove(LANGID language, const std::string& word);
  virtual int Clear(LANGID language);

 private:
  std::string folder_;
  std::map<LANGID, std::unique_ptr<CUserDictionary>> dictionaries_;
  // The dictionary asked for last (text preparation asks for the same language word after word).
  LANGID lastLanguage_ = 0;
  CUserDictionary* last_ = nullptr;
};

ZELORA_API_END
