// The reading order the accessibility bridge gives a container's children: rows from the top, each from the
// left, whatever order the toolkit lists them in; what is not on the screen last.
#include <gtest/gtest.h>

#include <vector>

#include "ReadingOrder.h"

namespace {

using zelora::msaa::atspi::kMaxPlacedChildren;
using zelora::msaa::atspi::ReadingOrder;

RECT At(LONG x, LONG y, LONG w, LONG h) { return RECT{x, y, x + w, y + h}; }

TEST(ReadingOrder, RowsFromTheTopEachFromTheLeft) {
  const struct {
    const char* what;
    std::vector<RECT> rects;
    std::vector<size_t> order;
  } kCases[] = {
      // A GTK grid lists a form backwards: field and label of the last row first.
      {"grid listed backwards",
       {At(457, 380, 168, 34), At(406, 380, 30, 34), At(457, 340, 168, 34), At(406, 340, 37, 34)},
       {3, 2, 1, 0}},
      // A Qt form lists its labels after its fields.
      {"labels listed last", {At(501, 352, 66, 22), At(501, 380, 66, 23), At(456, 352, 39, 22), At(456, 380, 36, 23)},
       {2, 0, 3, 1}},
      // A label centred on a taller field stands in the field's row; a text below the field's middle does not.
      {"rows by the middle of their first", {At(110, 12, 100, 30), At(10, 18, 60, 17), At(10, 28, 60, 17)}, {1, 0, 2}},
      // Hidden children (no area, or the far-off place GTK gives them) come last, in the order given.
      {"hidden last",
       {At(-2147483647, -2147483647, 1, 1), At(0, 0, 0, 0), At(10, 50, 20, 20), At(10, 10, 20, 20)},
       {3, 2, 0, 1}},
      {"equal places keep their order", {At(5, 5, 10, 10), At(5, 5, 10, 10)}, {0, 1}},
  };
  for (const auto& c : kCases) EXPECT_EQ(ReadingOrder(c.rects), c.order) << c.what;
}

TEST(ReadingOrder, AContainerOfManyChildrenKeepsItsOwnOrder) {
  std::vector<RECT> rects;
  for (size_t i = 0; i <= kMaxPlacedChildren; ++i) rects.push_back(At(0, static_cast<LONG>(1000 - i), 10, 1));
  const std::vector<size_t> order = ReadingOrder(rects);
  ASSERT_EQ(order.size(), rects.size());
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);
}

}  // namespace
