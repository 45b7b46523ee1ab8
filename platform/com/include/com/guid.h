// GUIDs: interface, class and library identifiers.
//
// - The text form is the braced, upper-case one: "{01234567-89AB-CDEF-0123-456789ABCDEF}". Parsing accepts it
//   with or without braces and in either case, and nothing else (no blanks, no missing digits).
// - Defining a GUID in a header: ZELORA_DEFINE_GUID(name, "01234567-89ab-cdef-0123-456789abcdef") or the
//   numeric DEFINE_GUID(name, l, w1, w2, b1 ... b8). Both give an inline constexpr GUID, one per program.
// - Binding an interface type to its identifier and its parent interface, in the namespace of the interface,
//   right after its definition: ZELORA_INTERFACE_ID(IFoo, IDispatch, IID_IFoo). IidOf<IFoo>() (or
//   __uuidof(IFoo)) then gives IID_IFoo, and the object helpers of com/object.h answer QueryInterface for IFoo
//   and each of its declared parents. An interface without that line has no identifier: using IidOf on it does
//   not compile, so a derived interface never silently answers with the identifier of its base.
#pragma once

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "com/base.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef GUID CATID;
typedef GUID* LPGUID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
typedef CATID* LPCATID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
typedef const CATID& REFCATID;

static_assert(sizeof(GUID) == 16, "a GUID is 16 bytes without padding");
// Interface lookups compare identifiers all the time: at run time the 16 bytes are compared as two words.
constexpr bool operator==(const GUID& a, const GUID& b) {
  if (!std::is_constant_evaluated()) {
    uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, &a, 8);
    std::memcpy(&a1, reinterpret_cast<const char*>(&a) + 8, 8);
    std::memcpy(&b0, &b, 8);
    std::memcpy(&b1, reinterpret_cast<const char*>(&b) + 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
constexpr bool operator<(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
  if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
  if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return a.Data4[i] < b.Data4[i];
  return false;
}
inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

template <>
struct std::hash<GUID> {
  size_t operator()(const GUID& g) const noexcept {
    uint64_t lo = 0, hi = 0;
    std::memcpy(&lo, &g, 8);
    std::memcpy(&hi, reinterpret_cast<const char*>(&g) + 8, 8);
    return static_cast<size_t>(lo * 0x9E3779B97F4A7C15ull ^ hi);
  }
};

namespace zelora::com {

namespace [[gnu::visibility("hidden")]] detail {
constexpr int HexDigit(char16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
template <class Char>
constexpr std::optional<GUID> ParseGuid(std::basic_string_view<Char> s) {
  if (s.size() == 38) {
    if (s.front() != '{' || s.back() != '}') return std::nullopt;
    s = s.substr(1, 36);
  }
  if (s.size() != 36) return std::nullopt;
  uint8_t bytes[16] = {};
  int n = 0;
  for (size_t i = 0; i < 36; ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (s[i] != '-') return std::nullopt;
      continue;
    }
    int hi = HexDigit(s[i]), lo = i + 1 < 36 ? HexDigit(s[i + 1]) : -1;
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[n++] = static_cast<uint8_t>(hi * 16 + lo);
    ++i;
  }
  if (n != 16) return std::nullopt;
  GUID g{};
  g.Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
  g.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  g.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) g.Data4[i] = bytes[8 + i];
  return g;
}
}  // namespace detail

// Parses "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (braces optional, either case).
constexpr std::optional<GUID> ParseGuid(std::string_view text) { return detail::ParseGuid(text); }
constexpr std::optional<GUID> ParseGuid(std::u16string_view text) { return detail::ParseGuid(text); }

// A GUID from a literal, checked when compiling: a malformed literal does not compile.
consteval GUID MakeGuid(std::string_view text) {
  auto g = detail::ParseGuid(text);
  if (!g) throw "malformed GUID literal";
  return *g;
}

// The braced upper-case text form.
std::string GuidToString(const GUID& guid);
std::u16string GuidToWide(const GUID& guid);

// Interface identifiers bound to interface types (see the header comment).
template <class T>
struct IidTag {
  using type = T;
};
template <class T>
constexpr const GUID& IidOf() {
  return ZeloraIidOf(IidTag<T>{});
}
template <class T>
using ParentInterface = typename decltype(ZeloraParentOf(IidTag<T>{}))::type;

}  // namespace zelora::com

#define ZELORA_DEFINE_GUID(name, text) inline constexpr GUID name = ::zelora::com::MakeGuid(text)
#ifndef DEFINE_GUID
#define DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  inline constexpr GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}
#endif

// Binds interface Itf to its identifier and its parent interface (IUnknown's parent is void).
#define ZELORA_INTERFACE_ID(Itf, Parent, iid)                                                                 \
  static_assert(std::is_void_v<Parent> || std::is_base_of_v<Parent, Itf>, #Itf " must derive from " #Parent); \
  constexpr const GUID& ZeloraIidOf(::zelora::com::IidTag<Itf>) { return iid; }                               \
  [[maybe_unused]] constexpr ::zelora::com::IidTag<Parent> ZeloraParentOf(::zelora::com::IidTag<Itf>) {       \
    return {};                                                                                                \
  }                                                                                                           \
  static_assert(true, "")

#define __uuidof(T) (::zelora::com::IidOf<T>())

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_NULL = GUID_NULL;
inline constexpr CLSID CLSID_NULL = GUID_NULL;
#define REFIID_NULL IID_NULL

// The platform functions on GUID text. StringFromGUID2 writes the braced form and a terminator and returns
// the number of characters written including the terminator (39), or 0 when cchMax is too small.
// CLSIDFromString accepts a GUID or a registered ProgID (CO_E_CLASSSTRING when it is neither);
// IIDFromString only a GUID (E_INVALIDARG). StringFromCLSID/StringFromIID return task memory.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int cchMax);
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* result);
HRESULT StringFromIID(REFIID iid, LPOLESTR* result);
HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid);
HRESULT IIDFromString(LPCOLESTR text, LPIID iid);

ZELORA_API_END
