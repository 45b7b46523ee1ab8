#include "dax/model/DaxString.h"

#include <algorithm>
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

CDaxString::CDaxString() : text_(zelora::com::ComBstr::Adopt(zelora::com::AllocBstr(u""))) {
  if (!text_.Get()) throw std::bad_alloc();
}

CDaxString::CDaxString(const WCHAR* text) {
  if (text) SetText(text);
}

CDaxString::CDaxString(std::u16string_view text) { SetText(text); }

CDaxString::CDaxString(const CDaxString& other)
    : renderStart(other.renderStart), renderEnd(other.renderEnd), text_(other.text_) {
  if (other.text_.Get() && !text_.Get()) throw std::bad_alloc();
}

CDaxString::CDaxString(CDaxString&& other) noexcept
    : renderStart(other.renderStart), renderEnd(other.renderEnd), text_(std::move(other.text_)) {}

CDaxString::~CDaxString() = default;

CDaxString& CDaxString::operator=(const CDaxString& other) {
  if (this != &other) {
    zelora::com::ComBstr copy(other.text_);
    if (other.text_.Get() && !copy.Get()) throw std::bad_alloc();
    text_ = std::move(copy);
    renderStart = other.renderStart;
    renderEnd = other.renderEnd;
  }
  return *this;
}

CDaxString& CDaxString::operator=(CDaxString&& other) noexcept {
  if (this != &other) {
    text_ = std::move(other.text_);
    renderStart = other.renderStart;
    renderEnd = other.renderEnd;
  }
  return *this;
}

void CDaxString::SetText(std::u16string_view text) {
  BSTR b = zelora::com::AllocBstr(text);
  if (!b) throw std::bad_alloc();
  text_.Attach(b);
}

CDaxString& CDaxString::operator+=(const CDaxString& other) {
  std::u16string joined;
  joined.reserve(View().size() + other.View().size());
  joined.append(View()).append(other.View());
  USHORT end = static_cast<USHORT>(renderEnd + other.renderEnd);  // read before `other` may change (self-append)
  SetText(joined);
  renderEnd = end;
  return *this;
}

CDaxString operator+(const CDaxString& a, const CDaxString& b) {
  std::u16string joined(a.View());
  joined.append(b.View());
  return CDaxString(std::u16string_view(joined));
}

CDaxString operator+(const WCHAR* a, const CDaxString& b) {
  std::u16string joined(a ? a : u"");
  joined.append(b.View());
  return CDaxString(std::u16string_view(joined));
}

CDaxString operator+(const CDaxString& a, const WCHAR* b) {
  std::u16string joined(a.View());
  joined.append(b ? b : u"");
  return CDaxString(std::u16string_view(joined));
}

long CDaxString::GetLength() const { return static_cast<long>(View().size()); }

std::string CDaxString::ToUtf8() const { return zelora::win::WideToUtf8(View()); }

CDaxString CDaxString::FromUtf8(std::string_view utf8) { return CDaxString(std::u16string_view(zelora::win::Utf8ToWide(utf8))); }

BSTR CDaxString::AllocSysString() const {
  BSTR b = zelora::com::AllocBstr(View());
  if (!b) throw std::bad_alloc();
  return b;
}

bool CDaxString::HasText() const { return View().find_first_not_of(BlankSetView()) != std::u16string_view::npos; }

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
  std::u16string text(View());
  if (index >= 0 && static_cast<size_t>(index) < text.size() && count > 0) {
    text.erase(static_cast<size_t>(index), Count(count));
    USHORT start = renderStart, end = renderEnd;
    SetText(text);
    renderStart = start;
    renderEnd = end;
  }
  return static_cast<long>(text.size());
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
