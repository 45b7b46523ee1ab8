// CDaxString: the component's string value. A wide (UTF-16) text together with two render bounds that mark,
// inside a spoken string, where the element's own text starts and ends; packets report them as the start and
// end of their renderable text.
//
// Rules of the bounds:
// - Every newly built string has 0/0 (no span recorded). Copies keep the bounds.
// - Append (+=) keeps renderStart and adds the appended string's renderEnd to renderEnd. A renderer that
//   wants a span sets renderStart to the length reached before appending the element's own text and
//   renderEnd after it.
// - Concatenation (+), substrings (Left/Right with a shorter count, Mid), trimming that removes characters and
//   the formatting operations' results (on a fresh string) carry 0/0.
//
// The text is held as a BSTR. A string built from a null pointer holds a null text, which reads as the empty
// string (length 0); copies are independent. Every other empty string shares one static empty BSTR, so making,
// copying and dropping an empty string never allocates; a BSTR without a character is never owned (nor freed)
// by a string, and one with characters always is.
//
// Formatting. Format (printf-style: %d, %s, %%) and FormatMessage (%d, %s and the numbered %1, %2 ... and
// %1!d!) take a typed argument list: each argument is an integer or a text (CDaxString or a wide C string),
// and the list knows its length. A placeholder whose argument was not passed produces nothing, and an argument
// is written by its own kind (an integer in decimal, a text as it stands) whatever its placeholder says, so a
// format text that the host replaced can never make the formatter read something that was not passed.
// Format keeps at most 1023 characters of its result; FormatMessage has no limit. Both replace only the text
// of the string they are called on; its bounds stay as they were.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "com/ptr.h"

// One argument of CDaxString::Format and FormatMessage: an integer or a text. The text is borrowed; it must
// outlive the call (arguments are temporaries of the call expression, so it does).
class CDaxFormatArg {
 public:
  enum class Kind { kInt, kText };

  template <class T>
    requires(std::integral<T> && !std::same_as<T, char16_t> && !std::same_as<T, char> && !std::same_as<T, wchar_t>)
  CDaxFormatArg(T value) : kind_(Kind::kInt), number_(static_cast<int64_t>(value)) {}
  template <class E>
    requires std::is_enum_v<E>
  CDaxFormatArg(E value) : kind_(Kind::kInt), number_(static_cast<int64_t>(value)) {}
  CDaxFormatArg(const class CDaxString& text);
  CDaxFormatArg(const WCHAR* text) : kind_(Kind::kText), text_(text ? text : u"") {}
  CDaxFormatArg(std::u16string_view text) : kind_(Kind::kText), text_(text) {}

  Kind GetKind() const { return kind_; }
  int64_t GetNumber() const { return number_; }
  std::u16string_view GetText() const { return text_; }
  // The argument as the text it is written as: the decimal number or the text itself.
  void AppendTo(std::u16string& out) const;

 private:
  Kind kind_;
  int64_t number_ = 0;
  std::u16string_view text_;
};

class CDaxString {
 public:
  // The blank set: space, tab, line feed, carriage return and no-break space, in this order. A string has
  // text when it is not made of these only; trimming throughout the component uses this set.
  static constexpr WCHAR kBlankSet[] = u" \t\n\r\u00A0";
  // The most characters Format keeps.
  static constexpr long kFormatLimit = 1023;

  CDaxString() noexcept : text_(EmptyText()) {}
  CDaxString(const WCHAR* text);  // null gives a null text
  explicit CDaxString(std::u16string_view text);
  // Takes over the BSTR (a null one gives a null text), so a text a DOM call returned is not copied.
  explicit CDaxString(zelora::com::ComBstr&& text) noexcept;
  CDaxString(const CDaxString& other);
  CDaxString(CDaxString&& other) noexcept
      : renderStart(other.renderStart), renderEnd(other.renderEnd), text_(other.text_) {
    other.text_ = nullptr;
  }
  virtual ~CDaxString() { Release(text_); }
  CDaxString& operator=(const CDaxString& other);
  CDaxString& operator=(CDaxString&& other) noexcept {
    if (this != &other) {
      Release(text_);
      text_ = other.text_;
      other.text_ = nullptr;
      renderStart = other.renderStart;
      renderEnd = other.renderEnd;
    }
    return *this;
  }

  // Appends the other's characters; renderEnd grows by the other's renderEnd, renderStart stays.
  CDaxString& operator+=(const CDaxString& other);
  // Appends the characters; the bounds stay (as += of a string with bounds 0/0).
  CDaxString& Append(std::u16string_view text);
  // Concatenations give a new string with bounds 0/0.
  friend CDaxString operator+(const CDaxString& a, const CDaxString& b);
  friend CDaxString operator+(const WCHAR* a, const CDaxString& b);
  friend CDaxString operator+(const CDaxString& a, const WCHAR* b);

  // Text comparison (the bounds are not compared); null equals empty.
  friend bool operator==(const CDaxString& a, const CDaxString& b) { return a.View() == b.View(); }
  friend bool operator==(const CDaxString& a, const WCHAR* b) { return a.View() == std::u16string_view(b ? b : u""); }

  long GetLength() const;
  bool IsNull() const { return text_ == nullptr; }
  std::u16string_view View() const {
    return text_ ? std::u16string_view(text_, ByteCount(text_) / sizeof(WCHAR)) : std::u16string_view();
  }
  std::u16string ToWide() const { return std::u16string(View()); }
  std::string ToUtf8() const;
  // A null-terminated view of the text ("" for a null text); valid while the string is not changed.
  const WCHAR* CStr() const { return text_ ? text_ : u""; }
  // The text as a BSTR (borrowed; may be null; never to be freed or changed) and as a new BSTR for the caller.
  BSTR GetBSTR() const { return text_; }
  [[nodiscard]] BSTR AllocSysString() const;
  static CDaxString FromUtf8(std::string_view utf8);

  // True when the string (the text) holds a character outside the blank set.
  bool HasText() const { return HasText(View()); }
  static bool HasText(std::u16string_view text);

  // Index of the first `ch` at or after `start`; -1 when absent or when the string is empty.
  long Find(WCHAR ch, long start = 0) const;
  // Index of the last `ch`; -1 when absent or when the string is empty.
  long ReverseFind(WCHAR ch) const;
  // Count below the length: the first (last) count characters with bounds 0/0; else a copy with the bounds.
  CDaxString Left(long count) const;
  CDaxString Right(long count) const;
  // From start, at most count characters (clipped to the end), bounds 0/0; empty when start is at or past the end.
  CDaxString Mid(long start, long count) const;
  CDaxString Mid(long start) const;
  // Removes the trailing (leading) run of characters of `set`; a change resets the bounds to 0/0.
  void TrimRight(const WCHAR* set);
  void TrimLeft(const WCHAR* set);
  // Removes count characters at index (count clipped to the end); bounds unchanged. Returns the new length.
  long Delete(long index, long count = 1);
  // value := value * 10 + (c - '0') for every character, from 0: no sign, no check.
  void ToInt(int& value) const;

  // printf-style formatting into this string (see the header comment).
  void Format(const WCHAR* format, std::initializer_list<CDaxFormatArg> args = {}) { FormatArgs(format, args); }
  template <class... A>
    requires(sizeof...(A) > 0)
  void Format(const WCHAR* format, const A&... args) {
    const CDaxFormatArg list[] = {CDaxFormatArg(args)...};
    FormatArgs(format, list);
  }
  // Numbered-argument formatting into this string (see the header comment).
  void FormatMessage(const WCHAR* format, std::initializer_list<CDaxFormatArg> args = {}) {
    FormatMessageArgs(format, args);
  }
  template <class... A>
    requires(sizeof...(A) > 0)
  void FormatMessage(const WCHAR* format, const A&... args) {
    const CDaxFormatArg list[] = {CDaxFormatArg(args)...};
    FormatMessageArgs(format, list);
  }
  void FormatArgs(const WCHAR* format, std::span<const CDaxFormatArg> args);
  void FormatMessageArgs(const WCHAR* format, std::span<const CDaxFormatArg> args);

  // Render bounds: offsets of the element's own text inside this string, end excluded.
  USHORT renderStart = 0;
  USHORT renderEnd = 0;

 private:
  // The shared empty text: a BSTR header of 0 bytes and a terminator, in read-only memory.
  struct EmptyBlock {
    uint32_t bytes;
    WCHAR text[2];
  };
  static constexpr EmptyBlock kEmptyBlock{0, {0, 0}};
  static BSTR EmptyText() noexcept { return const_cast<BSTR>(kEmptyBlock.text); }
  // Frees a text the string owns: any non-empty one (the empty ones are null or shared).
  static void Release(BSTR text) noexcept {
    if (text && ByteCount(text) != 0) SysFreeString(text);
  }
  // The byte count a BSTR keeps just before its first character.
  static uint32_t ByteCount(BSTR text) noexcept {
    uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<const char*>(text) - sizeof bytes, sizeof bytes);
    return bytes;
  }
  // A new text of `length` characters (zeroed) for a string, owned by nobody yet: the shared empty text for 0;
  // throws std::bad_alloc when memory runs out.
  static BSTR NewText(size_t length);
  // A new text holding `text` followed by `more`.
  static BSTR NewText(std::u16string_view text, std::u16string_view more = {});
  static CDaxString Joined(std::u16string_view a, std::u16string_view b);
  // Replaces the text with an owned one (or the shared empty one); the bounds stay.
  void Replace(BSTR text) noexcept {
    Release(text_);
    text_ = text;
  }
  void SetText(std::u16string_view text) { Replace(NewText(text)); }
  BSTR text_;
};

inline CDaxFormatArg::CDaxFormatArg(const CDaxString& text) : kind_(Kind::kText), text_(text.View()) {}
