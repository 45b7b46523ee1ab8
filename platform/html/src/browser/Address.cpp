#include "Address.h"

#include <sys/stat.h>

#include "Url.h"
#include "win/files.h"
#include "win/text.h"

namespace zelora::html {

namespace {

bool IsAddressBlank(char16_t c) { return c <= 0x20; }

std::u16string_view TrimAddress(std::u16string_view s) {
  while (!s.empty() && IsAddressBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsAddressBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The length of a URL scheme at the start of s (letters, digits, '+', '-', '.' after a letter, then ':'),
// 0 when there is none. One letter before ':' is a drive letter, not a scheme.
size_t SchemeLength(std::u16string_view s) {
  auto alpha = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  if (s.empty() || !alpha(s[0])) return 0;
  size_t i = 1;
  while (i < s.size() && (alpha(s[i]) || (s[i] >= u'0' && s[i] <= u'9') || s[i] == u'+' || s[i] == u'-' || s[i] == u'.'))
    ++i;
  if (i >= s.size() || s[i] != u':' || i < 2) return 0;
  return i;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendAddressEscaped(std::string* out, unsigned char c) {
  static const char kHex[] = "0123456789ABCDEF";
  out->push_back('%');
  out->push_back(kHex[c >> 4]);
  out->push_back(kHex[c & 15]);
}

// Appends text with the characters a file address may hold as they are and every other byte escaped.
void AppendFileAddressText(std::string* out, std::string_view text) {
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
                c == '_' || c == '.' || c == '~' || c == ':' || c == '!' || c == '$' || c == '&' || c == '\'' ||
                c == '(' || c == ')' || c == '*' || c == '+' || c == ',' || c == ';' || c == '=' || c == '@';
    if (keep)
      out->push_back(ch);
    else
      AppendAddressEscaped(out, c);
  }
}

bool IsExistingFile(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

std::u16string Address::Normalize(std::u16string_view raw) {
  std::u16string_view s = TrimAddress(raw);
  if (s.empty()) return {};
  size_t n = SchemeLength(s);
  if (n) {
    std::u16string url(s);
    for (size_t i = 0; i < n; ++i)
      if (url[i] >= u'A' && url[i] <= u'Z') url[i] = static_cast<char16_t>(url[i] + 32);
    if (url.compare(0, 5, u"http:") == 0 || url.compare(0, 6, u"https:") == 0 || url.compare(0, 5, u"file:") == 0)
      return Url::Resolve(url, url);  // the lenient clean-up of the DOM's address rules ('\' and blanks)
    return url;
  }
  const std::string path = win::FullPath(win::WideToUtf8(s));
  // A page named with a place in it ("help.html#forms"): the place is the address's fragment when the file
  // before the "#" exists and none of the whole name does.
  const size_t hash = path.rfind('#');
  if (hash != std::string::npos && !IsExistingFile(path) && IsExistingFile(path.substr(0, hash))) {
    std::string fragment = "#";
    AppendFileAddressText(&fragment, std::string_view(path).substr(hash + 1));
    return FileUrlOfPath(path.substr(0, hash)) + win::Utf8ToWide(fragment);
  }
  return FileUrlOfPath(path);
}

std::u16string Address::Scheme(std::u16string_view url) {
  std::u16string_view s = TrimAddress(url);
  size_t n = SchemeLength(s);
  std::u16string r(s.substr(0, n));
  for (char16_t& c : r)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return r;
}

std::u16string Address::WithoutFragment(std::u16string_view url) {
  size_t hash = url.find(u'#');
  return std::u16string(hash == std::u16string_view::npos ? url : url.substr(0, hash));
}

bool Address::PathOfFileUrl(std::u16string_view url, std::string* path) {
  if (Scheme(url) != u"file") return false;
  Url::Parts p = Url::Split(url);
  if (p.hasAuthority && !p.hostname.empty() && p.hostname != u"localhost") return false;  // no remote shares
  std::string decoded = PercentDecode(win::WideToUtf8(p.path));
  if (decoded.empty() || decoded.find('\0') != std::string::npos) return false;
  *path = decoded;
  return true;
}

std::u16string Address::FileUrlOfPath(std::string_view absolutePath) {
  std::string out = "file://";
  if (absolutePath.empty() || absolutePath[0] != '/') out.push_back('/');
  AppendFileAddressText(&out, absolutePath);
  return win::Utf8ToWide(out);
}

std::string Address::ForRequest(std::u16string_view url) {
  std::string utf8 = win::WideToUtf8(TrimAddress(url));
  std::string out;
  out.reserve(utf8.size());
  for (char ch : utf8) {
    auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
        c == '{' || c == '|' || c == '}')
      AppendAddressEscaped(&out, c);
    else
      out.push_back(ch);
  }
  size_t hash = out.find('#');
  if (hash != std::string::npos) out.resize(hash);  // the fragment never goes to the server
  return out;
}

std::string Address::PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace zelora::html
