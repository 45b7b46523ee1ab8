// The order in which a person reads what one container shows: row by row from the top, and along a row from
// the left. Toolkits list a container's children in the order they were made or packed (a GTK grid lists them
// backwards, a Qt form puts its labels last), which is not where they stand: a label read before the field it
// names is read where it is seen.
#pragma once

#include <cstddef>
#include <vector>

#include "win/user.h"

namespace zelora::msaa::atspi {

// Containers with more children than this keep the toolkit's order: placing them costs a call into the program
// for each child.
constexpr std::size_t kMaxPlacedChildren = 200;

// The positions of `rects` (screen rectangles of one container's children) in reading order. A rectangle lies in
// the row of the one above it when its top is above that one's middle. Children not on the screen (no area, or
// the far-off place a toolkit gives hidden ones) come last, in the order given.
std::vector<std::size_t> ReadingOrder(const std::vector<RECT>& rects);

}  // namespace zelora::msaa::atspi
