// The short list a climb up the tree gathers: its items in order whether they stay in place or spill into
// the heap, and owning items (references) kept whole through the spill.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dax/model/InlineList.h"

namespace {

TEST(InlineListTest, KeepsItemsInOrderInPlaceAndPastTheSpill) {
  for (size_t count : {0u, 1u, 4u, 5u, 9u, 40u}) {
    SCOPED_TRACE(count);
    CInlineList<std::shared_ptr<size_t>, 4> list;
    std::vector<std::weak_ptr<size_t>> made;
    for (size_t i = 0; i < count; ++i) {
      auto item = std::make_shared<size_t>(i);
      made.push_back(item);
      list.PushBack(std::move(item));
    }
    ASSERT_EQ(list.Size(), count);
    size_t next = 0;
    for (const auto& item : list) {
      ASSERT_TRUE(item);
      EXPECT_EQ(*item, next++);
    }
    EXPECT_EQ(next, count);
    for (const auto& weak : made) EXPECT_FALSE(weak.expired());  // the list holds every item
  }
}

}  // namespace
