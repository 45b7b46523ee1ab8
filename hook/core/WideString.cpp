#include "WideString.h"

#include <algorithm>
#include <cstdint>

#include "ResourceUtils.h"
#include "res/resources.h"
#include "win/text.h"

namespace {

bool IsResourceNumber(const void* p) { return reinterpret_cast<std::uintptr_t>(p) <= 0xFFFF; }

unsigned ResourceNumber(const void* p) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p)); }

std::u16string FromAnsi(const char* ansi) {
  if (!ansi) return {};
  return zelora::win::AnsiToWide(ansi, CP_ACP);
}

}  // namespace

CWideString::CWideString(const char16_t* textOrId) {
  if (IsResourceNumber(textOrId)) {
    if (textOrId) LoadString(ResourceNumber(textOrId));
  } else {
    text_ = textOrId;
  }
}

CWideString::CWideString(const char* ansiOrId) {
  if (IsResourceNumber(ansiOrId)) {
    if (ansiOrId) LoadString(ResourceNumber(ansiOrId));
  } else {
    text_ = FromAnsi(ansiOrId);
  }
}

CWideString& CWideString::operator=(const CWideString& other) {
  if (this != &other) text_ = other.text_;
  return *this;
}

CWideString& CWideString::operator=(const char16_t* text) {
  if (!text) {
    text_.clear();
  } else {
    std::u16string copy(text);  // the text may lie inside this string
    text_ = std::move(copy);
  }
  return *this;
}

CWideString& CWideString::operator=(const char* ansi) {
  text_ = FromAnsi(ansi);
  return *this;
}

CWideString& CWideString::operator=(char16_t ch) {
  text_.assign(1, ch);
  return *this;
}

CWideString& CWideString::operator+=(const CWideString& s) {
  text_ += s.text_;
  return *this;
}

CWideString& CWideString::operator+=(const char16_t* text) {
  if (text) text_ += std::u16string(text);
  return *this;
}

CWideString& CWideString::operator+=(const char* ansi) {
  if (ansi) text_ += FromAnsi(ansi);
  return *this;
}

CWideString& CWideString::operator+=(char16_t ch) {
  text_ += ch;
  return *this;
}

CWideString operator+(const CWideString& a, const CWideString& b) {
  CWideString r(a);
  r += b;
  return r;
}

void CWideString::MakeLower() {
  if (!text_.empty()) CharLowerBuffW(text_.data(), static_cast<DWORD>(text_.size()));
}

void CWideString::MakeUpper() {
  if (!text_.empty()) CharUpperBuffW(text_.data(), static_cast<DWORD>(text_.size()));
}

int CWideString::Find(std::u16string_view text, int start) const {
  if (start < 0) start = 0;
  if (static_cast<std::size_t>(start) > text_.size()) return -1;
  std::size_t at = text_.find(text, static_cast<std::size_t>(start));
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CWideString::ReverseFind(char16_t ch, int start) const {
  if (text_.empty()) return -1;
  std::size_t from = start < 0 ? std::u16string::npos : static_cast<std::size_t>(start);
  std::size_t at = text_.rfind(ch, from);
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

CWideString CWideString::Mid(int start, int count) const {
  if (start < 0) start = 0;
  if (count <= 0 || static_cast<std::size_t>(start) >= text_.size()) return CWideString();
  return CWideString(text_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)));
}

int CWideString::CharacterLength(int i) const {
  const int n = GetLength();
  if (i < 0 || i >= n) return 0;
  const char16_t c = text_[static_cast<std::size_t>(i)];
  const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text_[static_cast<std::size_t>(i) + 1] >= 0xDC00 &&
                    text_[static_cast<std::size_t>(i) + 1] <= 0xDFFF;
  return pair ? 2 : 1;
}

int CWideString::CharacterStart(int i) const {
  return i > 0 && CharacterLength(i - 1) == 2 ? i - 1 : i;
}

CWideString CWideString::CharacterAt(int i) const {
  const int start = CharacterStart(i);
  return Mid(start, CharacterLength(start));
}

CWideString CWideString::Left(int count) const { return Mid(0, count); }

CWideString CWideString::Right(int count) const {
  if (count <= 0) return CWideString();
  std::size_t n = std::min(text_.size(), static_cast<std::size_t>(count));
  return CWideString(text_.substr(text_.size() - n));
}

int CWideString::Replace(std::u16string_view oldText, std::u16string_view newText) {
  if (oldText.empty()) return 0;
  int count = 0;
  std::u16string out;
  std::size_t pos = 0;
  for (;;) {
    std::size_t at = text_.find(oldText, pos);
    if (at == std::u16string::npos) break;
    out.append(text_, pos, at - pos);
    out.append(newText);
    pos = at + oldText.size();
    ++count;
  }
  if (count == 0) return 0;
  out.append(text_, pos, std::u16string::npos);
  text_ = std::move(out);
  return count;
}

char16_t* CWideString::GetBuffer(int n) {
  if (n > 0 && static_cast<std::size_t>(n) > text_.size()) text_.resize(static_cast<std::size_t>(n));
  return text_.data();
}

char16_t* CWideString::GetBufferSetLength(int n) {
  text_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return text_.data();
}

void CWideString::ReleaseBuffer(int length) {
  if (length < 0) {
    std::size_t nul = text_.find(u'\0');
    if (nul != std::u16string::npos) text_.resize(nul);
  } else if (static_cast<std::size_t>(length) < text_.size()) {
    text_.resize(static_cast<std::size_t>(length));
  }
}

std::string CWideString::ToAnsi() const { return zelora::win::WideToAnsi(text_, CP_ACP); }

std::string CWideString::ToUtf8() const { return zelora::win::WideToUtf8(text_); }

bool CWideString::LoadString(unsigned id, HMODULE module) {
  if (id == 0 || id > 0xFFFF) return false;
  if (!module) module = CResourceUtils::The().GetModule();
  if (!module) return false;
  LPWSTR text = nullptr;
  int n = LoadStringW(reinterpret_cast<HINSTANCE>(module), id, reinterpret_cast<LPWSTR>(&text), 0);
  if (n <= 0 || !text) return false;
  text_.assign(text, static_cast<std::size_t>(n));
  return true;
}

void CWideString::Format(const char16_t* format, std::initializer_list<FormatArg> args) {
  std::u16string out;
  if (!format) {
    text_.clear();
    return;
  }
  auto next = args.begin();
  auto full = [&] { return out.size() >= kFormatLimit; };
  for (const char16_t* p = format; *p && !full(); ++p) {
    if (*p != u'%') {
      out += *p;
      continue;
    }
    ++p;
    if (*p == u'%') {
      out += u'%';
      continue;
    }
    // Flags, width and precision are read and left out; the value is written plainly.
    while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0' || (*p >= u'1' && *p <= u'9') ||
           *p == u'.' || *p == u'l' || *p == u'h')
      ++p;
    if (!*p) break;
    const FormatArg* arg = next != args.end() ? &*next++ : nullptr;
    switch (*p) {
      case u's':
      case u'S':
        if (arg && arg->Text()) out.append(*arg->Text());
        break;
      case u'd':
      case u'i':
        if (arg && arg->Number()) out += zelora::win::Utf8ToWide(std::to_string(*arg->Number()));
        break;
      case u'u':
        if (arg && arg->Number())
          out += zelora::win::Utf8ToWide(std::to_string(static_cast<unsigned long long>(*arg->Number())));
        break;
      case u'x':
      case u'X': {
        if (!arg || !arg->Number()) break;
        static const char16_t kLower[] = u"0123456789abcdef";
        static const char16_t kUpper[] = u"0123456789ABCDEF";
        const char16_t* digits = *p == u'x' ? kLower : kUpper;
        unsigned long long v = static_cast<unsigned long long>(*arg->Number());
        std::u16string hex;
        do {
          hex.insert(hex.begin(), digits[v & 15]);
          v >>= 4;
        } while (v);
        out += hex;
        break;
      }
      case u'c':
        if (arg && arg->Number()) out += static_cast<char16_t>(*arg->Number());
        break;
      default:
        break;
    }
  }
  if (out.size() > kFormatLimit) out.resize(kFormatLimit);
  text_ = std::move(out);
}
