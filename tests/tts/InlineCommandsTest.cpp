#include <gtest/gtest.h>

#include "tts/InlineCommands.h"

using zelora::tts::InlineToken;
using zelora::tts::SplitInlineCommands;

namespace {

// A compact picture of the tokens: text as is, commands as [name number.fraction].
std::string Picture(std::string_view text) {
  std::string out;
  for (const InlineToken& t : SplitInlineCommands(text)) {
    if (t.kind == InlineToken::Kind::kText) {
      out += "'" + std::string(t.text) + "'";
      continue;
    }
    out += "[" + t.name;
    if (t.hasNumber) out += " " + std::to_string(t.number);
    if (t.hasFraction) out += "." + std::to_string(t.fraction);
    out += "]";
  }
  return out;
}

}  // namespace

TEST(InlineCommands, SplitsTextAndCommands) {
  struct Case {
    const char* text;
    const char* picture;
  } cases[] = {
      {"plain text", "'plain text'"},
      {"`v3", "[v 3]"},
      {"`vs55Hello", "[vs 55]'Hello'"},
      {"a `vv100 b", "'a '[vv 100]' b'"},
      {"`l1.1", "[l 1.1]"},
      {"`l7.0x", "[l 7.0]'x'"},
      {"`l6.", "[l 6]'.'"},           // a dot without digits is text
      {"`VS12", "[vs 12]"},          // letters in any case
      {"`zz99 word", "[zz 99]' word'"},
      {"`vvHello", "[vvhello]"},     // letters without a number: one unknown command
      {"x`", "'x'[]"},               // a lone backquote is an (empty) command, never text
      {"``", "[][]"},
      {"`p99999999999 z", "[p 999999999]' z'"},  // saturates instead of overflowing
      {"\xc3\xa9t\xc3\xa9 `v1", "'\xc3\xa9t\xc3\xa9 '[v 1]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Picture(c.text), c.picture) << c.text;
}
