#include "browser/shell/history/HistoryList.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "browser/reader/AddressCredentials.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/StaleTemporaries.h"
#include "speech_services/dictionary/TextLines.h"
#include "win/files.h"
#include "win/process.h"
#include "win/station.h"
#include "zelres/StringIds.h"

namespace {

int TimeField(const std::string& text, size_t pos, size_t length) {
  return static_cast<int>(strtol(text.substr(pos, length).c_str(), nullptr, 10));
}

// Whether a time line reads "YYYY MM DD HH MM" (what may follow is not looked at).
bool IsTimeLine(const std::string& line) {
  if (line.size() < 16) return false;
  for (size_t i = 0; i < 16; ++i) {
    const bool blank = i == 4 || i == 7 || i == 10 || i == 13;
    if (blank ? line[i] != ' ' : !isdigit(static_cast<unsigned char>(line[i]))) return false;
  }
  return true;
}

// A visit count: a positive decimal number; 0 when the line is none.
int VisitCount(const std::string& line) {
  if (line.empty() || line.size() > 9 || line.find_first_not_of("0123456789") != std::string::npos) return 0;
  return atoi(line.c_str());
}

}  // namespace

std::string CHistoryList::UserFile() {
  const std::string name = LoadResString(StringId::kHistoryFileName);
  if (name.empty()) return "";
  char user[257] = {};
  DWORD size = sizeof user;
  std::string login;
  if (GetUserNameA(user, &size)) login = user;
  if (login.empty() || login == "." || login == ".." || login.find_first_of("/\\") != std::string::npos) {
    login = "zeluser";
  }
  return zelora::station::DataDir() + "/" + login + "/" + name;
}

CString CHistoryList::WithoutLineBreaks(const CString& text) {
  std::string s = text.Str();
  std::erase_if(s, [](char c) { return c == '\r' || c == '\n'; });
  return CString(s);
}

CString CHistoryList::WithoutPassword(const CString& address) {
  return CString(zelora::reader::AddressWithoutPassword(address.Str()));
}

std::string CHistoryList::FileTime(time_t time) {
  struct tm local {};
  localtime_r(&time, &local);
  char text[64];
  strftime(text, sizeof text, "%Y %m %d %H %M", &local);
  return text;
}

int CHistoryList::Find(const CString& address) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].address.Str() == address.Str()) return static_cast<int>(i);
  }
  return -1;
}

void CHistoryList::Insert(int index, const CHistoryEntry& entry) {
  CHistoryEntry clean = entry;
  clean.title = WithoutLineBreaks(entry.title);
  clean.address = WithoutLineBreaks(entry.address);
  if (index < 0 || index > Count()) index = Count();
  entries_.insert(entries_.begin() + index, clean);
}

void CHistoryList::Erase(int index) {
  if (index >= 0 && index < Count()) entries_.erase(entries_.begin() + index);
}

int CHistoryList::Load(int maxDays, time_t now, int maxEntries) {
  cut_ = false;
  if (path_.empty()) return 0;
  FILE* file = zelora::win::OpenFile(path_.c_str(), "rb");
  if (!file) {
    // Something is there that could not be opened: it is left alone.
    unreadableError_ = errno;
    struct stat st;
    const std::string real = zelora::win::MapPath(path_, zelora::win::PathUse::kRead);
    unreadable_ = lstat(path_.c_str(), &st) == 0 || (!real.empty() && lstat(real.c_str(), &st) == 0);
    return 0;
  }
  int added = 0, entries = 0, unreadEntries = 0;
  std::string lines[4];  // title, time, address, visit count
  for (;;) {
    if (entries == maxEntries || unreadEntries == maxEntries) {
      cut_ = getc(file) != EOF;  // anything more is more than is kept
      break;
    }
    int got = 0;
    while (got < 4 && zelora::speech::ReadWholeLine(file, &lines[got])) ++got;
    if (got == 0) break;
    const int visits = got == 4 ? VisitCount(lines[3]) : 0;
    if (got < 4 || !IsTimeLine(lines[1]) || visits == 0) {
      unread_.insert(unread_.end(), lines, lines + got);  // kept as it was for the next save
      ++unreadEntries;
      if (got < 4) break;
      continue;
    }
    ++entries;
    struct tm local {};
    local.tm_year = TimeField(lines[1], 0, 4) - 1900;
    local.tm_mon = TimeField(lines[1], 5, 2) - 1;
    local.tm_mday = TimeField(lines[1], 8, 2);
    local.tm_hour = TimeField(lines[1], 11, 2);
    local.tm_min = TimeField(lines[1], 14, 2);
    local.tm_isdst = -1;
    const time_t time = mktime(&local);
    if (time != static_cast<time_t>(-1) && (now - time) / 86400 < maxDays) {
      entries_.push_back(CHistoryEntry{CString(lines[0]), WithoutPassword(CString(lines[2])), time, visits});
      ++added;
    }
  }
  fclose(file);
  return added;
}

bool CHistoryList::Save(int* error) const {
  int ignored = 0;
  if (!error) error = &ignored;
  *error = 0;
  if (path_.empty()) return false;
  if (unreadable_) {
    *error = unreadableError_;
    return false;
  }
  const size_t slash = path_.find_last_of("/\\");
  if (slash != std::string::npos) {
    const std::string folder = path_.substr(0, slash);  // the user's folder, in the data folder
    const size_t up = folder.find_last_of("/\\");
    if (up != std::string::npos) CreateDirectoryA(folder.substr(0, up).c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
  }
  const std::string temporary = path_ + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
  FILE* file = zelora::win::OpenFile(temporary.c_str(), "wb");
  if (!file) {
    *error = errno;
    return false;
  }
  // Each step after a failed one is still taken (the file is closed), and the first failure is the reason.
  bool ok = true;
  auto step = [&](bool done) {
    if (!done && ok) *error = errno ? errno : EIO;
    ok = ok && done;
  };
  for (const CHistoryEntry& e : entries_) {
    const std::string text = e.title.Str() + "\r\n" + FileTime(e.time) + "\r\n" + e.address.Str() + "\r\n" +
                             std::to_string(e.visits) + "\r\n";
    if (ok) step(fwrite(text.data(), 1, text.size(), file) == text.size());
  }
  for (const std::string& line : unread_) {
    const std::string text = line + "\r\n";
    if (ok) step(fwrite(text.data(), 1, text.size(), file) == text.size());
  }
  step(fflush(file) == 0);
  step(fsync(fileno(file)) == 0);
  step(fclose(file) == 0);
  if (ok) step(MoveFileExA(temporary.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING));
  if (!ok) {
    DeleteFileA(temporary.c_str());
    return false;
  }
  zelora::speech::SweepStaleTemporaries(path_);
  return true;
}
