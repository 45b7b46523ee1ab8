// CWideString: construction, searching, substrings, buffers, typed formatting and resource strings.
#include <gtest/gtest.h>

#include "DllInstance.h"
#include "ResourceUtils.h"
#include "WideString.h"
#include "testsupport/Support.h"
#include "win/text.h"

namespace {

const char16_t* Id(unsigned n) { return reinterpret_cast<const char16_t*>(static_cast<std::uintptr_t>(n)); }

class WideStringTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CDllInstance::The().SetLibraryFolder(CWideString(zelora::win::Utf8ToWide(zelora::test::ProgramDir() + "/tov")));
  }
};

TEST_F(WideStringTest, SearchAndSubstrings) {
  CWideString s(u"C:\\dir\\file.txt");
  struct Case {
    int got, want;
  } cases[] = {
      {s.ReverseFind(u'\\'), 6},      {s.ReverseFind(u'#'), -1},         {CWideString(u"\\a").ReverseFind(u'\\'), 0},
      {CWideString().ReverseFind(u'x'), -1}, {s.Find(u"dir"), 3},      {s.Find(u"dir", 4), -1},
      {s.Find(u"x", 100), -1},        {s.ReverseFind(u'\\', 5), 2},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  CWideString abc(u"abc");
  EXPECT_EQ(abc.Right(5), u"abc");
  EXPECT_EQ(abc.Right(2), u"bc");
  EXPECT_EQ(abc.Left(10), u"abc");
  EXPECT_EQ(abc.Mid(1, 10), u"bc");
  EXPECT_EQ(abc.Mid(5, 1), u"");
  EXPECT_EQ(abc.Right(0), u"");
}

TEST_F(WideStringTest, AssignmentAppendAndCase) {
  CWideString s(u"Hello");
  s = s.c_str() + 1;  // a pointer into the string itself
  EXPECT_EQ(s, u"ello");
  s = static_cast<const char16_t*>(nullptr);
  EXPECT_TRUE(s.IsEmpty());
  s = "ansi";
  s += u'!';
  s += static_cast<const char*>(nullptr);
  s += CWideString(u" x");
  EXPECT_EQ(s, u"ansi! x");
  s.MakeUpper();
  EXPECT_EQ(s, u"ANSI! X");
  s.MakeLower();
  EXPECT_EQ(s, u"ansi! x");
  EXPECT_EQ(CWideString(u"a.b.c").GetLength(), 5);
  CWideString r(u"aXbXXc");
  EXPECT_EQ(r.Replace(u"X", u"--"), 3);
  EXPECT_EQ(r, u"a--b----c");
  EXPECT_EQ(r.Replace(u"", u"y"), 0);
}

TEST_F(WideStringTest, Buffers) {
  CWideString s(u"abc");
  char16_t* p = s.GetBuffer(10);
  p[1] = u'\0';
  s.ReleaseBuffer();
  EXPECT_EQ(s, u"a");
  EXPECT_EQ(s.GetBufferSetLength(-3), s.c_str());
  EXPECT_EQ(s.GetLength(), 0);
  s.GetBufferSetLength(2)[0] = u'z';
  EXPECT_EQ(s.GetLength(), 2);
}

TEST_F(WideStringTest, FormatTakesTypedArguments) {
  struct Case {
    CWideString got;
    const char16_t* want;
  };
  auto F = [](const char16_t* format, auto... args) {
    CWideString s;
    s.Format(format, args...);
    return s;
  };
  Case cases[] = {
      {F(u"%s has %d items", CWideString(u"list"), 3), u"list has 3 items"},
      {F(u"%d%%", -42), u"-42%"},
      {F(u"%s", 7), u""},                      // a number for a text writes nothing
      {F(u"%d", u"seven"), u""},               // a text for a number writes nothing
      {F(u"%s and %s", u"one"), u"one and "},  // a missing argument writes nothing
      {F(u"%x %u", 255, 7u), u"ff 7"},
      {F(u"%5.2s!", u"ab"), u"ab!"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST_F(WideStringTest, FormatIsCutAtItsLimit) {
  std::u16string big(50000, u'x');
  CWideString s;
  s.Format(u"%s", big);
  EXPECT_EQ(s.GetLength(), 43008);
  s.Format(u"ab%sc", std::u16string(43006, u'y'));
  EXPECT_EQ(s.GetLength(), 43008);
  EXPECT_EQ(s.Right(1), u"y");
}

TEST_F(WideStringTest, ResourceNumbersLoadFromTheLibraryBundle) {
  EXPECT_TRUE(CWideString(Id(0)).IsEmpty());
  EXPECT_EQ(CWideString(Id(91)), CResourceUtils::LoadString(91));
  EXPECT_FALSE(CWideString(Id(91)).IsEmpty());
  EXPECT_TRUE(CWideString(Id(65000)).IsEmpty());  // a string the bundle lacks
  CWideString s(u"kept");
  EXPECT_FALSE(s.LoadString(65000));
  EXPECT_EQ(s, u"kept");
  CWideString formatted = CResourceUtils::FormatString(91, CWideString(u"notepad"), CWideString(), CWideString());
  EXPECT_NE(formatted.Find(u"notepad"), -1);
  EXPECT_EQ(formatted.Find(u"%s"), -1);
}

}  // namespace
