// The dialogs' pop-up help: a control's help request shows its text from the dialog's table at the lower left
// corner of the control (an id outside the table gives the empty text), then the default help processing runs.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "browser/shell/dialogs/PopupHelp.h"
#include "mfc/App.h"
#include "mfc/Controls.h"
#include "mfc/Dialog.h"
#include "speech_services/settings/ResourceStrings.h"
#include "win/module.h"
#include "win/user.h"

#include "testsupport/DialogDriver.h"  // the dialog tests' helpers; last: its Qt headers follow the component's

namespace {

using dialogs::Pump;
using dialogs::RequestHelp;
using dialogs::ShownHelpPopup;
using dialogs::StartQt;
using dialogs::Text;

const CPopupHelpEntry kTestTable[] = {{IDOK, 527}, {IDCANCEL, 528}, {295, 526}};

// The form field dialog's template with a help table of its own; its parent hears what the default help
// processing passes on.
class HelpedDialog : public CDialog {
 public:
  HelpedDialog() : CDialog(166) {}
  BOOL OnHelpInfo(HELPINFO* info) { return ShowPopupHelp(this, info, kTestTable); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(HelpedDialog, CDialog)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

class PopupHelp : public ::testing::Test {
 protected:
  void SetUp() override {
    StartQt();
    ASSERT_NO_FATAL_FAILURE(dialogs::LoadBrowserTexts());
  }
};

TEST_F(PopupHelp, TableLookupGivesTheStringOfTheControlOrNone) {
  const std::pair<int, UINT> cases[] = {{IDOK, 527}, {IDCANCEL, 528}, {295, 526}, {297, 0}, {0, 0}, {-1, 0}};
  for (auto [id, expected] : cases) EXPECT_EQ(PopupHelpString(kTestTable, std::size(kTestTable), id), expected) << id;
  EXPECT_EQ(PopupHelpString(nullptr, 0, IDOK), 0u);
}

TEST_F(PopupHelp, HelpRequestShowsTheControlsTextAtItsLowerLeftCorner) {
  HelpedDialog dlg;
  ASSERT_TRUE(dlg.Create(166));
  dlg.ShowWindow(SW_SHOW);
  Pump();
  HWND d = dlg.m_hWnd;
  ASSERT_FALSE(LoadResString(526).empty());

  const struct {
    int id;
    std::string text;
  } cases[] = {{295, LoadResString(526)}, {IDCANCEL, LoadResString(528)}, {1042, ""}};
  for (const auto& c : cases) {
    HWND control = GetDlgItem(d, c.id);
    ASSERT_NE(control, nullptr) << c.id;
    RECT rect{};
    GetWindowRect(control, &rect);
    RequestHelp(d, c.id);
    HWND popup = ShownHelpPopup();
    ASSERT_NE(popup, nullptr) << c.id;
    EXPECT_EQ(Text(popup), c.text) << c.id;
    RECT at{};
    GetWindowRect(popup, &at);
    EXPECT_EQ(at.left, rect.left) << c.id;
    EXPECT_EQ(at.top, rect.bottom) << c.id;
  }

  // The next key only closes the pop-up.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(zelora::mfc::ControlWidget(GetDlgItem(d, 295)), &key);
  Pump();
  EXPECT_EQ(ShownHelpPopup(), nullptr);
  EXPECT_TRUE(IsWindow(d));
  dlg.DestroyWindow();
}

}  // namespace
