// CString and the typed formatting behind Format and FormatMessage.
#include "mfc/String.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "mfc/App.h"
#include "res/resources.h"
#include "win/text.h"

using zelora::mfc::FormatArg;

namespace {

bool Lead(const std::string& s, size_t i) { return IsDBCSLeadByte(static_cast<BYTE>(s[i])) && i + 1 < s.size(); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Applies `fn` to every single-byte character, leaving double-byte characters whole.
template <class F>
void EachSingle(std::string& s, F fn) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (Lead(s, i)) {
      ++i;
      continue;
    }
    fn(s[i]);
  }
}

// Offsets where characters start.
std::vector<size_t> Starts(const std::string& s) {
  std::vector<size_t> v;
  for (size_t i = 0; i < s.size(); i += Lead(s, i) ? 2 : 1) v.push_back(i);
  return v;
}

bool InSet(const char* set, char c) { return set && c && std::strchr(set, c); }

// One printf conversion with its flags, written with its argument when the kinds agree.
std::string Convert(const std::string& directive, char conv, bool wideText, const FormatArg* arg) {
  if (!arg) return {};
  char buf[512];
  std::string f = directive;
  switch (conv) {
    case 'd': case 'i':
      if (arg->kind == FormatArg::kSigned || arg->kind == FormatArg::kUnsigned) {
        long long v = arg->kind == FormatArg::kSigned ? arg->i : static_cast<long long>(arg->u);
        std::snprintf(buf, sizeof buf, (f + "lld").c_str(), v);
        return buf;
      }
      return {};
    case 'u': case 'x': case 'X': case 'o':
      if (arg->kind == FormatArg::kSigned || arg->kind == FormatArg::kUnsigned) {
        unsigned long long v = arg->kind == FormatArg::kUnsigned ? arg->u
                                                                : static_cast<unsigned long long>(static_cast<unsigned>(arg->i));
        if (arg->kind == FormatArg::kSigned && (arg->i > 0xFFFFFFFFll || arg->i < -0x80000000ll))
          v = static_cast<unsigned long long>(arg->i);
        std::snprintf(buf, sizeof buf, (f + "ll" + conv).c_str(), v);
        return buf;
      }
      return {};
    case 'c':
      if (arg->kind == FormatArg::kSigned || arg->kind == FormatArg::kUnsigned) {
        std::snprintf(buf, sizeof buf, (f + "c").c_str(),
                      static_cast<int>(arg->kind == FormatArg::kSigned ? arg->i : static_cast<long long>(arg->u)));
        return buf;
      }
      return {};
    case 'e': case 'E': case 'f': case 'g': case 'G':
      if (arg->kind == FormatArg::kFloat) {
        std::snprintf(buf, sizeof buf, (f + conv).c_str(), arg->d);
        return buf;
      }
      return {};
    case 'p':
      if (arg->kind == FormatArg::kPointer) {
        std::snprintf(buf, sizeof buf, "%p", arg->p);
        return buf;
      }
      return {};
    case 's': case 'S': {
      std::string text;
      if (arg->kind == FormatArg::kText && !wideText) text = arg->text;
      else if (arg->kind == FormatArg::kWideText && wideText) text = zelora::win::WideToAnsi(arg->wide);
      else return {};
      // Width and precision apply to the bytes.
      std::vector<char> out(text.size() + 512);
      std::snprintf(out.data(), out.size(), (f + "s").c_str(), text.c_str());
      return out.data();
    }
    default:
      return {};
  }
}

// Reads a conversion at format[i] (just after '%'); returns the conversion letter, its flags text and
// whether it asks for wide text; advances i past it. 0 when malformed.
char ReadDirective(std::string_view format, size_t* i, std::string* directive, bool* wide) {
  *directive = "%";
  *wide = false;
  size_t j = *i;
  while (j < format.size() && std::strchr("-+ #0", format[j])) directive->push_back(format[j++]);
  while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) directive->push_back(format[j++]);
  if (j < format.size() && format[j] == '.') {
    directive->push_back(format[j++]);
    while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) directive->push_back(format[j++]);
  }
  // Length modifiers are taken from the argument's kind; 'l' before s/c asks for wide text.
  while (j < format.size() && std::strchr("hlLqjzt", format[j])) {
    if (format[j] == 'l') *wide = true;
    ++j;
  }
  if (directive->size() > 12) return 0;  // an absurd width is refused whole
  if (j >= format.size()) return 0;
  char conv = format[j];
  *i = j + 1;
  if (conv == 'S') *wide = true;
  if (conv != 's' && conv != 'S' && conv != 'c') *wide = false;
  return conv;
}

}  // namespace

namespace zelora::mfc {

std::string FormatPrintf(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  const FormatArg* next = args.begin();
  for (size_t i = 0; i < format.size();) {
    char c = format[i++];
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    if (i < format.size() && format[i] == '%') {
      out.push_back('%');
      ++i;
      continue;
    }
    std::string directive;
    bool wide;
    char conv = ReadDirective(format, &i, &directive, &wide);
    if (!conv) break;
    const FormatArg* arg = next != args.end() ? next++ : nullptr;
    out += Convert(directive, conv, wide, arg);
  }
  return out;
}

std::string FormatInserts(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  for (size_t i = 0; i < format.size();) {
    char c = format[i++];
    if (c != '%' || i >= format.size()) {
      out.push_back(c);
      continue;
    }
    if (!std::isdigit(static_cast<unsigned char>(format[i])) || format[i] == '0') {
      out.push_back(format[i] == '%' ? '%' : format[i]);  // %% and other escapes give the character
      ++i;
      continue;
    }
    size_t n = static_cast<size_t>(format[i++] - '0');
    if (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) n = n * 10 + static_cast<size_t>(format[i++] - '0');
    std::string directive = "%";
    char conv = 's';
    bool wide = false;
    if (i < format.size() && format[i] == '!') {
      size_t end = format.find('!', i + 1);
      if (end == std::string_view::npos) break;
      std::string_view inner = format.substr(i + 1, end - i - 1);
      size_t k = 0;
      conv = ReadDirective(inner, &k, &directive, &wide);
      if (!conv || k != inner.size()) conv = 0;
      i = end + 1;
    }
    const FormatArg* arg = n >= 1 && n <= args.size() ? args.begin() + (n - 1) : nullptr;
    if (conv && arg && conv == 's' && arg->kind == FormatArg::kWideText) wide = true;
    if (conv) out += Convert(directive, conv, wide, arg);
  }
  return out;
}

}  // namespace zelora::mfc

CString::CString(const char16_t* wide) : s_(wide ? zelora::win::WideToAnsi(wide) : std::string()) {}

int CString::Compare(const char* s) const { return std::strcmp(s_.c_str(), s ? s : ""); }

int CString::CompareNoCase(const char* s) const {
  CString a(*this), b(s);
  a.MakeLower();
  b.MakeLower();
  return a.Compare(b);
}

CString CString::Left(int count) const { return CString(s_.substr(0, static_cast<size_t>(std::clamp(count, 0, GetLength())))); }

CString CString::Right(int count) const {
  count = std::clamp(count, 0, GetLength());
  return CString(s_.substr(s_.size() - static_cast<size_t>(count)));
}

CString CString::Mid(int first, int count) const {
  first = std::clamp(first, 0, GetLength());
  if (count < 0 || first + count > GetLength()) count = GetLength() - first;
  return CString(s_.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

int CString::Find(char c, int start) const {
  for (size_t i : Starts(s_))
    if (static_cast<int>(i) >= start && s_[i] == c && !Lead(s_, i)) return static_cast<int>(i);
  return -1;
}

int CString::Find(const char* sub, int start) const {
  if (!sub || start < 0 || start > GetLength()) return -1;
  for (size_t i : Starts(s_))
    if (static_cast<int>(i) >= start && s_.compare(i, std::strlen(sub), sub) == 0) return static_cast<int>(i);
  return *sub == 0 && start == GetLength() ? start : -1;
}

int CString::ReverseFind(char c) const {
  int found = -1;
  for (size_t i : Starts(s_))
    if (s_[i] == c && !Lead(s_, i)) found = static_cast<int>(i);
  return found;
}

int CString::FindOneOf(const char* set) const {
  for (size_t i : Starts(s_))
    if (!Lead(s_, i) && InSet(set, s_[i])) return static_cast<int>(i);
  return -1;
}

int CString::Insert(int index, const char* s) {
  index = std::clamp(index, 0, GetLength());
  s_.insert(static_cast<size_t>(index), s ? s : "");
  return GetLength();
}

int CString::Delete(int index, int count) {
  if (index >= 0 && index < GetLength() && count > 0) s_.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  return GetLength();
}

int CString::Replace(const char* from, const char* to) {
  if (!from || !*from) return 0;
  const std::string f(from), t(to ? to : "");
  std::string out;
  int n = 0;
  for (size_t i = 0; i < s_.size();) {
    if (s_.compare(i, f.size(), f) == 0) {
      out += t;
      i += f.size();
      ++n;
    } else {
      size_t step = Lead(s_, i) ? 2 : 1;
      out.append(s_, i, step);
      i += step;
    }
  }
  s_ = std::move(out);
  return n;
}

int CString::Replace(char from, char to) {
  int n = 0;
  EachSingle(s_, [&](char& c) {
    if (c == from) {
      c = to;
      ++n;
    }
  });
  return n;
}

int CString::Remove(char c) {
  std::string out;
  int n = 0;
  for (size_t i = 0; i < s_.size(); ++i) {
    if (Lead(s_, i)) {
      out.append(s_, i, 2);
      ++i;
    } else if (s_[i] == c) {
      ++n;
    } else {
      out.push_back(s_[i]);
    }
  }
  s_ = std::move(out);
  return n;
}

CString& CString::MakeUpper() {
  EachSingle(s_, [](char& c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  });
  return *this;
}

CString& CString::MakeLower() {
  EachSingle(s_, [](char& c) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  });
  return *this;
}

CString& CString::MakeReverse() {
  std::string out;
  auto starts = Starts(s_);
  for (auto it = starts.rbegin(); it != starts.rend(); ++it) out.append(s_, *it, Lead(s_, *it) ? 2 : 1);
  s_ = std::move(out);
  return *this;
}

CString& CString::TrimLeft(const char* set) {
  size_t i = 0;
  while (i < s_.size() && !Lead(s_, i) && (set ? InSet(set, s_[i]) : IsBlank(s_[i]))) ++i;
  s_.erase(0, i);
  return *this;
}

CString& CString::TrimRight(const char* set) {
  size_t keep = 0;
  for (size_t i : Starts(s_)) {
    bool trimmable = !Lead(s_, i) && (set ? InSet(set, s_[i]) : IsBlank(s_[i]));
    if (!trimmable) keep = i + (Lead(s_, i) ? 2 : 1);
  }
  s_.resize(keep);
  return *this;
}

CString& CString::TrimLeft() { return TrimLeft(nullptr); }
CString& CString::TrimRight() { return TrimRight(nullptr); }
CString& CString::Trim() { return TrimLeft().TrimRight(); }

CString CString::SpanIncluding(const char* set) const {
  size_t i = 0;
  while (i < s_.size() && !Lead(s_, i) && InSet(set, s_[i])) ++i;
  return CString(s_.substr(0, i));
}

CString CString::SpanExcluding(const char* set) const {
  int i = FindOneOf(set);
  return i < 0 ? *this : Left(i);
}

bool CString::LoadString(UINT id) { return LoadString(AfxGetResourceHandle(), id); }

bool CString::LoadString(HINSTANCE instance, UINT id) {
  char16_t* text = nullptr;
  int n = LoadStringW(instance, id, reinterpret_cast<LPWSTR>(&text), 0);
  if (n <= 0 || !text) {
    s_.clear();
    return false;
  }
  s_ = zelora::win::WideToAnsi(std::u16string_view(text, static_cast<size_t>(n)));
  return true;
}

char* CString::GetBuffer(int minLength) {
  if (minLength > GetLength()) s_.resize(static_cast<size_t>(minLength));
  return s_.data();
}

char* CString::GetBufferSetLength(int length) {
  s_.resize(static_cast<size_t>(std::max(length, 0)));
  return s_.data();
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) newLength = static_cast<int>(std::strlen(s_.c_str()));
  s_.resize(static_cast<size_t>(std::min(newLength, GetLength())));
}

std::u16string CString::Wide() const { return zelora::win::AnsiToWide(s_); }

BSTR CString::AllocSysString() const {
  std::u16string w = Wide();
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(w.data()), static_cast<UINT>(w.size()));
}

BSTR CString::SetSysString(BSTR* target) const {
  if (target) {
    SysFreeString(*target);
    *target = AllocSysString();
    return *target;
  }
  return nullptr;
}
