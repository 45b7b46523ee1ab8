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
    for (BoolSetting b : {BoolSetting::kHistoryPaneShown, BoolSetting::kStatusPaneShown, BoolSetting::kTextPaneShown,
                          BoolSetting::kGraphicsPaneShown, BoolSetting::kAddressBarShown})
      s.SetBool(b, 1);
    s.SetInt(IntSetting::kHistoryWidth, 200);
    s.SetInt(IntSetting::kStatusHeight, 40);
    frame->addressEditing_ = false;
    frame->paneForcedOn_ = false;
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
  s.SetBool(BoolSetting::kGraphicsPaneShown, 0);
  s.SetInt(IntSetting::kPreviousTextHeight, 120);
  s.SetInt(IntSetting::kTextHeight, 300);
  s.SetInt(IntSetting::kGraphicsHeight, 100);
  frame->usableHeight_ = 500;
  frame->OnToggleTextView();
  EXPECT_EQ(s.GetBool(BoolSetting::kTextPaneShown), 0);
  EXPECT_EQ(s.GetBool(BoolSetting::kGraphicsPaneShown), 1);
  EXPECT_TRUE(frame->Checked(970));
  EXPECT_FALSE(frame->Checked(852));
  EXPECT_TRUE(frame->paneForcedOn_);

  frame->OnToggleTextView();
  EXPECT_EQ(s.GetBool(BoolSetting::kTextPaneShown), 1);
  EXPECT_TRUE(frame->Checked(852));
  EXPECT_FALSE(frame->paneForcedOn_);
  EXPECT_EQ(frame->Row(frame->textGraphicsSplitter_, 0), 500 - 120);  // the height taken after a forced show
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
    s.SetBool(c.toggle == 852 ? BoolSetting::kTextPaneShown : BoolSetting::kGraphicsPaneShown, 0);
    s.SetInt(IntSetting::kGraphicsHeight, graphics);
    s.SetInt(IntSetting::kTextHeight, 200);
    frame->usableHeight_ = usable;
    frame->paneForcedOn_ = false;
    if (c.toggle == 852) frame->OnToggleTextView();
    else frame->OnToggleGraphicsPane();
    ASSERT_EQ(s.GetBool(BoolSetting::kTextPaneShown) && s.GetBool(BoolSetting::kGraphicsPaneShown), 1);
    if (c.halves) {
      EXPECT_EQ(s.GetInt(IntSetting::kGraphicsHeight), (usable + 1) / 2);
      EXPECT_EQ(s.GetInt(IntSetting::kTextHeight), usable - (usable + 1) / 2);
      EXPECT_EQ(frame->Row(frame->textGraphicsSplitter_, 0), (usable + 1) / 2);
    } else {
      EXPECT_EQ(s.GetInt(IntSetting::kGraphicsHeight), graphics);
      EXPECT_EQ(s.GetInt(IntSetting::kTextHeight), 200);
    }
  }
}

TEST_F(PanesTest, HidingAndShowingTheHistoryAndStatusPanes) {
  CSettings& s = frame->S();
  s.SetInt(IntSetting::kGraphicsHeight, 200);
  s.SetInt(IntSetting::kTextHeight, 200);
  frame->OnToggleHistoryPane();
  EXPECT_EQ(s.GetBool(BoolSetting::kHistoryPaneShown), 0);
  EXPECT_FALSE(frame->Checked(853));
  EXPECT_EQ(frame->Column(frame->historySplitter_, 0), 0);
  frame->OnToggleHistoryPane();
  EXPECT_EQ(s.GetBool(BoolSetting::kHistoryPaneShown), 1);
  EXPECT_TRUE(frame->Checked(853));
  EXPECT_EQ(frame->Column(frame->historySplitter_, 0), 200);

  frame->OnToggleStatusPane();
  EXPECT_EQ(s.GetBool(BoolSetting::kStatusPaneShown), 0);
  EXPECT_EQ(frame->Row(frame->statusSplitter_, 1), 0);
  // Shown again with a status height that leaves too little: the area is divided anew.
  s.SetInt(IntSetting::kStatusHeight, 3);
  frame->OnToggleStatusPane();
  const int usable = Height() - 100;
  const int status = static_cast<int>(std::lround(usable * 0.2));
  EXPECT_EQ(s.GetBool(BoolSetting::kStatusPaneShown), 1);
  EXPECT_TRUE(frame->statusRedivided_);
  EXPECT_EQ(s.GetInt(IntSetting::kStatusHeight), status);
  EXPECT_EQ(s.GetInt(IntSetting::kGraphicsHeight), (usable - status + 1) / 2);
  EXPECT_EQ(s.GetInt(IntSetting::kTextHeight), (usable - status + 1) / 2);
  EXPECT_EQ(frame->Row(frame->statusSplitter_, 0), usable - status);
}

TEST_F(PanesTest, TheRingChoosesTheNextShownPane) {
  enum { kNone, kAddress, kHistory, kStatus, kGraphics, kText };
  struct Case {
    int from;
    bool backward;
    std::vector<BoolSetting> hidden;  // settings turned off
    int target;
  };
  const Case cases[] = {
      {kAddress, false, {}, kHistory},
      {kAddress,
       false,
       {BoolSetting::kHistoryPaneShown, BoolSetting::kStatusPaneShown, BoolSetting::kGraphicsPaneShown},
       kText},
      {kAddress, true, {BoolSetting::kTextPaneShown}, kGraphics},
      {kHistory, false, {BoolSetting::kStatusPaneShown}, kGraphics},
      {kHistory, true, {BoolSetting::kAddressBarShown}, kText},
      {kStatus, false, {BoolSetting::kGraphicsPaneShown}, kText},
      {kStatus, true, {BoolSetting::kHistoryPaneShown}, kAddress},
      {kGraphics, false, {}, kText},
      {kGraphics,
       false,
       {BoolSetting::kTextPaneShown, BoolSetting::kAddressBarShown},
       kHistory},  // and with the history hidden too, history all the same
      {kGraphics, true, {BoolSetting::kStatusPaneShown, BoolSetting::kHistoryPaneShown}, kAddress},
      {kText, false, {BoolSetting::kAddressBarShown}, kHistory},
      {kText, false, {BoolSetting::kAddressBarShown, BoolSetting::kHistoryPaneShown}, kStatus},
      {kText,
       true,
       {BoolSetting::kGraphicsPaneShown, BoolSetting::kAddressBarShown, BoolSetting::kHistoryPaneShown},
       kStatus},
      {kNone,
       false,
       {BoolSetting::kHistoryPaneShown, BoolSetting::kStatusPaneShown, BoolSetting::kGraphicsPaneShown},
       kText},
      {kNone, true, {}, kText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from * 10 + c.backward);
    CSettings& s = frame->S();
    for (BoolSetting b : {BoolSetting::kHistoryPaneShown, BoolSetting::kStatusPaneShown, BoolSetting::kTextPaneShown,
                          BoolSetting::kGraphicsPaneShown, BoolSetting::kAddressBarShown})
      s.SetBool(b, 1);
    for (BoolSetting b : c.hidden) s.SetBool(b, 0);
    EXPECT_EQ(frame->ChoosePanePlace(c.from, c.backward), c.target);
  }
}

TEST_F(PanesTest, SwitchingToAHiddenPaneOnlySoundsTheError) {
  CSettings& s = frame->S();
  frame->addressEditing_ = true;
  s.SetBool(BoolSetting::kTextPaneShown, 0);  // from the address band backward: the text view, then the graphics pane
  s.SetBool(BoolSetting::kGraphicsPaneShown, 0);
  frame->SwitchPanePrevious();
  EXPECT_TRUE(frame->addressEditing_);  // nothing moved
  EXPECT_FALSE(frame->paneSwitchReverse_);
}

TEST_F(PanesTest, TheAnnouncementNamesTheAddressBandAndMarksNoPane) {
  frame->historySplitter_->SetFocusPane(0, 0);
  frame->addressEditing_ = true;
  frame->AnnounceActivePane();
  EXPECT_EQ(frame->status, Res(233));
  if (!Res(233).empty()) {
    EXPECT_TRUE(frame->heard.Heard(Res(233)));
  }
  EXPECT_EQ(frame->historySplitter_->GetFocusRow(), -1);
}

}  // namespace
