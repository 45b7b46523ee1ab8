// Frames read as one page (BOOL 9) through the real browser control and component: a first-link jump finds
// the link of a later frame, and a next-item jump at the end of a frame announces the frames it leaves and
// enters.
#include <string>

#include "testsupport/RealPageTest.h"
#include "browser/reader/PageSummary.h"

namespace {

using zelora::test::RecordingOutput;

class JumpFramesTest : public RealPageTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RealPageTest::SetUp());
    settings.SetBool(BoolSetting::kFramesAsOnePage, 1);
    settings.SetInt(IntSetting::kReadingMode, 0);
    cursor.AddObserver(&lines);
    announcer.AddShowOutput(&shown);
    announcer.AddStatusOutput(&status);
    ASSERT_NO_FATAL_FAILURE(Load("reader/frames3.html"));
    RunAll();
    LONG documents = 0;
    ASSERT_EQ(dax->get_NumberOfDocuments(&documents), S_OK);
    ASSERT_EQ(documents, 3);
    ASSERT_EQ(reader->GetPageSummary().Frames, 3);
    // The frameset's first rebuild comes before its frames have documents: loading it says nothing.
    ASSERT_EQ(Said(status), "");
    status.calls.clear();
    shown.calls.clear();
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

  RecordingOutput lines, shown, status;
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
