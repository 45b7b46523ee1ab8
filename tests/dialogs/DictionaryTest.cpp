// The pronunciation dictionary dialogs over a dictionary file of the station: the texts of each language,
// adding, changing and deleting entries through the list, what close, OK and Cancel leave in the file and in
// "tov_lang", the entry dialog's checks of the word, the speak buttons, and another program's save while the
// list is open.
#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "browser/shell/dialogs/DictEntryDlg.h"
#include "browser/shell/dialogs/DictionaryDlg.h"
#include "browser/shell/dialogs/DictionaryTexts.h"
#include "mfc/App.h"
#include "mfc/Controls.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "speech_services/speech/SpeechManager.h"
#include "speech_services/dictionary/UserDictionary.h"
#include "testsupport/FakeVekpch.h"
#include "testsupport/Support.h"
#include "win/files.h"
#include "win/module.h"
#include "win/registry.h"

#include "testsupport/DialogDriver.h"  // last: its Qt headers follow the component's

namespace {

using dialogs::HelpText;
using dialogs::Pump;
using dialogs::StartQt;
using dialogs::Text;

using zelora::mfc::PushScriptedAnswer;
using zelora::test::Vek;

// "tov_lang" as the desktop reading program reads it; -1 when absent.
long ReaderLanguage() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Orv\\Zelora 3.04\\Settings\\INT", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return -1;
  DWORD value = 0, type = 0, size = sizeof value;
  const LONG r = RegQueryValueExA(key, "tov_lang", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return r == ERROR_SUCCESS && type == REG_DWORD ? static_cast<long>(value) : -1;
}

// Writes the widget of `wnd` as a PNG into the test's folder; its size in bytes.
long Screenshot(CWnd& wnd, const std::string& name) {
  const std::string path = zelora::test::TempDir("shots") + "/" + name + ".png";
  if (!wnd.GetWidget() || !wnd.GetWidget()->grab().save(QString::fromStdString(path), "PNG")) return 0;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  return static_cast<long>(in.tellg());
}

// The list dialog with the entry dialog's answers taken from a queue: the button, the word and the reading.
class ScriptedDictionaryDlg : public CDictionaryDlg {
 public:
  using CDictionaryDlg::CDictionaryDlg;
  struct Entry {
    int answer;
    std::string word, reading;
  };
  std::deque<Entry> entries;
  std::vector<std::string> shown;  // "<word>|<reading>" the entry dialog was opened with

 protected:
  INT_PTR RunEntryDialog(CString* word, CString* reading) override {
    shown.push_back(word->Str() + "|" + reading->Str());
    if (entries.empty()) return IDCANCEL;
    Entry e = entries.front();
    entries.pop_front();
    *word = e.word.c_str();
    *reading = e.reading.c_str();
    return e.answer;
  }
};

class NoLines : public ILineListOutput {
 public:
  void SetLines(CLineList*) override {}
  void Stop() override {}
};

class NoCues : public ICuePlayer {
 public:
  bool Open(const std::string&) override { return false; }
  void Play() override {}
  void Close() override {}
};

class DictionaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartQt();
    ASSERT_NO_FATAL_FAILURE(dialogs::LoadBrowserTexts());
    folder_ = zelora::test::TempDir("data") + "/";
    settings_.SetString(StringSetting::kProgramFolder, folder_);
    CUserDictionary probe(kLanguage, folder_);
    path_ = probe.Path();
    WriteFile("alpha,AL fa\r\nbeta,BAY ta\r\n");
  }
  void TearDown() override {
    if (dlg_ && dlg_->m_hWnd) dlg_->DestroyWindow();
  }

  void WriteFile(const std::string& text) {
    CreateDirectoryA(path_.substr(0, path_.find_last_of('/')).c_str(), nullptr);
    std::ofstream(path_, std::ios::binary) << text;
  }
  std::string File() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  ScriptedDictionaryDlg& Open(LANGID language = kLanguage, CSpeechManager* speech = nullptr) {
    dlg_ = std::make_unique<ScriptedDictionaryDlg>(language, "user", &settings_, speech);
    EXPECT_TRUE(dlg_->Create(CDictionaryDlg::IDD));
    Pump();
    return *dlg_;
  }
  HWND Item(int id) { return GetDlgItem(dlg_->m_hWnd, id); }
  void Click(int id) { SendDlgItemMessageA(dlg_->m_hWnd, id, BM_CLICK, 0, 0); }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    const int n = static_cast<int>(SendDlgItemMessageA(dlg_->m_hWnd, 383, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char buf[256] = {};
      SendDlgItemMessageA(dlg_->m_hWnd, 383, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
      rows.push_back(buf);
    }
    return rows;
  }
  int Selected() { return static_cast<int>(SendDlgItemMessageA(dlg_->m_hWnd, 383, LB_GETCURSEL, 0, 0)); }
  void Select(const std::string& word) {
    const int at = static_cast<int>(
        SendDlgItemMessageA(dlg_->m_hWnd, 383, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>((word + " ->").c_str())));
    ASSERT_GE(at, 0) << word;
    SendDlgItemMessageA(dlg_->m_hWnd, 383, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    dlg_->SendMessage(WM_COMMAND, MAKEWPARAM(383, LBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(383)));
  }
  bool ItemButtonsOn() {
    int on = 0;
    for (int id : {386, 389, 101, 103}) on += IsWindowEnabled(Item(id)) ? 1 : 0;
    EXPECT_TRUE(on == 0 || on == 4) << on;
    return on == 4;
  }

  static constexpr LANGID kLanguage = 0x409;
  CSettings settings_;
  std::string folder_, path_;
  std::unique_ptr<ScriptedDictionaryDlg> dlg_;
};

TEST_F(DictionaryTest, TextsFollowTheLanguagesGroups) {
  const struct {
    LANGID language;
    UINT list, entry;
  } cases[] = {{0x407, 1567, 1615}, {0x807, 1567, 1615}, {0x413, 1744, 1752}, {0x40A, 1551, 1599},
               {0x40B, 1583, 1631}, {0x40C, 1559, 1607}, {0x410, 1575, 1623}, {0x411, 1760, 1768},
               {0x416, 1591, 1639}, {0x41E, 1790, 1798}, {0x409, 1744, 1752}};
  for (const auto& c : cases) {
    EXPECT_EQ(DictionaryCaptionGroup(DictionaryDialogKind::kList, c.language), c.list) << c.language;
    EXPECT_EQ(DictionaryCaptionGroup(DictionaryDialogKind::kEntry, c.language), c.entry) << c.language;
  }
  // The German and the Dutch list and entry dialogs as shown.
  for (LANGID language : {LANGID{0x407}, LANGID{0x413}}) {
    const UINT g = language == 0x407 ? 1567 : 1744;
    ScriptedDictionaryDlg& dlg = Open(language);
    EXPECT_EQ(Text(dlg.m_hWnd), LoadResString(g)) << language;
    const int controls[] = {385, 386, 389, 393, 101, 103, 8};
    for (int k = 0; k < 7; ++k) {
      EXPECT_EQ(Text(Item(controls[k])), LoadResString(g + 1 + static_cast<UINT>(k))) << language << " " << controls[k];
      EXPECT_FALSE(Text(Item(controls[k])).empty()) << controls[k];
    }
    EXPECT_GT(Screenshot(dlg, "dictionary-" + std::to_string(language)), 0);
    dlg.DestroyWindow();

    CString word("Wort"), reading("Vort");
    CDictEntryDlg entry(&word, &reading, language, nullptr);
    ASSERT_TRUE(entry.Create(CDictEntryDlg::IDD));
    const UINT e = language == 0x407 ? 1615 : 1752;
    EXPECT_EQ(Text(entry.m_hWnd), LoadResString(e));
    const int entryControls[] = {395, 397, 399, 101, 103, IDOK, IDCANCEL};
    for (int k = 0; k < 7; ++k) {
      EXPECT_EQ(Text(GetDlgItem(entry.m_hWnd, entryControls[k])), LoadResString(e + 1 + static_cast<UINT>(k)))
          << language << " " << entryControls[k];
    }
    EXPECT_EQ(Text(GetDlgItem(entry.m_hWnd, 388)), "Wort");
    EXPECT_EQ(Text(GetDlgItem(entry.m_hWnd, 390)), "Vort");
    EXPECT_GT(Screenshot(entry, "dictionary-entry-" + std::to_string(language)), 0);
    entry.DestroyWindow();
  }
}

TEST_F(DictionaryTest, HelpTextsByLanguageAndControl) {
  const struct {
    DictionaryDialogKind kind;
    LANGID language;
    int control;
    UINT text;
  } cases[] = {
      {DictionaryDialogKind::kList, 0x409, 385, 125},   {DictionaryDialogKind::kList, 0x413, 383, 138},
      {DictionaryDialogKind::kList, 0x407, 8, 1666},    {DictionaryDialogKind::kList, 0x40A, 385, 1647},
      {DictionaryDialogKind::kList, 0x40B, 383, 1688},  {DictionaryDialogKind::kList, 0x411, 386, 1777},
      {DictionaryDialogKind::kList, 0x41E, 383, 1812},  {DictionaryDialogKind::kList, 0x407, 393, 0},
      {DictionaryDialogKind::kEntry, 0x409, IDOK, 150}, {DictionaryDialogKind::kEntry, 0x409, 390, 142},
      {DictionaryDialogKind::kEntry, 0x407, 388, 1701}, {DictionaryDialogKind::kEntry, 0x40B, IDCANCEL, 1724},
      {DictionaryDialogKind::kEntry, 0x41E, 388, 1813}, {DictionaryDialogKind::kEntry, 0x411, IDCANCEL, 1788},
      {DictionaryDialogKind::kEntry, 0x416, 101, 1715}, {DictionaryDialogKind::kEntry, 0x409, 395, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DictionaryHelpString(c.kind, c.language, c.control), c.text) << c.language << " " << c.control;
    if (c.text) {
      EXPECT_FALSE(LoadResString(c.text).empty()) << c.text;
    }
  }
  // A help request on the German list shows the German text.
  ScriptedDictionaryDlg& dlg = Open(0x407);
  EXPECT_EQ(HelpText(dlg.m_hWnd, 389), LoadResString(1663));
}

TEST_F(DictionaryTest, AddModifyDeleteThroughTheList) {
  ScriptedDictionaryDlg& dlg = Open();
  EXPECT_EQ(ReaderLanguage(), kLanguage);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"alpha -> AL fa", "beta -> BAY ta"}));
  EXPECT_FALSE(ItemButtonsOn());

  // Each step: the entry dialog's answer, then the rows, which row is selected, what the entry dialog showed.
  const struct {
    const char* step;  // "add", "modify <word>" or "delete <word>"
    ScriptedDictionaryDlg::Entry entry;
    std::vector<std::string> rows;
    const char* selected;  // the selected row's start, or "" for none
    const char* shown;
  } steps[] = {
      {"add", {IDOK, "gamma", "GAM ma"}, {"alpha -> AL fa", "beta -> BAY ta", "gamma -> GAM ma"}, "gamma", "|"},
      {"add", {IDOK, "alpha", "AL pha"}, {"alpha -> AL pha", "beta -> BAY ta", "gamma -> GAM ma"}, "alpha", "|"},
      {"add", {IDCANCEL, "zeta", "Z"}, {"alpha -> AL pha", "beta -> BAY ta", "gamma -> GAM ma"}, "alpha", "|"},
      {"add", {IDOK, "", "nothing"}, {"alpha -> AL pha", "beta -> BAY ta", "gamma -> GAM ma"}, "", "|"},
      {"add", {IDOK, "GAMMA", "caps"}, {"GAMMA -> caps", "alpha -> AL pha", "beta -> BAY ta", "gamma -> GAM ma"}, "GAMMA", "|"},
      {"modify beta", {IDOK, "bet", "BET"}, {"GAMMA -> caps", "alpha -> AL pha", "bet -> BET", "gamma -> GAM ma"}, "bet", "beta|BAY ta"},
      {"modify GAMMA", {IDOK, "", "x"}, {"alpha -> AL pha", "bet -> BET", "gamma -> GAM ma"}, "", "GAMMA|caps"},
      {"modify gamma", {IDOK, "Gam", "short"}, {"Gam -> short", "alpha -> AL pha", "bet -> BET"}, "Gam", "gamma|GAM ma"},
      {"delete alpha", {}, {"Gam -> short", "bet -> BET"}, "", ""},
  };
  for (const auto& s : steps) {
    const std::string step = s.step;
    dlg.shown.clear();
    if (step == "add") {
      dlg.entries.push_back(s.entry);
      Click(385);
    } else {
      Select(step.substr(step.find(' ') + 1));
      EXPECT_TRUE(ItemButtonsOn()) << step;
      if (step.rfind("modify", 0) == 0) {
        dlg.entries.push_back(s.entry);
        Click(386);
      } else {
        Click(389);
      }
    }
    EXPECT_EQ(Rows(), s.rows) << step;
    const int at = Selected();
    if (*s.selected) {
      ASSERT_GE(at, 0) << step;
      EXPECT_EQ(Rows()[static_cast<size_t>(at)].rfind(s.selected, 0), 0u) << step;
      EXPECT_TRUE(ItemButtonsOn()) << step;
    } else {
      EXPECT_FALSE(ItemButtonsOn()) << step;
    }
    if (*s.shown) {
      ASSERT_EQ(dlg.shown.size(), 1u) << step;
      EXPECT_EQ(dlg.shown[0], s.shown) << step;
    }
  }
  // A double click opens the entry of the selected row; nothing was saved yet.
  Select("bet");
  dlg.shown.clear();
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(383, LBN_DBLCLK), reinterpret_cast<LPARAM>(Item(383)));
  EXPECT_EQ(dlg.shown, std::vector<std::string>{"bet|BET"});
  EXPECT_EQ(File(), "alpha,AL fa\r\nbeta,BAY ta\r\n");
}

TEST_F(DictionaryTest, CloseOkAndWindowCloseSaveCancelDrops) {
  const struct {
    const char* how;
    bool saves;
    int result;
  } cases[] = {{"close", true, IDOK}, {"ok", true, IDOK}, {"window", true, IDOK}, {"cancel", false, IDCANCEL}};
  for (const auto& c : cases) {
    WriteFile("alpha,AL fa\r\nbeta,BAY ta\r\n");
    ScriptedDictionaryDlg& dlg = Open();
    EXPECT_EQ(ReaderLanguage(), kLanguage) << c.how;
    for (const char* word : {"one", "two"}) {
      dlg.entries.push_back({IDOK, word, std::string(word) + " reading"});
      Click(385);
    }
    Select("alpha");
    Click(389);
    const std::string how = c.how;
    if (how == "close") Click(8);
    if (how == "ok") dlg.SendMessage(WM_COMMAND, IDOK, 0);
    if (how == "window") dlg.SendMessage(WM_CLOSE, 0, 0);
    if (how == "cancel") dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(dlg.GetModalResult(), c.result) << how;
    EXPECT_EQ(ReaderLanguage(), 0) << how;
    CUserDictionary stored(kLanguage, folder_);
    stored.Load();
    std::string reading;
    EXPECT_EQ(stored.Lookup("one", &reading) != 0, c.saves) << how;
    EXPECT_EQ(stored.Lookup("alpha", nullptr) == 0, c.saves) << how;
    if (!c.saves) {
      EXPECT_EQ(File(), "alpha,AL fa\r\nbeta,BAY ta\r\n");
    }
    dlg.DestroyWindow();
  }
}

TEST_F(DictionaryTest, AnotherProgramsSaveKeepsBothProgramsChanges) {
  ScriptedDictionaryDlg& dlg = Open();
  dlg.entries.push_back({IDOK, "gamma", "GAM ma"});
  Click(385);
  Select("beta");
  dlg.entries.push_back({IDOK, "beta", "BEE ta"});
  Click(386);
  Select("alpha");
  Click(389);

  // The desktop reading program saves the same dictionary with an entry of its own.
  CUserDictionary other(kLanguage, folder_);
  other.Load();
  other.Insert("delta", "DEL ta");
  ASSERT_GE(other.Save(), 0);

  // The next step of the dialog reads the file again and makes its own changes again, in order.
  dlg.entries.push_back({IDOK, "eps", "EPS"});
  Click(385);
  const std::vector<std::string> rows = Rows();
  for (const char* row : {"beta -> BEE ta", "gamma -> GAM ma", "delta -> DEL ta", "eps -> EPS"}) {
    EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << row;
  }
  EXPECT_EQ(rows.size(), 4u);

  // A save by the other program after the dialog's last step is kept by the dialog's close.
  other.Load();
  other.Insert("zeta", "ZAY ta");
  ASSERT_GE(other.Save(), 0);
  Click(8);
  CUserDictionary stored(kLanguage, folder_);
  stored.Load();
  std::string reading;
  for (const auto& [word, expected] : std::vector<std::pair<std::string, std::string>>{
           {"beta", "BEE ta"}, {"gamma", "GAM ma"}, {"delta", "DEL ta"}, {"eps", "EPS"}, {"zeta", "ZAY ta"}}) {
    reading.clear();
    EXPECT_TRUE(stored.Lookup(word, &reading)) << word;
    EXPECT_EQ(reading, expected) << word;
  }
  EXPECT_FALSE(stored.Lookup("alpha", nullptr));
}

TEST_F(DictionaryTest, EntryDialogTrimsTheWordAndRefusesInnerBlanksAndCommas) {
  const struct {
    const char* typed;
    bool accepted;
    const char* word;
  } cases[] = {{"  word  ", true, "word"}, {"two words", false, ""}, {" a b ", false, ""},
               {"a,b", false, ""},         {"", true, ""},           {"\tword", true, "\tword"}};
  for (const auto& c : cases) {
    CString word("before"), reading("old");
    CDictEntryDlg entry(&word, &reading, kLanguage, nullptr);
    ASSERT_TRUE(entry.Create(CDictEntryDlg::IDD));
    SetDlgItemTextA(entry.m_hWnd, 388, c.typed);
    SetDlgItemTextA(entry.m_hWnd, 390, " read as typed ");
    if (!c.accepted) PushScriptedAnswer(IDOK);  // the warning box
    entry.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(zelora::mfc::HasScriptedAnswer()) << c.typed;
    EXPECT_EQ(entry.GetModalResult(), c.accepted ? IDOK : -1) << c.typed;
    EXPECT_EQ(word.Str(), c.accepted ? c.word : "before") << c.typed;
    EXPECT_EQ(reading.Str(), c.accepted ? " read as typed " : "old") << c.typed;
    entry.DestroyWindow();
  }
}

TEST_F(DictionaryTest, SpeakButtonsSpeakTheWordAndReadingOnlyWithSpeech) {
  Vek().Reset();
  SpeechManagerServices services;
  services.cues = std::make_unique<NoCues>();
  NoLines lines;
  CSpeechManager speech(&settings_, &lines, std::move(services));
  for (CSpeechManager* manager : {&speech, static_cast<CSpeechManager*>(nullptr)}) {
    ScriptedDictionaryDlg& dlg = Open(kLanguage, manager);
    Select("beta");
    Vek().Take();
    auto spoke = [](const std::string& text) {
      for (const std::string& call : Vek().Take()) {
        if (call == "text " + text) return true;
      }
      return false;
    };
    Click(101);
    EXPECT_EQ(spoke("beta"), manager != nullptr);
    Click(103);
    EXPECT_EQ(spoke("BAY ta"), manager != nullptr);

    CString word("Wort"), reading("Vort");
    CDictEntryDlg entry(&word, &reading, kLanguage, manager);
    ASSERT_TRUE(entry.Create(CDictEntryDlg::IDD));
    SendDlgItemMessageA(entry.m_hWnd, 101, BM_CLICK, 0, 0);
    EXPECT_EQ(spoke("Wort"), manager != nullptr);
    SetDlgItemTextA(entry.m_hWnd, 390, "");
    SendDlgItemMessageA(entry.m_hWnd, 103, BM_CLICK, 0, 0);
    EXPECT_TRUE(Vek().Take().empty());
    entry.DestroyWindow();
    dlg.DestroyWindow();
  }
}

}  // namespace
