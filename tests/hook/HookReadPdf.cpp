// The hook library reading the PDF viewer's document to brisel, page by page.
#include "HookProcessFixture.h"

namespace hooktest {

TEST_F(HookTest, ThePdfViewerIsReadPageByPage) {
  CDllInstance::The().SetLibraryFolder(CWideString(zelora::win::Utf8ToWide(zelora::test::ProgramDir() + "/tov")));
  ASSERT_NO_FATAL_FAILURE(StartBrisel({"--set", "INT:6=2", "--done-after", "100"}));
  StandIn viewer({Program("zelpdfviewer")});
  HWND frame = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (frame = FindWindowA("ZelPdfFrame", "Fixture.pdf - Viewer")) != nullptr; }));
  ASSERT_TRUE(Started(viewer.pid()));
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
  // The position of the first text from the n-th on that holds `part`, waiting for it; -1 when none comes.
  auto find = [&](std::size_t from, const std::string& part) {
    long at = -1;
    EXPECT_TRUE(WaitFor([&] {
      const std::vector<std::string> got = Texts(from);
      for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i].find(part) != std::string::npos) {
          at = static_cast<long>(from + i);
          return true;
        }
      }
      return false;
    }, 10000ms)) << part << "\n" << testing::PrintToString(Texts(from));
    return at;
  };
  // Presses a key and waits for a text from then on that holds `part`.
  auto press = [&](const char* key, const std::string& part) {
    const std::size_t from = Lines("text ").size();
    Keys(key);
    return find(from, part);
  };
  const std::string pageView = Field(CResourceUtils::LoadString(169));
  press("Tab", pageView + ".\\n");  // the page view takes the focus and is named
  // The second page is shown and read from its first object on, one object per finished notice.
  const long first = press("PageDown", "Second page text.");
  EXPECT_GT(find(static_cast<std::size_t>(first + 1), "The end."), first);
  // On the last page nothing changes: after the page timer the bottom is told.
  press("PageDown", "28 0 " + Field(CResourceUtils::LoadString(41)));
  // The reading mode in the page view names the view.
  press("Ctrl+F12", Field(CResourceUtils::LoadString(84)) + ".\\n" + pageView);
  EXPECT_EQ(section_->shared.bMode, 1);
  press("Ctrl+F12", Field(CResourceUtils::LoadString(85)));
  EXPECT_EQ(section_->shared.bMode, 0);
  press("PageUp", "Signed by Ada");  // the first page again, read to its end

  // The form field: the caret's moves, its edge, a typed character and Backspace with the deleted character.
  // Caret movements closer than 50 ms are one movement to the reader: each key keeps that distance from the
  // movement before it (a gap the reader needs, not a wait for anything).
  auto caretKey = [&](const char* key, const std::string& part) {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    return press(key, part);
  };
  caretKey("Tab", "35 0 a");
  caretKey("Left", "35 0 a");
  caretKey("Left", "35 0 d");
  caretKey("Left", "35 0 A");
  caretKey("Left", "28 0 " + Field(CResourceUtils::LoadString(40)));
  caretKey("X", "35 0 x");  // typed after the edge: said as typed
  const long deleted = caretKey("Backspace", "28 1 " + Field(CResourceUtils::LoadString(115)));
  EXPECT_GT(find(static_cast<std::size_t>(deleted + 1), "35 0 x"), deleted);
  Keys("Escape");

  // The links list: its text first, then the list in the exchange buffer.
  const std::size_t lists = Lines("command 64 ").size();
  press("Ctrl+Alt+L", Field(CResourceUtils::LoadString(176)));
  EXPECT_TRUE(WaitFor([&] { return Lines("command 64 ").size() > lists; }));
  EXPECT_TRUE(WaitFor([&] {
    const std::vector<std::string> exchanged = Lines("exchange ");
    return !exchanged.empty() && exchanged.back().find("Example link") != std::string::npos;
  }));
}

}  // namespace hooktest
