#include "speech_services/dictionary/TextLines.h"

#include <vector>

#include "win/text.h"

namespace zelora::speech {

namespace {

// A line that a program of the western (or another locale's) code page wrote, read by a UTF-8 program: the
// characters it held, not bytes that UTF-8 cannot read.
void FromSystemCodePage(std::string* line) {
  if (GetACP() == CP_UTF8 && !line->empty() &&
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, line->data(), static_cast<int>(line->size()), nullptr, 0) == 0) {
    *line = zelora::win::WideToAnsi(zelora::win::AnsiToWide(*line, zelora::win::SystemAnsiCodePage()));
  }
}

}  // namespace

bool ReadLine(FILE* file, int size, std::string* line, bool* terminated) {
  std::vector<char> buffer(static_cast<size_t>(size));
  if (!fgets(buffer.data(), size, file)) return false;
  line->assign(buffer.data());
  if (terminated) *terminated = !line->empty() && line->back() == '\n';
  while (!line->empty() && (line->back() == '\n' || line->back() == '\r')) line->pop_back();
  FromSystemCodePage(line);
  return true;
}

bool ReadWholeLine(FILE* file, std::string* line, bool* terminated) {
  line->clear();
  int c = getc(file);
  if (c == EOF) return false;
  while (c != EOF && c != '\n') {
    line->push_back(static_cast<char>(c));
    c = getc(file);
  }
  if (terminated) *terminated = c == '\n';
  if (!line->empty() && line->back() == '\r') line->pop_back();  // the CR of a CR LF line end
  FromSystemCodePage(line);
  return true;
}

std::string_view NextField(std::string_view line, size_t* pos, bool* ended, FieldEnds ends) {
  size_t start = *pos, i = start;
  while (i < line.size() && line[i] != ',' &&
         (ends == FieldEnds::kNothingElse || (line[i] != '\r' && line[i] != '\n'))) {
    bool lead = IsDBCSLeadByte(static_cast<BYTE>(line[i])) && i + 1 < line.size() && line[i + 1] != '\0';
    i += lead ? 2 : 1;
  }
  std::string_view field = line.substr(start, i - start);
  *ended = !(i < line.size() && line[i] == ',');
  *pos = *ended ? i : i + 1;
  return field;
}

}  // namespace zelora::speech
