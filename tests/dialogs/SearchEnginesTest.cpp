// Search engines: the check every stored definition passes, the built-in list the installer writes, the search
// dialog (where to search, the default listed once, a web search making its engine the default, a refused
// definition) and the engine list (deleting renumbers the keys, refusals, make default, restore, a failed write
// reported), each driven as a user would with the answers of its boxes scripted.
// The component's type headers come before Qt's, whose "slots" keyword they would meet otherwise.
#include "testsupport/TestInterfaces.h"
#include "testsupport/StubBrowser.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/BrowserTestSupport.h"
#include "testsupport/FakeFormSubmission.h"
#include "testsupport/LocalServer.h"
#include "browser/shell/search/ReadSearchEngine.h"
#include "testsupport/FakeCollector.h"
#include "dax/document/FormSubmission.h"
#include "dax/document/ZelDom.h"
#include "dax/model/DaxSettings.h"
#include "browser/shell/search/SearchDlg.h"
#include "browser/shell/search/SearchEngineDefinition.h"
#include "browser/shell/search/SearchEngineRegistry.h"
#include "browser/shell/search/SearchEnginesDlg.h"
#include "mfc/App.h"
#include "mfc/Controls.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/SearchEngineList.h"
#include "speech_services/settings/Settings.h"
#include "testsupport/Support.h"
#include "win/display.h"
#include "win/module.h"
#include "win/registry.h"
#include "win/text.h"
#include "win/user.h"
#include "testsupport/DialogDriver.h"  // last: its Qt headers come after the component's
#include "zelres/StringIds.h"

namespace {

using dialogs::Pump;
using dialogs::StartQt;
using dialogs::Text;
using dialogs::Driven;

// Every message box: its text and caption are kept, and it answers the next scripted button (else its default).
struct Boxes {
  std::vector<std::string> texts;
  std::vector<std::string> captions;
  std::deque<int> answers;
};
Boxes gBoxes;

std::vector<std::string> gInstalled;  // names 1 to 14, the count and the default the installer wrote
std::string gInstalledGoogle, gInstalledDefault;

int RecordBox(HWND, std::u16string_view text, std::u16string_view caption, UINT type) {
  gBoxes.texts.push_back(zelora::win::WideToUtf8(text));
  gBoxes.captions.push_back(zelora::win::WideToUtf8(caption));
  if (gBoxes.answers.empty()) return zelora::win::user::DefaultMessageBoxButton(type);
  const int answer = gBoxes.answers.front();
  gBoxes.answers.pop_front();
  return answer;
}

std::vector<std::string> Rows(HWND combo) {
  std::vector<std::string> rows;
  const int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char buf[256] = {};
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    rows.push_back(buf);
  }
  return rows;
}

// A click on a button, as the mouse gives it (a disabled button takes none).
void Click(HWND dialog, int id) {
  SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0);
  Pump();
}

// The command of a key (Enter: IDOK), which reaches the dialog whatever its buttons' state.
void Command(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  Pump();
}

void Choose(HWND dialog, int id, int row) {
  SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  Pump();
}

std::string RegText(const std::string& sub, const char* value) {
  std::string name, definition;
  const std::string key =
      sub.empty() ? CSearchEngineRegistry::kKey : std::string(CSearchEngineRegistry::kKey) + "\\" + sub;
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return "(no key)";
  char buf[20000] = {};
  DWORD size = sizeof buf - 1, type = 0;
  const LONG read = RegQueryValueExA(h, value, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(h);
  return read == ERROR_SUCCESS ? std::string(buf) : "(no value)";
}

std::string Definition(const std::string& title, const std::string& action, const std::string& further) {
  return title + "\n" + action + "\nget\napplication/x-www-form-urlencoded\n<INPUT type='text' value='\n' name='q'>\n" +
         further;
}

// The component: gives the captured form, or fails as on a page without one.
class FormBrowser : public StubBrowserOf<zelora::test::NoDispatch<IDaxBrowser>> {
 public:
  zelora::com::ComPtr<zelora::test::FakeFormSubmission> form;
  STDMETHODIMP ConfigureFormSubmission(IDispatch** out) override {
    if (!form) return E_FAIL;
    return form->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
  }
};

// Stores engines 1..n (names "E1" ...) and the default.
void StoreEngines(int count, const std::string& defaultName) {
  RegDeleteTreeA(HKEY_CURRENT_USER, CSearchEngineRegistry::kKey);
  for (int n = 1; n <= count; ++n) {
    const std::string name = "E" + std::to_string(n);
    ASSERT_TRUE(CSearchEngineRegistry::WriteEntry(std::to_string(n), name,
                                                  Definition(name, "https://e" + std::to_string(n) + ".test/s", "")));
  }
  ASSERT_TRUE(CSearchEngineRegistry::WriteCount(count));
  ASSERT_TRUE(
      CSearchEngineRegistry::WriteEntry("Default", defaultName, Definition(defaultName, "https://d.test/s", "")));
}

class SearchEngines : public ::testing::Test {
 protected:
  void SetUp() override {
    StartQt();
    static bool installed = false;
    if (!installed) {  // the station's first settings store installs the engines: what it wrote is kept
      installed = true;
      { CSettings first; }
      for (int n = 1; n <= 14; ++n) gInstalled.push_back(RegText(std::to_string(n), nullptr));
      gInstalled.push_back(RegText("", nullptr));
      gInstalled.push_back(RegText("Default", nullptr));
      gInstalledGoogle = RegText("4", "String");
      gInstalledDefault = RegText("Default", "String");
    }
    HMODULE res = LoadLibraryA("zelres.dll");
    ASSERT_NE(res, nullptr);
    AfxSetResourceHandle(res);
    zelora::mfc::InstallLayerProviders();
    static zelora::win::user::DisplayProvider boxes;
    boxes.messageBox = &RecordBox;
    zelora::win::user::SetDisplayProvider(&boxes);
    gBoxes = Boxes();
    shots_ = zelora::test::TempDir("shots");
    setenv("ZELORA_SCREENSHOT_DIR", shots_.c_str(), 1);
  }
  void Shot(CWnd& dialog, const char* name) {
    const std::string path = zelora::mfc::Screenshot(&dialog, name);
    struct stat st {};
    EXPECT_FALSE(path.empty());
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_GT(st.st_size, 0);
  }
  std::string shots_;
};

TEST(SearchEngineDefinition, OnlyPlainFormsOfWebAddressesPass) {
  const std::string before = "<INPUT type='text' value='", after = "' name='q'>";
  auto make = [&](const std::string& action, const std::string& method, const std::string& further) {
    return "T\n" + action + "\n" + method + "\napplication/x-www-form-urlencoded\n" + before + "\n" + after + "\n" +
           further;
  };
  const struct {
    std::string definition;
    bool usable;
  } cases[] = {
      {make("https://s.test/find", "get", ""), true},
      {make("HTTP://s.test/find", "POST", "<SELECT name='m'><OPTION value='a&b' selected></SELECT>"), true},
      {make("http://s.test/", "get", "<INPUT type=hidden name=h value=1>\n<input type='radio' name='r' checked>"),
       true},
      {"T\nhttps://s.test/\nget\n\n" + before + "\n" + after, true},  // six fields
      {"T\nhttps://s.test/\nget\n\n" + before, false},                // five
      {make("https://s.test/", "get", "<SCRIPT>alert(1)</SCRIPT>"), false},
      {make("https://s.test/", "get", "<INPUT type='hidden' name='h' onfocus='x()'>"), false},
      {make("https://s.test/", "get", "<TEXTAREA name='t'></TEXTAREA>"), false},
      {make("https://s.test/", "get", "<!-- x -->"), false},
      {make("https://s.test/", "get", "<INPUT name='h' value='unterminated>"), false},
      {make("javascript:alert(1)", "get", ""), false},
      {make("ftp://s.test/", "get", ""), false},
      {make("https://s.test/", "put", ""), false},
      {"T\r\nhttps://s.test/\nget\n\n" + before + "\n" + after + "\n", false},  // a carriage return in a field
      {"T\nhttps://s.test/\nget\n\n<IMG src='x' value='\n" + after + "\n", false},
      {"T\nhttps://s.test/\nget\n\n" + before + "\n' name='q'><IFRAME>\n", false},
      {make("https://s.test/", "get", std::string(CSearchEngineDefinition::kMaxBytes, 'x')), false},
  };
  for (const auto& c : cases) EXPECT_EQ(CSearchEngineDefinition::IsUsable(c.definition), c.usable) << c.definition;
}

TEST_F(SearchEngines, TheInstallerWritesTheBuiltInListInItsOrder) {
  const CSearchEngineList& list = CSearchEngineList::The();
  ASSERT_EQ(list.Entries().size(), 13u);
  for (const auto& e : list.Entries()) EXPECT_TRUE(CSearchEngineDefinition::IsUsable(e.second)) << e.first;
  // The britannica entry has six fields; every action is an https address from the table.
  const std::string britannica = list.Find("Britannica");
  EXPECT_EQ(std::count(britannica.begin(), britannica.end(), '\n'), 5);
  EXPECT_NE(list.Find("Google").find("\nhttps://"), std::string::npos);
  // What the installer of the fresh station wrote.
  EXPECT_EQ(gInstalled, (std::vector<std::string>{"Yahoo!", "Northern Light Search", "Lycos", "Google", "Dogpile",
                                                  "Excite", "Ask Jeeves!", "HotBot", "LookSmart", "Britannica",
                                                  "WebCrawler", "GoTo", "AltaVista", "(no key)", "13", "Google"}));
  EXPECT_EQ(gInstalledGoogle, list.Find("Google"));
  EXPECT_EQ(gInstalledDefault, list.Find("Google"));
  ASSERT_TRUE(list.WriteDefaults(HKEY_CURRENT_USER, CSearchEngineRegistry::kKey));
  EXPECT_EQ(ReadSearchEngine(), list.Find("Google"));
}

TEST_F(SearchEngines, ReadSearchEngineRefusesAStoredScript) {
  RegDeleteTreeA(HKEY_CURRENT_USER, CSearchEngineRegistry::kKey);
  EXPECT_EQ(ReadSearchEngine(), "");  // no default: empty, no box
  EXPECT_TRUE(gBoxes.texts.empty());
  ASSERT_TRUE(CSearchEngineRegistry::WriteEntry("Default", "Imported",
                                                Definition("Imported", "https://i.test/", "<SCRIPT>steal()</SCRIPT>")));
  EXPECT_EQ(ReadSearchEngine(), "");
  ASSERT_EQ(gBoxes.texts.size(), 1u);
  EXPECT_EQ(gBoxes.texts[0], FormatResText(LoadResString(StringId::kEngineRefused), {"Imported"}));
  EXPECT_EQ(gBoxes.captions[0], LoadResString(StringId::kProgramName));
}

TEST_F(SearchEngines, SearchDialogListsTheDefaultOnceAndFollowsWhereToSearch) {
  StoreEngines(3, "E2");
  CSettings settings;
  settings.SetBool(BoolSetting::kLastSearchWeb, 1);
  settings.SetString(StringSetting::kSearchText, "");
  std::vector<std::string> rows, where;
  bool searchAtOpen = true, searchTyped = false, caseAtOpen = true, engineAtOpen = false, caseOnPage = false,
       engineOnPage = true;
  int resultAfterEmpty = 0;
  Driven<CSearchDlg> dlg(
      [&](CSearchDlg& self, HWND d) {
        rows = Rows(GetDlgItem(d, 310));
        where = Rows(GetDlgItem(d, 309));
        searchAtOpen = IsWindowEnabled(GetDlgItem(d, 303));
        caseAtOpen = IsWindowEnabled(GetDlgItem(d, 305));
        engineAtOpen = IsWindowEnabled(GetDlgItem(d, 310)) && IsWindowEnabled(GetDlgItem(d, 317));
        Command(d, IDOK);  // Enter without terms: refused, the dialog stays
        resultAfterEmpty = self.GetModalResult();
        SetWindowTextA(GetDlgItem(d, 304), "x");
        Pump();
        searchTyped = IsWindowEnabled(GetDlgItem(d, 303));
        Choose(d, 309, 0);
        caseOnPage = IsWindowEnabled(GetDlgItem(d, 305)) && IsWindowEnabled(GetDlgItem(d, 307));
        engineOnPage = IsWindowEnabled(GetDlgItem(d, 310));
        Shot(self, "search");
      },
      IDCANCEL, settings);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(rows, (std::vector<std::string>{"E2", "E1", "E3"}));
  EXPECT_EQ(where, (std::vector<std::string>{LoadResString(StringId::kSearchThisPage), LoadResString(StringId::kSearchTheWeb)}));
  EXPECT_FALSE(searchAtOpen);
  EXPECT_FALSE(caseAtOpen);
  EXPECT_TRUE(engineAtOpen);
  EXPECT_EQ(resultAfterEmpty, -1);
  EXPECT_TRUE(searchTyped);
  EXPECT_TRUE(caseOnPage);
  EXPECT_FALSE(engineOnPage);
  EXPECT_EQ(settings.GetBool(BoolSetting::kLastSearchWeb), 1);  // Cancel changes nothing
}

TEST_F(SearchEngines, SearchDialogSetsThePageSearchOrMakesTheWebEngineTheDefault) {
  const struct {
    int where, engine, matchCase, down;
    const char* defaultAfter;
  } cases[] = {{0, 0, 1, 0, "E2"}, {0, 0, 0, 1, "E2"}, {1, 2, 0, 1, "E3"}, {1, 0, 0, 1, "E2"}};
  for (const auto& c : cases) {
    StoreEngines(3, "E2");
    CSettings settings;
    settings.SetBool(BoolSetting::kLastSearchWeb, c.where);
    settings.SetString(StringSetting::kSearchText, "O'Brien <b>&");
    settings.SetString(StringSetting::kSearchEngineDefinition, "");
    Driven<CSearchDlg> dlg(
        [&](CSearchDlg&, HWND d) {
          Choose(d, 310, c.engine);
          if (c.matchCase) Click(d, 305);
          Click(d, c.down ? 308 : 307);
          Click(d, 303);
        },
        0, settings);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(settings.GetString(StringSetting::kSearchText), "O'Brien <b>&");
    EXPECT_EQ(settings.GetBool(BoolSetting::kLastSearchWeb), c.where);
    EXPECT_EQ(RegText("Default", nullptr), c.defaultAfter);
    if (c.where == 1) {
      const std::string chosen = std::string("E") + (c.engine == 2 ? "3" : "2");
      EXPECT_EQ(settings.GetString(StringSetting::kSearchEngineDefinition), RegText("Default", "String"));
      EXPECT_EQ(ReadSearchEngine(), settings.GetString(StringSetting::kSearchEngineDefinition));  // the next "?" search
      EXPECT_NE(ReadSearchEngine().find(c.engine == 2 ? "https://e3.test/s" : "https://e2.test/s"), std::string::npos)
          << chosen;
    } else {
      EXPECT_EQ(settings.GetBool(BoolSetting::kSearchMatchCase), c.matchCase);
      EXPECT_EQ(settings.GetInt(IntSetting::kSearchDirection), c.down);
      EXPECT_EQ(settings.GetString(StringSetting::kSearchEngineDefinition), "");
    }
  }
}

TEST_F(SearchEngines, SearchDialogRefusesAnEngineHoldingAScript) {
  StoreEngines(2, "E1");
  ASSERT_TRUE(CSearchEngineRegistry::WriteEntry("2", "Bad", Definition("Bad", "https://b.test/", "<SCRIPT></SCRIPT>")));
  CSettings settings;
  settings.SetBool(BoolSetting::kLastSearchWeb, 1);
  settings.SetString(StringSetting::kSearchText, "t");
  int resultAfterRefusal = 0;
  Driven<CSearchDlg> dlg(
      [&](CSearchDlg& self, HWND d) {
        Choose(d, 310, 1);
        Click(d, 303);
        resultAfterRefusal = self.GetModalResult();
      },
      IDCANCEL, settings);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(resultAfterRefusal, -1);
  ASSERT_EQ(gBoxes.texts.size(), 1u);
  EXPECT_EQ(gBoxes.texts[0], FormatResText(LoadResString(StringId::kEngineRefused), {"Bad"}));
  EXPECT_EQ(RegText("Default", nullptr), "E1");
}

TEST_F(SearchEngines, DeletingAnEngineRenumbersTheKeysOnOk) {
  StoreEngines(13, "E1");
  std::vector<std::string> rows;
  std::string shown;
  Driven<CSearchEnginesDlg> dlg(
      [&](CSearchEnginesDlg& self, HWND d) {
        rows = Rows(GetDlgItem(d, 318));
        shown = Text(GetDlgItem(d, 355));
        Choose(d, 318, 2);
        gBoxes.answers = {IDYES};
        Click(d, 323);
        Shot(self, "search_engines");
      },
      IDOK, nullptr, nullptr);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ASSERT_EQ(rows.size(), 13u);
  EXPECT_EQ(shown, FormatResText(LoadResString(StringId::kDefaultEngineIs), {"E1"}));
  ASSERT_EQ(gBoxes.texts.size(), 1u);
  EXPECT_EQ(gBoxes.texts[0], FormatResText(LoadResString(StringId::kAskDeleteEngine), {"E3"}));
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(RegText(std::to_string(n), nullptr), "E" + std::to_string(n < 3 ? n : n + 1));
  EXPECT_EQ(RegText("13", nullptr), "(no key)");
  EXPECT_EQ(RegText("", nullptr), "12");
  EXPECT_EQ(RegText("Default", nullptr), "E1");
}

TEST_F(SearchEngines, EngineListRefusesAndConfirmsAsTheUserAnswers) {
  struct Case {
    const char* name;
    int engines;
    int row;
    int button;
    std::deque<int> answers;
    UINT box;                 // the first box's string
    std::string boxArgument;  // its %s
    int rowsAfter;
    std::string defaultAfter;  // written by OK
  };
  const Case cases[] = {
      {"delete the default", 3, 0, 323, {}, 1150, "", 3, "E1"},
      {"delete the last", 1, 0, 323, {}, 1151, "", 1, "E1"},
      {"delete, answered No", 3, 1, 323, {IDNO}, 1149, "E2", 3, "E1"},
      {"make default, Yes", 3, 2, 320, {IDYES}, 1147, "E3", 3, "E3"},
      {"make default, Cancel", 3, 2, 320, {IDCANCEL}, 1147, "E3", 3, "E1"},
      {"restore, Yes", 2, 0, 321, {IDYES}, 1152, "", 13, "Google"},
      {"store without a page", 2, 0, 322, {}, 1148, "", 2, "E1"},
  };
  for (const Case& c : cases) {
    StoreEngines(c.engines, "E1");
    gBoxes = Boxes();
    int rowsAfter = 0;
    bool deleteEnabled = true;
    std::string shown;
    Driven<CSearchEnginesDlg> dlg(
        [&](CSearchEnginesDlg&, HWND d) {
          Choose(d, 318, c.row);
          gBoxes.answers = c.answers;
          Click(d, c.button);
          rowsAfter = static_cast<int>(SendDlgItemMessageA(d, 318, CB_GETCOUNT, 0, 0));
          deleteEnabled = IsWindowEnabled(GetDlgItem(d, 323));
          shown = Text(GetDlgItem(d, 355));
        },
        IDOK, nullptr, nullptr);
    EXPECT_EQ(dlg.DoModal(), IDOK) << c.name;
    ASSERT_FALSE(gBoxes.texts.empty()) << c.name;
    const std::string format = LoadResString(c.box);
    EXPECT_EQ(gBoxes.texts[0], c.boxArgument.empty() ? format : FormatResText(format, {c.boxArgument})) << c.name;
    EXPECT_EQ(rowsAfter, c.rowsAfter) << c.name;
    EXPECT_EQ(RegText("Default", nullptr), c.defaultAfter) << c.name;
    EXPECT_EQ(shown, FormatResText(LoadResString(StringId::kDefaultEngineIs), {c.defaultAfter})) << c.name;
    const bool changed = !c.answers.empty() && c.answers.front() == IDYES;
    EXPECT_EQ(deleteEnabled, !changed) << c.name;
    if (c.button == 321) {
      EXPECT_EQ(RegText("1", nullptr), "Yahoo!");
      EXPECT_EQ(RegText("Default", "String"), CSearchEngineList::The().Find("Google"));
    }
  }
}

TEST_F(SearchEngines, AFailedWriteIsReportedAndTheEngineListStaysOpen) {
  StoreEngines(2, "E1");
  const std::string db = zelora::test::StationDir() + "/registry.db";
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &holder), SQLITE_OK);
  zelora::win::SetRegistryBusyTimeout(200);
  int resultWhileLocked = 0;
  Driven<CSearchEnginesDlg> dlg(
      [&](CSearchEnginesDlg& self, HWND d) {
        ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        Command(d, IDOK);
        resultWhileLocked = self.GetModalResult();
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
      },
      IDOK, nullptr, nullptr);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  sqlite3_close(holder);
  zelora::win::SetRegistryBusyTimeout(10000);
  EXPECT_EQ(resultWhileLocked, -1);
  ASSERT_EQ(gBoxes.texts.size(), 1u);
  EXPECT_EQ(gBoxes.texts[0], LoadResString(StringId::kEnginesNotSaved));
  EXPECT_EQ(gBoxes.captions[0], LoadResString(StringId::kProgramName));
  EXPECT_EQ(RegText("", nullptr), "2");  // the second OK wrote them
}

TEST_F(SearchEngines, StoringTheFormAddsOrReplacesAnEngineAndRefusesMarkupOfOtherKinds) {
  const struct {
    const char* title;
    std::string further;
    std::vector<std::string> rows;
    UINT box;
    const char* boxArgument;
  } cases[] = {
      {"Harbour", "", {"E1", "E2", "Harbour"}, 1153, "Harbour"},
      {"E2", "<INPUT type='hidden' name='h' value='2'>", {"E1", "E2"}, 1153, "E2"},
      {"Notes", "<TEXTAREA name='t'></TEXTAREA>", {"E1", "E2"}, 1962, "Notes"},
  };
  for (const auto& c : cases) {
    StoreEngines(2, "E1");
    gBoxes = Boxes();
    zelora::com::ComPtr<FormBrowser> browser = zelora::com::Make<FormBrowser>();
    browser->form = zelora::com::Make<zelora::test::FakeFormSubmission>();
    browser->form->title = zelora::win::Utf8ToWide(c.title);
    const std::string definition = Definition(c.title, "https://h.test/s", c.further);
    browser->form->definition = zelora::win::Utf8ToWide(definition);
    std::vector<std::string> rows;
    Driven<CSearchEnginesDlg> dlg(
        [&](CSearchEnginesDlg&, HWND d) {
          Click(d, 322);
          rows = Rows(GetDlgItem(d, 318));
        },
        IDOK, browser.Get(), nullptr);
    EXPECT_EQ(dlg.DoModal(), IDOK) << c.title;
    EXPECT_EQ(rows, c.rows) << c.title;
    ASSERT_EQ(gBoxes.texts.size(), 1u) << c.title;
    EXPECT_EQ(gBoxes.texts[0], FormatResText(LoadResString(c.box), {c.boxArgument})) << c.title;
    const bool stored = c.box == 1153;
    const int key = c.rows.size() == 3 ? 3 : 2;
    EXPECT_EQ(RegText(std::to_string(key), "String") == definition, stored) << c.title;
    EXPECT_EQ(RegText("", nullptr), std::to_string(c.rows.size())) << c.title;
  }
}

// The frame's part of a web search, as the address box and command 912 run it: the definition and the terms go
// to the component's form submission in the page shown, which sends them to the engine's server.
TEST_F(SearchEngines, AWebSearchReachesTheServerByteForByte) {
  setenv("no_proxy", "127.0.0.1", 1);
  zelora::test::html::LocalServer server;
  const std::u16string echo = server.Url("/echo");
  RegDeleteTreeA(HKEY_CURRENT_USER, CSearchEngineRegistry::kKey);
  ASSERT_TRUE(CSearchEngineRegistry::WriteEntry("Default", "Other", Definition("Other", "https://o.test/", "")));
  ASSERT_TRUE(CSearchEngineRegistry::WriteEntry(
      "1", "Local",
      Definition("Local", std::string(echo.begin(), echo.end()), "<INPUT type='hidden' name='h' value='1'>")));
  CSettings settings;
  settings.SetBool(BoolSetting::kLastSearchWeb, 1);
  settings.SetString(StringSetting::kSearchText, "");
  Driven<CSearchDlg> dlg(
      [&](CSearchDlg&, HWND d) {
        SetWindowTextA(GetDlgItem(d, 304), "O'Brien <b>&");
        Pump();
        Choose(d, 310, 1);
        Click(d, 303);
      },
      0, settings);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  const std::string definition = ReadSearchEngine();  // the next "?" search uses the same engine
  ASSERT_EQ(definition, settings.GetString(StringSetting::kSearchEngineDefinition));

  zelora::com::ComPtr<IWebBrowser2> browser = zelora::test::html::NewBrowser();
  ASSERT_TRUE(zelora::test::html::Go(browser.Get(), server.Url("/status/200")));
  CFakeCollector core;
  CDaxSettings daxSettings;
  CFrameRecord record;
  record.document = zelora::test::html::Doc(browser.Get()).Get();
  {
    CZelDom dom(record, 0, &core, &daxSettings);
    CFormSubmission form;
    form.SetStringRepresentation(CDaxString(zelora::win::Utf8ToWide(definition)));
    dom.RunFormSubmission(form, CDaxString(zelora::win::Utf8ToWide(settings.GetString(StringSetting::kSearchText))));
  }
  ASSERT_TRUE(zelora::test::html::Wait(browser.Get()));
  const auto got = server.RequestsFor("/echo");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].query, "q=O%27Brien+%3Cb%3E%26&h=1");
}

}  // namespace
