// CString: typed Format and FormatMessage (a missing or mismatched argument writes nothing), text in the
// process code page with double-byte characters kept whole, buffers, resources and BSTRs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "mfc/App.h"
#include "testsupport/Support.h"
#include "win/module.h"
#include "win/text.h"

TEST(String, FormatChecksEachArgumentAgainstItsConversion) {
  struct Case {
    const char* what;
    CString got;
    const char* want;
  };
  auto f = [](const char* fmt, auto... args) {
    CString s;
    s.Format(fmt, args...);
    return s;
  };
  const Case cases[] = {
      {"ints and text", f("%d items in %s", 3, "list"), "3 items in list"},
      {"width, padding, hex", f("[%5d|%-4s|%04X]", 42, "ab", 255u), "[   42|ab  |00FF]"},
      {"float", f("%.2f", 2.5), "2.50"},
      {"char", f("%c%c", 'o', 'k'), "ok"},
      {"unsigned from int", f("%u", 7), "7"},
      {"wide text", f("%S and %ls", u"wide", u"more"), "wide and more"},
      {"missing argument", f("a=%d b=%d", 1), "a=1 b="},
      {"text where a number is wanted", f("n=%d.", "seven"), "n=."},
      {"number where text is wanted", f("s=%s.", 12), "s=."},
      {"pointer wanted, int given", f("%p|", 5), "|"},
      {"percent", f("100%%"), "100%"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  CString s("x");
  s.AppendFormat(" %d", 2);
  EXPECT_EQ(s, "x 2");
}

TEST(String, FormatMessageInsertsByNumber) {
  CString s;
  s.FormatMessage("%2 before %1, %1!d! again; %3 missing", 5, "second");
  EXPECT_EQ(s, "second before , 5 again;  missing");  // %1 as text is a number: nothing
  s.FormatMessage("%1!s! and %2!04x!", "a", 26);
  EXPECT_EQ(s, "a and 001a");
}

TEST(String, EditingSearchingAndBuffers) {
  CString s("  Hello, World  ");
  s.Trim();
  EXPECT_EQ(s, "Hello, World");
  EXPECT_EQ(s.Find("World"), 7);
  EXPECT_EQ(s.ReverseFind('o'), 8);
  EXPECT_EQ(s.Left(5), "Hello");
  EXPECT_EQ(s.Mid(7), "World");
  EXPECT_EQ(s.Right(50), "Hello, World");
  EXPECT_EQ(s.Replace("l", "L"), 3);
  EXPECT_EQ(s, "HeLLo, WorLd");
  EXPECT_EQ(CString("abc").CompareNoCase("ABC"), 0);
  char* buf = s.GetBuffer(64);
  std::strcpy(buf, "short");
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 5);
  BSTR b = CString("text").AllocSysString();
  EXPECT_EQ(CString(b), "text");
  SysFreeString(b);
}

// Runs with the Japanese code page: double-byte characters whose trail byte looks like ASCII stay whole.
ZELORA_CHILD(dbcs) {
  if (GetACP() != 932) return 2;
  CString s("\x95\x5C" "a\x83\x61 ");  // a character with a backslash trail, 'a', one with an 'a' trail
  if (s.Find('\\') != -1 || s.ReverseFind('\\') != -1) return 3;
  s.MakeUpper();
  if (s != "\x95\x5C" "A\x83\x61 ") return 4;
  s.TrimRight();
  if (s.GetLength() != 5) return 5;
  CString t("\x95\x5C");
  t.TrimRight("\\");
  if (t.GetLength() != 2) return 6;
  if (CString("\x95\x5C" "b").Remove('\\') != 0) return 7;
  CString r("a\x95\x5C");
  r.MakeReverse();
  if (r != "\x95\x5C" "a") return 8;
  return 0;
}

TEST(String, DoubleByteCharactersStayWhole) {
  setenv("ZELORA_ACP", "932", 1);
  pid_t child = zelora::test::SpawnChild("dbcs");
  unsetenv("ZELORA_ACP");
  EXPECT_EQ(zelora::test::WaitChild(child), 0);
}

TEST(String, LoadStringFromTheResourceModule) {
  HINSTANCE res = reinterpret_cast<HINSTANCE>(LoadLibraryA(ZELORA_TEST_BUNDLES "/mfctestres.dll"));
  ASSERT_TRUE(res);
  AfxSetResourceHandle(res);
  CString s;
  EXPECT_TRUE(s.LoadString(852));
  EXPECT_EQ(s, "Shows or hides the text view");
  EXPECT_FALSE(s.LoadString(9999));
  EXPECT_TRUE(s.IsEmpty());
  AfxSetResourceHandle(nullptr);
}
