// The message templates file.
#include "MessageTemplates.h"

#include <vector>

#include "TovExchange.h"
#include "win/files.h"

namespace {

constexpr unsigned kTemplateChars = 4096;
constexpr unsigned kCharSetChars = 1024;
constexpr std::size_t kMaxTemplateArgs = 8;

}  // namespace

bool FillTemplate(std::string_view pattern, const std::vector<std::string>& args, std::string* out) {
  std::string result;
  std::size_t next = 0;
  bool whole = true;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c != '%') {
      result += c;
      continue;
    }
    if (i + 1 >= pattern.size()) {
      whole = false;
      break;
    }
    const char conversion = pattern[++i];
    if (conversion == '%') {
      result += '%';
    } else if (conversion == 's' && next < args.size()) {
      result += args[next++];
    } else {
      whole = false;
    }
  }
  *out = std::move(result);
  return whole;
}

CMessageTemplates& CMessageTemplates::The() {
  static CMessageTemplates* templates = new CMessageTemplates();
  return *templates;
}

std::string CMessageTemplates::ReadValue(const char* section, const char* key, unsigned size) const {
  if (path_.empty() || size == 0) return std::string();
  std::vector<char> buffer(size, '\0');
  const DWORD n = GetPrivateProfileStringA(section, key, "", buffer.data(), size, path_.c_str());
  return FromPeerCodePage(std::string_view(buffer.data(), n));  // the file is in the system's code page
}

std::string CMessageTemplates::FormatTableMessage(const char* key, const std::vector<std::string>& args) const {
  std::string value = ReadValue("messages", key, kTemplateChars);
  if (value.empty()) return std::string("Error: No String Data found for ") + key + ".";

  std::vector<std::string> chosen;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') continue;
    if (i + 1 >= value.size()) break;
    const char c = value[i + 1];
    if (c >= '1' && c <= '8') {
      const std::size_t n = static_cast<std::size_t>(c - '1');
      if (n < args.size()) {
        value[i + 1] = 's';
        chosen.push_back(args[n]);
        ++i;
        if (chosen.size() == kMaxTemplateArgs) break;
      }
      // A placeholder without its argument stays as it is.
    } else if (c < '0' || c > '9') {
      ++i;  // "%%" and the like: the character after '%' is not looked at again
    }
  }
  if (chosen.empty()) return value;
  std::string filled;
  FillTemplate(value, chosen, &filled);
  return filled;
}

void CMessageTemplates::LoadCharSetClasses(std::vector<std::string>* names, std::vector<std::string>* characters) const {
  names->clear();
  characters->clear();
  for (int key = 0;; ++key) {
    const std::string value = ReadValue("CharSet", std::to_string(key).c_str(), kCharSetChars);
    if (value.empty()) break;
    const std::size_t comma = value.find(',');
    names->push_back(value.substr(0, comma));
    characters->push_back(comma == std::string::npos ? std::string() : value.substr(comma + 1));
  }
}
