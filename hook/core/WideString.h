// CWideString: the hook library's wide-text value (UTF-16, positions are UTF-16 units). ANSI text is the
// process code page (GetACP). A number from 1 to 0xFFFF given where text is expected is a string of the
// hook library's resource bundle "tovres" (never the host program's own strings).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "win/types.h"

class CWideString {
 public:
  // The longest text Format produces; a longer result is cut to this many characters.
  static constexpr std::size_t kFormatLimit = 43008;

  // One argument of Format: a text for %s, a number for %d/%i/%u/%x.
  class FormatArg {
   public:
    FormatArg(const CWideString& s) : value_(std::u16string_view(s.text_)) {}
    FormatArg(const std::u16string& s) : value_(std::u16string_view(s)) {}
    FormatArg(std::u16string_view s) : value_(s) {}
    FormatArg(const char16_t* s) : value_(std::u16string_view(s ? s : u"")) {}
    template <class T, class = std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>>>
    FormatArg(T n) : value_(static_cast<long long>(n)) {}
    const std::u16string_view* Text() const { return std::get_if<std::u16string_view>(&value_); }
    const long long* Number() const { return std::get_if<long long>(&value_); }

   private:
    std::variant<std::u16string_view, long long> value_;
  };

  CWideString() = default;
  CWideString(const CWideString&) = default;
  CWideString(CWideString&&) noexcept = default;
  CWideString(std::u16string s) : text_(std::move(s)) {}
  CWideString(std::u16string_view s) : text_(s) {}
  // A pointer value up to 0xFFFF is a resource number (0: empty).
  CWideString(const char16_t* textOrId);
  CWideString(const char* ansiOrId);
  explicit CWideString(char16_t ch) : text_(1, ch) {}

  CWideString& operator=(const CWideString& other);
  CWideString& operator=(CWideString&&) noexcept = default;
  CWideString& operator=(const char16_t* text);
  CWideString& operator=(const char* ansi);
  CWideString& operator=(char16_t ch);

  CWideString& operator+=(const CWideString& s);
  CWideString& operator+=(const char16_t* text);
  CWideString& operator+=(const char* ansi);
  CWideString& operator+=(char16_t ch);

  friend CWideString operator+(const CWideString& a, const CWideString& b);
  friend CWideString operator+(const CWideString& a, const char16_t* b) { return a + CWideString(b); }
  friend CWideString operator+(const char16_t* a, const CWideString& b) { return CWideString(a) + b; }
  friend CWideString operator+(const CWideString& a, const char* b) { return a + CWideString(b); }
  friend CWideString operator+(const char* a, const CWideString& b) { return CWideString(a) + b; }

  bool operator==(const char16_t* text) const { return text_ == std::u16string_view(text ? text : u""); }
  bool operator!=(const char16_t* text) const { return !(*this == text); }
  // Texts of different lengths differ without a look at their characters (the standard string compares them
  // first, and a field's text may be a whole document).
  bool operator==(const CWideString& other) const {
    return std::u16string_view(text_) == std::u16string_view(other.text_);
  }

  // Replaces the text, in the memory the string already has when that is enough.
  void Assign(std::u16string_view s) { text_.assign(s); }

  int GetLength() const { return static_cast<int>(text_.size()); }
  // The characters the string holds without moving to other memory, and room made for at least n of them (the
  // text is kept).
  int GetAllocLength() const { return static_cast<int>(text_.capacity()); }
  void Reserve(int n) {
    if (n > 0) text_.reserve(static_cast<std::size_t>(n));
  }
  bool IsEmpty() const { return text_.empty(); }
  void Empty() { text_.clear(); }
  char16_t operator[](int i) const { return text_[static_cast<std::size_t>(i)]; }

  void MakeLower();
  void MakeUpper();
  int Find(std::u16string_view text, int start = 0) const;
  int Find(char16_t ch, int start = 0) const { return Find(std::u16string_view(&ch, 1), start); }
  int ReverseFind(char16_t ch, int start = -1) const;
  CWideString Mid(int start, int count) const;
  CWideString Mid(int start) const { return Mid(start, GetLength()); }
  CWideString Left(int count) const;
  CWideString Right(int count) const;
  int Replace(std::u16string_view oldText, std::u16string_view newText);
  // Characters: a surrogate pair is one character of two units. The units of the character that starts at
  // position i (0 outside the text), the start of the character that holds position i, and that character
  // whole (empty outside the text).
  int CharacterLength(int i) const;
  int CharacterStart(int i) const;
  CWideString CharacterAt(int i) const;
  // True for a text of exactly one character.
  bool IsOneCharacter() const { return !text_.empty() && CharacterLength(0) == GetLength(); }

  // Buffer access for calls that fill a buffer: GetBuffer keeps the text and makes room for at least n
  // characters; ReleaseBuffer(-1) ends the text at its first NUL (a count >= 0 sets the length).
  char16_t* GetBuffer(int n);
  char16_t* GetBufferSetLength(int n);
  void ReleaseBuffer(int length = -1);

  const char16_t* c_str() const { return text_.c_str(); }
  const std::u16string& str() const { return text_; }
  std::u16string_view view() const { return text_; }
  std::string ToAnsi() const;
  std::string ToUtf8() const;

  // Loads string `id` of `module` (the hook library's resource bundle when null); false leaves the text.
  bool LoadString(unsigned id, HMODULE module = nullptr);

  // printf-style formatting with typed arguments: %s takes a text, %d/%i/%u/%x a number, %% is a percent
  // sign; a specifier without a matching argument writes nothing. The result is cut at kFormatLimit.
  void Format(const char16_t* format, std::initializer_list<FormatArg> args);
  template <class... A>
  void Format(const char16_t* format, const A&... args) {
    Format(format, {FormatArg(args)...});
  }

 private:
  std::u16string text_;
};
