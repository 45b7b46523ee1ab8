// Turns the bytes of a page into UTF-8 for the parser.
//
// The encoding is, in this order of precedence: a byte-order mark (UTF-8, UTF-16LE, UTF-16BE), the charset
// the transport gave, a <meta charset> or <meta http-equiv="Content-Type" content="...; charset=..."> among
// the first 1024 bytes, else windows-1252. A label that names no encoding the layer can convert is passed
// over; "utf-16" from a META means UTF-8 (the META could not have been read otherwise). Bytes that are not
// valid in the encoding become U+FFFD; nothing fails.
#pragma once

#include <string>
#include <string_view>

namespace zelora::html {

class Decoder {
 public:
  struct Result {
    std::string_view utf8;  // the text: a view of the input when it was valid UTF-8 already, else of storage
    std::string storage;
    std::string charset;    // the encoding's name: "utf-8", "windows-1252", "shift_jis" ...
  };

  // Decodes bytes given the transport's charset label (empty when none).
  static void Decode(std::string_view bytes, std::string_view transportCharset, Result* out);

  // The Windows code page of an encoding label (any case, blanks around it allowed), 0 when the label names
  // no known encoding. UTF-8 is 65001, UTF-16LE 1200 and UTF-16BE 1201.
  static unsigned CodePageOf(std::string_view label);
  // The charset named in a META element's attributes among the first bytes of a page, or empty.
  static std::string PrescanMeta(std::string_view bytes);
  // Appends the UTF-8 form of UTF-8 text with invalid sequences replaced by U+FFFD; returns false when the
  // text was valid (nothing appended, the text can be used as it is).
  static bool RepairUtf8(std::string_view text, std::string* out);
};

// UTF-8 (valid) to UTF-16, appended to out.
void AppendUtf8AsUtf16(std::string_view utf8, std::u16string* out);
// UTF-16 to UTF-8 (lone surrogates become U+FFFD).
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace zelora::html
