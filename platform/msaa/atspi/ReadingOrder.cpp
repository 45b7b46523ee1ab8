// The reading order of a container's children.
#include "ReadingOrder.h"

#include <algorithm>
#include <numeric>

namespace zelora::msaa::atspi {
namespace {

// Toolkits place what they do not show at the smallest coordinates there are.
constexpr LONG kFarOff = -1000000;

bool IsPlaced(const RECT& r) {
  return r.right > r.left && r.bottom > r.top && r.left > kFarOff && r.top > kFarOff;
}

}  // namespace

std::vector<std::size_t> ReadingOrder(const std::vector<RECT>& rects) {
  std::vector<std::size_t> order(rects.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  if (rects.size() > kMaxPlacedChildren) return order;
  std::vector<std::size_t> placed, unplaced;
  for (std::size_t i : order) (IsPlaced(rects[i]) ? placed : unplaced).push_back(i);
  std::stable_sort(placed.begin(), placed.end(),
                   [&](std::size_t a, std::size_t b) { return rects[a].top < rects[b].top; });
  order.clear();
  for (std::size_t first = 0; first < placed.size();) {
    const RECT& lead = rects[placed[first]];
    const LONG middle = lead.top + (lead.bottom - lead.top) / 2;
    std::size_t end = first + 1;
    while (end < placed.size() && rects[placed[end]].top < middle) ++end;
    std::vector<std::size_t> row(placed.begin() + static_cast<std::ptrdiff_t>(first),
                                 placed.begin() + static_cast<std::ptrdiff_t>(end));
    std::stable_sort(row.begin(), row.end(), [&](std::size_t a, std::size_t b) {
      return rects[a].left != rects[b].left ? rects[a].left < rects[b].left : a < b;
    });
    order.insert(order.end(), row.begin(), row.end());
    first = end;
  }
  order.insert(order.end(), unplaced.begin(), unplaced.end());
  return order;
}

}  // namespace zelora::msaa::atspi
