// Arrays and lists: growing, inserting and removing, and indexes outside the array refused.
#include <gtest/gtest.h>

#include "mfc/Collections.h"

TEST(Collections, ArraysGrowShrinkAndRefuseIndexesOutside) {
  CStringArray a;
  a.Add("one");
  a.Add("three");
  a.InsertAt(1, "two");
  a.SetAtGrow(4, "five");
  ASSERT_EQ(a.GetSize(), 5);
  EXPECT_EQ(a[1], "two");
  EXPECT_TRUE(a[3].IsEmpty());
  a.RemoveAt(3);
  EXPECT_EQ(a.GetAt(3), "five");
  EXPECT_THROW(a.GetAt(4), std::out_of_range);
  EXPECT_THROW(a.RemoveAt(2, 5), std::out_of_range);
  EXPECT_THROW(a.SetAt(-1, "x"), std::out_of_range);
  CUIntArray n;
  n.SetSize(3);
  n[2] = 7;
  CUIntArray m;
  m.Add(1);
  EXPECT_EQ(m.Append(n), 1);
  EXPECT_EQ(m.GetSize(), 4);
  EXPECT_EQ(m[3], 7u);
}

TEST(Collections, ListsWalkByPosition) {
  CStringList l;
  l.AddTail("b");
  l.AddHead("a");
  POSITION c = l.AddTail("c");
  std::string walked;
  for (POSITION p = l.GetHeadPosition(); p;) walked += l.GetNext(p).GetString();
  EXPECT_EQ(walked, "abc");
  l.RemoveAt(l.Find("b"));
  EXPECT_EQ(l.GetAt(c), "c");
  EXPECT_EQ(l.RemoveHead(), "a");
  EXPECT_EQ(l.GetCount(), 1);
  EXPECT_EQ(l.Find("zz"), nullptr);
}
