// The keypad option, the dictionary's language, the links and access-key lists and the mouse and animation
// options, each driven as a user would: restore, OK and Cancel against the stored settings, the language
// identifiers in and out, the list's choice (none: cancelled, whichever button) and the animation value that
// goes to the browser's key only when the animation choice changed.
#include <string>
#include <vector>

#include "testsupport/DialogDriver.h"
#include "browser/shell/dialogs/AnimationDialog.h"
#include "browser/shell/dialogs/ElementListDialog.h"
#include "browser/shell/dialogs/ListSelectDialog.h"
#include "browser/shell/dialogs/ReadingOptionsDialog.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "win/registry.h"
#include "zelres/StringIds.h"

using dialogs::Checked;
using dialogs::Click;
using dialogs::Driven;
using dialogs::HelpText;
using dialogs::Pump;
using dialogs::Screenshot;
using dialogs::Text;
using zelora::mfc::PushScriptedAnswer;

namespace {

class SmallChoices : public ::testing::Test {
 protected:
  void SetUp() override {
    dialogs::StartQt();
    dialogs::LoadBrowserTexts();
  }
};

TEST_F(SmallChoices, KeypadOptionStoresOnOkAndCancelDropsEvenARestore) {
  enum Restore { kNone, kYes, kNo };
  const struct {
    int keypad, layout;  // stored at opening (INT 3 given as stored)
    Restore restore;
    bool toggleCheck;
    int chooseRadio;  // -1: leave
    int answer;
    int shownCheck, shownRadio;    // after the restore
    int storedKeypad, storedLayout;  // BOOL 1, INT 3 afterwards in a second store
  } cases[] = {
      {1, 5, kYes, false, -1, IDCANCEL, 0, 0, 1, 5},  // Cancel after Restore: stored values stay
      {1, 5, kYes, false, -1, IDOK, 0, 0, 0, 0},
      {1, 1, kNo, false, -1, IDOK, 1, 1, 1, 1},
      {0, 0, kNone, true, 1, IDOK, 0, 0, 1, 1},
      {1, 2, kNone, true, 0, IDCANCEL, 1, 1, 1, 2},
  };
  for (const auto& c : cases) {
    {
      CSettings stored;
      stored.SetBool(BoolSetting::kKeypadReading, c.keypad);
      stored.SetInt(IntSetting::kDefaultReadingMode, c.layout);
      stored.Save();
    }
    CSettings settings;
    int atOpenCheck = -1, atOpenRadio = -1, shownCheck = -1, shownRadio = -1;
    std::string help;
    long shot = 0;
    Driven<CReadingOptionsDialog> dlg(
        [&](CReadingOptionsDialog& self, HWND d) {
          atOpenCheck = Checked(d, 348);
          atOpenRadio = Checked(d, 327) ? 1 : 0;
          help = HelpText(d, 327);
          shot = Screenshot(self, "keypad");
          if (c.restore != kNone) {
            PushScriptedAnswer(c.restore == kYes ? IDYES : IDNO);
            Click(d, 254);
          }
          shownCheck = Checked(d, 348);
          shownRadio = Checked(d, 327) ? 1 : 0;
          if (c.toggleCheck) Click(d, 348);
          if (c.chooseRadio >= 0) Click(d, c.chooseRadio ? 327 : 326);
        },
        c.answer, &settings, nullptr);
    EXPECT_EQ(dlg.DoModal(), c.answer);
    EXPECT_EQ(atOpenCheck, c.keypad);
    EXPECT_EQ(atOpenRadio, c.layout != 0 ? 1 : 0);
    EXPECT_EQ(shownCheck, c.shownCheck);
    EXPECT_EQ(shownRadio, c.shownRadio);
    EXPECT_EQ(help, LoadResString(492));
    EXPECT_GT(shot, 0);
    CSettings after;
    EXPECT_EQ(after.GetBool(BoolSetting::kKeypadReading), c.storedKeypad)
        << c.keypad << " " << c.layout << " " << c.restore;
    EXPECT_EQ(after.GetInt(IntSetting::kDefaultReadingMode), c.storedLayout)
        << c.keypad << " " << c.layout << " " << c.restore;
    EXPECT_EQ(settings.GetBool(BoolSetting::kKeypadReading), c.storedKeypad);  // the dialog's own store agrees
  }
}

TEST_F(SmallChoices, LanguageChoiceStartsOnTheCallersLanguageAndGivesTheChosenOne) {
  const struct {
    LANGID in;
    int start;
    int choose;  // -1: leave the start entry; -2: clear the selection
    int answer;
    LANGID out;
  } cases[] = {
      {1046, 6, 0, IDOK, 1033},  {2057, 1, -1, IDOK, 2057}, {0x0411, 0, 7, IDOK, 1035},
      {1031, 4, 3, IDCANCEL, 1031}, {1040, 5, -2, IDOK, 1040}, {1035, 7, 2, IDOK, 1034},
  };
  for (const auto& c : cases) {
    LANGID language = c.in;
    int start = -2, rows = 0;
    std::string first, help;
    long shot = 0;
    Driven<CListSelectDialog> dlg(
        [&](CListSelectDialog& self, HWND d) {
          HWND list = GetDlgItem(d, 301);
          start = static_cast<int>(SendMessageA(list, CB_GETCURSEL, 0, 0));
          rows = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
          char buf[256] = {};
          SendMessageA(list, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buf));
          first = buf;
          help = HelpText(d, 301);
          shot = Screenshot(self, "language");
          if (c.choose != -1) SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(c.choose == -2 ? -1 : c.choose), 0);
        },
        c.answer, &language, nullptr);
    EXPECT_EQ(dlg.DoModal(), c.answer);
    EXPECT_EQ(start, c.start) << c.in;
    EXPECT_EQ(rows, 8);
    EXPECT_EQ(first, LoadResString(1125));
    EXPECT_EQ(language, c.out) << c.in;
    EXPECT_EQ(help, LoadResString(476));
    EXPECT_GT(shot, 0);
  }
}

TEST_F(SmallChoices, ElementListGivesTheChosenRowAndIsCancelledWithoutOne) {
  const std::vector<CString> entries = {"  Home", "News", "   Contact us"};
  const struct {
    int mode, initial, select;  // select -2: leave, -1: clear
    int button, result;
    int chosen;
    bool activate;
  } cases[] = {
      {0, 1, -2, IDOK, IDOK, 1, false},   {0, 0, 2, 352, IDOK, 2, true},
      {1, -1, -2, 352, IDCANCEL, -1, false}, {0, 2, -1, IDOK, IDCANCEL, -1, false},
      {1, 0, 1, IDCANCEL, IDCANCEL, -1, false},
  };
  for (const auto& c : cases) {
    std::string title, label, row0, row2, help;
    int selectedAtShow = -2;
    bool listFocused = false, hiddenList = false;
    long shot = 0;
    Driven<CElementListDialog> dlg(
        [&](CElementListDialog& self, HWND d) {
          HWND list = GetDlgItem(d, 382);
          title = Text(d);
          label = Text(GetDlgItem(d, 354));
          char buf[256] = {};
          SendMessageA(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf));
          row0 = buf;
          SendMessageA(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(buf));
          row2 = buf;
          selectedAtShow = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
          listFocused = GetFocus() == list;
          hiddenList = !IsWindowVisible(GetDlgItem(d, 364));
          help = HelpText(d, 352);
          shot = Screenshot(self, c.mode ? "accesskeys" : "links");
          if (c.select != -2) SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(c.select), 0);
        },
        c.button, nullptr, c.mode);
    dlg.entries_ = entries;
    dlg.selection_ = c.initial;
    EXPECT_EQ(dlg.DoModal(), c.result) << c.mode << " " << c.select << " " << c.button;
    if (c.result == IDOK) {
      EXPECT_EQ(dlg.chosen_, c.chosen);
    }
    EXPECT_EQ(dlg.activate_, c.activate);
    EXPECT_EQ(selectedAtShow, c.initial);
    EXPECT_TRUE(listFocused);
    EXPECT_TRUE(hiddenList);
    EXPECT_EQ(row0, "Home");
    EXPECT_EQ(row2, "Contact us");
    EXPECT_EQ(help, LoadResString(407));
    EXPECT_GT(shot, 0);
    if (c.mode == 1) {
      EXPECT_EQ(title, LoadResString(StringId::kAccessKeysListTitle));
      EXPECT_EQ(label, LoadResString(StringId::kAccessKeysLabel));
    } else {
      EXPECT_NE(title, LoadResString(StringId::kAccessKeysListTitle));
    }
  }
  // The frame's entry point: cancelled without a selection, also through activate.
  bool activate = true;
  PushScriptedAnswer(352);
  EXPECT_EQ(RunElementListDialog(nullptr, 0, entries, -1, &activate), -1);
  EXPECT_FALSE(activate);
}

// The browser's animation value, or "<none>".
std::string AnimationValue(const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, CAnimationDialog::kBrowserKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return "<no key>";
  char buf[128] = {};
  DWORD size = sizeof buf - 1, type = 0;
  const LONG r = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size);
  RegCloseKey(key);
  return r == ERROR_SUCCESS ? std::string(buf) : "<none>";
}

// A top-level window that hears the broadcast of the change.
std::string g_broadcast;
LRESULT CALLBACK HearBroadcast(HWND h, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_WININICHANGE && l) g_broadcast = reinterpret_cast<const char*>(l);
  return DefWindowProcA(h, message, w, l);
}

TEST_F(SmallChoices, AnimationValueFollowsTheChoiceOnlyWhenItChanged) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = HearBroadcast;
  wc.lpszClassName = "AnimationListener";
  RegisterClassA(&wc);
  HWND listener = CreateWindowExA(0, "AnimationListener", "listener", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
  ASSERT_NE(listener, nullptr);
  {
    HKEY main = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, CAnimationDialog::kBrowserKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &main, nullptr), ERROR_SUCCESS);
    RegDeleteValueA(main, "Play_Animations");
    RegDeleteValueA(main, "Motion");
    RegCloseKey(main);
  }
  const struct {
    bool ownNames;  // the machine's option names its own value and texts
    int animationAtOpening;
    bool toggle, restore;
    int answer;
    const char* name;
    std::string value;
  } cases[] = {
      {false, 1, false, false, IDOK, "Play_Animations", "<none>"},  // unchanged: not touched
      {false, 1, true, false, IDOK, "Play_Animations", "no"},
      {false, 0, true, false, IDOK, "Play_Animations", "yes"},
      {false, 0, true, false, IDCANCEL, "Play_Animations", "yes"},  // Cancel: left as the last case wrote it
      {true, 0, false, true, IDOK, "Motion", "on"},
  };
  for (const auto& c : cases) {
    if (c.ownNames) {
      HKEY option = nullptr;
      ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                                "SOFTWARE\\Microsoft\\Internet Explorer\\AdvancedOptions\\MULTIMEDIA\\ANIMAT", 0,
                                nullptr, 0, KEY_ALL_ACCESS, nullptr, &option, nullptr), ERROR_SUCCESS);
      for (auto [n, v] : {std::pair{"ValueName", "Motion"}, {"CheckedValue", "on"}, {"UncheckedValue", "off"}})
        RegSetValueExA(option, n, 0, REG_SZ, reinterpret_cast<const BYTE*>(v), static_cast<DWORD>(strlen(v) + 1));
      RegCloseKey(option);
    }
    CSettings settings;
    for (BoolSetting b : {BoolSetting::kClicksActOnPage, BoolSetting::kSpeakMouseSelection, BoolSetting::kHighlighting,
                          BoolSetting::kReadOnLoad})
      settings.SetBool(b, 0);
    settings.SetBool(BoolSetting::kPlayAnimations, c.animationAtOpening);
    g_broadcast.clear();
    bool allOnAfterRestore = false;
    std::string help;
    long shot = 0;
    Driven<CAnimationDialog> dlg(
        [&](CAnimationDialog& self, HWND d) {
          help = HelpText(d, 400);
          shot = Screenshot(self, "animation");
          if (c.toggle) Click(d, 404);
          if (c.restore) {
            PushScriptedAnswer(IDYES);
            Click(d, 102);
            allOnAfterRestore = Checked(d, 396) && Checked(d, 398) && Checked(d, 400) && Checked(d, 403) &&
                                Checked(d, 404);
          }
        },
        c.answer, &settings, nullptr);
    EXPECT_EQ(dlg.DoModal(), c.answer);
    Pump();
    EXPECT_EQ(AnimationValue(c.name), c.value) << c.animationAtOpening << c.toggle << c.restore;
    const bool changed = c.answer == IDOK && (c.toggle || (c.restore && c.animationAtOpening == 0));
    EXPECT_EQ(g_broadcast, changed ? CAnimationDialog::kBrowserKey : "");
    EXPECT_EQ(help, LoadResString(443));
    EXPECT_GT(shot, 0);
    if (c.restore) {
      EXPECT_TRUE(allOnAfterRestore);
      for (BoolSetting b : {BoolSetting::kClicksActOnPage, BoolSetting::kSpeakMouseSelection,
                            BoolSetting::kHighlighting, BoolSetting::kReadOnLoad, BoolSetting::kPlayAnimations})
        EXPECT_EQ(settings.GetBool(b), 1) << Number(b);
    } else if (c.answer == IDOK) {
      EXPECT_EQ(settings.GetBool(BoolSetting::kPlayAnimations),
                c.toggle ? 1 - c.animationAtOpening : c.animationAtOpening);
    }
  }
  DestroyWindow(listener);
}

}  // namespace
