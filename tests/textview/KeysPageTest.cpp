// Keys typed into the page window, through the real browser control, component and page reader, to a real text
// view: with keypad commands on, Down acts as keypad 2 (the current link) only when it came from the keypad,
// and as the arrow (the current item) from the main keyboard.
#include <memory>
#include <string>

#include "testsupport/RealPageTest.h"
#include "browser/reader/TextView.h"
#include "html/events.h"
#include "mfc/App.h"
#include "win/keys.h"
#include "win/user.h"
#include "testsupport/QtApp.h"

#include <QApplication>  // after the platform headers, whose names Qt's keywords would take

namespace {

using zelora::test::RecordingOutput;

class KeysPage : public RealPageTest {
 protected:
  void SetUp() override {
    zelora::test::StartQt();
    ASSERT_NO_FATAL_FAILURE(RealPageTest::SetUp());
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 420, 260,
                              nullptr, nullptr));
    textPane = new CTextView;
    textPane->AttachFrame(&frame);
    ASSERT_TRUE(textPane->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 240), &host, AFX_IDW_PANE_FIRST));
    cursor.SetTextView(textPane);
    cursor.AddObserver(&lines);
    announcer.AddStatusOutput(&status);
    reader = std::make_unique<CPageReader>(&frame, &view, textPane, &announcer, &settings, &cursor, dax.Get());
    frame.parts = ReaderParts{&settings, dax.Get(), reader.get(), &cursor, &announcer, nullptr, &view, nullptr};
    const std::string path = zelora::test::Fixture("reader/keys.html");
    zelora::com::ComVariant url(std::u16string(u"file://") + std::u16string(path.begin(), path.end()));
    ASSERT_EQ(control->Navigate2(&url, nullptr, nullptr, nullptr, nullptr), S_OK);
    ASSERT_TRUE(zelora::html::WaitForBrowser(control.Get(), 10000));
    page = zelora::html::GetPageWindow(control.Get());
    ASSERT_TRUE(page);
    settings.SetBool(BoolSetting::kKeypadReading, 1);
    settings.SetInt(IntSetting::kReadingMode, 0);
  }
  void TearDown() override {
    cursor.SetTextView(nullptr);
    host.DestroyWindow();
    RealPageTest::TearDown();
  }
  // Types Down into the page window with the key data of the keypad or of the main keyboard, from the
  // paragraph, and answers the lines the reading cursor got and the status line.
  std::string TypeDown(bool keypad) {
    dax->ResetPOR(DAXNAV_FIRST);
    lines.calls.clear();
    status.calls.clear();
    const LPARAM down = keypad ? 0x00500001 : 0x01500001;
    SendMessageW(page, WM_KEYDOWN, VK_DOWN, down);
    SendMessageW(page, WM_KEYUP, VK_DOWN, down | static_cast<LPARAM>(0xC0000000u));
    for (int i = 0; i < 5; ++i) {
      QCoreApplication::processEvents();
      int code = 0;
      zelora::win::user::ProcessPendingMessages(1000, &code);
    }
    std::string s;
    for (const std::string& c : lines.calls) s += c + "\n";
    for (const std::string& c : status.calls) s += c + "\n";
    return s;
  }

  CWnd host;
  CTextView* textPane = nullptr;
  RecordingOutput lines, status;
  HWND page = nullptr;
};

TEST_F(KeysPage, DownFromThePageIsKeypad2OnlyWhenItCameFromTheKeypad) {
  const std::string main = TypeDown(false);
  EXPECT_NE(main.find("A paragraph to read."), std::string::npos) << main;
  const std::string keypad = TypeDown(true);
  EXPECT_EQ(keypad.find("A paragraph to read."), std::string::npos) << keypad;
  // Keypad 2 asks for the current link, which the paragraph is not.
  EXPECT_NE(keypad.find("There is no current link."), std::string::npos) << keypad;
}

}  // namespace
