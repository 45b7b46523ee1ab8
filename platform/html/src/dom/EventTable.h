// The page events the browser control raises: their names, DISPIDs and how they travel.
#pragma once

#include <string_view>

#include "com/com.h"

namespace zelora::html {

struct EventInfo {
  std::u16string_view type;  // "click"
  DISPID dispid;
  bool bubbles;              // page handlers of the ancestors run too
  bool element;              // raised on HTMLElementEvents
  bool document;             // raised on HTMLDocumentEvents (when it reaches the document)
  bool window;               // raised on HTMLWindowEvents
};

class EventTable {
 public:
  // The event of a type ("click") or a handler name ("onclick"), in any case; null when unknown.
  static const EventInfo* Find(std::u16string_view name);
};

}  // namespace zelora::html
