// The component's string value: render bounds through append and substrings, search, trimming with the blank
// set, the two formatting operations with their typed argument lists, and the exception type.
#include <gtest/gtest.h>

#include <string>

#include "dax/model/DaxString.h"
#include "dax/model/DomException.h"

namespace {

CDaxString WithBounds(const char16_t* text, USHORT start, USHORT end) {
  CDaxString s(text);
  s.renderStart = start;
  s.renderEnd = end;
  return s;
}

void ExpectString(const CDaxString& s, std::u16string_view text, USHORT start, USHORT end) {
  EXPECT_EQ(s.View(), text);
  EXPECT_EQ(s.renderStart, start) << "render start of " << s.ToUtf8();
  EXPECT_EQ(s.renderEnd, end) << "render end of " << s.ToUtf8();
}

TEST(DaxStringTest, NullAndEmptyTextsReadAsEmpty) {
  CDaxString null(static_cast<const WCHAR*>(nullptr));
  EXPECT_TRUE(null.IsNull());
  EXPECT_EQ(null.GetLength(), 0);
  EXPECT_EQ(null.Find(u'a'), -1);
  EXPECT_EQ(null.ReverseFind(u'a'), -1);
  EXPECT_FALSE(null.HasText());
  EXPECT_STREQ(reinterpret_cast<const char*>(null.CStr()), "");

  CDaxString empty;
  EXPECT_FALSE(empty.IsNull());
  EXPECT_EQ(empty, null);
  EXPECT_EQ(empty.Find(u'a', 0), -1);

  null.renderStart = 1;
  null.renderEnd = 2;
  ExpectString(null.Left(0), u"", 1, 2);  // a count not below the length copies with the bounds
}

// Every way of reaching an empty text gives a valid empty BSTR (non-null, length 0, terminated) that the
// string may drop, copy and replace safely (the sanitizer build sees a bad free), and a null text stays null
// through copies and assignment while an empty one stays non-null.
TEST(DaxStringTest, EmptyTextsOfEveryOriginAreValidBstrs) {
  const CDaxString word(u"ab");
  const CDaxString null(static_cast<const WCHAR*>(nullptr));
  CDaxString deleted(u"ab"), trimmed(u" \n"), formatted(u"x"), appendedToNull = null, assigned(u"ab");
  deleted.Delete(0, 2);
  trimmed.TrimRight(CDaxString::kBlankSet);
  formatted.Format(u"%s", CDaxString());
  appendedToNull += CDaxString();
  assigned = CDaxString(u"");
  struct Case {
    const char* what;
    CDaxString text;
  } cases[] = {
      {"default", CDaxString()},
      {"empty literal", CDaxString(u"")},
      {"empty view", CDaxString(std::u16string_view())},
      {"left 0", word.Left(0)},
      {"mid past end", word.Mid(5)},
      {"deleted whole", deleted},
      {"trimmed whole", trimmed},
      {"formatted", formatted},
      {"empty + empty", CDaxString() + CDaxString()},
      {"null + empty literal", null + u""},
      {"null += empty", appendedToNull},
      {"assigned empty", assigned},
      {"from UTF-8", CDaxString::FromUtf8("")},
      {"taken-over empty BSTR", CDaxString(zelora::com::ComBstr(u""))},
      {"taken-over BSTR of one byte", CDaxString(zelora::com::ComBstr::Adopt(SysAllocStringByteLen("x", 1)))},
      {"null appended nothing", CDaxString(null).Append(u"")},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.text.IsNull());
    ASSERT_NE(c.text.GetBSTR(), nullptr);
    EXPECT_EQ(SysStringLen(c.text.GetBSTR()), 0u);
    EXPECT_EQ(c.text.GetBSTR()[0], u'\0');
    CDaxString copy(c.text), assignedCopy(u"cd");
    assignedCopy = c.text;
    EXPECT_FALSE(copy.IsNull());
    EXPECT_FALSE(assignedCopy.IsNull());
    BSTR own = c.text.AllocSysString();  // the caller's own, freed by the caller
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, c.text.GetBSTR());
    SysFreeString(own);
    c.text += word;
    EXPECT_EQ(c.text.View(), u"ab");
    c.text = CDaxString();
    EXPECT_EQ(c.text.GetLength(), 0);
  }
  CDaxString nullCopy(null), nullAssigned(u"ab");
  nullAssigned = null;
  EXPECT_TRUE(nullCopy.IsNull());
  EXPECT_TRUE(nullAssigned.IsNull());
  // A moved-from string may be read, assigned and dropped.
  CDaxString from(u"ab"), empty;
  CDaxString to(std::move(from)), emptyTo(std::move(empty));
  EXPECT_EQ(to.View(), u"ab");
  EXPECT_EQ(from.GetLength(), 0);  // NOLINT(bugprone-use-after-move)
  from = to;
  EXPECT_EQ(from.View(), u"ab");
}

TEST(DaxStringTest, CopiesAreIndependentAndKeepTheBounds) {
  CDaxString a = WithBounds(u"Home", 0, 4);
  CDaxString b = a;
  ExpectString(b, u"Home", 0, 4);
  EXPECT_NE(a.GetBSTR(), b.GetBSTR());
  b += CDaxString(u" page");
  EXPECT_EQ(a.View(), u"Home");
  CDaxString& self = a;
  a = self;  // assignment to itself changes nothing
  ExpectString(a, u"Home", 0, 4);
  CDaxString c;
  c = b;
  ExpectString(c, u"Home page", 0, 4);
}

TEST(DaxStringTest, AppendAddsTheEndBoundAndKeepsTheStart) {
  // The append rule itself: 'link ' (0/0) += 'Home' (0/4) gives 0/4.
  CDaxString link(u"link ");
  link += WithBounds(u"Home", 0, 4);
  ExpectString(link, u"link Home", 0, 4);

  // A renderer sets the start before appending the element's own text and the end after it.
  CDaxString r(u"link ");
  r.renderStart = static_cast<USHORT>(r.GetLength());
  CDaxString own(u"Home");
  r += own;
  r.renderEnd = static_cast<USHORT>(r.renderStart + own.GetLength());
  r += CDaxString(u" visited");  // a message (0/0) after the span changes nothing
  ExpectString(r, u"link Home visited", 5, 9);

  // Self-append reads the bounds before changing.
  CDaxString twice = WithBounds(u"ab", 1, 2);
  twice += twice;
  ExpectString(twice, u"abab", 1, 4);
}

TEST(DaxStringTest, AppendKeepsTheBoundsAndTakingOverABstrCopiesNothing) {
  CDaxString s = WithBounds(u"ab", 1, 2);
  s.Append(u"cd");
  ExpectString(s, u"abcd", 1, 2);
  s.Append(s.View());  // its own text
  ExpectString(s, u"abcdabcd", 1, 2);

  zelora::com::ComBstr text(std::u16string_view(u"a\0b", 3));  // an embedded null is kept
  const BSTR raw = text.Get();
  CDaxString taken(std::move(text));
  EXPECT_EQ(taken.GetBSTR(), raw);
  EXPECT_EQ(text.Get(), nullptr);
  ExpectString(taken, std::u16string_view(u"a\0b", 3), 0, 0);
  EXPECT_TRUE(CDaxString(zelora::com::ComBstr()).IsNull());
}

TEST(DaxStringTest, ConcatenationGivesZeroBounds) {
  CDaxString a = WithBounds(u"ab", 0, 2), b = WithBounds(u"cd", 1, 2);
  ExpectString(a + b, u"abcd", 0, 0);
  ExpectString(u"x" + b, u"xcd", 0, 0);
  ExpectString(a + u"\n", u"ab\n", 0, 0);
  ExpectString(static_cast<const WCHAR*>(nullptr) + b, u"cd", 0, 0);
}

TEST(DaxStringTest, FindAndReverseFind) {
  CDaxString banana(u"banana");
  EXPECT_EQ(banana.ReverseFind(u'a'), 5);
  EXPECT_EQ(banana.Find(u'a', 2), 3);
  EXPECT_EQ(banana.Find(u'b'), 0);
  EXPECT_EQ(banana.Find(u'b', 1), -1);
  EXPECT_EQ(banana.Find(u'a', 6), -1);
  EXPECT_EQ(banana.ReverseFind(u'z'), -1);
}

TEST(DaxStringTest, SubstringsKeepBoundsOnlyForWholeCopies) {
  const CDaxString s = WithBounds(u"abcdef", 2, 4);
  struct Case {
    const char* what;
    CDaxString result;
    std::u16string_view text;
    USHORT start, end;
  } cases[] = {
      {"Left shorter", s.Left(2), u"ab", 0, 0},
      {"Left equal", s.Left(6), u"abcdef", 2, 4},
      {"Left longer", s.Left(60), u"abcdef", 2, 4},
      {"Right shorter", s.Right(2), u"ef", 0, 0},
      {"Right equal", s.Right(6), u"abcdef", 2, 4},
      {"Right longer", s.Right(7), u"abcdef", 2, 4},
      {"Mid inside", s.Mid(1, 3), u"bcd", 0, 0},
      {"Mid clipped", s.Mid(4, 10), u"ef", 0, 0},
      {"Mid whole", s.Mid(0, 6), u"abcdef", 0, 0},
      {"Mid at end", s.Mid(6, 1), u"", 0, 0},
      {"Mid past end", s.Mid(9), u"", 0, 0},
      {"Mid to end", s.Mid(3), u"def", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectString(c.result, c.text, c.start, c.end);
  }
}

TEST(DaxStringTest, TrimmingWithTheBlankSet) {
  struct Case {
    const char16_t* text;
    bool right;
    std::u16string_view expected;
    USHORT start, end;
  } cases[] = {
      {u"abc \u00A0", true, u"abc", 0, 0},       // space and no-break space go, the bounds reset
      {u"abc", true, u"abc", 1, 3},              // nothing to trim: bounds stay
      {u"\t\r\n abc", false, u"abc", 0, 0},
      {u"abc\t", false, u"abc\t", 1, 3},
      {u" \u00A0\n", true, u"", 0, 0},           // blanks only
      {u" \u00A0\n", false, u"", 0, 0},
      {u"a\u2003", true, u"a\u2003", 1, 3},      // an em space is not in the set
  };
  for (const auto& c : cases) {
    CDaxString s = WithBounds(c.text, 1, 3);
    if (c.right)
      s.TrimRight(CDaxString::kBlankSet);
    else
      s.TrimLeft(CDaxString::kBlankSet);
    ExpectString(s, c.expected, c.start, c.end);
  }
  // An empty set or an empty string changes nothing.
  CDaxString s = WithBounds(u"abc ", 1, 2);
  s.TrimRight(u"");
  s.TrimRight(nullptr);
  ExpectString(s, u"abc ", 1, 2);
  // Another set, as the component trims '#' from anchors.
  CDaxString hash(u"##top");
  hash.TrimLeft(u"#");
  EXPECT_EQ(hash.View(), u"top");
}

TEST(DaxStringTest, HasTextFollowsTheBlankSet) {
  EXPECT_FALSE(CDaxString(u" \t\r\n\u00A0").HasText());
  EXPECT_TRUE(CDaxString(u" x ").HasText());
  EXPECT_TRUE(CDaxString(u"\u2003").HasText());
}

TEST(DaxStringTest, DeleteClipsAndKeepsTheBounds) {
  CDaxString s = WithBounds(u"name=map1", 2, 5);
  EXPECT_EQ(s.Delete(0, 5), 4);
  ExpectString(s, u"map1", 2, 5);
  EXPECT_EQ(s.Delete(2, 99), 2);
  EXPECT_EQ(s.View(), u"ma");
  EXPECT_EQ(s.Delete(9, 1), 2);  // outside: nothing changes
}

TEST(DaxStringTest, ToIntTakesEveryCharacterAsADigit) {
  int v = -7;
  CDaxString(u"6").ToInt(v);
  EXPECT_EQ(v, 6);
  CDaxString(u"1234").ToInt(v);
  EXPECT_EQ(v, 1234);
  CDaxString().ToInt(v);
  EXPECT_EQ(v, 0);
  CDaxString(u"1a").ToInt(v);  // no check: 'a' counts as 49
  EXPECT_EQ(v, 10 + ('a' - '0'));
  CDaxString(u"99999999999999").ToInt(v);  // wraps modulo 2^32, never traps
  EXPECT_EQ(v, static_cast<int>(99999999999999ull % (1ull << 32)));
  CDaxString(u"4294967295").ToInt(v);
  EXPECT_EQ(v, -1);
}

TEST(DaxStringTest, FormatWithSequentialPlaceholders) {
  CDaxString s;
  s.Format(u"%s of %d", CDaxString(u"row"), 3);
  EXPECT_EQ(s.View(), u"row of 3");
  s.Format(u"100%%");
  EXPECT_EQ(s.View(), u"100%");
  s.Format(u"%d", -2147483647 - 1);
  EXPECT_EQ(s.View(), u"-2147483648");
  s.Format(u"%x%");  // '%' and another character gives that character; a lone '%' at the end stands
  EXPECT_EQ(s.View(), u"x%");
  s.Format(nullptr);
  EXPECT_EQ(s.View(), u"");
}

// A format that the host replaced may ask for more than the caller passed: nothing unpassed is read.
TEST(DaxStringTest, PlaceholdersWithoutArgumentsProduceNothing) {
  CDaxString s;
  s.Format(u"[%s|%d|%s]", CDaxString(u"one"));
  EXPECT_EQ(s.View(), u"[one||]");
  s.Format(u"%d%d%d%s");
  EXPECT_EQ(s.View(), u"");
  s.FormatMessage(u"%3 after %1 and %2!d! and %s", CDaxString(u"a"));
  EXPECT_EQ(s.View(), u" after a and  and ");
  // An argument is written by its own kind, whatever the placeholder says.
  s.Format(u"%d items, %s", CDaxString(u"four"), 5);
  EXPECT_EQ(s.View(), u"four items, 5");
  s.FormatMessage(u"%1!d! / %2", CDaxString(u"x"), 7);
  EXPECT_EQ(s.View(), u"x / 7");
}

TEST(DaxStringTest, FormatKeepsAtMost1023Characters) {
  const std::u16string big(2000, u'x');
  CDaxString arg{std::u16string_view(big)};
  CDaxString s;
  s.Format(u"%s", arg);
  EXPECT_EQ(s.GetLength(), CDaxString::kFormatLimit);

  std::u16string literal(1030, u'y');
  s.Format(literal.c_str());
  EXPECT_EQ(s.GetLength(), 1023);

  std::u16string nearEnd(1020, u'z');
  nearEnd += u"%d";
  s.Format(nearEnd.c_str(), 123456);
  EXPECT_EQ(s.GetLength(), 1023);
  EXPECT_EQ(s.Right(3).View(), u"123");

  std::u16string exact(1023, u'w');
  s.Format(exact.c_str());
  EXPECT_EQ(s.GetLength(), 1023);

  // FormatMessage has no such limit.
  s.FormatMessage(u"%1%1", arg);
  EXPECT_EQ(s.GetLength(), 4000);
}

TEST(DaxStringTest, FormatMessageWithNumberedAndSequentialPlaceholders) {
  auto fm = [](const char16_t* f, auto... args) {
    CDaxString s;
    s.FormatMessage(f, args...);
    return s.ToWide();
  };
  const CDaxString a(u"a"), b(u"b");
  EXPECT_EQ(fm(u"%2 before %1", a, b), u"b before a");
  EXPECT_EQ(fm(u"%1!d! items", 4), u"4 items");
  EXPECT_EQ(fm(u"%1!d items", 4), u"4 items");
  EXPECT_EQ(fm(u"%1!d!! done", 4), u"4! done");
  EXPECT_EQ(fm(u"%s and %s", a, b), u"a and b");
  EXPECT_EQ(fm(u"%d-%s", 3, a), u"3-a");
  // A numbered placeholder advances the sequential position too.
  EXPECT_EQ(fm(u"%1 then %s", a, b), u"a then b");
  // '%' before anything else is dropped and the next character read normally.
  EXPECT_EQ(fm(u"50%% off"), u"50 off");
  EXPECT_EQ(fm(u"x%"), u"x");
  EXPECT_EQ(fm(u"%0x"), u"0x");
  EXPECT_EQ(fm(u"%12", a), u"");  // argument 12 was not passed
  EXPECT_EQ(fm(u"%99999999999999999999 z", a), u" z");
  EXPECT_EQ(fm(u""), u"");
  CDaxString s;
  s.FormatMessage(nullptr);
  EXPECT_EQ(s.View(), u"");
}

TEST(DaxStringTest, FormattingReplacesOnlyTheText) {
  CDaxString s = WithBounds(u"old", 1, 2);
  s.Format(u"%d", 42);
  ExpectString(s, u"42", 1, 2);
  s.FormatMessage(u"%1", CDaxString(u"new"));
  ExpectString(s, u"new", 1, 2);
}

TEST(DaxStringTest, ExceptionForms) {
  CDomException byCode(19);
  EXPECT_EQ(byCode.GetKind(), CDomException::kCode);
  EXPECT_EQ(byCode.GetCode(), 19);
  EXPECT_EQ(byCode.GetLine(), -1);
  EXPECT_EQ(byCode.GetLength(), 0);

  try {
    DAX_THROW_HERE();
  } catch (const CDomException& e) {
    EXPECT_EQ(e.GetKind(), CDomException::kFileAndLine);
    EXPECT_EQ(e.GetCode(), -1);
    EXPECT_GT(e.GetLine(), 0);
    EXPECT_NE(e.ToUtf8().find("DaxStringTest.cpp"), std::string::npos);
    CDomException copy(e);
    EXPECT_EQ(copy.GetLine(), e.GetLine());
    EXPECT_EQ(copy.View(), e.View());
  }
  // Destroyed correctly through the base.
  CDaxString* base = new CDomException("file.cpp", 12);
  delete base;
}

}  // namespace
