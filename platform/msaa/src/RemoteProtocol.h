// What crosses between a proxy and the process that owns the object: requests, object properties and
// results, as little-endian integers and UTF-16 texts.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "msaa/accessible.h"

namespace zelora::msaa {

enum class RemoteOp : uint8_t {
  kFromWindow = 1,   // object id of (window, OBJID_...)
  kProperties,       // properties of (object, child)
  kChildren,         // children with their properties
  kParent,
  kChild,
  kFocus,
  kSelection,
  kNavigate,
  kHitTest,
  kSelect,
  kDefaultAction,
  kSubtree,  // children with their properties, and theirs below them, depth first, as far as a budget allows
};

// A subtree answer stops adding lists past this many results or bytes.
constexpr uint32_t kSubtreeResults = 8192;
constexpr size_t kSubtreeBytes = 2u << 20;

// One text property as the owner's call answered it.
struct RemoteText {
  int32_t hr = S_FALSE;
  bool present = false;  // a non-null string came back
  std::u16string text;
};

// Everything a proxy answers without asking again.
struct RemoteProps {
  RemoteText name, value, description, shortcut, defaultAction, help;
  int32_t roleHr = E_FAIL;
  bool roleIsText = false;
  int32_t role = 0;
  std::u16string roleText;
  int32_t stateHr = E_FAIL;
  int32_t state = 0;
  int32_t locationHr = E_FAIL;
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t childCountHr = E_FAIL;
  int32_t childCount = 0;
  uint32_t hwnd = 0;
};

// A result that is an object, a simple element or nothing.
struct RemoteResult {
  enum Kind : uint8_t { kNone = 0, kChildId = 1, kObject = 2 } kind = kNone;
  int32_t hr = S_FALSE;
  int32_t childId = 0;
  uint32_t objectId = 0;  // kObject
  RemoteProps props;      // kObject: the object's own; kChildId: the element's
};

class Writer {
 public:
  std::vector<uint8_t> bytes;
  void U8(uint8_t v) { bytes.push_back(v); }
  void U32(uint32_t v) { Raw(&v, sizeof v); }
  void I32(int32_t v) { Raw(&v, sizeof v); }
  void Text(const std::u16string& s) {
    U32(static_cast<uint32_t>(s.size()));
    Raw(s.data(), s.size() * sizeof(char16_t));
  }
  void Props(const RemoteProps& p);
  void Result(const RemoteResult& r);

 private:
  void Raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
};

// Reads what a Writer wrote; any shortfall sets ok to false and gives zeros from then on.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool ok = true;
  uint8_t U8() {
    uint8_t v = 0;
    Raw(&v, sizeof v);
    return v;
  }
  uint32_t U32() {
    uint32_t v = 0;
    Raw(&v, sizeof v);
    return v;
  }
  int32_t I32() {
    int32_t v = 0;
    Raw(&v, sizeof v);
    return v;
  }
  std::u16string Text();
  RemoteProps Props();
  RemoteResult Result();
  bool AtEnd() const { return p_ == end_; }

 private:
  void Raw(void* out, size_t n) {
    if (!ok || static_cast<size_t>(end_ - p_) < n) {
      ok = false;
      return;
    }
    std::memcpy(out, p_, n);
    p_ += n;
  }
  const uint8_t* p_;
  const uint8_t* end_;
};

// Reads all properties of (acc, child) from the object itself. A protected object's value is never read.
RemoteProps CollectProps(IAccessible* acc, LONG child);

}  // namespace zelora::msaa
