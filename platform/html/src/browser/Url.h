// Addresses: splitting into parts and resolving a reference against a base (RFC 3986, with the browser's
// leniencies: blanks around the reference and tabs and line breaks inside it are dropped, '\' counts as '/'
// in http, https, ftp and file addresses, the scheme is compared and given in lower case).
#pragma once

#include <string>
#include <string_view>

namespace zelora::html {

class Url {
 public:
  struct Parts {
    std::u16string scheme;     // lower case, without ':'
    bool hasAuthority = false;
    std::u16string authority;  // userinfo@host:port
    std::u16string host;       // host:port
    std::u16string hostname;
    std::u16string port;
    std::u16string path;
    bool hasQuery = false;
    std::u16string query;      // without '?'
    bool hasFragment = false;
    std::u16string fragment;   // without '#'
  };

  static Parts Split(std::u16string_view url);
  static std::u16string Join(const Parts& p);
  // The absolute address of ref against base (ref unchanged when it cannot be resolved).
  static std::u16string Resolve(std::u16string_view base, std::u16string_view ref);
  // "#fragment" of an address, or empty when it has none or an empty one.
  static std::u16string Hash(std::u16string_view url);
  // The address as it is shown (titles, status texts): without a user name and password before its host.
  static std::u16string WithoutUserInfo(std::u16string_view url);
};

}  // namespace zelora::html
