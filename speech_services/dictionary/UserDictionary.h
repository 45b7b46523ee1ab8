// CUserDictionary: one language's pronunciation dictionary (word -> reading), kept in the file
// "spchdict_<suffix>.tbl" in the user's sub-folder of the data folder, one "word,reading" line each (CR LF).
// The browser and the desktop reader may hold the same dictionary at once: the 64-byte shared block
// "DICT_IPC_SYNC_1" holds one change stamp per file, raised by every save, and an instance whose stamp
// differs reads the file again before its next use.
//
// Decisions:
// - Languages whose rows share a file share the stamp of the file's first row; a LANGID outside the table
//   gets the file "spchdict_<its 4 hex digits>.tbl" (all of them share the last stamp).
// - A save raises the stamp by an atomic add in the block.
// - The word runs to the first comma, the reading from there to the line end (a reading may hold commas); blank
//   lines are skipped. Lines are read whole, whatever their length, and every byte of them is kept (a NUL, or a
//   carriage return that ends no line, too), so that a save writes back what was read.
// - When a word has several lines, the first one counts; the later ones are kept as they were and written back
//   after the entries at every save, so that no fact of the file is lost. Setting or removing that word, or
//   clearing the dictionary, drops them: the user has decided.
// - A file is written to a temporary beside it and renamed over it, so a failed save keeps the old file; a
//   successful save removes the temporaries that saves of processes which no longer run left beside it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "speech_services/dictionary/StringMapTable.h"
#include "win/language.h"
#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CUserDictionary {
 public:
  static constexpr int kRows = 16;

  CUserDictionary(LANGID language, const std::string& dataFolder);
  virtual ~CUserDictionary() = default;
  CUserDictionary(const CUserDictionary&) = delete;
  CUserDictionary& operator=(const CUserDictionary&) = delete;

  // Entries read, or -1 when there is no file path or the file cannot be opened (the table is then empty).
  virtual int Load();
  // Entries written, or -1 (the old file stays).
  virtual int Save();
  virtual int Lookup(const std::string& word, std::string* reading);
  virtual int Insert(const std::string& word, const std::string& reading);
  virtual int Remove(const std::string& word);
  virtual int First(std::string* word, std::string* reading);
  virtual int Next(std::string* word, std::string* reading);
  virtual void Clear();

  // Reads the file again when another instance saved it since.
  void Refresh();
  int Count() const { return table_.Count(); }
  // False when no word of `size` bytes from `first` to `last` can be in the table (see CStringMapTable).
  bool MayHold(size_t size, char first, char last) const { return table_.MayHold(size, first, last); }
  const std::string& Path() const { return path_; }
  int Row() const { return row_; }
  // The row of a language in the table (0 to 14, or 15 for any other LANGID).
  static int RowOf(LANGID language);

 private:
  CStringMapTable table_;
  int row_;
  int stampRow_;
  std::string path_;
  bool hasPath_ = false;
  int seenStamp_ = 0;
  // The later lines of words that have an entry already (word, line as read), in the file's order.
  std::vector<std::pair<std::string, std::string>> later_;

  void ForgetLaterLines(const std::string& word);
};

ZELORA_API_END
