// The text view of a UTF-8 process (the browser's): a page's characters past ASCII show as themselves, a
// surrogate pair as one character, and a position after them lands where it is shown.
#include "TextViewFixture.h"
#include "win/text.h"

ZELORA_PROGRAM_CODE_PAGE_UTF8;

namespace zelora::test {
namespace {

TEST_F(TextViewTest, CharactersPastAsciiShowAsThemselves) {
  ASSERT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
  settings.SetString(StringSetting::kWordDelimiters, " \n");
  ViewLines page;
  page.Add(u"caf\u00E9 \U0001F600 \u65E5 end");
  view->SetLines(&page.list);
  EXPECT_EQ(view->GetShownText().Str(), "caf\u00E9 \U0001F600 \u65E5 end");
  // The word at each position, where it is shown.
  const struct {
    int offset;
    const char* word;
  } cases[] = {{0, "caf\u00E9 "}, {5, "\U0001F600 "}, {8, "\u65E5 "}, {10, "end"}};
  for (const auto& c : cases) {
    view->SetPosition(CNodePosition(page.NodeOf(0), c.offset, 0, 0));
    EXPECT_EQ(SelectedText(), c.word) << c.offset;
  }
}

}  // namespace
}  // namespace zelora::test
