// The reading tables and the message templates file, over table fixtures in code pages 932 and 1252: lookups
// (the symbol table first, later lines replacing earlier ones, escapes, comments, over-long keys), the
// descriptions with their resource strings and the template of "Messages.TBL", spelling with class names, and
// templates filled without a printf-style formatter.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "MessageTemplates.h"
#include "ReadingTables.h"
#include "testsupport/Support.h"
#include "win/text.h"

namespace {

// UTF-8 text of the test source in a code page.
std::string Cp(UINT codePage, const std::string& utf8) {
  std::u16string wide(utf8.size() + 1, u'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                    static_cast<int>(wide.size()));
  std::string out(static_cast<std::size_t>(n) * 2 + 1, '\0');
  const int m = WideCharToMultiByte(codePage, 0, wide.data(), n, out.data(), static_cast<int>(out.size()), nullptr,
                                    nullptr);
  out.resize(static_cast<std::size_t>(m));
  return out;
}
std::string J(const std::string& utf8) { return Cp(932, utf8); }
std::string W(const std::string& utf8) { return Cp(1252, utf8); }

std::string FakeFormat(UINT id, const std::string& a, const std::string& b) {
  return std::to_string(id) + "(" + a + "|" + b + ")";
}

// Tables of one fixture folder, read in the given code page and language.
struct Loaded {
  CMessageTemplates templates;
  CReadingTables tables;
  Loaded(const std::string& folder, UINT codePage, LANGID language = 0x411) : tables(codePage, language) {
    templates.SetPath(zelora::test::Fixture("tov/" + folder + "/Messages.TBL"));
    tables.SetMessageTemplates(&templates);
    tables.SetStringFormatter(FakeFormat);
    tables.LoadReadingTables(zelora::test::Fixture("tov/" + folder));
  }
};

TEST(ReadingTables, LookupsFollowTheTableFilesRules) {
  Loaded j("cp932", 932);
  struct Case {
    std::string character, reading;
  } cases[] = {
      {J("日"), J("記号の日")},              // in both files: the symbol table wins
      {J("月"), J("がつ")},                  // a later line replaces an earlier one
      {J("火"), J("ひ")},                    // the first non-empty field
      {J("木"), J("木")},                    // an entry with every field empty
      {J("あ"), J("あ")},                    // \x82A0: two bytes, lead byte first
      {"A", J("エー")},                      // \x41: one byte
      {",", J("コンマ")},                    // escapes enter the field separators
      {"\t", J("タブ")},
      {J("記"), J("記")},                    // a commented line
      {"a/*b", J("途中の印")},               // "/*" inside a line is part of it
      {"0123456789abcdefghij", "0123456789abcdefghij"},  // a key of 20 bytes skips its line
      {"0123456789abcdefghi", J("十九バイト")},
      {J("！"), J("びっくり")},              // symbol lines split by runs of CR, LF and Ctrl-Z
      {"x", "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(j.tables.ReadCharKey(c.character), c.reading) << c.character;
  EXPECT_EQ(j.tables.ReadChar(J("月日")), J("がつ"));  // the first character of a text

  EXPECT_TRUE(j.tables.HasCharReading(J("x日")));
  EXPECT_FALSE(j.tables.HasCharReading(J("木x")));
  EXPECT_FALSE(j.tables.HasCharReading(""));
  EXPECT_EQ(j.tables.ReadCharByChar(J("日\r\nA\r\n")), J("記号の日\r\nエー\r\n"));
  EXPECT_EQ(j.tables.ReadCharByChar("\r\n"), "\r\n");

  Loaded w("cp1252", 1252);
  EXPECT_EQ(w.tables.ReadCharKey(W("é")), "e with an accent");
  EXPECT_EQ(w.tables.ReadCharKey(W("ß")), "sharp s");
  EXPECT_EQ(w.tables.ReadCharKey(W("€")), "euro sign");
  // The same bytes are one double-byte character in 932 and two characters in 1252.
  EXPECT_EQ(w.tables.ReadCharByChar("\xE9\x41"), "e with an accent\r\nA\r\n");
  EXPECT_EQ(j.tables.ReadCharByChar("\xE9\x41"), "\xE9\x41\r\n");
}

TEST(ReadingTables, DescriptionsJoinReadingsAndDescriptions) {
  Loaded j("cp932", 932);
  Loaded w("cp1252", 1252);
  struct Case {
    CReadingTables* tables;
    std::string text;
    bool readingsOnly, combine;
    int field;
    std::string expected;
  } cases[] = {
      {&j.tables, J("表"), false, true, 3, J("55(表現のヒョウ|56(ひょう|おもて))")},
      {&j.tables, J("表"), false, false, 3, J("55(表現のヒョウ|ひょう)")},
      {&j.tables, J("表"), true, true, 3, J("56(ひょう|おもて)")},
      {&j.tables, J("月"), false, true, 4, J("55(暦の月|がつ)")},
      {&j.tables, J("月曜"), false, true, 0, J("55(暦の月、または月曜日のゲツ|がつ)")},  // %2 before %1
      {&j.tables, J("水"), false, true, 4, J("55(水曜日のスイ|すい)")},   // field 4 empty: field 3
      {&j.tables, J("火"), false, true, 0, J("ひ")},                      // field 4 alone is not used
      {&j.tables, J("木"), true, true, 3, J("木")},
      {&j.tables, J("木"), false, true, 3, ""},
      {&j.tables, "x", false, true, 3, "x"},
      {&w.tables, W("ß"), false, true, 0, W("55(German letter|56(sharp s|eszett))")},
      {&w.tables, W("é"), false, true, 3, "e with an accent"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.tables->DescribeChar(c.text, c.readingsOnly, c.combine, c.field), c.expected)
        << c.text << " " << c.readingsOnly << c.combine << c.field;
  }
}

TEST(ReadingTables, SpellingNamesEachClassWhenItChanges) {
  Loaded j("cp932", 932);
  Loaded korean("cp932", 932, 0x412);
  Loaded w("cp1252", 1252);
  // "CharSet" has keys 0, 1 and 3: key 2 is missing, so 3 is no class.
  EXPECT_EQ(j.tables.CharClassOf(J("い")), 0);
  EXPECT_EQ(j.tables.CharClassOf(J("ソ")), 1);
  EXPECT_EQ(j.tables.CharClassOf(J("日")), -1);
  // The second byte of ソ (0x83 0x5C) is the backslash; the backslash itself belongs to no class.
  EXPECT_EQ(j.tables.CharClassOf("\\"), -1);

  EXPECT_EQ(j.tables.SpellWithClassNames(J("あい")), J("ひらがな\r\nあ\r\nい\r\n"));
  EXPECT_EQ(j.tables.SpellWithClassNames(J("あア表")),
            J("ひらがな\r\nあ\r\nカタカナ\r\nア\r\n55(表現のヒョウ|ひょう)\r\n"));
  EXPECT_EQ(korean.tables.SpellWithClassNames(J("ア表")), J("カタカナ\r\nア\r\nひょう\r\n"));
  EXPECT_EQ(w.tables.SpellWithClassNames(W("éèa")), W("Accented\r\ne with an accent\r\nè\r\na\r\n"));
}

TEST(ReadingTables, TheShippedTablesNameBlanksPunctuationAndLetters) {
  // The tables and templates laid out beside the program, in the western code page.
  CMessageTemplates templates;
  templates.SetPath(zelora::test::ProgramDir() + "/tov/Messages.TBL");
  CReadingTables tables(1252, 0x409);
  tables.SetMessageTemplates(&templates);
  tables.SetStringFormatter(FakeFormat);
  tables.LoadReadingTables(zelora::test::ProgramDir() + "/tov/");
  struct Case {
    std::string character, reading;
  } cases[] = {
      {" ", "space"}, {"\t", "tab"}, {",", "comma"}, {".", "period"}, {"/", "slash"}, {"\\", "backslash"},
      {"?", "question mark"}, {W("€"), "euro"}, {W("©"), "copyright"}, {"a", "a"}, {"Q", "capital q"},
      {"7", "seven"},
  };
  for (const Case& c : cases) EXPECT_EQ(tables.ReadChar(c.character), c.reading) << c.character;
  EXPECT_EQ(tables.ReadCharByChar("\r\n"), "new line");
  EXPECT_EQ(tables.ReadCharByChar("a, b"), "a\r\ncomma\r\nspace\r\nb\r\n");
  EXPECT_EQ(tables.DescribeChar("b", false, true, 3), "55(bravo|b)");
  EXPECT_EQ(tables.DescribeChar("B", false, true, 4), "55(capital bravo|capital b)");
  EXPECT_EQ(tables.DescribeChar(";", false, true, 0), "55(semicolon mark or dot over comma|semicolon)");
}

TEST(ReadingTables, MissingFilesLeaveEverythingAsItIs) {
  const std::string empty = zelora::test::TempDir("empty");
  CMessageTemplates templates;
  templates.SetPath(empty + "/Messages.TBL");
  CReadingTables tables(932);
  tables.SetMessageTemplates(&templates);
  tables.SetStringFormatter(FakeFormat);
  tables.LoadReadingTables(empty);
  EXPECT_EQ(tables.ReadChar(J("日")), J("日"));
  EXPECT_EQ(tables.SpellWithClassNames("ab"), "a\r\nb\r\n");
  EXPECT_EQ(templates.FormatTableMessage("MSG_A_OR_B", {"a", "b"}), "Error: No String Data found for MSG_A_OR_B.");
  EXPECT_EQ(templates.ReadValue("TextToSpeech", "Language", 1024), "");
  // Tables are read once: a second folder changes nothing.
  tables.LoadReadingTables(zelora::test::Fixture("tov/cp932"));
  EXPECT_EQ(tables.ReadChar(J("日")), J("日"));
}

TEST(MessageTemplates, TemplatesFillOnlyTheirOwnPlaceholders) {
  struct Case {
    const char* value;
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {"%1 or %2", {"a", "b"}, "a or b"},
      {"%2 before %1", {"a", "b"}, "b before a"},
      {"%1%1", {"a"}, "aa"},
      {"no placeholders, 100%%", {"a"}, "no placeholders, 100%%"},  // unchanged when nothing is filled
      {"%1 is 100%%", {"a"}, "a is 100%"},
      {"plain", {}, "plain"},
      // What a printf-style formatter would read further writes nothing.
      {"%1 and %3", {"a", "b"}, "a and "},
      {"%1 %d%x%p", {"a"}, "a "},
      {"%1%n", {"a"}, "a"},
      {"%s %1", {"a"}, "a "},
      {"%9 %1", {"a"}, " a"},
      {"%1 ends in %", {"a"}, "a ends in "},
      {"%1%2%3%4%5%6%7%8%1", {"1", "2", "3", "4", "5", "6", "7", "8"}, "12345678"},  // the ninth stays
  };
  const std::string path = zelora::test::TempDir("templates") + "/Messages.TBL";
  {
    std::ofstream out(path, std::ios::binary);
    out << "[messages]\r\n";
    for (std::size_t i = 0; i < std::size(cases); ++i) out << "T" << i << "=" << cases[i].value << "\r\n";
    out << "[CharSet]\r\n0=Digits,0123\r\n1=Nameless\r\n2=\r\n3=Late,x\r\n[TextToSpeech]\r\nLanguage=dk\r\n";
  }
  CMessageTemplates templates;
  templates.SetPath(path);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string key = "T" + std::to_string(i);
    EXPECT_EQ(templates.FormatTableMessage(key.c_str(), cases[i].args), cases[i].expected) << cases[i].value;
  }
  EXPECT_EQ(templates.FormatTableMessage("Missing", {}), "Error: No String Data found for Missing.");
  EXPECT_EQ(templates.ReadValue("TextToSpeech", "Language", 1024), "dk");

  std::vector<std::string> names{"stale"}, characters{"stale"};
  templates.LoadCharSetClasses(&names, &characters);
  EXPECT_EQ(names, (std::vector<std::string>{"Digits", "Nameless"}));  // an empty key 2 ends the list
  EXPECT_EQ(characters, (std::vector<std::string>{"0123", ""}));
}

}  // namespace
