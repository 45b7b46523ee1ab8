// The dialogs' pop-up help: a control's help request shows its text from the dialog's table at the lower left
// corner of the control (an id outside the table gives the empty text), then the default help processing runs.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "browser/shell/PopupHelp.h"
#include "mfc/App.h"
#include "mfc/Controls.h"
#include "mfc/Dialog.h"
#include "speech_services/ResourceStrings.h"
#include "win/module.h"
#include "win/user.h"

namespace {

QApplication& StartQt() {
  static int argc = 1;
  static char name[] = "popuphelptest";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

void Pump() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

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

std::string Text(HWND h) {
  char buf[512] = {};
  GetWindowTextA(h, buf, sizeof buf);
  return buf;
}

// The help pop-up now shown (null: none).
HWND ShownPopup() {
  HWND found = nullptr;
  EnumWindows(
      [](HWND h, LPARAM out) -> BOOL {
        char cls[32] = {};
        GetClassNameA(h, cls, sizeof cls);
        if (std::string(cls) != "hh_popup") return TRUE;
        *reinterpret_cast<HWND*>(out) = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

class PopupHelp : public ::testing::Test {
 protected:
  void SetUp() override {
    StartQt();
    HMODULE res = LoadLibraryA("zelres.dll");
    ASSERT_NE(res, nullptr);
    AfxSetResourceHandle(res);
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
    HELPINFO info{};
    info.cbSize = sizeof info;
    info.iContextType = HELPINFO_WINDOW;
    info.iCtrlId = c.id;
    info.hItemHandle = control;
    ::SendMessageA(d, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    Pump();
    HWND popup = ShownPopup();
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
  EXPECT_EQ(ShownPopup(), nullptr);
  EXPECT_TRUE(IsWindow(d));
  dlg.DestroyWindow();
}

}  // namespace
