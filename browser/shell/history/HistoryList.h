// CHistoryList: the entries of the history pane, newest first, and the history file they are kept in between
// runs: four lines per entry (title, "%Y %m %d %H %M" local time of the last visit, address, visit count),
// CR LF line ends, no header.
//
// Decisions:
// - Titles and addresses lose their CR and LF characters when they are taken in, so that every entry stays
//   four lines of the file.
// - Saving writes a temporary file beside the history file (named with the process id) and renames it over
//   the old one: a save that fails or is cut short leaves the previous file as it was. A successful save
//   removes the temporary files that processes which no longer run left beside it.
// - A login name that could name another folder ("", ".", "..", or one holding '/' or '\') is taken as
//   "zeluser".
// - An entry that cannot be read (a time line that is not "YYYY MM DD HH MM", a visit count that is not a
//   positive number, or the lines of an entry cut short at the end of the file) is skipped, and reading goes
//   on; its lines are kept as they were and written back after the entries at every save, so that no save
//   loses what was not read. A file that exists but cannot be opened is never saved over. Clearing the list
//   drops those lines too.
// - Reading takes at most as many entries as the list keeps, and as many entries' worth of lines it cannot read:
//   a file that holds more (a damaged file, or one that was not written by this program) is cut there; what
//   follows is not read, and is gone at the next save.
#pragma once

#include <string>
#include <vector>

#include "browser/shell/history/HistoryEntry.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CHistoryList {
 public:
  CHistoryList() = default;
  explicit CHistoryList(const std::string& path) : path_(path) {}

  // The history file of the user who runs the program: <data folder>/<login name>/<resource string 1109>;
  // "" when the resource string is missing.
  static std::string UserFile();
  // A text without its CR and LF characters.
  static CString WithoutLineBreaks(const CString& text);
  // An address without the password its user part may carry ("http://ann:pw@host/" -> "http://ann@host/"):
  // the history file and what is read from it never hold one.
  static CString WithoutPassword(const CString& address);
  // The time line of the file for a calendar time ("%Y %m %d %H %M", local time).
  static std::string FileTime(time_t time);

  void SetPath(const std::string& path) { path_ = path; }
  const std::string& Path() const { return path_; }

  int Count() const { return static_cast<int>(entries_.size()); }
  const CHistoryEntry& At(int index) const { return entries_[static_cast<size_t>(index)]; }
  // The index of the entry with that address (compared byte for byte), or -1.
  int Find(const CString& address) const;
  void Insert(int index, const CHistoryEntry& entry);
  void Erase(int index);
  void Clear() {
    entries_.clear();
    unread_.clear();
    unreadable_ = false;
    cut_ = false;
  }

  // Reads the file, appending its entries that are fewer than `maxDays` whole days older than `now`;
  // entries that cannot be read are kept aside (see above). At most `maxEntries` entries are read, and as
  // many entries' worth of lines that cannot be read (see above). Returns the number appended.
  int Load(int maxDays, time_t now, int maxEntries);
  // Whether the last Load left part of the file unread because it held more than it may.
  bool WasCut() const { return cut_; }
  // Writes every entry, then the lines that could not be read; false (the old file kept) when the file
  // cannot be written, or when it could not be read, with the reason (an errno value) in *error.
  bool Save(int* error = nullptr) const;
  // The lines of the file that could not be read as entries, kept for the next save.
  const std::vector<std::string>& UnreadLines() const { return unread_; }

 private:
  std::string path_;
  std::vector<CHistoryEntry> entries_;
  std::vector<std::string> unread_;
  bool unreadable_ = false;  // the file is there but could not be opened
  int unreadableError_ = 0;  // and why (errno)
  bool cut_ = false;
};

ZELORA_API_END
