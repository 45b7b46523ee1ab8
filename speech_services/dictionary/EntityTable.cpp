#include "speech_services/dictionary/EntityTable.h"

#include <cstdio>

#include "speech_services/dictionary/TextLines.h"
#include "win/files.h"

using zelora::speech::NextField;
using zelora::speech::ReadLine;

CEntityTable::CEntityTable(const char* folder) {
  if (folder) SetFolder(folder);
}

CEntityTable& CEntityTable::Shared() {
  static CEntityTable table;
  return table;
}

void CEntityTable::SetFolder(const std::string& folder) {
  std::string path = folder + "specent.tbl";
  hasPath_ = path.size() < 255;
  path_ = hasPath_ ? path : std::string();
}

int CEntityTable::Load() {
  table_.Clear();
  if (!hasPath_) return -1;
  FILE* file = zelora::win::OpenFile(path_.c_str(), "r");
  if (!file) return -1;
  loaded_ = true;
  std::string line;
  while (ReadLine(file, 1024, &line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t pos = 0;
    bool ended = false;
    std::string_view number = NextField(line, &pos, &ended);
    if (ended) continue;
    if (pos >= line.size()) continue;  // the first text would begin at the line end
    std::string_view first = NextField(line, &pos, &ended);
    std::string_view second;
    if (!ended) second = NextField(line, &pos, &ended);
    int code = 0;
    for (char c : number) {
      if (c < '0' || c > '9' || code > 100000000) break;
      code = code * 10 + (c - '0');
    }
    if (!table_.Lookup(code, nullptr)) table_.Insert(code, {std::string(first), std::string(second)});
  }
  fclose(file);
  return table_.Count();
}

int CEntityTable::Lookup(int code, std::string* first, std::string* second) {
  if (!hasPath_ || !loaded_) {
    if (Load() == -1) return -1;
  }
  std::pair<std::string, std::string> texts;
  if (!table_.Lookup(code, &texts)) return 0;
  if (first) *first = texts.first;
  if (second) *second = texts.second;
  return 1;
}
