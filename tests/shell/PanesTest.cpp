// The pane toggles (forced shows, the balancing rule, the status pane's re-division), the pane ring's choice
// of target and the announcement of the active pane.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "LayoutFrame.h"

namespace {

using zelora::test::CLayoutFrame;
using zelora::test::Res;

class PanesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zelora::test::StartQt();
    frame = new CLayoutFrame();
    ASSERT_TRUE(frame->Make(800, 700));
    CSettings& s = frame->S();
    for (int b : {0, 2, 32, 74, 81}) s.SetBool(b, 1);
    s.SetInt(82, 200);
    s.SetInt(90, 40);
    frame->m_bAddressEditing = false;
    frame->m_bPaneForcedOn = false;
  }
  void TearDown() override { frame->DestroyWindow(); }
  int Height() {
    CRect client;
    frame->GetClientRect(client);
    return client.Height();
  }
  CLayoutFrame* frame = nullptr;
};

TEST_F(PanesTest, HidingTheTextViewWithTheGraphicsPaneHiddenForcesItOnAndTheTextComesBackAtItsOwnHeight) {
  CSettings& s = frame->S();
  s.SetBool(74, 0);
  s.SetInt(86, 120);
  s.SetInt(87, 300);
  s.SetInt(88, 100);
  frame->m_nUsableHeight = 500;
  frame->OnToggleTextView();
  EXPECT_EQ(s.GetBool(32), 0);
  EXPECT_EQ(s.GetBool(74), 1);
  EXPECT_TRUE(frame->Checked(970));
  EXPECT_FALSE(frame->Checked(852));
  EXPECT_TRUE(frame->m_bPaneForcedOn);

  frame->OnToggleTextView();
  EXPECT_EQ(s.GetBool(32), 1);
  EXPECT_TRUE(frame->Checked(852));
  EXPECT_FALSE(frame->m_bPaneForcedOn);
  EXPECT_EQ(frame->Row(frame->m_pTextGraphicsSplitter, 0), 500 - 120);  // the height taken after a forced show
}

TEST_F(PanesTest, ShowingAPaneBesideAGraphicsPaneOfNearlyTheWholeHeightSplitsTheAreaInHalves) {
  struct Case {
    UINT toggle;
    int graphics;
    bool halves;
  };
  for (const Case& c : {Case{852, 0, true}, Case{852, 150, false}, Case{970, 0, true}, Case{970, 3, true},
                        Case{970, 150, false}}) {
    SCOPED_TRACE(c.toggle * 1000 + c.graphics);
    CSettings& s = frame->S();
    const int usable = Height() - 100 - 40;
    const int graphics = c.graphics ? c.graphics : usable - 20;  // 0: within 50 of the whole height
    s.SetBool(c.toggle == 852 ? 32 : 74, 0);
    s.SetInt(88, graphics);
    s.SetInt(87, 200);
    frame->m_nUsableHeight = usable;
    frame->m_bPaneForcedOn = false;
    if (c.toggle == 852) frame->OnToggleTextView();
    else frame->OnToggleGraphicsPane();
    ASSERT_EQ(s.GetBool(32) && s.GetBool(74), 1);
    if (c.halves) {
      EXPECT_EQ(s.GetInt(88), (usable + 1) / 2);
      EXPECT_EQ(s.GetInt(87), usable - (usable + 1) / 2);
      EXPECT_EQ(frame->Row(frame->m_pTextGraphicsSplitter, 0), (usable + 1) / 2);
    } else {
      EXPECT_EQ(s.GetInt(88), graphics);
      EXPECT_EQ(s.GetInt(87), 200);
    }
  }
}

TEST_F(PanesTest, HidingAndShowingTheHistoryAndStatusPanes) {
  CSettings& s = frame->S();
  s.SetInt(88, 200);
  s.SetInt(87, 200);
  frame->OnToggleHistoryPane();
  EXPECT_EQ(s.GetBool(0), 0);
  EXPECT_FALSE(frame->Checked(853));
  EXPECT_EQ(frame->Column(frame->m_pHistorySplitter, 0), 0);
  frame->OnToggleHistoryPane();
  EXPECT_EQ(s.GetBool(0), 1);
  EXPECT_TRUE(frame->Checked(853));
  EXPECT_EQ(frame->Column(frame->m_pHistorySplitter, 0), 200);

  frame->OnToggleStatusPane();
  EXPECT_EQ(s.GetBool(2), 0);
  EXPECT_EQ(frame->Row(frame->m_pStatusSplitter, 1), 0);
  // Shown again with a status height that leaves too little: the area is divided anew.
  s.SetInt(90, 3);
  frame->OnToggleStatusPane();
  const int usable = Height() - 100;
  const int status = static_cast<int>(std::lround(usable * 0.2));
  EXPECT_EQ(s.GetBool(2), 1);
  EXPECT_TRUE(frame->m_bStatusRedivided);
  EXPECT_EQ(s.GetInt(90), status);
  EXPECT_EQ(s.GetInt(88), (usable - status + 1) / 2);
  EXPECT_EQ(s.GetInt(87), (usable - status + 1) / 2);
  EXPECT_EQ(frame->Row(frame->m_pStatusSplitter, 0), usable - status);
}

TEST_F(PanesTest, TheRingChoosesTheNextShownPane) {
  enum { kNone, kAddress, kHistory, kStatus, kGraphics, kText };
  struct Case {
    int from;
    bool backward;
    std::vector<int> hidden;  // settings turned off
    int target;
  };
  const Case cases[] = {
      {kAddress, false, {}, kHistory},
      {kAddress, false, {0, 2, 74}, kText},
      {kAddress, true, {32}, kGraphics},
      {kHistory, false, {2}, kGraphics},
      {kHistory, true, {81}, kText},
      {kStatus, false, {74}, kText},
      {kStatus, true, {0}, kAddress},
      {kGraphics, false, {}, kText},
      {kGraphics, false, {32, 81}, kHistory},  // and with the history hidden too, history all the same
      {kGraphics, true, {2, 0}, kAddress},
      {kText, false, {81}, kHistory},
      {kText, false, {81, 0}, kStatus},
      {kText, true, {74, 81, 0}, kStatus},
      {kNone, false, {0, 2, 74}, kText},
      {kNone, true, {}, kText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from * 10 + c.backward);
    CSettings& s = frame->S();
    for (int b : {0, 2, 32, 74, 81}) s.SetBool(b, 1);
    for (int b : c.hidden) s.SetBool(b, 0);
    EXPECT_EQ(frame->ChoosePanePlace(c.from, c.backward), c.target);
  }
}

TEST_F(PanesTest, SwitchingToAHiddenPaneOnlySoundsTheError) {
  CSettings& s = frame->S();
  frame->m_bAddressEditing = true;
  s.SetBool(32, 0);  // from the address band backward: the text view, then the graphics pane
  s.SetBool(74, 0);
  frame->SwitchPanePrevious();
  EXPECT_TRUE(frame->m_bAddressEditing);  // nothing moved
  EXPECT_FALSE(frame->m_bPaneSwitchReverse);
}

TEST_F(PanesTest, TheAnnouncementNamesTheAddressBandAndMarksNoPane) {
  frame->m_pHistorySplitter->SetFocusPane(0, 0);
  frame->m_bAddressEditing = true;
  frame->AnnounceActivePane();
  EXPECT_EQ(frame->status, Res(233));
  if (!Res(233).empty()) {
    EXPECT_TRUE(frame->heard.Heard(Res(233)));
  }
  EXPECT_EQ(frame->m_pHistorySplitter->GetFocusRow(), -1);
}

}  // namespace
