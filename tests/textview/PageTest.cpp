// A page through the real browser control and component: the page reader collects it whole into the view,
// which shows the heading, the link and the text each in its display class.
#include "TextViewFixture.h"
#include "browser/reader/Announcer.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageReader.h"
#include "com/runtime.h"
#include "dax/com/CoDaxBrowser.h"
#include "html/browser.h"
#include "testsupport/Support.h"
#include "win/keys.h"
#include "win/user.h"

namespace zelora::test {
namespace {

class PageTest : public TextViewTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_NO_FATAL_FAILURE(TextViewTest::SetUp());
    ASSERT_EQ(zelora::html::CreateWebBrowser(nullptr, control.Out()), S_OK);
    zelora::com::ComPtr<CoDaxBrowser> made = zelora::com::Make<CoDaxBrowser>();
    ASSERT_TRUE(made);
    dax = zelora::com::ComPtr<IDaxBrowser>(static_cast<IDaxBrowser*>(made.Get()));
    ASSERT_EQ(dax->put_WebBrowser(control.Get()), S_OK);
    textView.settings = &settings;
    textView.browser = dax.Get();
    cursor.SetTextView(&textView);
    reader = std::make_unique<CPageReader>(&frame, &graphics, view, &announcer, &settings, &cursor, dax.Get());
    ASSERT_NO_FATAL_FAILURE(Load("reader/ShortPage.html"));
  }
  void Load(const char* fixture) {
    const std::string path = Fixture(fixture);
    zelora::com::ComVariant url(std::u16string(u"file://") + std::u16string(path.begin(), path.end()));
    ASSERT_EQ(control->Navigate2(&url, nullptr, nullptr, nullptr, nullptr), S_OK);
    ASSERT_TRUE(zelora::html::WaitForBrowser(control.Get(), 10000));
  }
  void TearDown() override {
    reader.reset();
    TextViewTest::TearDown();
    dax = nullptr;
    control = nullptr;
    CoUninitialize();
  }
  void RunAll() {
    for (int i = 0; i < 1000; ++i) {
      dax->Run();
      VARIANT_BOOL busy = VARIANT_FALSE;
      if (FAILED(dax->IsWorkInProgress(&busy)) || !busy) break;
    }
  }

  RecordingGraphicsView graphics;
  RecordingTextView textView;
  CAnnouncer announcer;
  CLineCursor cursor;
  zelora::com::ComPtr<IWebBrowser2> control;
  zelora::com::ComPtr<IDaxBrowser> dax;
  std::unique_ptr<CPageReader> reader;
};

TEST_F(PageTest, HeadingLinkAndTextShowInTheirClasses) {
  settings.SetString(StringSetting::kHeadingFont, "HeadingFace"), settings.SetInt(IntSetting::kHeadingSize, 20),
      settings.SetBool(BoolSetting::kHeadingLikeNormal, 0);
  settings.SetString(StringSetting::kLinkFont, "LinkFace"), settings.SetInt(IntSetting::kLinkSize, 13),
      settings.SetBool(BoolSetting::kLinkLikeNormal, 0);
  settings.SetString(StringSetting::kNormalFont, "TextFace"), settings.SetInt(IntSetting::kNormalSize, 11);
  ASSERT_EQ(reader->CollectAllForSelectAll(), 0);
  RunAll();
  const std::string text = view->GetShownText().Str();
  ASSERT_NE(text.find("Weather today"), std::string::npos) << text;
  EXPECT_TRUE(view->IsReadingContinuously());
  const auto faceAt = [&](const char* words) {
    const size_t at = text.find(words);
    EXPECT_NE(at, std::string::npos) << words;
    return std::string(FormatAt(static_cast<int>(at)).szFaceName);
  };
  EXPECT_EQ(faceAt("Weather"), "HeadingFace");
  EXPECT_EQ(faceAt("forecast"), "LinkFace");
  EXPECT_EQ(faceAt("Sunny"), "TextFace");
  EXPECT_EQ(FormatAt(static_cast<int>(text.find("forecast"))).yHeight, 13 * 20);
  EXPECT_EQ(Selection().cpMax - Selection().cpMin, static_cast<LONG>(text.size()));  // all selected

  // One entry per node, in text order; a collected page has no lines to follow positions in.
  ASSERT_GE(view->GetNodeCount(), 3);
  for (int i = 1; i < view->GetNodeCount(); ++i) EXPECT_GT(view->GetNodeStart(i), view->GetNodeStart(i - 1)) << i;
  EXPECT_FALSE(view->HasLines());
}

// A page of a documentation set: inline code is part of its paragraph's line, and a heading's permanent link,
// which the page's style sheet hides, is neither shown nor read.
TEST_F(PageTest, InlineCodeStaysInItsLineAndHiddenHeadingLinksAreNotRead) {
  ASSERT_NO_FATAL_FAILURE(Load("textview/ManualPage.html"));
  ASSERT_EQ(reader->CollectAllForSelectAll(), 0);
  RunAll();
  const std::string text = view->GetShownText().Str();
  EXPECT_NE(text.find("Files\nUse os.path.join() to join."), std::string::npos) << text;
  EXPECT_EQ(text.find("Permalink"), std::string::npos) << text;
}

// Caret mode: Shift+Right (the first press takes the letter under the caret, each further one moves on), then Shift
// released, collects the characters the caret passed over into the view, no more and no fewer: within a word,
// across a blank, and from the heading's end into the next paragraph (shown on its own line). Each selection
// starts where the caret was left by the one before.
TEST_F(PageTest, CaretShiftRightCollectsExactlyTheCharactersPassedOver) {
  settings.SetInt(IntSetting::kReadingMode, 1);
  frame.parts = ReaderParts{&settings, dax.Get(), reader.get(), &cursor, &announcer, nullptr, &graphics, nullptr};
  ::SetFocus(view->m_hWnd);
  const auto key = [&](UINT message, UINT vk, bool extended) {
    LPARAM data = 1 | (static_cast<LPARAM>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC) & 0xFF) << 16);
    if (extended) data |= 1 << 24;
    if (message == WM_KEYUP) data |= static_cast<LPARAM>(0xC0000000u);
    zelora::win::user::QueueKeyInput(message, vk, data);
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      int code = 0;
      zelora::win::user::ProcessPendingMessages(1000, &code);
      RunAll();
    }
  };
  const struct {
    int presses;
    const char* collected;
  } cases[] = {{3, "We"}, {9, "ather to"}, {5, "day\nS"}};
  ASSERT_EQ(dax->ResetPOR(DAXNAV_FIRST), S_OK);
  for (const auto& c : cases) {
    key(WM_KEYDOWN, VK_SHIFT, false);
    for (int i = 0; i < c.presses; ++i) key(WM_KEYDOWN, VK_RIGHT, true), key(WM_KEYUP, VK_RIGHT, true);
    key(WM_KEYUP, VK_SHIFT, false);
    EXPECT_EQ(view->GetShownText().Str(), c.collected) << c.presses << " presses";
  }
}

}  // namespace
}  // namespace zelora::test
