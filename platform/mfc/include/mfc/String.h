// CString: text in the process code page (GetACP), counted in bytes.
//
// - Case changes and trimming know double-byte characters: a trail byte is never taken for a letter or a
//   blank.
// - Format takes its arguments typed: each conversion is checked against its argument (%d %i take signed or
//   unsigned integers, %u %x %X %o integers, %c a character, %s text, %S and %ls wide text, %e %f %g
//   floating point, %p a pointer); a conversion whose argument is missing or of another kind writes nothing.
//   FormatMessage takes the same typed list for %1 ... %99 (with an optional !printf-conversion!).
// - BSTR in and out convert between the code page and UTF-16. GetBuffer/ReleaseBuffer work as the platform's.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "mfc/Object.h"

#include "com/bstr.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::mfc {

// One argument of Format or FormatMessage, with its kind.
struct FormatArg {
  enum Kind { kSigned, kUnsigned, kFloat, kText, kWideText, kPointer } kind;
  long long i = 0;
  unsigned long long u = 0;
  double d = 0;
  std::string text;
  std::u16string wide;
  const void* p = nullptr;

  FormatArg(int v) : kind(kSigned), i(v) {}
  FormatArg(long v) : kind(kSigned), i(v) {}
  FormatArg(long long v) : kind(kSigned), i(v) {}
  FormatArg(short v) : kind(kSigned), i(v) {}
  FormatArg(char v) : kind(kSigned), i(static_cast<unsigned char>(v)) {}
  FormatArg(unsigned v) : kind(kUnsigned), u(v) {}
  FormatArg(unsigned long v) : kind(kUnsigned), u(v) {}
  FormatArg(unsigned long long v) : kind(kUnsigned), u(v) {}
  FormatArg(unsigned short v) : kind(kUnsigned), u(v) {}
  FormatArg(unsigned char v) : kind(kUnsigned), u(v) {}
  FormatArg(double v) : kind(kFloat), d(v) {}
  FormatArg(const char* v) : kind(kText), text(v ? v : "(null)") {}
  FormatArg(char* v) : FormatArg(static_cast<const char*>(v)) {}
  FormatArg(const std::string& v) : kind(kText), text(v) {}
  FormatArg(const char16_t* v) : kind(kWideText), wide(v ? v : u"(null)") {}
  FormatArg(char16_t* v) : FormatArg(static_cast<const char16_t*>(v)) {}
  FormatArg(const std::u16string& v) : kind(kWideText), wide(v) {}
  FormatArg(const void* v) : kind(kPointer), p(v) {}
  FormatArg(std::nullptr_t) : kind(kPointer), p(nullptr) {}
};

// The formatting behind Format and FormatMessage.
std::string FormatPrintf(std::string_view format, std::initializer_list<FormatArg> args);
std::string FormatInserts(std::string_view format, std::initializer_list<FormatArg> args);

}  // namespace zelora::mfc

class CString {
 public:
  CString() = default;
  CString(const char* s) : s_(s ? s : "") {}
  CString(const char* s, int length) : s_(s ? std::string(s, static_cast<size_t>(length < 0 ? 0 : length)) : "") {}
  CString(char c, int repeat = 1) : s_(static_cast<size_t>(repeat < 0 ? 0 : repeat), c) {}
  CString(const char16_t* wide);  // from UTF-16 (BSTR), into the code page
  CString(const std::string& s) : s_(s) {}

  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  operator const char*() const { return s_.c_str(); }
  const char* GetString() const { return s_.c_str(); }
  const std::string& Str() const { return s_; }
  char GetAt(int i) const { return s_.at(static_cast<size_t>(i)); }
  void SetAt(int i, char c) { s_.at(static_cast<size_t>(i)) = c; }
  char operator[](int i) const { return GetAt(i); }

  CString& operator=(const char* s) { s_ = s ? s : ""; return *this; }
  CString& operator=(const char16_t* wide) { return *this = CString(wide); }
  CString& operator+=(const CString& o) { s_ += o.s_; return *this; }
  CString& operator+=(const char* s) { s_ += s ? s : ""; return *this; }
  CString& operator+=(char c) { s_ += c; return *this; }
  friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
  friend CString operator+(const CString& a, const char* b) { return CString(a.s_ + (b ? b : "")); }
  friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.s_); }
  friend CString operator+(const CString& a, char c) { return CString(a.s_ + c); }
  friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
  friend bool operator==(const CString& a, const char* b) { return a.s_ == (b ? b : ""); }
  friend bool operator!=(const CString& a, const CString& b) { return a.s_ != b.s_; }
  friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }

  int Compare(const char* s) const;
  int CompareNoCase(const char* s) const;
  CString Left(int count) const;
  CString Right(int count) const;
  CString Mid(int first, int count = -1) const;
  int Find(char c, int start = 0) const;
  int Find(const char* sub, int start = 0) const;
  int ReverseFind(char c) const;
  int FindOneOf(const char* set) const;
  int Insert(int index, const char* s);
  int Delete(int index, int count = 1);
  int Replace(const char* from, const char* to);
  int Replace(char from, char to);
  int Remove(char c);
  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();
  CString& Trim();
  CString& TrimLeft();
  CString& TrimRight();
  CString& TrimLeft(const char* set);
  CString& TrimRight(const char* set);
  CString SpanIncluding(const char* set) const;
  CString SpanExcluding(const char* set) const;

  template <class... A>
  void Format(const char* format, const A&... args) {
    s_ = zelora::mfc::FormatPrintf(format ? format : "", {zelora::mfc::FormatArg(args)...});
  }
  template <class... A>
  void AppendFormat(const char* format, const A&... args) {
    s_ += zelora::mfc::FormatPrintf(format ? format : "", {zelora::mfc::FormatArg(args)...});
  }
  template <class... A>
  void FormatMessage(const char* format, const A&... args) {
    s_ = zelora::mfc::FormatInserts(format ? format : "", {zelora::mfc::FormatArg(args)...});
  }
  // Format with a string resource as the format.
  template <class... A>
  void Format(UINT formatId, const A&... args) {
    CString f;
    f.LoadString(formatId);
    Format(f.GetString(), args...);
  }

  // The text of a string resource of the resource module (AfxGetResourceHandle); false when it has none.
  bool LoadString(UINT id);
  bool LoadString(HINSTANCE instance, UINT id);

  // Room for at least `minLength` bytes; ReleaseBuffer takes the length (-1: up to the first NUL).
  char* GetBuffer(int minLength = 0);
  char* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  BSTR AllocSysString() const;
  BSTR SetSysString(BSTR* target) const;
  std::u16string Wide() const;

 private:
  std::string s_;
};

inline bool operator==(const char* a, const CString& b) { return b == a; }

ZELORA_API_END
