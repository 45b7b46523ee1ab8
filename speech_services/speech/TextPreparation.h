// CTextPreparation: turns the text of a line into records of a speech buffer: words, each after an index
// mark of kind 1 with its offset in the line (page text), single blanks, characters spoken by name, runs of
// one character spoken once with their count, typographic dashes and quotes made plain, characters of the
// line's character chain from the special-entity table, and every word through the user dictionary.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "speech_services/lines/CharChain.h"
#include "speech_services/speech/SpeechBuffer.h"
#include "win/language.h"
#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CCharNamer;
class CEntityTable;
class CSettings;
class CSpeechQueue;
class CVoiceSelection;
class CWordMap;

// True when every character is a blank (also for an empty text).
bool IsAllBlank(std::string_view text);

class CTextPreparation {
 public:
  CTextPreparation(CSettings* settings, CCharNamer* namer, CWordMap* words, CVoiceSelection* voices,
                   CEntityTable* entities, CSpeechQueue* pool);
  ~CTextPreparation();
  CTextPreparation(const CTextPreparation&) = delete;
  CTextPreparation& operator=(const CTextPreparation&) = delete;

  // The settings text preparation reads, taken once for an utterance.
  struct Options {
    std::string delimiters, blanks, named;  // STRING 0, 2, 3
    int threshold = 4, mode = 0, installLanguage = zelora::win::kLangEnglishUs;  // INT 43, 114, 77
    bool punctuationByName = false, describe = false, splitMixedCase = true;  // BOOL 90, 91, 23
  };
  Options ReadOptions() const;

  // offset: the line start for page text, -1 for messages. Null for an empty text or when no buffer is had.
  CSpeechBuffer* PrepareText(int language, std::string_view text, CSpeechBuffer* buffer, int offset,
                             const CharChain* chain);
  CSpeechBuffer* PrepareText(const Options& options, int language, std::string_view text, CSpeechBuffer* buffer,
                             int offset, const CharChain* chain);
  // Adds the word, or its dictionary reading (true), as a text record.
  bool ApplyDictionary(CSpeechBuffer* buffer, int language, const std::string& word);
  // The same with BOOL 23 (split mixed-case words) already read.
  bool ApplyDictionary(CSpeechBuffer* buffer, int language, const std::string& word, bool splitMixedCase);

 private:
  struct State;
  struct Tables;
  // The tables of the options, made again when the options change.
  const Tables& TablesFor(const Options& options);
  void WordPath(State& s);
  void SinglePath(State& s);
  void Switch(State& s, int language);
  void Flush(State& s);
  // The spoken text of a chain character: "" when the table has none, else its first text (found set).
  std::string EntityText(unsigned code, bool* found);
  // A character of the chain in the process code page.
  static std::string Converted(unsigned code);

  CSettings* settings_;
  CCharNamer* namer_;
  CWordMap* words_;
  CVoiceSelection* voices_;
  CEntityTable* entities_;
  CSpeechQueue* pool_;
  std::unique_ptr<Tables> tables_;
};

ZELORA_API_END
