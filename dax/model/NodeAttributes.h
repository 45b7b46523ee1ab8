// CNodeAttributes: what a packet says about the node it was made from: the element class, seven presentation
// flags, the inline event handlers and the address of the enclosing link.
#pragma once

#include <cstdint>

#include "dax/model/DaxString.h"

class CNodeAttributes {
 public:
  enum Flag : uint8_t {
    kVisitedLink = 0x01,
    kLink = 0x02,
    kListItem = 0x04,
    kMetaText = 0x08,
    kHeader = 0x10,
    kItem = 0x20,
    kSearchResult = 0x40,
  };

  CNodeAttributes() = default;
  CNodeAttributes(const CNodeAttributes&) = default;
  CNodeAttributes& operator=(const CNodeAttributes&) = default;
  CNodeAttributes(CNodeAttributes&&) noexcept = default;
  CNodeAttributes& operator=(CNodeAttributes&&) noexcept = default;
  virtual ~CNodeAttributes() = default;

  bool Has(Flag f) const { return (flags & f) != 0; }
  void Set(Flag f, bool on) { flags = static_cast<uint8_t>(on ? (flags | f) : (flags & ~f)); }

  uint8_t eltClass = 0;  // ELTCLASS; 0 also means no tag decided it yet
  uint8_t flags = 0;
  long activateableEvents = 0;
  CDaxString linkHref;
};
