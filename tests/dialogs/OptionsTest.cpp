// The options dialog driven as a user would: the controls at opening and what enables them, the refresh time
// (1 refused while the refresh is on, ignored while it is off), OK storing every control, Restore then Cancel
// leaving everything as stored, and the start question that offers the default-browser dialog only when the
// desktop says this browser is not the default.
#include <string>
#include <utility>
#include <vector>

#include "testsupport/DialogDriver.h"
#include "browser/shell/dialogs/OptionsDialog.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"

using dialogs::Checked;
using dialogs::Click;
using dialogs::Driven;
using dialogs::Enabled;
using dialogs::HelpText;
using dialogs::Screenshot;
using dialogs::Text;
using zelora::mfc::PushScriptedAnswer;

namespace {

// Check box -> BOOL of the dialog.
constexpr std::pair<int, BoolSetting> kChecks[] = {
    {284, BoolSetting::kAltNullAnnouncement},  {368, BoolSetting::kAltEmptyAnnouncement},
    {339, BoolSetting::kAutoMetaRefresh},      {337, BoolSetting::kFramesAsOnePage},
    {333, BoolSetting::kSkipUnspeakableLines}, {335, BoolSetting::kAnnounceTableSummary},
    {331, BoolSetting::kExpandAbbreviations},  {350, BoolSetting::kReadRowHeaders},
    {349, BoolSetting::kReadColumnHeaders},    {341, BoolSetting::kAnnounceAccessKeys},
    {402, BoolSetting::kConvertPdfToHtml},     {300, BoolSetting::kOfferDefaultBrowser}};

// Every reading option at a value other than its default.
void SetUnusual(CSettings& s) {
  for (auto [control, index] : kChecks) s.SetBool(index, Number(index) % 2);
  s.SetBool(BoolSetting::kUnused10, 0);
  s.SetBool(BoolSetting::kCellInfoAfter, 1);
  s.SetInt(IntSetting::kHistoryEntries, 40);
  s.SetInt(IntSetting::kMetaRefreshSeconds, 30);
  s.SetInt(IntSetting::kAnnounceRubyText, 2);
  s.SetInt(IntSetting::kNewWindows, 1);
}

struct Snapshot {
  std::vector<int> bools, ints;
  bool operator==(const Snapshot&) const = default;
};
Snapshot Take(CSettings& s) {
  Snapshot shot;
  for (int b = 3; b <= 17; ++b) shot.bools.push_back(s.GetBool(b));
  for (IntSetting i : {IntSetting::kHistoryEntries, IntSetting::kMetaRefreshSeconds, IntSetting::kAnnounceRubyText,
                       IntSetting::kNewWindows})
    shot.ints.push_back(s.GetInt(i));
  return shot;
}

class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    dialogs::StartQt();
    dialogs::LoadBrowserTexts();
  }
};

TEST_F(Options, OpeningShowsTheSettingsAndEnablesByThem) {
  const struct {
    int refresh, forcedLanguage, language;
    bool timeEnabled, unknownEnabled, pdfEnabled;
  } cases[] = {{1, 0, 1033, true, true, true}, {0, 1031, 1041, false, false, false},
               {1, 0, 2052, true, true, false}, {0, 0, 1028, false, true, false}};
  for (const auto& c : cases) {
    CSettings settings;
    SetUnusual(settings);
    settings.SetBool(BoolSetting::kAutoMetaRefresh, c.refresh);
    settings.SetInt(IntSetting::kCurrentLanguage, c.forcedLanguage);
    settings.SetInt(IntSetting::kInstallLanguage, c.language);
    bool time = false, unknown = false, pdf = false, checksRight = true, refreshFollows = false;
    std::string refreshText, days, row, help;
    int ruby = -1;
    bool cellAfter = false;
    long shot = 0;
    Driven<COptionsDialog> dlg(
        [&](COptionsDialog& self, HWND d) {
          time = Enabled(d, 375);
          unknown = Enabled(d, 333);
          pdf = Enabled(d, 402);
          for (auto [control, index] : kChecks) checksRight &= Checked(d, control) == (settings.GetBool(index) != 0);
          refreshText = Text(GetDlgItem(d, 375));
          days = Text(GetDlgItem(d, 286));
          row = Text(GetDlgItem(d, 378));
          for (int k = 0; k < 4; ++k) {
            if (Checked(d, 369 + k)) ruby = k;
          }
          cellAfter = Checked(d, 316) && !Checked(d, 315);
          help = HelpText(d, 341);
          shot = Screenshot(self, "options");
          Click(d, 339);  // the time follows the refresh
          refreshFollows = Enabled(d, 375) == !c.refresh;
        },
        IDCANCEL, &settings, nullptr);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(time, c.timeEnabled);
    EXPECT_EQ(unknown, c.unknownEnabled);
    EXPECT_EQ(pdf, c.pdfEnabled);
    EXPECT_TRUE(checksRight);
    EXPECT_TRUE(refreshFollows);
    EXPECT_EQ(refreshText, "30");
    EXPECT_EQ(days, "40");
    EXPECT_EQ(row, LoadResString(195));
    EXPECT_EQ(ruby, 2);
    EXPECT_TRUE(cellAfter);
    EXPECT_EQ(help, LoadResString(1726));
    EXPECT_GT(shot, 0);
  }
}

TEST_F(Options, RefreshTimeIsCheckedOnlyWhileTheRefreshIsOn) {
  const struct {
    bool refresh;
    const char* typed;
    bool closes;
    int stored;  // INT 96 afterwards
  } cases[] = {{true, "1", false, 30},    {true, "1801", false, 30}, {true, "", false, 30},
               {true, "2", true, 2},      {true, "1800", true, 1800}, {false, "1", true, 30},
               {false, "99999", true, 30}};
  for (const auto& c : cases) {
    {
      CSettings stored;
      SetUnusual(stored);
      stored.SetBool(BoolSetting::kAutoMetaRefresh, c.refresh);
      stored.Save();
    }
    CSettings settings;
    int resultAfterOk = 0;
    Driven<COptionsDialog> dlg(
        [&](COptionsDialog& self, HWND d) {
          SetWindowTextA(GetDlgItem(d, 375), c.typed);
          PushScriptedAnswer(IDOK);  // the box, when one comes
          Click(d, IDOK);
          resultAfterOk = self.GetModalResult();
          zelora::mfc::TakeScriptedAnswer(&resultAfterOk);  // an answer no box took
          resultAfterOk = self.GetModalResult();
          if (resultAfterOk == -1) self.EndDialog(IDCANCEL);
        },
        0, &settings, nullptr);
    dlg.DoModal();
    EXPECT_EQ(resultAfterOk, c.closes ? IDOK : -1) << c.refresh << " " << c.typed;
    CSettings after;
    EXPECT_EQ(after.GetInt(IntSetting::kMetaRefreshSeconds), c.stored) << c.refresh << " " << c.typed;
  }
}

TEST_F(Options, OkStoresEveryControlAndCancelAfterRestoreLeavesTheStoredOptions) {
  {
    CSettings stored;
    SetUnusual(stored);
    stored.Save();
  }
  // OK after turning every check over (the start question aside: it has its own offer), choosing other rows.
  CSettings settings;
  settings.SetInt(IntSetting::kCurrentLanguage, 0);  // every check enabled
  settings.SetInt(IntSetting::kInstallLanguage, 1033);
  const Snapshot opened = Take(settings);
  Driven<COptionsDialog> flip(
      [&](COptionsDialog&, HWND d) {
        for (auto [control, index] : kChecks) {
          if (control != 300) Click(d, control);
        }
        Click(d, 315);
        Click(d, 372);
        SendDlgItemMessageA(d, 378, CB_SETCURSEL, 2, 0);
        SetWindowTextA(GetDlgItem(d, 286), "7");
        SetWindowTextA(GetDlgItem(d, 375), "45");
      },
      IDOK, &settings, nullptr);
  flip.check_ = [] { return DefaultBrowserState::kYes; };
  EXPECT_EQ(flip.DoModal(), IDOK);
  {
    CSettings after;
    for (auto [control, index] : kChecks) {
      const int expected =
          control == 300 ? opened.bools[static_cast<size_t>(Number(index) - 3)] : 1 - Number(index) % 2;
      EXPECT_EQ(after.GetBool(index), expected) << control;
    }
    EXPECT_EQ(after.GetBool(BoolSetting::kUnused10), 0);  // carried through
    EXPECT_EQ(after.GetBool(BoolSetting::kCellInfoAfter), 0);
    EXPECT_EQ(after.GetInt(IntSetting::kHistoryEntries), 7);
    EXPECT_EQ(after.GetInt(IntSetting::kAnnounceRubyText), 3);
    EXPECT_EQ(after.GetInt(IntSetting::kNewWindows), 2);
    EXPECT_EQ(after.GetInt(IntSetting::kMetaRefreshSeconds), 45);  // BOOL 8 was 0 and is now on
  }

  // The two radio groups stay apart.
  Driven<COptionsDialog> radios(
      [&](COptionsDialog&, HWND d) {
        Click(d, 316);
        Click(d, 370);
      },
      IDOK, &settings, nullptr);
  EXPECT_EQ(radios.DoModal(), IDOK);
  EXPECT_EQ(settings.GetBool(BoolSetting::kCellInfoAfter), 1);
  EXPECT_EQ(settings.GetInt(IntSetting::kAnnounceRubyText), 1);

  // Restore, then Cancel: all as stored before.
  CSettings again;
  const Snapshot before = Take(again);
  bool restoredShown = false;
  Driven<COptionsDialog> restore(
      [&](COptionsDialog&, HWND d) {
        PushScriptedAnswer(IDYES);
        Click(d, 254);
        restoredShown = Text(GetDlgItem(d, 286)) == "25" && Checked(d, 300) && Checked(d, 316);
      },
      IDCANCEL, &again, nullptr);
  EXPECT_EQ(restore.DoModal(), IDCANCEL);
  EXPECT_TRUE(restoredShown);
  EXPECT_EQ(Take(again), before);
  CSettings stored;
  EXPECT_EQ(Take(stored), before);
}

TEST_F(Options, TurningTheStartQuestionOnOffersTheDialogOnlyWhenNotTheDefault) {
  const struct {
    int ask;
    DefaultBrowserState state;
    int leftByOffer;  // BOOL 3 as the offered dialog leaves it (-1: no dialog expected)
    bool shownAfter;
  } cases[] = {{0, DefaultBrowserState::kNo, 0, false},    {0, DefaultBrowserState::kNo, 1, true},
               {0, DefaultBrowserState::kYes, -1, true},    {0, DefaultBrowserState::kUnknown, -1, true},
               {1, DefaultBrowserState::kNo, -1, false}};  // turned off: nothing asked
  for (const auto& c : cases) {
    CSettings settings;
    settings.SetBool(BoolSetting::kOfferDefaultBrowser, c.ask);
    int offers = 0, boolAtOffer = -1;
    bool shown = !c.shownAfter;
    Driven<COptionsDialog> dlg(
        [&](COptionsDialog&, HWND d) {
          Click(d, 300);
          shown = Checked(d, 300);
        },
        IDCANCEL, &settings, nullptr);
    dlg.check_ = [&] { return c.state; };
    dlg.offer_ = [&] {
      ++offers;
      boolAtOffer = settings.GetBool(BoolSetting::kOfferDefaultBrowser);
      settings.SetBool(BoolSetting::kOfferDefaultBrowser, c.leftByOffer);
    };
    dlg.DoModal();
    EXPECT_EQ(offers, c.leftByOffer >= 0 ? 1 : 0) << c.ask << " " << static_cast<int>(c.state);
    if (offers) {
      EXPECT_EQ(boolAtOffer, 1);
    }
    EXPECT_EQ(shown, c.shownAfter) << c.ask << " " << static_cast<int>(c.state);
  }
}

}  // namespace
