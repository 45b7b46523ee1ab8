// The small dialogs driven as a user would: open location (no OK while the address is empty), the frame list
// (Cancel keeps the initial row), the save-as choice and the user name and password entry.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "browser/shell/dialogs/FrameListDialog.h"
#include "browser/shell/dialogs/OpenLocationDialog.h"
#include "browser/shell/dialogs/SaveAsDlg.h"
#include "browser/shell/dialogs/TextEntryDialog.h"
#include "mfc/App.h"
#include "mfc/CommonDialogs.h"
#include "mfc/Controls.h"
#include "speech_services/settings/ResourceStrings.h"
#include "win/module.h"
#include "win/user.h"

#include "testsupport/DialogDriver.h"
#include "zelres/StringIds.h"

namespace {

using dialogs::Driven;
using dialogs::Pump;
using dialogs::Text;
using dialogs::Type;

void Press(HWND control, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(zelora::mfc::ControlWidget(control), &press);
  Pump();
}

class SmallDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    dialogs::StartQt();
    dialogs::LoadBrowserTexts();
  }
};

TEST_F(SmallDialogs, OpenLocationCannotBeConfirmedWhileTheAddressIsEmpty) {
  std::string prompt;
  bool okAtOpen = true, okTyped = false, okCleared = true;
  int resultAfterEnter = 0;
  COpenLocationDialog* self = nullptr;
  Driven<COpenLocationDialog> dlg(
      [&](auto&, HWND d) {
        HWND edit = GetDlgItem(d, 313), ok = GetDlgItem(d, IDOK);
        prompt = Text(GetDlgItem(d, 312));
        okAtOpen = IsWindowEnabled(ok);
        Type(edit, "a");
        okTyped = IsWindowEnabled(ok);
        SetWindowTextA(edit, "");
        Pump();
        okCleared = IsWindowEnabled(ok);
        Press(edit, Qt::Key_Return);  // Enter on the empty address does not confirm
        resultAfterEnter = self->GetModalResult();
        SetWindowTextA(edit, "http://127.0.0.1/x?a=1&b=2");
        Pump();
      },
      IDOK, nullptr);
  self = &dlg;
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(prompt, LoadResString(StringId::kAddressPrompt));
  EXPECT_FALSE(okAtOpen);
  EXPECT_TRUE(okTyped);
  EXPECT_FALSE(okCleared);
  EXPECT_EQ(resultAfterEnter, -1);  // not ended
  EXPECT_EQ(dlg.address_, "http://127.0.0.1/x?a=1&b=2");
}

TEST_F(SmallDialogs, OpenLocationBrowseTakesTheChosenFileAndActivatesOk) {
  bool okEnabled = false, okFocused = false;
  Driven<COpenLocationDialog> dlg(
      [&](auto&, HWND d) {
        zelora::mfc::PushScriptedText("/tmp/pages/start page.html");
        SendDlgItemMessageA(d, 311, BM_CLICK, 0, 0);
        Pump();
        okEnabled = IsWindowEnabled(GetDlgItem(d, IDOK));
        okFocused = GetFocus() == GetDlgItem(d, IDOK);
      },
      IDOK, nullptr);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(okEnabled);
  EXPECT_TRUE(okFocused);
  EXPECT_EQ(dlg.address_, "/tmp/pages/start page.html");
}

TEST_F(SmallDialogs, FrameListGivesTheChosenRowAndCancelKeepsTheInitialOne) {
  const struct {
    int initial, choose, answer, result;
  } cases[] = {{1, 2, IDOK, 2}, {1, 2, IDCANCEL, 1}, {-1, -1, IDOK, -1}, {0, -1, IDOK, 0}};
  for (const auto& c : cases) {
    int rows = 0;
    Driven<CFrameListDialog> dlg(
        [&](auto&, HWND d) {
          HWND list = GetDlgItem(d, 282);
          rows = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
          SetFocus(list);  // the focus selects the initial row
          Pump();
          if (c.choose >= 0) SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(c.choose), 0);
        },
        c.answer, nullptr);
    dlg.entries_ = {"top", "navigation", "content"};
    dlg.selection_ = c.initial;
    EXPECT_EQ(dlg.DoModal(), c.answer);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(dlg.selection_, c.result) << c.initial << " " << c.choose << " " << c.answer;
  }
}

TEST_F(SmallDialogs, SaveAsChoiceStartsOnThePageAndTellsWhichWasChecked) {
  for (bool pickText : {false, true}) {
    UINT pageAtOpen = 0, textAtOpen = 1;
    Driven<CSaveAsDlg> dlg(
        [&](auto&, HWND d) {
          pageAtOpen = static_cast<UINT>(SendDlgItemMessageA(d, 360, BM_GETCHECK, 0, 0));
          textAtOpen = static_cast<UINT>(SendDlgItemMessageA(d, 359, BM_GETCHECK, 0, 0));
          if (pickText) SendDlgItemMessageA(d, 359, BM_CLICK, 0, 0);
        },
        IDOK, nullptr);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(pageAtOpen, static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(textAtOpen, static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(dlg.choice_, pickText ? 0 : 1);
  }
}

TEST_F(SmallDialogs, TextEntryTakesBothTextsWithinTheirLimitsAndMasksThePassword) {
  LONG style = 0;
  Driven<CTextEntryDialog> dlg(
      [&](auto&, HWND d) {
        style = GetWindowLongA(GetDlgItem(d, 366), GWL_STYLE);
        SendDlgItemMessageA(d, 365, EM_SETSEL, 3, 3);  // after the name the caller gave
        Type(GetDlgItem(d, 365), std::string(60, 'u'));
        Type(GetDlgItem(d, 366), "pw");
      },
      IDOK, nullptr);
  dlg.first_ = "ann";
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_NE(style & ES_PASSWORD, 0);
  EXPECT_EQ(dlg.first_, "ann" + std::string(47, 'u'));
  EXPECT_EQ(dlg.second_, "pw");
}

}  // namespace
