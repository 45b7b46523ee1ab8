// The ordered, case-sensitive string map with its one cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dax/model/StringPtrMap.h"

namespace {

std::vector<std::u16string> KeysInOrder(CStringPtrMap& map) {
  std::vector<std::u16string> keys;
  for (bool on = map.MoveFirst(); on; on = map.MoveNext()) keys.emplace_back(map.GetKeyAt()->View());
  return keys;
}

TEST(StringPtrMapTest, KeysOrderByCodeUnitsAndMatchExactly) {
  CStringPtrMap map;
  for (const char16_t* k : {u"b", u"AB", u"a", u"A", u"\u00E9", u"B"}) map.SetAt(CDaxString(k), nullptr);
  EXPECT_EQ(KeysInOrder(map), (std::vector<std::u16string>{u"A", u"AB", u"B", u"a", u"b", u"\u00E9"}));
  // Long keys with a long beginning in common differ anywhere along it, by code unit and not by byte.
  CStringPtrMap site;
  for (const char16_t* k : {u"http://site/page#b", u"http://site/page\u0100", u"http://site/page", u"http://site/page#a",
                            u"http://site/pagE#z", u"http://site/page\u00FF", u"http://sitf"})
    site.SetAt(CDaxString(k), nullptr);
  EXPECT_EQ(KeysInOrder(site),
            (std::vector<std::u16string>{u"http://site/pagE#z", u"http://site/page", u"http://site/page#a",
                                         u"http://site/page#b", u"http://site/page\u00FF", u"http://site/page\u0100",
                                         u"http://sitf"}));
  void* found = nullptr;
  EXPECT_TRUE(site.Lookup(CDaxString(u"http://site/page#a"), found));
  EXPECT_FALSE(site.Lookup(CDaxString(u"http://site/page#c"), found));

  CStringPtrMap one;
  one.SetAt(CDaxString(u"A"), CStringPtrMap::NewValue(1));
  void* v = nullptr;
  EXPECT_FALSE(one.Lookup(CDaxString(u"a"), v));
  EXPECT_TRUE(one.Lookup(CDaxString(u"A"), v));
  EXPECT_EQ(*static_cast<int*>(v), 1);

  // A null key comes before every other key, the empty one included.
  map.SetAt(CDaxString(u""), nullptr);
  map.SetAt(CDaxString(static_cast<const WCHAR*>(nullptr)), nullptr);
  ASSERT_TRUE(map.MoveFirst());
  EXPECT_TRUE(map.GetKeyAt()->IsNull());
  ASSERT_TRUE(map.MoveNext());
  EXPECT_FALSE(map.GetKeyAt()->IsNull());
  EXPECT_EQ(map.GetKeyAt()->GetLength(), 0);
}

TEST(StringPtrMapTest, SetAtReplacesWithoutFreeingTheOldValue) {
  CStringPtrMap map;
  int* first = CStringPtrMap::NewValue(1);
  map.SetAt(CDaxString(u"k"), first);
  void** cell = map.SetAt(CDaxString(u"k"), CStringPtrMap::NewValue(2));
  EXPECT_EQ(map.GetCount(), 1);
  EXPECT_EQ(*static_cast<int*>(*cell), 2);
  EXPECT_EQ(*first, 1);  // still the caller's
  std::free(first);

  int* kept = CStringPtrMap::NewValue(3);
  map.SetAt(CDaxString(u"gone"), kept);
  map.RemoveKey(CDaxString(u"gone"));
  map.RemoveKey(CDaxString(u"never there"));
  EXPECT_EQ(map.GetCount(), 1);
  EXPECT_EQ(*kept, 3);
  std::free(kept);
}

TEST(StringPtrMapTest, CursorWalksBothWaysAndStopsAtTheEnds) {
  CStringPtrMap map;
  EXPECT_FALSE(map.MoveFirst());
  EXPECT_FALSE(map.MoveLast());
  EXPECT_EQ(map.GetKeyAt(), nullptr);
  EXPECT_EQ(map.GetValueAt(), nullptr);

  for (int i = 0; i < 3; ++i) map.SetAt(CDaxString(std::u16string(1, u'a' + i)), CStringPtrMap::NewValue(i));
  ASSERT_TRUE(map.MoveLast());
  EXPECT_EQ(map.GetKeyAt()->View(), u"c");
  EXPECT_FALSE(map.MoveNext());
  EXPECT_EQ(map.GetKeyAt(), nullptr);

  ASSERT_TRUE(map.MoveTo(CDaxString(u"b")));
  EXPECT_EQ(*static_cast<int*>(map.GetValueAt()), 1);
  EXPECT_FALSE(map.MoveTo(CDaxString(u"B")));
  EXPECT_EQ(map.GetKeyAt()->View(), u"b");  // a failed MoveTo leaves the cursor
  ASSERT_TRUE(map.MovePrev());
  EXPECT_EQ(map.GetKeyAt()->View(), u"a");
  EXPECT_FALSE(map.MovePrev());
  EXPECT_EQ(map.GetKeyAt(), nullptr);

  // Removing the entry under the cursor leaves the cursor on no entry rather than on freed memory.
  ASSERT_TRUE(map.MoveTo(CDaxString(u"c")));
  void* c = map.GetValueAt();
  map.RemoveKey(CDaxString(u"c"));
  std::free(c);
  EXPECT_EQ(map.GetKeyAt(), nullptr);
  EXPECT_FALSE(map.MoveNext());
}

TEST(StringPtrMapTest, RemoveAllFreesTheValues) {
  // The sanitizer build reports a leak or a mismatched release if the values are not freed as allocated.
  CStringPtrMap map;
  for (int i = 0; i < 100; ++i) map.SetAt(CDaxString(std::u16string(1, u'0' + i % 10) + std::u16string(1, u'a' + i / 10)), CStringPtrMap::NewValue(i));
  EXPECT_EQ(map.GetCount(), 100);
  map.MoveFirst();
  map.RemoveAll();
  EXPECT_EQ(map.GetCount(), 0);
  EXPECT_EQ(map.GetKeyAt(), nullptr);
  map.SetAt(CDaxString(u"again"), CStringPtrMap::NewValue(7));  // the destructor frees this one
}

}  // namespace
