#include "browser/shell/system/RegFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "win/files.h"
#include "win/text.h"
#include "zelora/log.h"

using zelora::win::RegistryBatchWrite;

namespace {

constexpr char16_t kRegHeader5[] = u"Windows Registry Editor Version 5.00";
constexpr char16_t kRegHeader4[] = u"REGEDIT4";
constexpr char16_t kRegRoot[] = u"HKEY_CURRENT_USER";
constexpr size_t kRegMaxFileBytes = 16u << 20;  // far beyond any settings file
constexpr size_t kRegMaxKeyName = 255;

char16_t RegFold(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

bool RegSameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (RegFold(a[i]) != RegFold(b[i])) return false;
  return true;
}

std::vector<std::u16string_view> RegSplitPath(std::u16string_view path) {
  std::vector<std::u16string_view> names;
  size_t start = 0;
  while (true) {
    size_t slash = path.find(u'\\', start);
    names.push_back(path.substr(start, slash == std::u16string_view::npos ? std::u16string_view::npos : slash - start));
    if (slash == std::u16string_view::npos) break;
    start = slash + 1;
  }
  return names;
}

std::u16string_view RegTrim(std::u16string_view s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
  return s;
}

int RegHexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// A hexadecimal number of 1 to `maxDigits` digits making up the whole of `s`.
bool RegParseHexNumber(std::u16string_view s, size_t maxDigits, DWORD* value) {
  if (s.empty() || s.size() > maxDigits) return false;
  DWORD v = 0;
  for (char16_t c : s) {
    int d = RegHexDigit(c);
    if (d < 0) return false;
    v = (v << 4) | static_cast<DWORD>(d);
  }
  *value = v;
  return true;
}

std::string RegUnitsToBytes(std::u16string_view text, bool terminate) {
  std::string bytes;
  bytes.reserve((text.size() + 1) * 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  if (terminate) bytes.append(2, '\0');
  return bytes;
}

// A quoted text from `s` at its opening quote: its content unescaped, and `s` moved past the closing quote.
bool RegParseQuoted(std::u16string_view* s, std::u16string* out) {
  if (s->empty() || s->front() != u'"') return false;
  out->clear();
  for (size_t i = 1; i < s->size(); ++i) {
    char16_t c = (*s)[i];
    if (c == u'"') {
      s->remove_prefix(i + 1);
      return true;
    }
    if (c == u'\\') {
      if (i + 1 >= s->size()) return false;
      c = (*s)[++i];
      if (c != u'\\' && c != u'"') return false;
    }
    out->push_back(c);
  }
  return false;
}

// The data of a value line after its '=': the type and the bytes as stored.
bool RegParseData(std::u16string_view s, DWORD* type, std::string* data, std::string* error) {
  s = RegTrim(s);
  if (!s.empty() && s.front() == u'"') {
    std::u16string text;
    if (!RegParseQuoted(&s, &text) || !RegTrim(s).empty()) return *error = "a string value is not closed", false;
    *type = REG_SZ;
    *data = RegUnitsToBytes(text, /*terminate=*/true);
    return true;
  }
  if (s == u"-") return *error = "a value deletion", false;
  if (s.substr(0, 6) == u"dword:") {
    DWORD v = 0;
    if (!RegParseHexNumber(s.substr(6), 8, &v)) return *error = "a bad dword", false;
    *type = REG_DWORD;
    data->assign(reinterpret_cast<const char*>(&v), sizeof v);
    return true;
  }
  if (s.substr(0, 3) != u"hex") return *error = "an unknown value form", false;
  s.remove_prefix(3);
  *type = REG_BINARY;
  if (!s.empty() && s.front() == u'(') {
    size_t close = s.find(u')');
    if (close == std::u16string_view::npos || !RegParseHexNumber(s.substr(1, close - 1), 8, type))
      return *error = "a bad hex type", false;
    s.remove_prefix(close + 1);
  }
  if (s.empty() || s.front() != u':') return *error = "a bad hex value", false;
  s.remove_prefix(1);
  data->clear();
  if (RegTrim(s).empty()) return true;
  while (true) {
    size_t comma = s.find(u',');
    DWORD byte = 0;
    if (!RegParseHexNumber(RegTrim(s.substr(0, comma)), 2, &byte)) return *error = "a bad hex byte", false;
    data->push_back(static_cast<char>(byte));
    if (comma == std::u16string_view::npos) return true;
    s.remove_prefix(comma + 1);
  }
}

// The section's key below HKEY_CURRENT_USER, when it is the product key or below it and not its "temp".
bool RegAcceptKey(std::u16string_view inner, std::u16string* subKey, std::string* error) {
  if (!inner.empty() && inner.front() == u'-') return *error = "a key deletion", false;
  std::vector<std::u16string_view> names = RegSplitPath(inner);
  std::vector<std::u16string_view> product = RegSplitPath(CRegFile::kProductKey);
  if (!RegSameName(names[0], kRegRoot) || names.size() < product.size() + 1)
    return *error = "a key outside the product's key", false;
  for (size_t i = 0; i < product.size(); ++i)
    if (!RegSameName(names[i + 1], product[i])) return *error = "a key outside the product's key", false;
  if (names.size() > product.size() + 1 && RegSameName(names[product.size() + 1], u"temp"))
    return *error = "the product's temp key", false;
  for (std::u16string_view name : names)
    if (name.empty() || name.size() > kRegMaxKeyName) return *error = "a bad key name", false;
  subKey->assign(inner.substr(names[0].size() + 1));
  return true;
}

std::u16string RegDecode(const std::string& bytes, bool* ok) {
  *ok = true;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    if (bytes.size() % 2) *ok = false;
    std::u16string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return text;
  }
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return zelora::win::Utf8ToWide(std::string_view(bytes).substr(3));
  if (bytes.compare(0, 8, "REGEDIT4") == 0) return zelora::win::AnsiToWide(bytes);
  return zelora::win::Utf8ToWide(bytes);
}

// --- writing ---

void RegAppendQuoted(std::u16string* out, std::u16string_view text) {
  out->push_back(u'"');
  for (char16_t c : text) {
    if (c == u'\\' || c == u'"') out->push_back(u'\\');
    out->push_back(c);
  }
  out->push_back(u'"');
}

void RegAppendHex(std::u16string* out, DWORD type, const std::string& data) {
  static const char16_t kDigits[] = u"0123456789abcdef";
  if (type == REG_BINARY) {
    out->append(u"hex:");
  } else {
    out->append(u"hex(");
    char buffer[16];
    snprintf(buffer, sizeof buffer, "%x", static_cast<unsigned>(type));
    for (const char* p = buffer; *p; ++p) out->push_back(static_cast<char16_t>(*p));
    out->append(u"):");
  }
  size_t column = out->size() - out->rfind(u'\n') - 1;
  for (size_t i = 0; i < data.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(data[i]);
    out->push_back(kDigits[b >> 4]);
    out->push_back(kDigits[b & 15]);
    column += 2;
    if (i + 1 < data.size()) {
      out->push_back(u',');
      ++column;
      if (column > 76) {
        out->append(u"\\\r\n  ");
        column = 2;
      }
    }
  }
}

// A REG_SZ that the quoted form gives back exactly: whole units, one final NUL, no other NUL or line break.
bool RegQuotable(const std::string& data, std::u16string* text) {
  if (data.size() < 2 || data.size() % 2) return false;
  text->clear();
  for (size_t i = 0; i + 1 < data.size(); i += 2)
    text->push_back(static_cast<char16_t>(static_cast<unsigned char>(data[i]) |
                                          (static_cast<unsigned char>(data[i + 1]) << 8)));
  if (text->back() != u'\0') return false;
  text->pop_back();
  return text->find_first_of(std::u16string_view(u"\0\r\n", 3)) == std::u16string::npos;
}

bool RegRenderKey(const std::u16string& subKey, bool top, std::u16string* out) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  out->append(u"[").append(kRegRoot).append(u"\\").append(subKey).append(u"]\r\n");
  std::vector<char16_t> name(16384);
  std::vector<BYTE> data;
  for (DWORD index = 0;; ++index) {
    DWORD nameSize = static_cast<DWORD>(name.size()), type = 0, dataSize = 0;
    LONG e = RegEnumValueW(key, index, name.data(), &nameSize, nullptr, &type, nullptr, &dataSize);
    if (e == ERROR_NO_MORE_ITEMS) break;
    if (e != ERROR_SUCCESS) continue;
    data.assign(dataSize + 1, 0);
    nameSize = static_cast<DWORD>(name.size());
    if (RegEnumValueW(key, index, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize) != ERROR_SUCCESS)
      continue;
    std::u16string_view valueName(name.data(), nameSize);
    const std::string bytes(reinterpret_cast<const char*>(data.data()), dataSize);
    if (valueName.empty()) {
      out->push_back(u'@');
    } else {
      RegAppendQuoted(out, valueName);
    }
    out->push_back(u'=');
    std::u16string text;
    if (type == REG_SZ && RegQuotable(bytes, &text)) {
      RegAppendQuoted(out, text);
    } else if (type == REG_DWORD && bytes.size() == 4) {
      DWORD v;
      memcpy(&v, bytes.data(), 4);
      char buffer[16];
      snprintf(buffer, sizeof buffer, "dword:%08x", static_cast<unsigned>(v));
      for (const char* p = buffer; *p; ++p) out->push_back(static_cast<char16_t>(*p));
    } else {
      RegAppendHex(out, type, bytes);
    }
    out->append(u"\r\n");
  }
  out->append(u"\r\n");
  std::vector<std::u16string> children;
  for (DWORD index = 0;; ++index) {
    char16_t child[256];
    DWORD size = 256;
    LONG e = RegEnumKeyExW(key, index, child, &size, nullptr, nullptr, nullptr, nullptr);
    if (e != ERROR_SUCCESS) break;
    std::u16string_view childName(child, size);
    if (top && RegSameName(childName, u"temp")) continue;
    children.emplace_back(childName);
  }
  RegCloseKey(key);
  for (const std::u16string& child : children)
    if (!RegRenderKey(subKey + u"\\" + child, /*top=*/false, out)) return false;
  return true;
}

}  // namespace

bool CRegFile::Render(std::string* bytes) {
  std::u16string text = kRegHeader5;
  text.append(u"\r\n\r\n");
  if (!RegRenderKey(kProductKey, /*top=*/true, &text)) return false;
  *bytes = "\xFF\xFE" + RegUnitsToBytes(text, /*terminate=*/false);
  return true;
}

bool CRegFile::Parse(const std::string& bytes, std::vector<RegistryBatchWrite>* writes, std::string* error) {
  writes->clear();
  if (bytes.size() > kRegMaxFileBytes) return *error = "the file is too large", false;
  bool ok = true;
  const std::u16string text = RegDecode(bytes, &ok);
  if (!ok || text.find(u'\0') != std::u16string::npos) return *error = "the file is not text", false;

  // Physical lines, then logical lines (a final '\' continues a hex list on the next line).
  std::vector<std::u16string> lines;
  std::u16string pending;
  bool continuing = false;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(u'\n', start);
    std::u16string_view line =
        std::u16string_view(text).substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    const bool wasContinuing = continuing;
    if (wasContinuing) line = RegTrim(line);
    std::u16string_view trimmed = RegTrim(line);
    const bool hexLine = wasContinuing || trimmed.find(u"=hex") != std::u16string_view::npos;
    continuing = hexLine && !trimmed.empty() && trimmed.back() == u'\\';
    if (continuing) {
      pending.append(trimmed.substr(0, trimmed.size() - 1));
    } else {
      pending.append(line);
      lines.push_back(std::move(pending));
      pending.clear();
    }
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  if (!pending.empty()) lines.push_back(std::move(pending));

  bool header = false;
  bool inSection = false;
  std::u16string subKey;
  size_t number = 0;
  for (const std::u16string& raw : lines) {
    ++number;
    std::u16string_view line = RegTrim(raw);
    auto refuse = [&](const std::string& why) {
      *error = "line " + std::to_string(number) + ": " + why;
      writes->clear();
      return false;
    };
    if (line.empty() || line.front() == u';') continue;
    if (!header) {
      if (line != kRegHeader5 && line != kRegHeader4) return refuse("not a registry file");
      header = true;
      continue;
    }
    if (line.front() == u'[') {
      if (line.back() != u']') return refuse("a key line is not closed");
      std::string why;
      if (!RegAcceptKey(line.substr(1, line.size() - 2), &subKey, &why)) return refuse(why);
      inSection = true;
      writes->push_back({subKey, false, u"", REG_NONE, ""});
      continue;
    }
    RegistryBatchWrite write;
    write.subKey = subKey;
    write.setValue = true;
    std::u16string_view rest = line;
    if (rest.front() == u'@') {
      rest.remove_prefix(1);
    } else if (!RegParseQuoted(&rest, &write.valueName)) {
      return refuse("a line that is neither a key nor a value");
    }
    rest = RegTrim(rest);
    if (rest.empty() || rest.front() != u'=') return refuse("a value without '='");
    if (!inSection) return refuse("a value before any key");
    std::string why;
    if (!RegParseData(rest.substr(1), &write.type, &write.data, &why)) return refuse(why);
    writes->push_back(std::move(write));
  }
  if (!header) return *error = "not a registry file", false;
  return true;
}

CRegFile::Result CRegFile::Export(const std::string& path) {
  std::string bytes;
  if (!Render(&bytes)) return Result::kUnreadable;
  const int fd = zelora::win::OpenRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) return Result::kWriteFailed;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool closed = close(fd) == 0;
  return done == bytes.size() && closed ? Result::kDone : Result::kWriteFailed;
}

CRegFile::Result CRegFile::Import(const std::string& path) {
  const int fd = zelora::win::OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return Result::kUnreadable;
  struct stat st{};
  std::string bytes;
  bool readable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= kRegMaxFileBytes;
  if (readable) {
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0 && bytes.size() <= kRegMaxFileBytes)
      bytes.append(buffer, static_cast<size_t>(n));
    readable = n == 0;
  }
  close(fd);
  if (!readable) return Result::kUnreadable;

  std::vector<RegistryBatchWrite> writes;
  std::string error;
  if (!Parse(bytes, &writes, &error)) {
    zelora::log::Writef("zel: settings file refused: %s\n", error.c_str());
    return Result::kRefused;
  }
  // The change stamp is the stores' own counter: the file's is left out, and the stored one goes up by one, above
  // what every store of the station last saw.
  const std::u16string stampKey = std::u16string(kProductKey) + u"\\Settings\\INT";
  DWORD stamp = 0;
  zelora::win::RegistryReadDword(HKEY_CURRENT_USER, stampKey, u"116", &stamp);
  std::vector<RegistryBatchWrite> kept;
  for (RegistryBatchWrite& w : writes) {
    if (w.setValue && RegSameName(w.subKey, stampKey) && w.valueName == u"116") continue;
    kept.push_back(std::move(w));
  }
  const DWORD raised = stamp + 1;
  kept.push_back({stampKey, true, u"116", REG_DWORD, std::string(reinterpret_cast<const char*>(&raised), 4)});
  return zelora::win::RegistryWriteBatch(HKEY_CURRENT_USER, kept) == ERROR_SUCCESS ? Result::kDone
                                                                                    : Result::kWriteFailed;
}
