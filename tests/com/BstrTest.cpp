// BSTR allocation and lengths.
#include <gtest/gtest.h>

#include <cstring>

#include "com/bstr.h"

namespace {

TEST(Bstr, NullAndEmptyBothHaveLengthZero) {
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  BSTR empty = SysAllocString(u"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  EXPECT_EQ(empty[0], 0);
  SysFreeString(empty);
  SysFreeString(nullptr);
}

TEST(Bstr, LengthsComeFromThePrefixNotTheTerminator) {
  const char16_t text[] = {u'a', 0, u'b', u'c'};
  BSTR b = SysAllocStringLen(text, 4);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringLen(b), 4u);
  EXPECT_EQ(SysStringByteLen(b), 8u);
  EXPECT_EQ(b[4], 0);  // terminated after the counted characters
  uint32_t prefix;
  std::memcpy(&prefix, reinterpret_cast<char*>(b) - 4, 4);
  EXPECT_EQ(prefix, 8u);  // the platform's layout: a byte count just before the text
  SysFreeString(b);

  BSTR zeroed = SysAllocStringLen(nullptr, 3);
  ASSERT_NE(zeroed, nullptr);
  EXPECT_EQ(SysStringLen(zeroed), 3u);
  EXPECT_EQ(zeroed[0], 0);
  SysFreeString(zeroed);
}

TEST(Bstr, ByteLengthKeepsOddCounts) {
  BSTR b = SysAllocStringByteLen("abc", 3);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringByteLen(b), 3u);
  EXPECT_EQ(SysStringLen(b), 1u);
  EXPECT_EQ(std::memcmp(b, "abc\0\0", 5), 0);
  SysFreeString(b);
  EXPECT_EQ(SysAllocStringByteLen(nullptr, 0x80000000u), nullptr);  // beyond the limit: no allocation
}

TEST(Bstr, ReallocationMayReadFromTheOldString) {
  BSTR b = SysAllocString(u"hello world");
  ASSERT_TRUE(SysReAllocString(&b, b + 6));
  EXPECT_EQ(std::u16string(b), u"world");
  ASSERT_TRUE(SysReAllocStringLen(&b, b, 3));
  EXPECT_EQ(zelora::com::BstrView(b), u"wor");
  ASSERT_TRUE(SysReAllocString(&b, nullptr));
  EXPECT_EQ(b, nullptr);
  EXPECT_FALSE(SysReAllocString(nullptr, u"x"));
}

TEST(Bstr, Utf8Conversions) {
  BSTR b = zelora::com::AllocBstrUtf8("Fußgänger €");
  EXPECT_EQ(zelora::com::BstrView(b), u"Fußgänger €");
  EXPECT_EQ(zelora::com::BstrToUtf8(b), "Fußgänger €");
  SysFreeString(b);
  EXPECT_EQ(zelora::com::BstrToUtf8(nullptr), "");
}

}  // namespace
