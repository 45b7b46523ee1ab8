#include "browser/reader/AddressCredentials.h"

namespace zelora::reader {

namespace {

// The place of the '@' that ends the user part of an address, and where that part starts; npos when it has none.
size_t UserInfoEnd(const std::string& s, size_t* start) {
  const size_t scheme = s.find("://");
  if (scheme == std::string::npos || scheme == 0 ||
      s.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.") < scheme) {
    return std::string::npos;  // no scheme of its own: "://" only further on, in a script's text or a query
  }
  *start = scheme + 3;
  size_t end = s.find_first_of("/\\?#", *start);
  if (end == std::string::npos) end = s.size();
  const size_t at = end > *start ? s.rfind('@', end - 1) : std::string::npos;
  return at == std::string::npos || at < *start ? std::string::npos : at;
}

}  // namespace

std::string AddressWithoutPassword(const std::string& address) {
  size_t start = 0;
  const size_t at = UserInfoEnd(address, &start);
  if (at == std::string::npos) return address;
  const size_t colon = address.find(':', start);
  if (colon == std::string::npos || colon > at) return address;
  std::string s = address;
  s.erase(colon, at - colon);
  return s;
}

std::string AddressWithoutUserInfo(const std::string& address) {
  size_t start = 0;
  const size_t at = UserInfoEnd(address, &start);
  if (at == std::string::npos) return address;
  std::string s = address;
  s.erase(start, at + 1 - start);
  return s;
}

}  // namespace zelora::reader
