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

AtspiChildren::Known& AtspiChildren::Of(AtspiAccessible* parent) {
  const gint64 now = g_get_monotonic_time();
  auto it = known_.find(parent);
  if (it != known_.end() && now - it->second.at < kKnownUs) return it->second;
  if (it == known_.end()) it = known_.emplace(static_cast<AtspiAccessible*>(g_object_ref(parent)), Known{}).first;
  Known& known = it->second;
  Drop(known);
  known.at = now;
  known.count = std::max(0, static_cast<int>(atspi_accessible_get_child_count(parent, nullptr)));
  if (static_cast<std::size_t>(known.count) > kMaxPlacedChildren) return known;
  std::vector<AtspiAccessible*> given;
  for (int i = 0; i < known.count; ++i) {
    if (AtspiAccessible* child = atspi_accessible_get_child_at_index(parent, i, nullptr)) given.push_back(child);
  }
  std::vector<RECT> places;
  places.reserve(given.size());
  for (AtspiAccessible* child : given) places.push_back(ExtentsOf(child));
  for (std::size_t i : ReadingOrder(places)) known.children.push_back(given[i]);
  known.count = static_cast<int>(known.children.size());
  return known;
}

int AtspiChildren::Count(AtspiAccessible* parent) { return Of(parent).count; }

AtspiAccessible* AtspiChildren::At(AtspiAccessible* parent, int index) {
  Known& known = Of(parent);
  if (index < 0 || index >= known.count) return nullptr;
  if (known.children.empty()) return atspi_accessible_get_child_at_index(parent, index, nullptr);
  return static_cast<AtspiAccessible*>(g_object_ref(known.children[static_cast<std::size_t>(index)]));
}

int AtspiChildren::IndexOf(AtspiAccessible* parent, AtspiAccessible* child) {
  for (int pass = 0; pass < 2; ++pass) {
    Known& known = Of(parent);
    if (known.children.empty() && known.count > 0) return atspi_accessible_get_index_in_parent(child, nullptr);
    auto it = std::find(known.children.begin(), known.children.end(), child);
    if (it != known.children.end()) return static_cast<int>(it - known.children.begin());
    known.at = 0;  // a child made since: ask again, once
  }
  return -1;
}

}  // namespace zelora::msaa::atspi
