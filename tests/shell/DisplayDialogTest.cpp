// The display dialog over a settings store of the station, made modeless from the browser's template and
// driven by clicks and notifications, with the font and colour dialogs and the question box answered from
// the script: loading and storing each group, the checks of normal text, size follows, the system colours
// and the defaults, the preview, the help texts, OK and Cancel.
#include <QApplication>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "browser/shell/dialogs/DisplayDlg.h"
#include "mfc/App.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "testsupport/Support.h"
#include "win/module.h"
#include "testsupport/QtApp.h"

using zelora::mfc::PushScriptedAnswer;
using zelora::mfc::PushScriptedText;

namespace {

using zelora::test::StartQt;

// Records the help texts instead of showing them.
class RecordingDisplayDlg : public CDisplayDlg {
 public:
  using CDisplayDlg::CDisplayDlg;
  std::vector<std::string> helped;

 protected:
  void ShowHelpText(CWnd*, CPoint, const std::string& text) override { helped.push_back(text); }
};

std::string WindowText(HWND h) {
  char buf[512] = {};
  GetWindowTextA(h, buf, sizeof buf);
  return buf;
}

// Where each group keeps its face, size, first colour value and first effect, and its texts.
struct GroupAt {
  BoolSetting normal, follows;
  StringSetting face;
  IntSetting size, colour;
  BoolSetting effects;
  StringSetting before, after;
};
constexpr GroupAt kAt[CDisplayDlg::kGroups] = {
    {kNoBoolSetting, kNoBoolSetting, StringSetting::kNormalFont, IntSetting::kNormalSize, IntSetting::kNormalRed,
     BoolSetting::kNormalBold, kNoStringSetting, kNoStringSetting},
    {BoolSetting::kSearchResultLikeNormal, BoolSetting::kSearchResultSizeFollows, StringSetting::kSearchResultFont,
     IntSetting::kSearchResultSize, IntSetting::kSearchResultRed, BoolSetting::kSearchResultBold, kNoStringSetting,
     kNoStringSetting},
    {BoolSetting::kVisitedLinkLikeNormal, BoolSetting::kVisitedLinkSizeFollows, StringSetting::kVisitedLinkFont,
     IntSetting::kVisitedLinkSize, IntSetting::kVisitedLinkRed, BoolSetting::kVisitedLinkBold,
     StringSetting::kVisitedLinkTextBefore, StringSetting::kVisitedLinkTextAfter},
    {BoolSetting::kLinkLikeNormal, BoolSetting::kLinkSizeFollows, StringSetting::kLinkFont, IntSetting::kLinkSize,
     IntSetting::kLinkRed, BoolSetting::kLinkBold, StringSetting::kLinkTextBefore, StringSetting::kLinkTextAfter},
    {BoolSetting::kListItemLikeNormal, BoolSetting::kListItemSizeFollows, StringSetting::kListItemFont,
     IntSetting::kListItemSize, IntSetting::kListItemRed, BoolSetting::kListItemBold,
     StringSetting::kListItemTextBefore, StringSetting::kListItemTextAfter},
    {BoolSetting::kHeadingLikeNormal, BoolSetting::kHeadingSizeFollows, StringSetting::kHeadingFont,
     IntSetting::kHeadingSize, IntSetting::kHeadingRed, BoolSetting::kHeadingBold, StringSetting::kHeadingTextBefore,
     StringSetting::kHeadingTextAfter},
    {BoolSetting::kMetaTextLikeNormal, BoolSetting::kMetaTextSizeFollows, StringSetting::kMetaTextFont,
     IntSetting::kMetaTextSize, IntSetting::kMetaTextRed, BoolSetting::kMetaTextBold, kNoStringSetting,
     kNoStringSetting}};

class DisplayDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartQt();
    static HINSTANCE res = LoadLibraryA("zelres.dll");
    ASSERT_NE(res, nullptr);
    AfxSetResourceHandle(res);
    CSettings::SetDisplayMetricsSource([] { return SettingsDisplayMetrics{}; });  // "Sans", 12 points
    settings_.ResetDisplayDefaults();
    // Each group its own look: face "Face<g>", size 10 + g, colour (g, 2g, 3g), only effect g % 4, own texts.
    for (int g = 0; g < CDisplayDlg::kGroups; ++g) {
      const GroupAt& at = kAt[g];
      if (g > 0) {
        settings_.SetBool(at.normal, 0);
        settings_.SetBool(at.follows, 0);
      }
      settings_.SetString(at.face, "Face" + std::to_string(g));
      settings_.SetInt(at.size, 10 + g);
      for (int k = 0; k < 3; ++k) settings_.SetInt(at.colour + k, g * (k + 1));
      for (int k = 0; k < 4; ++k) settings_.SetBool(at.effects + k, k == g % 4);
      if (at.before != kNoStringSetting) {
        settings_.SetString(at.before, "before" + std::to_string(g) + " ");
        settings_.SetString(at.after, " after" + std::to_string(g));
      }
    }
    settings_.SetBool(BoolSetting::kSystemColours, 0);
    ASSERT_EQ(settings_.Save(), ERROR_SUCCESS);
  }
  void TearDown() override {
    if (dlg_ && dlg_->m_hWnd) dlg_->DestroyWindow();
  }

  RecordingDisplayDlg& Open() {
    dlg_ = std::make_unique<RecordingDisplayDlg>(&settings_);
    EXPECT_TRUE(dlg_->Create(CDisplayDlg::IDD));
    return *dlg_;
  }
  HWND Item(int id) { return GetDlgItem(dlg_->m_hWnd, id); }
  void Click(int id) { SendDlgItemMessageA(dlg_->m_hWnd, id, BM_CLICK, 0, 0); }
  bool Shown(int id) { return (GetWindowLongA(Item(id), GWL_STYLE) & WS_VISIBLE) != 0; }
  bool Checked(int id) { return SendDlgItemMessageA(dlg_->m_hWnd, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
  void Choose(int group) {
    SendDlgItemMessageA(dlg_->m_hWnd, 265, CB_SETCURSEL, static_cast<WPARAM>(group), 0);
    dlg_->SendMessage(WM_COMMAND, MAKEWPARAM(265, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(265)));
  }
  // The group's look as the dialog shows it: "<face> <points> <r>,<g>,<b> <effects> [<preview>]".
  std::string Shown() {
    const CHARFORMAT2& cf = dlg_->charFormat_;
    return std::string(cf.szFaceName) + " " + std::to_string(cf.yHeight / 20) + " " +
           std::to_string(GetRValue(cf.crTextColor)) + "," + std::to_string(GetGValue(cf.crTextColor)) + "," +
           std::to_string(GetBValue(cf.crTextColor)) + " " + std::to_string(cf.dwEffects & 0xF) + " [" +
           WindowText(Item(271)) + "]";
  }

  CSettings settings_;
  std::unique_ptr<RecordingDisplayDlg> dlg_;
};

TEST_F(DisplayDialogTest, EachGroupShowsItsOwnLookOrNormalTextsAndGetsItsControls) {
  RecordingDisplayDlg& dlg = Open();
  for (int g = 0; g < CDisplayDlg::kGroups; ++g) {
    char item[128] = {};
    SendDlgItemMessageA(dlg.m_hWnd, 265, CB_GETLBTEXT, static_cast<WPARAM>(g), reinterpret_cast<LPARAM>(item));
    EXPECT_EQ(item, LoadResString(static_cast<UINT>(1181 + g))) << g;
  }
  settings_.SetBool(kAt[4].normal, 1);  // list items drawn as normal text
  struct Case {
    int group;
    const char* shown;
    bool checksShown, textsOn, fontOn;
  } const cases[] = {
      {1, "Face1 11 1,2,3 2 [AaBbYyZz]", true, false, true},
      {2, "Face2 12 2,4,6 4 [before2 AaBbYyZz after2]", true, true, true},
      {3, "Face3 13 3,6,9 8 [before3 AaBbYyZz after3]", true, true, true},
      {4, "Face0 10 0,0,0 1 [AaBbYyZz]", true, false, false},
      {5, "Face5 15 5,10,15 2 [before5 AaBbYyZz after5]", true, true, true},
      {6, "Face6 16 6,12,18 4 [AaBbYyZz]", true, false, true},
      {0, "Face0 10 0,0,0 1 [AaBbYyZz]", false, false, true},
  };
  for (const Case& c : cases) {
    Choose(c.group);
    EXPECT_EQ(Shown(), c.shown) << c.group;
    EXPECT_EQ(Shown(279), c.checksShown) << c.group;
    EXPECT_EQ(Checked(279), c.group == 0 || c.group == 4) << c.group;
    for (int id : {267, 268, 269, 270}) EXPECT_EQ(IsWindowEnabled(Item(id)) != FALSE, c.textsOn) << c.group << " " << id;
    EXPECT_EQ(IsWindowEnabled(Item(260)) != FALSE, c.fontOn) << c.group;
    EXPECT_EQ(IsWindowEnabled(Item(281)) != FALSE, c.fontOn) << c.group;
  }
  // Leaving a group stores what its fields hold; the settings kept every other group's look.
  Choose(3);
  SetDlgItemTextA(dlg.m_hWnd, 269, "[link] ");
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(269, EN_KILLFOCUS), reinterpret_cast<LPARAM>(Item(269)));
  EXPECT_EQ(WindowText(Item(271)), "[link] AaBbYyZz after3");
  Choose(1);
  EXPECT_EQ(settings_.GetString(StringSetting::kLinkTextBefore), "[link] ");
  EXPECT_EQ(settings_.GetString(StringSetting::kLinkFont), "Face3");
  EXPECT_EQ(settings_.GetInt(IntSetting::kLinkSize), 13);
}

TEST_F(DisplayDialogTest, NormalTextKeepsItsChecksAndDrawnAsNormalFollowsTheCheck) {
  RecordingDisplayDlg& dlg = Open();
  Click(279);
  Click(281);
  EXPECT_TRUE(Checked(279));
  EXPECT_FALSE(Checked(281));

  Choose(2);
  Click(279);  // visited links drawn as normal: the normal look, no texts, no font button
  EXPECT_EQ(settings_.GetBool(BoolSetting::kVisitedLinkLikeNormal), 1);
  EXPECT_EQ(Shown(), "Face0 10 0,0,0 1 [AaBbYyZz]");
  EXPECT_FALSE(IsWindowEnabled(Item(260)));
  EXPECT_FALSE(IsWindowEnabled(Item(269)));
  Click(279);
  EXPECT_EQ(settings_.GetBool(BoolSetting::kVisitedLinkLikeNormal), 0);
  EXPECT_EQ(Shown(), "Face2 12 2,4,6 4 [before2 AaBbYyZz after2]");
  EXPECT_TRUE(IsWindowEnabled(Item(260)));
  Click(281);
  EXPECT_EQ(settings_.GetBool(BoolSetting::kVisitedLinkSizeFollows), 1);
  EXPECT_EQ(dlg.follows_, 1);
}

TEST_F(DisplayDialogTest, FontChangesStoreTheGroupAndMoveTheSizesThatFollow) {
  settings_.SetBool(BoolSetting::kLinkSizeFollows, 1);  // link sizes follow
  settings_.SetBool(BoolSetting::kLinkLikeNormal, 1);   // links drawn as normal take what normal text gets
  Open();
  Choose(5);
  PushScriptedText("DejaVu Serif;17;bold;italic;#102030");
  Click(260);
  EXPECT_EQ(settings_.GetString(StringSetting::kHeadingFont), "DejaVu Serif");
  EXPECT_EQ(settings_.GetInt(IntSetting::kHeadingSize), 17);
  EXPECT_EQ(settings_.GetInt(IntSetting::kHeadingRed), 0x10);
  EXPECT_EQ(settings_.GetInt(IntSetting::kHeadingBlue), 0x30);
  EXPECT_EQ(settings_.GetBool(BoolSetting::kHeadingBold), 1);
  EXPECT_EQ(settings_.GetBool(BoolSetting::kHeadingItalic), 1);
  EXPECT_EQ(settings_.GetBool(BoolSetting::kHeadingUnderline), 0);
  // Leaving normal text gave the links (drawn as normal) its size 10; heading 15 -> 17: links follow by 2.
  EXPECT_EQ(settings_.GetInt(IntSetting::kLinkSize), 10 + 2);
  EXPECT_EQ(settings_.GetInt(IntSetting::kVisitedLinkSize), 12);  // visited links do not follow
  EXPECT_EQ(WindowText(Item(271)), "before5 AaBbYyZz after5");

  // A group whose size follows keeps its size in the font dialog; a cancelled font dialog changes nothing.
  Choose(6);
  settings_.SetBool(BoolSetting::kMetaTextSizeFollows, 1);
  Choose(0);
  Choose(6);
  PushScriptedText("DejaVu Sans;30");
  Click(260);
  EXPECT_EQ(settings_.GetInt(IntSetting::kMetaTextSize), 16);
  EXPECT_EQ(settings_.GetString(StringSetting::kMetaTextFont), "DejaVu Sans");
  PushScriptedAnswer(IDCANCEL);
  Click(260);
  EXPECT_EQ(settings_.GetInt(IntSetting::kMetaTextSize), 16);

  // Normal text passes its look to the groups drawn as normal, whose texts become empty.
  Choose(0);
  PushScriptedText("DejaVu Sans Mono;11;underline;#000080");
  Click(260);
  EXPECT_EQ(settings_.GetString(StringSetting::kNormalFont), "DejaVu Sans Mono");
  EXPECT_EQ(settings_.GetString(StringSetting::kLinkFont), "DejaVu Sans Mono");
  EXPECT_EQ(settings_.GetInt(IntSetting::kLinkBlue), 0x80);
  EXPECT_EQ(settings_.GetString(StringSetting::kLinkTextBefore), "");
  EXPECT_EQ(settings_.GetString(StringSetting::kVisitedLinkFont), "Face2");  // visited links keep their own
  EXPECT_EQ(settings_.GetInt(IntSetting::kMetaTextSize), 16 + 1);            // meta text follows normal text 10 -> 11
}

TEST_F(DisplayDialogTest, BackgroundSystemColoursAndDefaults) {
  RecordingDisplayDlg& dlg = Open();
  PushScriptedText("#204060");
  Click(262);
  EXPECT_EQ(settings_.GetInt(IntSetting::kBackgroundRed), 0x20);
  EXPECT_EQ(settings_.GetInt(IntSetting::kBackgroundGreen), 0x40);
  EXPECT_EQ(settings_.GetInt(IntSetting::kBackgroundBlue), 0x60);
  EXPECT_EQ(dlg.background_, RGB(0x20, 0x40, 0x60));
  PushScriptedAnswer(IDCANCEL);
  Click(262);
  EXPECT_EQ(settings_.GetInt(IntSetting::kBackgroundRed), 0x20);

  // The defaults button asks first: No and Cancel keep everything.
  for (int answer : {IDNO, IDCANCEL}) {
    PushScriptedAnswer(answer);
    Click(258);
    EXPECT_EQ(settings_.GetString(StringSetting::kNormalFont), "Face0") << answer;
  }
  PushScriptedAnswer(IDYES);
  Click(258);
  EXPECT_EQ(settings_.GetString(StringSetting::kNormalFont), "Sans");
  EXPECT_EQ(settings_.GetInt(IntSetting::kNormalSize), 12);
  EXPECT_EQ(settings_.GetString(StringSetting::kLinkTextBefore), "");
  EXPECT_EQ(dlg.system_, 1);
  EXPECT_TRUE(Checked(285));

  // System colours off, a change, then on again: every display setting back to its default, controls off.
  Click(285);
  EXPECT_EQ(settings_.GetBool(BoolSetting::kSystemColours), 0);
  EXPECT_TRUE(IsWindowEnabled(Item(260)));
  EXPECT_TRUE(IsWindowEnabled(Item(262)));
  settings_.SetInt(IntSetting::kSearchResultSize, 30);
  settings_.SetBool(BoolSetting::kLinkSizeFollows, 0);
  settings_.SetString(StringSetting::kSearchResultFont, "Elsewhere");
  Click(285);
  EXPECT_EQ(settings_.GetBool(BoolSetting::kSystemColours), 1);
  EXPECT_EQ(settings_.GetInt(IntSetting::kSearchResultSize), 12);
  EXPECT_EQ(settings_.GetBool(BoolSetting::kLinkSizeFollows), 1);
  EXPECT_EQ(settings_.GetString(StringSetting::kSearchResultFont), "Sans");
  for (int id : {260, 262, 279, 281}) EXPECT_FALSE(IsWindowEnabled(Item(id))) << id;
}

TEST_F(DisplayDialogTest, HelpTextsOfTheControls) {
  RecordingDisplayDlg& dlg = Open();
  const std::pair<int, int> cases[] = {{1, 450},   {2, 451},   {258, 452}, {260, 448}, {262, 449}, {265, 447},
                                       {269, 419}, {270, 420}, {279, 454}, {281, 157}, {285, 453}, {271, 0}};
  for (auto [id, text] : cases) {
    HELPINFO info{};
    info.cbSize = sizeof info;
    info.iContextType = HELPINFO_WINDOW;
    info.iCtrlId = id;
    info.hItemHandle = Item(id);
    dlg.helped.clear();
    dlg.SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    ASSERT_EQ(dlg.helped.size(), 1u) << id;
    EXPECT_EQ(dlg.helped[0], text ? LoadResString(static_cast<UINT>(text)) : "") << id;
    EXPECT_TRUE(text == 0 || !dlg.helped[0].empty()) << id;
  }
}

TEST_F(DisplayDialogTest, OkSavesAndCancelRestoresTheStoredSettings) {
  for (bool ok : {false, true}) {
    RecordingDisplayDlg& dlg = Open();
    Choose(3);
    SetDlgItemTextA(dlg.m_hWnd, 270, " end of link");
    PushScriptedText("DejaVu Serif;20");
    Click(260);
    PushScriptedText("#102030");
    Click(262);
    Choose(4);
    dlg.SendMessage(WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
    CSettings stored;  // what another store reads from the registry
    for (CSettings* s : {&settings_, &stored}) {
      EXPECT_EQ(s->GetString(StringSetting::kLinkFont), ok ? "DejaVu Serif" : "Face3") << ok;
      EXPECT_EQ(s->GetInt(IntSetting::kLinkSize), ok ? 20 : 13) << ok;
      EXPECT_EQ(s->GetString(StringSetting::kLinkTextAfter), ok ? " end of link" : " after3") << ok;
      EXPECT_EQ(s->GetInt(IntSetting::kBackgroundRed), ok ? 0x10 : 0xFF) << ok;
    }
    dlg.DestroyWindow();
  }
}

}  // namespace
