// The reading program's texts in its own code page, UTF-8, beside the other programs' (1252 here): the text a
// hooked application reports reaches the speech whole, the reading tables the program ships (in the other
// programs' code page) name a character they hold, and the exchange buffer is written and read in the other
// programs' code page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ReadingTables.h"
#include "TovDispatcher.h"
#include "TovExchange.h"
#include "TovTestSupport.h"
#include "win/text.h"

ZELORA_PROGRAM_CODE_PAGE_UTF8;

namespace {

TEST(Utf8, ReportedTextsTablesAndTheExchangeMeetTheOtherProgramsCodePage) {
  ASSERT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
  ASSERT_EQ(zelora::win::SystemAnsiCodePage(), 1252u);
  tovtest::FakeHook hook;

  // A reported text: its UTF-16 form holds what the writer's code page did not.
  std::vector<std::string> spoken;
  CTovDispatcher dispatcher(nullptr, {[&](const std::string& text, bool) { spoken.push_back(text); }, {}, {}, {}});
  const std::u16string text = u"a\u20AC\u65E5\U0001F600";
  std::copy(text.begin(), text.end(), hook.wide.get());
  hook.wide[text.size()] = u'\0';
  hook.Put("a\x80??", 28);
  dispatcher.OnReport(0x10000, 0);
  EXPECT_EQ(spoken, std::vector<std::string>{"a\xE2\x82\xAC\xE6\x97\xA5\xF0\x9F\x98\x80"});

  // The symbol table names the euro sign by its byte in 1252.
  CReadingTables tables;
  tables.LoadTable(zelora::test::ProgramDir() + "/tov/symbol.tbl", /*symbols=*/true);
  EXPECT_EQ(tables.ReadChar("\xE2\x82\xAC"), "euro");
  EXPECT_EQ(tables.ReadChar("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80") << "a character of no entry is itself";

  // The exchange buffer holds the other programs' code page.
  ASSERT_TRUE(WriteExchangeText("caf\xC3\xA9 \xE2\x82\xAC"));
  EXPECT_STREQ(hook.record->szExchange, "caf\xE9 \x80");
  EXPECT_EQ(ReadExchangeText(), "caf\xC3\xA9 \xE2\x82\xAC");
}

}  // namespace
