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

// When a chunk of a line that filled the buffer ends inside a UTF-8 character whose remaining bytes follow in
// the file, the character's first bytes are given back to the file to begin the next chunk: each chunk then
// reads as the UTF-8 it is, not as the system code page's characters of a line that is no UTF-8.
void KeepCharacterWhole(FILE* file, std::string* chunk) {
  size_t lead = chunk->size();
  while (lead > 0 && chunk->size() - lead < 3 && (static_cast<unsigned char>((*chunk)[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead == 0) return;
  const auto first = static_cast<unsigned char>((*chunk)[--lead]);
  if (first < 0xC0 || first >= 0xF8) return;  // no character's first byte
  const size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
  const size_t have = chunk->size() - lead;
  if (have >= length) return;
  long read = 0;
  bool follows = true;
  for (size_t i = have; i < length && follows; ++i) {
    const int c = getc(file);
    if (c == EOF) break;
    ++read;
    follows = (c & 0xC0) == 0x80;
  }
  if (!follows || read != static_cast<long>(length - have)) {
    if (read > 0) fseek(file, -read, SEEK_CUR);
    return;
  }
  if (fseek(file, -(read + static_cast<long>(have)), SEEK_CUR) == 0) chunk->resize(lead);
}

}  // namespace

bool ReadLine(FILE* file, int size, std::string* line, bool* terminated) {
  std::vector<char> buffer(static_cast<size_t>(size));
  if (!fgets(buffer.data(), size, file)) return false;
  line->assign(buffer.data());
  if (GetACP() == CP_UTF8 && size > 4 && line->size() == static_cast<size_t>(size - 1) && line->back() != '\n')
    KeepCharacterWhole(file, line);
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
