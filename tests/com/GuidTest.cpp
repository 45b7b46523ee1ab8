// GUID text forms and interface identifiers.
#include <gtest/gtest.h>

#include <unordered_set>

#include "testsupport/TestInterfaces.h"

using namespace zelora::com;

namespace {

constexpr GUID kSample = MakeGuid("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
static_assert(kSample.Data1 == 0x0A1B2C3D && kSample.Data2 == 0x4E5F && kSample.Data3 == 0x6071);
static_assert(kSample.Data4[0] == 0x82 && kSample.Data4[7] == 0xF9);
static_assert(IidOf<IDispatch>() == IID_IDispatch);
static_assert(std::is_same_v<ParentInterface<ITestB2>, ITestB>);

TEST(Guid, ParsesOnlyWellFormedText) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", true},
      {"{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}", true},
      {"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", true},
      {"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", false},
      {"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", false},
      {"{0A1B2C3D-4E5F-6071-8293A-4B5C6D7E8F9}", false},
      {"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FG}", false},
      {"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F}", false},
      {"{ 0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F}", false},
      {"", false},
  };
  for (const auto& c : cases) {
    auto g = ParseGuid(std::string_view(c.text));
    EXPECT_EQ(g.has_value(), c.ok) << c.text;
    if (g) {
      EXPECT_EQ(*g, kSample) << c.text;
    }
  }
}

TEST(Guid, FormatsBracedUpperCaseAndRoundTrips) {
  EXPECT_EQ(GuidToString(kSample), "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  EXPECT_EQ(GuidToString(IID_IUnknown), "{00000000-0000-0000-C000-000000000046}");
  OLECHAR buf[39];
  EXPECT_EQ(StringFromGUID2(kSample, buf, 38), 0);
  ASSERT_EQ(StringFromGUID2(kSample, buf, 39), 39);
  EXPECT_EQ(std::u16string(buf), u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  CLSID back{};
  EXPECT_EQ(CLSIDFromString(buf, &back), S_OK);
  EXPECT_TRUE(IsEqualCLSID(back, kSample));
  LPOLESTR task = nullptr;
  ASSERT_EQ(StringFromIID(IID_IDispatch, &task), S_OK);
  EXPECT_EQ(std::u16string(task), u"{00020400-0000-0000-C000-000000000046}");
  CoTaskMemFree(task);
}

TEST(Guid, StringFunctionsRejectBadText) {
  IID iid = kSample;
  EXPECT_EQ(IIDFromString(u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F}", &iid), E_INVALIDARG);
  CLSID clsid = kSample;
  EXPECT_EQ(CLSIDFromString(u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F}", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromString(u"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(clsid, CLSID_NULL);
}

// Equality looks at all sixteen bytes, at run time as when compiling.
static_assert(MakeGuid("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9") != MakeGuid("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F8"));
TEST(Guid, EqualityComparesEveryByte) {
  for (size_t byte = 0; byte < sizeof(GUID); ++byte) {
    GUID other = kSample;
    reinterpret_cast<unsigned char*>(&other)[byte] ^= 0x10;
    EXPECT_FALSE(other == kSample) << "byte " << byte;
    EXPECT_FALSE(IsEqualIID(kSample, other)) << "byte " << byte;
  }
  GUID same = kSample;
  EXPECT_TRUE(same == kSample);
}

TEST(Guid, HashesAndOrdersDistinctIdentifiers) {
  std::unordered_set<GUID> set{IID_IUnknown, IID_IDispatch, IID_ITestA, IID_ITestB, IID_ITestB};
  EXPECT_EQ(set.size(), 4u);
  EXPECT_TRUE(IID_IUnknown < IID_IClassFactory);
  EXPECT_FALSE(IID_IClassFactory < IID_IUnknown);
  EXPECT_NE(IID_ITestA, IID_ITestB);
}

}  // namespace
