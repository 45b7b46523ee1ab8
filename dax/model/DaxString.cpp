#include "dax/model/DaxString.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "win/text.h"

namespace {

std::u16string_view BlankSetView() { return std::u16string_view(CDaxString::kBlankSet); }

// A bounded count from a long (negative counts are taken as 0).
size_t Count(long n) { return n > 0 ? static_cast<size_t>(n) : 0; }

bool IsDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

}  // namespace

void CDaxFormatArg::AppendTo(std::u16string& out) const {
  if (kind_ == Kind::kText) {
    out.append(text_);
    return;
  }
  std::string digits = std::to_string(number_);
  out.append(digits.begin(), digits.end());
}

BSTR CDaxString::NewText(size_t length) {
  if (length == 0) return EmptyText();
  if (length > UINT32_MAX / sizeof(WCHAR)) throw std::bad_alloc();
  BSTR b = SysAllocStringLen(nullptr, static_cast<UINT>(length));
  if (!b) throw std::bad_alloc();
  return b;
}

BSTR CDaxString::NewText(std::u16string_view text, std::u16string_view more) {
  BSTR b = NewText(text.size() + more.size());
  if (!text.empty()) std::memcpy(b, text.data(), text.size() * sizeof(WCHAR));
  if (!more.empty()) std::memcpy(b + text.size(), more.data(), more.size() * sizeof(WCHAR));
  return b;
}

CDaxString::CDaxString(const WCHAR* text) : text_(text ? NewText(std::u16string_view(text)) : nullptr) {}

CDaxString::CDaxString(std::u16string_view text) : text_(NewText(text)) {}

CDaxString::CDaxString(zelora::com::ComBstr&& text) noexcept : text_(text.Detach()) {
  if (text_ && ByteCount(text_) < sizeof(WCHAR)) {  // no whole character (an odd byte length may leave one byte)
    SysFreeString(text_);
    text_ = EmptyText();
  }
}

// An empty text (null or shared) is shared again; only a text with characters is copied.
CDaxString::CDaxString(const CDaxString& other)
    : renderStart(other.renderStart),
      renderEnd(other.renderEnd),
      text_(other.GetLength() == 0 ? other.text_ : NewText(other.View())) {}

CDaxString& CDaxString::operator=(const CDaxString& other) {
  if (this != &other) {
    Replace(other.GetLength() == 0 ? other.text_ : NewText(other.View()));
    renderStart = other.renderStart;
    renderEnd = other.renderEnd;
  }
  return *this;
}

CDaxString& CDaxString::operator+=(const CDaxString& other) {
  USHORT end = static_cast<USHORT>(renderEnd + other.renderEnd);  // read before `other` may change (self-append)
  Append(other.View());  // appending to a null text gives an empty one, as it always has
  renderEnd = end;
  return *this;
}

CDaxString& CDaxString::Append(std::u16string_view text) {
  if (!text.empty())
    Replace(NewText(View(), text));
  else if (!text_)
    text_ = EmptyText();
  return *this;
}

CDaxString CDaxString::Joined(std::u16string_view a, std::u16string_view b) {
  CDaxString joined;
  joined.text_ = NewText(a, b);
  return joined;
}

CDaxString operator+(const CDaxString& a, const CDaxString& b) { return CDaxString::Joined(a.View(), b.View()); }

CDaxString operator+(const WCHAR* a, const CDaxString& b) {
  return CDaxString::Joined(std::u16string_view(a ? a : u""), b.View());
}

CDaxString operator+(const CDaxString& a, const WCHAR* b) {
  return CDaxString::Joined(a.View(), std::u16string_view(b ? b : u""));
}

long CDaxString::GetLength() const { return static_cast<long>(View().size()); }

std::string CDaxString::ToUtf8() const { return zelora::win::WideToUtf8(View()); }

CDaxString CDaxString::FromUtf8(std::string_view utf8) { return CDaxString(std::u16string_view(zelora::win::Utf8ToWide(utf8))); }

BSTR CDaxString::AllocSysString() const {
  BSTR b = zelora::com::AllocBstr(View());  // always a new BSTR of the caller's own, even when empty
  if (!b) throw std::bad_alloc();
  return b;
}

bool CDaxString::HasText(std::u16string_view text) {
  return text.find_first_not_of(BlankSetView()) != std::u16string_view::npos;
}

long CDaxString::Find(WCHAR ch, long start) const {
  std::u16string_view v = View();
  if (v.empty() || start < 0) return -1;
  size_t at = v.find(ch, static_cast<size_t>(start));
  return at == std::u16string_view::npos ? -1 : static_cast<long>(at);
}

long CDaxString::ReverseFind(WCHAR ch) const {
  std::u16string_view v = View();
  size_t at = v.rfind(ch);
  return at == std::u16string_view::npos ? -1 : static_cast<long>(at);
}

CDaxString CDaxString::Left(long count) const {
  if (count >= GetLength()) return *this;
  return CDaxString(View().substr(0, Count(count)));
}

CDaxString CDaxString::Right(long count) const {
  long length = GetLength();
  if (count >= length) return *this;
  return CDaxString(View().substr(static_cast<size_t>(length) - Count(count)));
}

CDaxString CDaxString::Mid(long start, long count) const {
  std::u16string_view v = View();
  if (start < 0) start = 0;
  if (static_cast<size_t>(start) >= v.size()) return CDaxString();
  return CDaxString(v.substr(static_cast<size_t>(start), Count(count)));
}

CDaxString CDaxString::Mid(long start) const { return Mid(start, GetLength() - start); }

void CDaxString::TrimRight(const WCHAR* set) {
  if (!set || !*set || GetLength() == 0) return;
  std::u16string_view v = View();
  size_t keep = v.find_last_not_of(std::u16string_view(set));
  keep = keep == std::u16string_view::npos ? 0 : keep + 1;
  if (keep < v.size()) *this = Left(static_cast<long>(keep));
}

void CDaxString::TrimLeft(const WCHAR* set) {
  if (!set || !*set || GetLength() == 0) return;
  std::u16string_view v = View();
  size_t skip = v.find_first_not_of(std::u16string_view(set));
  if (skip == std::u16string_view::npos) skip = v.size();
  if (skip > 0) *this = Right(static_cast<long>(v.size() - skip));
}

long CDaxString::Delete(long index, long count) {
  std::u16string_view v = View();
  if (index >= 0 && static_cast<size_t>(index) < v.size() && count > 0) {
    size_t at = static_cast<size_t>(index);
    size_t after = at + std::min(Count(count), v.size() - at);
    Replace(NewText(v.substr(0, at), v.substr(after)));  // the bounds stay
  }
  return GetLength();
}

void CDaxString::ToInt(int& value) const {
  // Every character is taken as a digit, as the component has always read its numbers; the arithmetic wraps
  // instead of overflowing.
  uint32_t n = 0;
  for (WCHAR c : View()) n = n * 10u + static_cast<uint32_t>(static_cast<int32_t>(c) - u'0');
  value = static_cast<int>(n);
}

void CDaxString::FormatArgs(const WCHAR* format, std::span<const CDaxFormatArg> args) {
  std::u16string out;
  if (format) {
    size_t next = 0;  // the next sequential argument
    const size_t limit = static_cast<size_t>(kFormatLimit) + 1;  // room for the text the walk may produce
    for (const WCHAR* p = format; *p && out.size() < limit; ++p) {
      if (*p != u'%') {
        out.push_back(*p);
        continue;
      }
      WCHAR conversion = p[1];
      if (conversion == 0) {  // a lone '%' at the end stands for itself
        out.push_back(u'%');
        break;
      }
      ++p;
      if (conversion == u'd' || conversion == u's') {
        if (next < args.size()) args[next].AppendTo(out);
        ++next;
      } else {
        out.push_back(conversion);  // "%%" gives "%", '%' and any other character gives that character
      }
    }
  }
  if (out.size() > static_cast<size_t>(kFormatLimit)) out.resize(static_cast<size_t>(kFormatLimit));
  USHORT start = renderStart, end = renderEnd;
  SetText(out);
  renderStart = start;
  renderEnd = end;
}

void CDaxString::FormatMessageArgs(const WCHAR* format, std::span<const CDaxFormatArg> args) {
  std::u16string out;
  if (format) {
    size_t next = 0;  // the sequential argument position
    for (const WCHAR* p = format; *p;) {
      if (*p != u'%') {
        out.push_back(*p++);
        continue;
      }
      const WCHAR* q = p + 1;
      uint64_t number = 0;
      bool digits = false;
      while (IsDigit(*q)) {
        digits = true;
        if (number < 1000000) number = number * 10 + static_cast<uint64_t>(*q - u'0');
        ++q;
      }
      if (!digits || number == 0) {
        // Sequential placeholders; a '%' before anything else is dropped and that character read normally.
        if (p[1] == u'd' || p[1] == u's') {
          if (next < args.size()) args[next].AppendTo(out);
          ++next;
          p += 2;
        } else {
          p += 1;
        }
        continue;
      }
      // %n or %n!d! (also %n!d): the n-th argument.
      if (q[0] == u'!' && q[1] == u'd') {
        q += 2;
        if (*q == u'!') ++q;
      }
      if (number <= args.size()) args[number - 1].AppendTo(out);
      ++next;
      p = q;
    }
  }
  USHORT start = renderStart, end = renderEnd;
  SetText(out);
  renderStart = start;
  renderEnd = end;
}
