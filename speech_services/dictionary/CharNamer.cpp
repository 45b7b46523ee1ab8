#include "speech_services/dictionary/CharNamer.h"

#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "win/files.h"
#include "win/text.h"
#include "zelres/StringIds.h"

namespace {

// Far more than a table of every character's names holds.
constexpr size_t kMaxTableBytes = 16 * 1024 * 1024;

struct Tables {
  std::mutex lock;
  bool loaded = false;
  std::map<unsigned, std::string> reading, name, description;
};

Tables& Shared() {
  static Tables tables;
  return tables;
}

std::string CharText(unsigned int code) {
  std::string s;
  if (code > 0xFF) s.push_back(static_cast<char>(code >> 8));
  s.push_back(static_cast<char>(code & 0xFF));
  return s;
}

bool Find(const std::map<unsigned, std::string>& map, unsigned code, std::string* text) {
  Tables& t = Shared();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = map.find(code);
  if (it == map.end()) return false;
  *text = it->second;
  return true;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The fields of a table line: at most five, split at commas (multibyte-aware); a leading comma is the first
// field's character.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields(1);
  size_t i = 0;
  if (!line.empty() && line[0] == ',') {
    fields[0] = ",";
    i = 1;
  }
  while (i < line.size()) {
    char c = line[i];
    if (c == ',') {
      if (fields.size() == 5) break;
      fields.emplace_back();
      ++i;
      continue;
    }
    size_t n = IsDBCSLeadByte(static_cast<BYTE>(c)) && i + 1 < line.size() ? 2 : 1;
    fields.back().append(line, i, n);
    i += n;
  }
  return fields;
}

}  // namespace

void CCharNamer::LoadTable(const std::string& path) {
  FILE* file = zelora::win::OpenFile(path.c_str(), "rb");
  if (!file) return;
  struct stat st {};
  if (fstat(fileno(file), &st) == 0 && static_cast<unsigned long long>(st.st_size) > kMaxTableBytes) {
    fclose(file);
    return;
  }
  std::string content;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, file)) > 0) {
    if (n > kMaxTableBytes - content.size()) {  // a damaged or foreign file: none of it is taken
      fclose(file);
      return;
    }
    content.append(chunk, n);
  }
  fclose(file);
  Tables& t = Shared();
  std::lock_guard<std::mutex> guard(t.lock);
  size_t pos = 0;
  while (pos < content.size()) {
    size_t end = content.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = content.size();
    std::string line = Trim(content.substr(pos, end - pos));
    pos = content.find_first_not_of("\r\n", end);
    if (pos == std::string::npos) pos = content.size();
    if (line.empty() || line.compare(0, 2, "/*") == 0) continue;
    std::vector<std::string> f = Fields(line);
    const std::string& ch = f[0];
    if (ch.empty() || ch.size() > 2) continue;
    unsigned code = ch.size() == 1 ? static_cast<unsigned char>(ch[0])
                                   : (static_cast<unsigned char>(ch[0]) << 8 | static_cast<unsigned char>(ch[1]));
    if (f.size() > 1 && !f[1].empty()) t.reading[code] = f[1];
    if (f.size() > 3 && !f[3].empty()) t.name[code] = f[3];
    if (f.size() > 4 && !f[4].empty()) t.description[code] = f[4];
  }
}

void CCharNamer::ResetTables() {
  Tables& t = Shared();
  std::lock_guard<std::mutex> guard(t.lock);
  t.loaded = false;
  t.reading.clear();
  t.name.clear();
  t.description.clear();
}

CCharNamer::CCharNamer(CSettings* settings) : settings_(settings) {
  if (!settings_) {
    owned_ = std::make_unique<CSettings>();
    settings_ = owned_.get();
  }
  Tables& t = Shared();
  {
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.loaded) return;
    t.loaded = true;
  }
  std::string folder = settings_->GetString(StringSetting::kProgramFolder) + "tov/";
  LoadTable(folder + "symbol.tbl");
  LoadTable(folder + "tankan.tbl");
}

CCharNamer::~CCharNamer() = default;

std::string CCharNamer::WesternName(unsigned int code) {
  switch (code) {
    case 8: return LoadResString(StringId::kBackspace);
    case 10: return LoadResString(StringId::kLineFeed);
    case 13: return LoadResString(StringId::kCarriageReturn);
    default: break;
  }
  if ((code >= 32 && code <= 126) || code == 128 || (code >= 160 && code <= 255)) return LoadResString(code + 504);
  return FormatResText(LoadResString(StringId::kCharacterNumber), {std::to_string(code)});
}

std::string CCharNamer::LetterName(unsigned int code) {
  if ((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z')) return LoadResString(code + 696);
  return GetCharName(code);
}

std::string CCharNamer::JapaneseSuffix(unsigned int code) {
  static const char kPrefix[] = "\x82\xCC\x20";
  std::string reading;
  bool hasReading = Find(Shared().reading, code, &reading);
  if (code > 0xFF) {
    if ((code >= 0x8140 && code <= 0x81FC) || (code >= 0x849F && code <= 0x84BE)) return {};
    if (hasReading) return kPrefix + reading;
    return std::string("\x82\xCC\x81\x75") + CharText(code) + "\x81\x76";
  }
  if (code < 48 || (code >= 58 && code <= 64) || (code >= 91 && code <= 95) || (code >= 123 && code <= 164) ||
      code == 176 || code == 222 || code == 223) {
    return {};
  }
  if (hasReading) return kPrefix + reading;
  return std::string("\x82\xCC\x81\x75") + CharText(code) + "\x81\x76";
}

std::string CCharNamer::GetCharName(unsigned int code) {
  int language = settings_->GetInt(IntSetting::kInstallLanguage);
  std::string text;
  if (language == 0x404 || language == 0x412 || language == 0x804) {
    if (code > 0xFF) return Find(Shared().name, code, &text) ? text : CharText(code);
    return WesternName(code);
  }
  if (language == zelora::win::kLangJapanese) {
    if (code < 33) return WesternName(code);
    if (Find(Shared().name, code, &text)) return text + JapaneseSuffix(code);
    return CharText(code);
  }
  return WesternName(code);
}

std::string CCharNamer::GetCharNameLang(unsigned int code) {
  int language = settings_->GetInt(IntSetting::kInstallLanguage);
  std::string text;
  if (language == 0x404 || language == 0x804) {
    if (code > 0xFF) return Find(Shared().description, code, &text) ? text : CharText(code);
  } else if (language == zelora::win::kLangJapanese) {
    if (code >= 33) {
      if (Find(Shared().description, code, &text)) return text + JapaneseSuffix(code);
      return CharText(code);
    }
  } else if (language == 0x412) {
    if (code > 0xFF && Find(Shared().description, code, &text)) return text;
  }
  return LetterName(code);
}

std::string CCharNamer::FormatRepeated(unsigned int code, int count) {
  return FormatResText(LoadResString(StringId::kCountOfCharacter), {std::to_string(count), GetCharName(code)});
}
