#include "speech_services/dictionary/UserDictionary.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "speech_services/settings/StaleTemporaries.h"
#include "speech_services/dictionary/TextLines.h"
#include "win/files.h"
#include "win/memory.h"
#include "win/process.h"

namespace {

struct Row {
  LANGID language;
  const char* suffix;
};

constexpr Row kLanguageRows[] = {{0, "dft"},        {0x409, "en_us"}, {0x809, "en_uk"}, {0x40A, "es_es"},
                         {0x80A, "es_es"},  {0x40C, "fr_fr"}, {0xC0C, "fr_fr"}, {0x407, "gr_gr"},
                         {0x410, "it_it"},  {0x416, "pt_br"}, {0x414, "no_no"}, {0x41D, "se_se"},
                         {0x413, "nl_nl"},  {0x406, "dk_dk"}, {0x40B, "fn_fn"}};

// The process's view of the shared block; null when it could be neither opened nor created.
int32_t* SharedStamps() {
  static int32_t* stamps = [] {
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, "DICT_IPC_SYNC_1");
    if (!mapping) return static_cast<int32_t*>(nullptr);
    return static_cast<int32_t*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 64));
  }();
  return stamps;
}

int ReadStamp(int row) {
  int32_t* stamps = SharedStamps();
  return stamps ? __atomic_load_n(&stamps[row], __ATOMIC_SEQ_CST) : 0;
}

}  // namespace

int CUserDictionary::RowOf(LANGID language) {
  for (int i = 0; i < static_cast<int>(std::size(kLanguageRows)); ++i) {
    if (kLanguageRows[i].language == language) return i;
  }
  return 15;
}

CUserDictionary::CUserDictionary(LANGID language, const std::string& dataFolder) : row_(RowOf(language)) {
  std::string file;
  if (row_ < 15) {
    file = std::string("spchdict_") + kLanguageRows[row_].suffix + ".tbl";
    stampRow_ = row_;
    for (int i = 0; i < row_; ++i) {
      if (std::string(kLanguageRows[i].suffix) == kLanguageRows[row_].suffix) {
        stampRow_ = i;
        break;
      }
    }
  } else {
    char name[32];
    snprintf(name, sizeof name, "spchdict_%04x.tbl", language);
    file = name;
    stampRow_ = 15;
  }
  char user[256];
  DWORD size = sizeof user;
  std::string folder = dataFolder;
  if (GetUserNameA(user, &size) && user[0] && folder.size() + strlen(user) < 126) folder += std::string(user) + "/";
  if (folder.size() + file.size() < 255) {
    path_ = folder + file;
    hasPath_ = true;
  }
  seenStamp_ = ReadStamp(stampRow_);
}

int CUserDictionary::Load() {
  table_.Clear();
  later_.clear();
  seenStamp_ = ReadStamp(stampRow_);
  if (!hasPath_) return -1;
  FILE* file = zelora::win::OpenFile(path_.c_str(), "rb");
  if (!file) return -1;
  std::string line;
  bool terminated = false;
  while (zelora::speech::ReadWholeLine(file, &line, &terminated)) {
    if (line.empty()) continue;
    size_t pos = 0;
    bool ended = false;
    std::string word(zelora::speech::NextField(line, &pos, &ended, zelora::speech::FieldEnds::kNothingElse));
    std::string reading = ended ? std::string() : line.substr(pos);
    if (!terminated && reading.empty()) continue;  // a cut-off last line
    if (word.empty() && reading.empty()) continue;
    if (table_.Lookup(word, nullptr)) {
      later_.emplace_back(std::move(word), std::move(line));  // the first line of a word counts
      continue;
    }
    table_.Insert(word, reading);
  }
  fclose(file);
  return table_.Count();
}

int CUserDictionary::Save() {
  if (!hasPath_) return -1;
  size_t slash = path_.find_last_of('/');
  if (slash != std::string::npos) CreateDirectoryA(path_.substr(0, slash).c_str(), nullptr);
  std::string temporary = path_ + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
  FILE* file = zelora::win::OpenFile(temporary.c_str(), "wb");
  if (!file) return -1;
  std::string word, reading;
  int count = 0;
  bool ok = true;
  for (int more = table_.First(&word, &reading); more; more = table_.Next(&word, &reading)) {
    std::string line = word + "," + reading + "\r\n";
    ok = ok && fwrite(line.data(), 1, line.size(), file) == line.size();
    ++count;
  }
  for (const auto& [laterWord, line] : later_) {
    const std::string text = line + "\r\n";
    ok = ok && fwrite(text.data(), 1, text.size(), file) == text.size();
  }
  ok = (fclose(file) == 0) && ok;
  if (!ok || !MoveFileExA(temporary.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(temporary.c_str());
    return -1;
  }
  zelora::speech::SweepStaleTemporaries(path_);
  if (int32_t* stamps = SharedStamps()) seenStamp_ = __atomic_add_fetch(&stamps[stampRow_], 1, __ATOMIC_SEQ_CST);
  return count;
}

void CUserDictionary::Refresh() {
  if (SharedStamps() && ReadStamp(stampRow_) != seenStamp_) Load();
}

int CUserDictionary::Lookup(const std::string& word, std::string* reading) {
  Refresh();
  return table_.Lookup(word, reading);
}

int CUserDictionary::Insert(const std::string& word, const std::string& reading) {
  Refresh();
  ForgetLaterLines(word);
  return table_.Insert(word, reading);
}

int CUserDictionary::Remove(const std::string& word) {
  Refresh();
  ForgetLaterLines(word);
  return table_.Remove(word);
}

int CUserDictionary::First(std::string* word, std::string* reading) {
  Refresh();
  return table_.First(word, reading);
}

int CUserDictionary::Next(std::string* word, std::string* reading) {
  Refresh();
  return table_.Next(word, reading);
}

void CUserDictionary::Clear() {
  table_.Clear();
  later_.clear();
}

void CUserDictionary::ForgetLaterLines(const std::string& word) {
  std::erase_if(later_, [&](const auto& later) { return later.first == word; });
}
