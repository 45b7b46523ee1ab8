// The short list a climb up the tree gathers and a position's ancestors are kept in: its items in order whether
// they stay in place or spill into the heap, owning items (references) kept whole through the spill, and copies
// and pops that cross the spill either way.
#include <gtest/gtest.h>

#include <initializer_list>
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

// A list of 0..count-1, built by pushes.
template <size_t N>
CInlineList<int, N> Counted(int count) {
  CInlineList<int, N> list;
  for (int i = 0; i < count; ++i) list.PushBack(i);
  return list;
}

template <size_t N>
void ExpectCounted(const CInlineList<int, N>& list, int count) {
  ASSERT_EQ(list.Size(), static_cast<size_t>(count));
  EXPECT_EQ(list.Empty(), count == 0);
  for (int i = 0; i < count; ++i) EXPECT_EQ(list[static_cast<size_t>(i)], i);
  if (count > 0) {
    EXPECT_EQ(list.Back(), count - 1);
  }
}

template <size_t N>
void CopiesAndPops(std::initializer_list<int> sizes) {
  for (int from : sizes) {
    for (int onto : sizes) {
      SCOPED_TRACE(testing::Message() << N << ": " << from << " onto " << onto);
      CInlineList<int, N> copy = Counted<N>(onto);
      copy = Counted<N>(from);
      ExpectCounted(copy, from);
      const CInlineList<int, N> made(copy);
      ExpectCounted(made, from);
      // Popping down past the spill and growing again keeps the order; a pop of an empty list does nothing.
      for (int i = 0; i <= from; ++i) copy.PopBack();
      ExpectCounted(copy, 0);
      for (int i = 0; i < onto; ++i) copy.PushBack(i);
      ExpectCounted(copy, onto);
      if (onto > 2) {
        copy.PopBack();
        copy.PopBack();
        copy.PushBack(onto - 2);
        ExpectCounted(copy, onto - 1);
      }
      copy.Clear();
      ExpectCounted(copy, 0);
      copy.PushBack(0);
      ExpectCounted(copy, 1);
    }
  }
}

TEST(InlineListTest, CopiesAndPopsAcrossTheSpill) {
  CopiesAndPops<4>({0, 3, 4, 5, 9});
  // A place a whole number of blocks long: its plain items are copied a block at a time.
  CopiesAndPops<16>({0, 3, 8, 9, 15, 16, 17, 40});
}

}  // namespace
