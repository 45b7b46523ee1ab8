// The children of the mirrored program's containers, in reading order.
#include "AtspiChildren.h"

#include <algorithm>

#include "AtspiObject.h"
#include "ReadingOrder.h"

namespace zelora::msaa::atspi {

AtspiChildren::~AtspiChildren() { Forget(); }

void AtspiChildren::Drop(Known& known) {
  for (AtspiAccessible* child : known.children) g_object_unref(child);
  known.children.clear();
}

void AtspiChildren::Forget() {
  for (auto& [parent, known] : known_) {
    Drop(known);
    g_object_unref(parent);
  }
  known_.clear();
}

const std::vector<AtspiAccessible*>& AtspiChildren::Of(AtspiAccessible* parent) {
  const gint64 now = g_get_monotonic_time();
  auto it = known_.find(parent);
  if (it != known_.end() && now - it->second.at < kKnownUs) return it->second.children;
  if (it == known_.end()) it = known_.emplace(static_cast<AtspiAccessible*>(g_object_ref(parent)), Known{}).first;
  Known& known = it->second;
  Drop(known);
  known.at = now;
  std::vector<AtspiAccessible*> given;
  const gint n = atspi_accessible_get_child_count(parent, nullptr);
  for (gint i = 0; i < n; ++i) {
    if (AtspiAccessible* child = atspi_accessible_get_child_at_index(parent, i, nullptr)) given.push_back(child);
  }
  if (given.size() > kMaxPlacedChildren) {
    known.children = std::move(given);
    return known.children;
  }
  std::vector<RECT> places;
  places.reserve(given.size());
  for (AtspiAccessible* child : given) places.push_back(ExtentsOf(child));
  for (std::size_t i : ReadingOrder(places)) known.children.push_back(given[i]);
  return known.children;
}

int AtspiChildren::IndexOf(AtspiAccessible* parent, AtspiAccessible* child) {
  for (int pass = 0; pass < 2; ++pass) {
    const std::vector<AtspiAccessible*>& children = Of(parent);
    auto it = std::find(children.begin(), children.end(), child);
    if (it != children.end()) return static_cast<int>(it - children.begin());
    known_[parent].at = 0;  // a child made since: ask again, once
  }
  return -1;
}

}  // namespace zelora::msaa::atspi
