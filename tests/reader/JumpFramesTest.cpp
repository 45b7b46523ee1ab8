// Frames read as one page (BOOL 9) through the real browser control and component: a first-link jump finds
// the link of a later frame, and a next-item jump at the end of a frame announces the frames it leaves and
// enters.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ReaderDoubles.h"
#include "browser/reader/Announcer.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageReader.h"
#include "browser/reader/PageSummary.h"
#include "com/runtime.h"
#include "dax/com/CoDaxBrowser.h"
#include "html/browser.h"
#include "speech_services/Settings.h"
#include "testsupport/Support.h"

namespace {

using zelora::com::ComPtr;
using zelora::com::ComVariant;
using zelora::test::RecordingFrame;
using zelora::test::RecordingGraphicsView;
using zelora::test::RecordingOutput;
using zelora::test::RecordingTextView;

class JumpFramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_EQ(zelora::html::CreateWebBrowser(nullptr, control.Out()), S_OK);
    ComPtr<CoDaxBrowser> made = zelora::com::Make<CoDaxBrowser>();
    ASSERT_TRUE(made);
    dax = ComPtr<IDaxBrowser>(static_cast<IDaxBrowser*>(made.Get()));
    ASSERT_EQ(dax->put_WebBrowser(control.Get()), S_OK);
    settings.SetBool(9, 1);
    settings.SetInt(114, 0);
    textView.settings = &settings;
    textView.browser = dax.Get();
    cursor.SetTextView(&textView);
    cursor.AddObserver(&lines);
    announcer.AddShowOutput(&shown);
    announcer.AddStatusOutput(&status);
    reader = std::make_unique<CPageReader>(&frame, &view, &textView, &announcer, &settings, &cursor, dax.Get());
    const std::string path = zelora::test::Fixture("reader/frames3.html");
    ComVariant url(std::u16string(u"file://") + std::u16string(path.begin(), path.end()));
    ASSERT_EQ(control->Navigate2(&url, nullptr, nullptr, nullptr, nullptr), S_OK);
    ASSERT_TRUE(zelora::html::WaitForBrowser(control.Get(), 10000));
    RunAll();
    LONG documents = 0;
    ASSERT_EQ(dax->get_NumberOfDocuments(&documents), S_OK);
    ASSERT_EQ(documents, 3);
    ASSERT_EQ(reader->GetPageSummary().Frames, 3);
    status.calls.clear();
    shown.calls.clear();
  }
  void TearDown() override {
    reader.reset();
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
  LONG Frame() {
    LONG f = -1;
    dax->get_CurrentFrame(&f);
    return f;
  }
  static std::string Said(const RecordingOutput& out) {
    std::string s;
    for (const std::string& c : out.calls)
      if (c.rfind("set ", 0) == 0) s += c.substr(6, c.size() - 7) + "\n";
    return s;
  }

  CSettings settings;
  RecordingFrame frame;
  RecordingGraphicsView view;
  RecordingTextView textView;
  RecordingOutput lines, shown, status;
  CAnnouncer announcer;
  CLineCursor cursor;
  ComPtr<IWebBrowser2> control;
  ComPtr<IDaxBrowser> dax;
  std::unique_ptr<CPageReader> reader;
};

TEST_F(JumpFramesTest, FirstLinkIsFoundInALaterFrame) {
  EXPECT_EQ(reader->Jump(DAXNAV_FIRST, DAXUNIT_LINK), 0);
  EXPECT_EQ(Frame(), 2);
  ASSERT_FALSE(lines.calls.empty());
  EXPECT_NE(lines.calls.back().find("Gamma link"), std::string::npos) << lines.calls.back();
  EXPECT_EQ(Said(status), "");
}

TEST_F(JumpFramesTest, NextItemAtTheEndOfAFrameAnnouncesLeavingAndEntering) {
  ASSERT_EQ(dax->put_CurrentFrame(1), S_OK);
  ASSERT_EQ(dax->ResetPOR(DAXNAV_FIRST), S_OK);
  for (int i = 0; i < 5 && Frame() == 1; ++i) EXPECT_EQ(reader->Jump(DAXNAV_NEXT, DAXUNIT_ITEM), 0);
  EXPECT_EQ(Frame(), 2);
  EXPECT_EQ(Said(shown), "Leaving frame 2.\nFrame 3: Three frames\n");  // the title of the quick summary
  EXPECT_EQ(Said(status), "");
  ASSERT_FALSE(lines.calls.empty());
  EXPECT_NE(lines.calls.back().find("Gamma text."), std::string::npos) << lines.calls.back();
}

}  // namespace
