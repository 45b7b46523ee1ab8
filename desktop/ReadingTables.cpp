// The reading tables and the rewriting of texts character by character.
#include "ReadingTables.h"

#include <cctype>

#include "MessageTemplates.h"
#include "TovExchange.h"
#include "TovFiles.h"
#include "TovResources.h"
#include "tovres/StringIds.h"
#include "win/language.h"
#include "win/text.h"
#include "zelora/verify.h"

namespace {

constexpr std::size_t kMaxTableKeyBytes = 19;
constexpr WORD kPrimaryKorean = 0x12;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Up to two hex digits at text[*pos]; -1 when there is none.
int ReadHexByte(std::string_view text, std::size_t* pos) {
  int value = -1;
  for (int n = 0; n < 2 && *pos < text.size(); ++n) {
    const int d = HexDigit(text[*pos]);
    if (d < 0) break;
    value = (value < 0 ? 0 : value * 16) + d;
    ++*pos;
  }
  return value;
}

}  // namespace

void InstallReadingTables() { CTovTextOps::Use(&CReadingTables::The()); }

CReadingTables& CReadingTables::The() {
  static CReadingTables* tables = new CReadingTables();
  return *tables;
}

CReadingTables::CReadingTables(UINT codePage, LANGID language)
    : codePage_(codePage ? codePage : GetACP()),
      fileCodePage_(codePage ? codePage : zelora::win::SystemAnsiCodePage()),
      language_(language ? language : GetSystemDefaultLangID()) {}

std::string_view CReadingTables::CharAt(std::string_view text, std::size_t pos) const {
  return text.substr(pos, MbcsCharLength(text, pos, codePage_));
}

void CReadingTables::LoadReadingTables(const std::string& folder) {
  if (loaded_) return;
  loaded_ = true;
  std::string base = folder;
  if (!base.empty() && base.back() != '/' && base.back() != '\\') base += '/';
  if (!templates_) CMessageTemplates::The().SetPath(base + "Messages.TBL");
  // The tables in the order the readings are meant to be overridden: characters first, then symbols.
  LoadTable(base + "tankan.tbl", /*symbols=*/false);
  LoadTable(base + "symbol.tbl", /*symbols=*/true);
  LoadCharSetClasses();
}

void CReadingTables::LoadTable(const std::string& path, bool symbols) {
  std::string bytes;
  if (!tovfiles::ReadWholeFile(path, &bytes)) return;
  auto& map = symbols ? symbols_ : readings_;
  auto isBreak = [](char c) { return c == '\r' || c == '\n' || c == '\x1A'; };
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    while (pos < bytes.size() && isBreak(bytes[pos])) ++pos;
    std::size_t end = pos;
    while (end < bytes.size() && !isBreak(bytes[end])) ++end;
    std::string line = bytes.substr(pos, end - pos);
    pos = end;
    if (line.empty() || line.compare(0, 2, "/*") == 0) continue;
    for (char& c : line) {
      if (c == ',') c = '\t';
    }
    const std::size_t tab = line.find('\t');
    const std::size_t keyBytes = tab == std::string::npos ? line.size() : tab;
    if (keyBytes == 0 || keyBytes > kMaxTableKeyBytes) continue;

    std::string entry;
    if (line.compare(0, 2, "\\x") == 0) {
      // An escaped character: one byte from two hex digits, two bytes (lead byte first) from four.
      std::size_t at = 2;
      const int lead = ReadHexByte(line, &at);
      const int trail = lead > 0 ? ReadHexByte(line, &at) : -1;
      if (lead <= 0) continue;  // no character: stored under the empty text, which is never found
      entry += static_cast<char>(lead);
      if (trail > 0) entry += static_cast<char>(trail);
      entry += line.substr(at);
    } else {
      entry = line;
    }
    if (fileCodePage_ != codePage_) entry = zelora::win::WideToAnsi(zelora::win::AnsiToWide(entry, fileCodePage_), codePage_);

    Entry e;
    // A tab escaped as the character is field 0 itself; the separator follows it.
    std::size_t fieldEnd = entry[0] == '\t' ? 1 : entry.find('\t');
    const std::string key = entry.substr(0, fieldEnd);
    e.fields[0] = key;
    std::size_t next = fieldEnd == std::string::npos ? std::string::npos : fieldEnd + 1;
    for (int f = 1; f < 5 && next != std::string::npos && next <= entry.size(); ++f) {
      const std::size_t t = entry.find('\t', next);
      e.fields[f] = entry.substr(next, t == std::string::npos ? std::string::npos : t - next);
      next = t == std::string::npos ? std::string::npos : t + 1;
    }
    map[key] = std::move(e);
  }
}

void CReadingTables::LoadCharSetClasses() {
  const CMessageTemplates& templates = templates_ ? *templates_ : CMessageTemplates::The();
  templates.LoadCharSetClasses(&classNames_, &classChars_);
}

const CReadingTables::Entry* CReadingTables::Find(std::string_view character) const {
  if (character.empty()) return nullptr;
  const std::string key(character);
  auto s = symbols_.find(key);
  if (s != symbols_.end()) return &s->second;
  auto r = readings_.find(key);
  return r != readings_.end() ? &r->second : nullptr;
}

std::string CReadingTables::Format(UINT id, const std::string& first, const std::string& second) const {
  return formatter_ ? formatter_(id, first, second) : CTovResources::The().FormatText(id, first, second);
}

std::string CReadingTables::ReadCharKey(std::string_view character) const {
  if (const Entry* e = Find(character)) {
    for (int f = 1; f < 5; ++f) {
      if (!e->fields[f].empty()) return e->fields[f];
    }
  }
  return std::string(character);
}

bool CReadingTables::HasCharReading(const std::string& text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::string_view c = CharAt(text, pos);
    pos += c.size();
    const Entry* e = Find(c);
    if (e && (!e->fields[1].empty() || !e->fields[2].empty())) return true;
  }
  return false;
}

std::string CReadingTables::ReadCharByChar(const std::string& text) {
  if (text == "\r\n") return ReadCharKey(text);
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::string_view c = CharAt(text, pos);
    pos += c.size();
    if (c == "\r" || c == "\n") continue;
    out += ReadCharKey(c);
    out += "\r\n";
  }
  return out;
}

std::string CReadingTables::DescribeChar(const std::string& text, bool readingsOnly, bool combineReadings,
                                         int descriptionField) {
  ZELORA_VERIFY(descriptionField == 0 || descriptionField == 3 || descriptionField == 4);
  const std::string_view character = CharAt(text, 0);
  const Entry* e = Find(character);
  if (!e) return std::string(character);
  const std::string* f = e->fields;

  std::string reading;
  if (f[1].empty()) {
    reading = f[2];
  } else if (combineReadings && !f[2].empty() && f[2] != f[1]) {
    reading = Format(TovStringId::kTwoReadings, f[1], f[2]);
  } else {
    reading = f[1];
  }
  if (readingsOnly) return reading.empty() ? std::string(character) : reading;

  std::string description;
  if (descriptionField == 3 || descriptionField == 4) {
    const int other = descriptionField == 3 ? 4 : 3;
    description = !f[descriptionField].empty() ? f[descriptionField] : f[other];
  } else if (!f[3].empty() && !f[4].empty()) {
    const CMessageTemplates& templates = templates_ ? *templates_ : CMessageTemplates::The();
    description = templates.FormatTableMessage("MSG_A_OR_B", {f[3], f[4]});
  } else {
    description = f[3];
  }

  if (description.empty()) return reading;
  if (reading.empty()) return description;
  return Format(TovStringId::kDescriptionAndReading, description, reading);
}

std::string CReadingTables::SpellWithClassNames(const std::string& text) {
  std::string out;
  int previous = -1;
  const bool korean = PRIMARYLANGID(language_) == kPrimaryKorean;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::string_view c = CharAt(text, pos);
    pos += c.size();
    const int cls = CharClassOf(c);
    if (cls != -1 && cls != previous) {
      out += classNames_[static_cast<std::size_t>(cls)];
      out += "\r\n";
    }
    out += korean ? ReadCharKey(c) : DescribeChar(std::string(c), cls != -1, /*combine=*/false, 3);
    out += "\r\n";
    previous = cls;
  }
  return out;
}

int CReadingTables::CharClassOf(std::string_view character) const {
  if (character.empty()) return -1;
  for (std::size_t i = 0; i < classChars_.size(); ++i) {
    // Whole characters of the list only: a trail byte never matches a single-byte character.
    const std::string_view list = classChars_[i];
    for (std::size_t pos = 0; pos < list.size();) {
      const std::string_view c = CharAt(list, pos);
      if (c == character) return static_cast<int>(i);
      pos += c.size();
    }
  }
  return -1;
}
