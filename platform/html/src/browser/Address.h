// Addresses as the browser control takes them: telling URLs from plain paths, file: addresses and their
// paths, and the form of an address that goes out in a request.
#pragma once

#include <string>
#include <string_view>

namespace zelora::html {

class Address {
 public:
  // The absolute address the control navigates to for what it was given: a URL as it stands (its scheme in
  // lower case), a plain path as a file: address (relative paths against the window layer's current
  // directory, the program folder). Empty for an empty text.
  static std::u16string Normalize(std::u16string_view raw);
  // The scheme in lower case without ':' (empty when there is none).
  static std::u16string Scheme(std::u16string_view url);
  static std::u16string WithoutFragment(std::u16string_view url);
  // The system path (UTF-8) of a file: address; false when it names no local file.
  static bool PathOfFileUrl(std::u16string_view url, std::string* path);
  static std::u16string FileUrlOfPath(std::string_view absolutePath);
  // The address as bytes for a request line: UTF-8, with blanks, controls and non-ASCII characters
  // percent-encoded.
  static std::string ForRequest(std::u16string_view url);
  static std::string PercentDecode(std::string_view text);
};

}  // namespace zelora::html
