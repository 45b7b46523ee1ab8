// The toolbar customisation driven as a user would: add before the selected toolbar button (or at the end when
// the first is selected), remove, move up and down, reset, the image size and labels, the buttons' states, and
// Cancel, which puts back a toolbar rebuilt from the settings exactly as it was.
#include <string>
#include <vector>

#include "testsupport/DialogDriver.h"
#include "browser/shell/dialogs/ToolbarDialog.h"
#include "mfc/Bars.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"

using dialogs::Checked;
using dialogs::Click;
using dialogs::Driven;
using dialogs::Enabled;
using dialogs::HelpText;
using dialogs::Screenshot;

namespace {

std::vector<int> Places(CSettings& s) {
  std::vector<int> places;
  for (int k = 0; k < CToolbarDialog::kButtons; ++k) places.push_back(s.GetInt(IntSetting::kToolbarButton0 + k));
  return places;
}

void SetPlaces(CSettings& s, const std::vector<int>& places) {
  for (int k = 0; k < CToolbarDialog::kButtons; ++k)
    s.SetInt(IntSetting::kToolbarButton0 + k, places[static_cast<size_t>(k)]);
}

// The k of each row of list `id`.
std::vector<int> Rows(HWND d, int id) {
  HWND list = GetDlgItem(d, id);
  std::vector<int> rows;
  const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) {
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    rows.push_back(static_cast<int>(item.lParam));
  }
  return rows;
}

void SelectRow(HWND d, int id, int row) {
  HWND list = GetDlgItem(d, id);
  LVITEMA item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = 0;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
  if (row < 0) return;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

int SelectedRow(HWND d, int id) {
  return static_cast<int>(SendMessageA(GetDlgItem(d, id), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// A toolbar with the commands of the shown buttons, in their order, as the frame builds it.
std::vector<UINT> BuildToolbar(CToolBarCtrl& bar, CSettings& s) {
  while (bar.GetButtonCount() > 0) bar.DeleteButton(0);
  for (int k : CToolbarDialog::ShownButtons(s)) {
    TBBUTTON b{};
    b.iBitmap = CToolbarDialog::kImages[k];
    b.idCommand = static_cast<int>(CToolbarDialog::kCommands[k]);
    b.fsState = TBSTATE_ENABLED;
    b.fsStyle = BTNS_BUTTON;
    bar.AddButtons(1, &b);
  }
  std::vector<UINT> commands;
  for (int i = 0; i < bar.GetButtonCount(); ++i) {
    TBBUTTON b{};
    bar.GetButton(i, &b);
    commands.push_back(static_cast<UINT>(b.idCommand));
  }
  return commands;
}

class Toolbar : public ::testing::Test {
 protected:
  void SetUp() override {
    dialogs::StartQt();
    dialogs::LoadBrowserTexts();
  }
};

// One step of the user: select a row of a list (or none) and press a button.
struct Step {
  int list, row, button;
};

TEST_F(Toolbar, EditsKeepThePlacesWithoutGaps) {
  const std::vector<int> four = {0, 1, 2, 3, -1, -1, -1, -1, -1, -1, -1};  // buttons 0-3 shown
  const struct {
    const char* what;
    std::vector<int> places;
    std::vector<Step> steps;
    std::vector<int> expected;
    std::vector<int> toolbarRows;
    int selectedToolbarRow;
  } cases[] = {
      {"first toolbar row selected: added at the end", four, {{379, 1, 0}, {377, 0, 385}},
       {0, 1, 2, 3, -1, 4, -1, -1, -1, -1, -1}, {0, 1, 2, 3, 5}, 4},
      {"added before the selected button", four, {{379, 0, 0}, {377, 2, 385}},
       {0, 1, 3, 4, 2, -1, -1, -1, -1, -1, -1}, {0, 1, 4, 2, 3}, 2},
      {"no toolbar selection: at the end", four, {{379, 6, 0}, {377, -1, 385}},
       {0, 1, 2, 3, -1, -1, -1, -1, -1, -1, 4}, {0, 1, 2, 3, 10}, 4},
      {"nothing available selected: nothing happens", four, {{379, -1, 0}, {377, 1, 385}}, four, {0, 1, 2, 3}, 1},
      {"remove closes the gap", four, {{377, 1, 387}}, {0, -1, 1, 2, -1, -1, -1, -1, -1, -1, -1}, {0, 2, 3}, -1},
      {"move up changes places", four, {{377, 2, 391}}, {0, 2, 1, 3, -1, -1, -1, -1, -1, -1, -1}, {0, 2, 1, 3}, 1},
      {"move up at the first place: nothing", four, {{377, 0, 391}}, four, {0, 1, 2, 3}, 0},
      {"move down changes places", four, {{377, 1, 392}}, {0, 2, 1, 3, -1, -1, -1, -1, -1, -1, -1}, {0, 2, 1, 3}, 2},
      {"move down at the last place: nothing", four, {{377, 3, 392}}, four, {0, 1, 2, 3}, 3},
      {"reset: all eleven in order", {3, -1, 0, 1, 2, 4, 5, 6, 7, 8, 9}, {{377, -1, 100}},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, -1},
  };
  for (const auto& c : cases) {
    CSettings settings;
    SetPlaces(settings, c.places);
    settings.SetInt(IntSetting::kLargeToolbarImages, 1);
    settings.SetInt(IntSetting::kToolbarLabels, 0);
    std::vector<int> toolbarRows;
    int selected = -2;
    Driven<CToolbarDialog> dlg(
        [&](CToolbarDialog&, HWND d) {
          for (const Step& s : c.steps) {
            SelectRow(d, s.list, s.row);
            if (s.button) Click(d, s.button);
          }
          toolbarRows = Rows(d, 377);
          selected = SelectedRow(d, 377);
        },
        IDOK, &settings, nullptr);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(Places(settings), c.expected) << c.what;
    EXPECT_EQ(toolbarRows, c.toolbarRows) << c.what;
    EXPECT_EQ(selected, c.selectedToolbarRow) << c.what;
    if (c.steps.back().button == 100) {
      EXPECT_EQ(settings.GetInt(IntSetting::kLargeToolbarImages), 0);
      EXPECT_EQ(settings.GetInt(IntSetting::kToolbarLabels), 1);
    }
  }
}

TEST_F(Toolbar, ButtonsFollowWhatTheListsHold) {
  CSettings settings;
  SetPlaces(settings, {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1});
  bool removeAtOpen = false, upAtOpen = true, downAtOpen = true, removeAfter = true, addAfter = false;
  size_t availableAfter = 0;
  int availableSelected = -2;
  std::string help;
  long shot = 0;
  Driven<CToolbarDialog> dlg(
      [&](CToolbarDialog& self, HWND d) {
        removeAtOpen = Enabled(d, 387);
        upAtOpen = Enabled(d, 391);
        downAtOpen = Enabled(d, 392);
        help = HelpText(d, 385);
        shot = Screenshot(self, "toolbar");
        SelectRow(d, 377, 0);
        Click(d, 387);  // the only button goes
        removeAfter = Enabled(d, 387);
        addAfter = Enabled(d, 385);
        availableAfter = Rows(d, 379).size();
        availableSelected = SelectedRow(d, 379);
      },
      IDOK, &settings, nullptr);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(removeAtOpen);
  EXPECT_FALSE(upAtOpen);
  EXPECT_FALSE(downAtOpen);
  EXPECT_FALSE(removeAfter);
  EXPECT_TRUE(addAfter);
  EXPECT_EQ(availableAfter, 11u);
  EXPECT_EQ(availableSelected, 0);  // button 0 again, first of the available ones
  EXPECT_TRUE(CToolbarDialog::ShownButtons(settings).empty());
  EXPECT_EQ(help, LoadResString(183));
  EXPECT_GT(shot, 0);

  // All eleven shown: nothing to add.
  SetPlaces(settings, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  bool addAtOpen = true;
  Driven<CToolbarDialog> full([&](CToolbarDialog&, HWND d) { addAtOpen = Enabled(d, 385); }, IDCANCEL, &settings,
                              nullptr);
  full.DoModal();
  EXPECT_FALSE(addAtOpen);
}

TEST_F(Toolbar, CancelPutsBackTheToolbarImageSizeAndLabels) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 100), nullptr, 0));
  CToolBarCtrl bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 30), &host, 0xE800));
  const struct {
    int answer;
    int size, labels;  // at opening
    int storedSize, storedLabels;  // INT 101 and 102 after Cancel
  } cases[] = {{IDCANCEL, 1, 1, 1, 1}, {8, 5, 0, 1, 0}, {IDCANCEL, 0, 3, 0, 0}, {IDOK, 1, 1, 0, 0}};
  for (const auto& c : cases) {
    {
      CSettings stored;
      SetPlaces(stored, {3, -1, 0, 1, 2, 4, 5, 6, 7, 8, 9});
      stored.SetInt(IntSetting::kLargeToolbarImages, c.size);
      stored.SetInt(IntSetting::kToolbarLabels, c.labels);
      stored.Save();
    }
    CSettings settings;
    const std::vector<UINT> before = BuildToolbar(bar, settings);
    ASSERT_EQ(before, (std::vector<UINT>{835, 836, 844, 842, 912, 846, 57607, 847, 845, 108}));
    bool sizeShown = false, labelsShown = true;
    Driven<CToolbarDialog> dlg(
        [&](CToolbarDialog&, HWND d) {
          sizeShown = SendDlgItemMessageA(d, 384, CB_GETCURSEL, 0, 0) == (c.size != 0 ? 1 : 0);
          labelsShown = Checked(d, 394) == (c.labels == 1);
          SelectRow(d, 377, 2);
          Click(d, 392);
          SelectRow(d, 377, 0);
          Click(d, 387);
          SelectRow(d, 379, 0);
          SelectRow(d, 377, 3);
          Click(d, 385);
          SendDlgItemMessageA(d, 384, CB_SETCURSEL, c.size != 0 ? 0 : 1, 0);
          SendMessageA(d, WM_COMMAND, MAKEWPARAM(384, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, 384)));
          Click(d, 394);
        },
        c.answer, &settings, nullptr);
    EXPECT_EQ(dlg.DoModal(), c.answer == 8 ? IDCANCEL : c.answer);
    EXPECT_TRUE(sizeShown);
    EXPECT_TRUE(labelsShown);
    const std::vector<UINT> after = BuildToolbar(bar, settings);
    CSettings stored;
    if (c.answer == IDOK) {
      EXPECT_NE(after, before);
      EXPECT_EQ(Places(stored), Places(settings));  // saved
      EXPECT_EQ(stored.GetInt(IntSetting::kLargeToolbarImages), c.size != 0 ? 0 : 1);
      EXPECT_EQ(stored.GetInt(IntSetting::kToolbarLabels), c.labels == 1 ? 0 : 1);
    } else {
      EXPECT_EQ(after, before) << c.answer;
      EXPECT_EQ(Places(settings), (std::vector<int>{3, -1, 0, 1, 2, 4, 5, 6, 7, 8, 9}));
      EXPECT_EQ(settings.GetInt(IntSetting::kLargeToolbarImages), c.storedSize);
      EXPECT_EQ(settings.GetInt(IntSetting::kToolbarLabels), c.storedLabels);
    }
  }
  bar.DestroyWindow();
  host.DestroyWindow();
}

}  // namespace
