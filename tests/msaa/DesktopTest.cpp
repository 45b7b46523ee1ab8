// The desktop stand-ins read from another process, in their own process and through zelaccdump, against
// tree fixtures; the PDF viewer's caret object and its children that come only by enumeration.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "AccDump.h"
#include "MsaaSupport.h"
#include "WinUserSupport.h"
#include "testsupport/Support.h"
#include "win/controls.h"

extern char** environ;

using namespace msaatest;

namespace {

std::string Program(const char* name) { return std::string(ZELORA_TEST_PROGRAMS) + "/" + name; }

pid_t Start(std::vector<std::string> args, const std::string& out = "") {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!out.empty()) posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Runs a program to its end and gives its output's lines.
std::vector<std::string> Output(std::vector<std::string> args, int exitCode = 0) {
  const std::string file = zelora::test::TempDir("out") + "/stdout";
  const pid_t pid = Start(std::move(args), file);
  EXPECT_EQ(zelora::test::WaitChild(pid, 30000), exitCode);
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> FixtureLines(const std::string& name) {
  std::ifstream in(zelora::test::Fixture("msaa/" + name));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(StandIns, PdfViewerTree) {
  const auto expected = FixtureLines("pdfviewer.txt");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Output({Program("zelpdfviewer"), "--dump"}), expected);  // read in its own process

  const pid_t viewer = Start({Program("zelpdfviewer")});
  HWND frame = winuser::WaitForWindow("ZelPdfFrame", "Fixture.pdf - Viewer");
  ASSERT_TRUE(frame);
  EXPECT_EQ(zelora::desktop::DumpTree(FromWindow(frame, OBJID_WINDOW)), expected);
  EXPECT_EQ(Output({Program("zelaccdump"), "--title", "Fixture.pdf - Viewer"}), expected);

  // The page view is the "AVPageView" window of the task view chain.
  HWND page = nullptr;
  EnumChildWindows(
      frame,
      [](HWND hwnd, LPARAM found) -> BOOL {
        char text[32] = {};
        GetWindowTextA(hwnd, text, 32);
        if (std::string(text) != "AVPageView") return TRUE;
        *reinterpret_cast<HWND*>(found) = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&page));
  ASSERT_TRUE(page);
  auto document = FromWindow(page, OBJID_CLIENT);
  ASSERT_TRUE(document);
  ComPtr<IDispatch> kid;
  EXPECT_TRUE(FAILED(document->get_accChild(ComVariant(static_cast<LONG>(1)), kid.Out())));
  ComVariant first;
  EXPECT_NE(document->accNavigate(NAVDIR_FIRSTCHILD, ComVariant(static_cast<LONG>(CHILDID_SELF)), &first), S_OK);
  EXPECT_EQ(Children(document).size(), 2u);  // only enumeration gives them
  ComPtr<IDispatch> parent;
  ASSERT_EQ(document->get_accParent(parent.Out()), S_OK);
  EXPECT_EQ(Role(AsAccessible(ComVariant(parent.Get()))), ROLE_SYSTEM_WINDOW);

  auto caret = FromWindow(page, OBJID_CARET);
  ASSERT_TRUE(caret);
  BSTR offset = nullptr;
  ASSERT_EQ(caret->get_accDescription(ComVariant(static_cast<LONG>(CHILDID_SELF)), &offset), S_OK);
  EXPECT_EQ(zelora::com::BstrView(offset), u"2");
  SysFreeString(offset);
  std::u16string value;
  EXPECT_EQ(Value(caret, CHILDID_SELF, &value), S_OK);
  EXPECT_EQ(value, u"Ada");

  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(zelora::test::WaitChild(viewer, 10000), 0);
  EXPECT_TRUE(Output({Program("zelaccdump"), "--title", "Fixture.pdf - Viewer"}, 1).empty());  // no such window
}

struct Event {
  DWORD event;
  HWND hwnd;
  LONG idObject, idChild;
};
std::vector<Event> gEvents;

void CALLBACK Record(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG idObject, LONG idChild, DWORD, DWORD) {
  gEvents.push_back(Event{event, hwnd, idObject, idChild});
}

bool Seen(DWORD event, HWND hwnd, LONG idObject) {
  for (auto& e : gEvents) {
    if (e.event == event && (!hwnd || e.hwnd == hwnd) && e.idObject == idObject) return true;
  }
  return false;
}

bool SeenChild(DWORD event, HWND hwnd, LONG idChild) {
  for (auto& e : gEvents) {
    if (e.event == event && e.hwnd == hwnd && e.idObject == OBJID_CLIENT && e.idChild == idChild) return true;
  }
  return false;
}

ComPtr<IAccessible> ChildNamed(IAccessible* parent, const std::u16string& name) {
  for (auto& kid : Children(parent)) {
    auto obj = AsAccessible(kid);
    if (obj && Name(obj) == name) return obj;
  }
  return nullptr;
}

TEST(StandIns, EditorTreeMenusAndEvents) {
  const auto expected = FixtureLines("editor.txt");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Output({Program("zeleditor"), "--dump"}), expected);

  const pid_t editor = Start({Program("zeleditor")});
  HWND frame = winuser::WaitForWindow("Notepad", "notes.txt - Editor");
  ASSERT_TRUE(frame);
  auto window = FromWindow(frame, OBJID_WINDOW);
  EXPECT_EQ(zelora::desktop::DumpTree(window), expected);

  // Menus: shortcuts, a checked item, a grey one, a sub-menu.
  auto bar = FromWindow(frame, OBJID_MENU);
  auto edit = ChildNamed(bar, u"Edit");
  ASSERT_TRUE(edit);
  auto popup = AsAccessible(Children(edit).at(0));
  ASSERT_TRUE(popup);
  EXPECT_EQ(Role(popup), ROLE_SYSTEM_MENUPOPUP);
  auto undo = ChildNamed(popup, u"Undo");
  ASSERT_TRUE(undo);
  EXPECT_TRUE(State(undo) & STATE_SYSTEM_UNAVAILABLE);
  BSTR shortcut = nullptr;
  ASSERT_EQ(undo->get_accKeyboardShortcut(ComVariant(static_cast<LONG>(CHILDID_SELF)), &shortcut), S_OK);
  EXPECT_EQ(zelora::com::BstrView(shortcut), u"Ctrl+Z");
  SysFreeString(shortcut);
  EXPECT_TRUE(State(ChildNamed(popup, u"Word Wrap")) & STATE_SYSTEM_CHECKED);
  auto zoom = ChildNamed(popup, u"Zoom");
  ASSERT_TRUE(zoom);
  EXPECT_TRUE(State(zoom) & STATE_SYSTEM_HASPOPUP);
  EXPECT_TRUE(ChildNamed(AsAccessible(Children(zoom).at(0)), u"Zoom In"));

  // Events of the editor reach this process's hook with their windows and objects.
  gEvents.clear();
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, Record, static_cast<DWORD>(editor), 0,
                                       WINEVENT_OUTOFCONTEXT);
  ASSERT_TRUE(hook);
  HWND text = FindWindowExW(frame, nullptr, u"Edit", nullptr);
  ASSERT_TRUE(text);
  SendMessageW(text, WM_CHAR, u'!', 0);
  ASSERT_TRUE(winuser::PumpUntil([&] { return Seen(EVENT_OBJECT_VALUECHANGE, text, OBJID_CLIENT); }, 10000));
  DWORD start = 0, end = 0;
  SendMessageW(text, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(end, 6u);
  auto find = ChildNamed(popup, u"Find...");
  ASSERT_TRUE(find);
  find->accDoDefaultAction(ComVariant(static_cast<LONG>(CHILDID_SELF)));
  HWND dialog = winuser::WaitForWindow("#32770", "Find", 10000);
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(winuser::PumpUntil(
      [&] {
        return Seen(EVENT_SYSTEM_DIALOGSTART, dialog, OBJID_WINDOW) && Seen(EVENT_OBJECT_SHOW, dialog, OBJID_WINDOW) &&
               Seen(EVENT_OBJECT_FOCUS, nullptr, OBJID_CLIENT);
      },
      10000));
  EXPECT_EQ(Role(FromWindow(dialog, OBJID_CLIENT)), ROLE_SYSTEM_DIALOG);
  UnhookWinEvent(hook);

  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(zelora::test::WaitChild(editor, 10000), 0);
}

HWND ChildWithId(HWND parent, int id) { return GetDlgItem(parent, id); }

// The settings window of the class library's controls: its tree, the controls' objects from another process,
// their events, and a password that never leaves its process.
TEST(StandIns, TestSettingsControls) {
  const auto expected = FixtureLines("settings.txt");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Output({Program("zeltestsettings"), "--dump"}), expected);
  const pid_t settings = Start({Program("zeltestsettings")});
  HWND frame = winuser::WaitForWindow(nullptr, "Test Settings");
  ASSERT_TRUE(frame);
  EXPECT_EQ(zelora::desktop::DumpTree(FromWindow(frame, OBJID_WINDOW)), expected);
  const auto dumped = Output({Program("zelaccdump"), "--title", "Test Settings"});
  EXPECT_EQ(dumped, expected);
  for (const auto& line : dumped) EXPECT_EQ(line.find("Fixture-Secret-7"), std::string::npos) << line;

  // The password field: its length and character answer, its text does not leave the process.
  HWND password = ChildWithId(frame, 1008);
  ASSERT_TRUE(password);
  EXPECT_EQ(SendMessageW(password, WM_GETTEXTLENGTH, 0, 0), 16);
  EXPECT_EQ(SendMessageW(password, EM_GETPASSWORDCHAR, 0, 0), '*');
  char16_t text[64] = {u'x'};
  EXPECT_EQ(SendMessageW(password, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text)), 0);
  EXPECT_EQ(text[0], u'\0');
  EXPECT_EQ(GetWindowTextW(password, text, 64), 0);
  auto field = FromWindow(password, OBJID_CLIENT);
  ASSERT_TRUE(field);
  EXPECT_EQ(Name(field), u"Password:");
  EXPECT_TRUE(State(field) & STATE_SYSTEM_PROTECTED);
  std::u16string value;
  EXPECT_NE(Value(field, CHILDID_SELF, &value), S_OK);
  EXPECT_TRUE(value.empty());
  // The user name field is readable, and its selection comes over.
  HWND user = ChildWithId(frame, 1006);
  EXPECT_EQ(Value(FromWindow(user, OBJID_CLIENT), CHILDID_SELF, &value), S_OK);
  EXPECT_EQ(value, u"ada");
  SendMessageW(user, EM_SETSEL, 1, 3);
  DWORD start = 0, end = 0;
  SendMessageW(user, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 3u);

  // The list view's check boxes, as the state image and as the items' state.
  HWND voices = ChildWithId(frame, 1010);
  EXPECT_EQ(SendMessageW(voices, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
  EXPECT_EQ(SendMessageW(voices, LVM_GETITEMSTATE, 1, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
  auto voiceList = FromWindow(voices, OBJID_CLIENT);
  EXPECT_TRUE(State(voiceList, 1) & STATE_SYSTEM_CHECKED);
  EXPECT_EQ(State(voiceList, 2) & (STATE_SYSTEM_CHECKED | STATE_SYSTEM_SELECTED), STATE_SYSTEM_SELECTED);

  // The track bar: a slider named by its label, its position as value; a position set from here raises a
  // value change below.
  HWND volume = ChildWithId(frame, 1017);
  auto slider = FromWindow(volume, OBJID_CLIENT);
  ASSERT_TRUE(slider);
  EXPECT_EQ(Role(slider), ROLE_SYSTEM_SLIDER);
  EXPECT_EQ(Name(slider), u"Volume:");

  // Actions from this process raise the controls' events, which reach this process's hook.
  gEvents.clear();
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, Record, static_cast<DWORD>(settings), 0,
                                       WINEVENT_OUTOFCONTEXT);
  ASSERT_TRUE(hook);
  HWND hints = ChildWithId(frame, 1002);
  auto box = FromWindow(hints, OBJID_CLIENT);
  ASSERT_TRUE(box);
  EXPECT_EQ(Role(box), ROLE_SYSTEM_CHECKBUTTON);
  EXPECT_FALSE(State(box) & STATE_SYSTEM_CHECKED);
  EXPECT_EQ(box->accDoDefaultAction(ComVariant(static_cast<LONG>(CHILDID_SELF))), S_OK);
  ASSERT_TRUE(winuser::PumpUntil([&] { return Seen(EVENT_OBJECT_STATECHANGE, hints, OBJID_CLIENT); }, 10000));
  EXPECT_TRUE(State(box) & STATE_SYSTEM_CHECKED);
  EXPECT_EQ(FromWindow(ChildWithId(frame, 1015), OBJID_CLIENT)->accDoDefaultAction(ComVariant(static_cast<LONG>(0))),
            E_FAIL);  // the disabled button

  SendMessageW(volume, TBM_SETPOS, TRUE, 3);
  ASSERT_TRUE(winuser::PumpUntil([&] { return Seen(EVENT_OBJECT_VALUECHANGE, volume, OBJID_CLIENT); }, 10000));
  EXPECT_EQ(Value(slider, CHILDID_SELF, &value), S_OK);
  EXPECT_EQ(value, u"3");
  EXPECT_EQ(Role(slider, 2), ROLE_SYSTEM_PUSHBUTTON);  // the thumb
  EXPECT_EQ(Value(slider, 2, &value), S_OK);
  EXPECT_EQ(value, u"3");

  HWND languages = ChildWithId(frame, 1014);
  auto list = FromWindow(languages, OBJID_CLIENT);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->accSelect(SELFLAG_TAKESELECTION, ComVariant(static_cast<LONG>(3))), S_OK);
  ASSERT_TRUE(winuser::PumpUntil([&] { return SeenChild(EVENT_OBJECT_SELECTION, languages, 3); }, 10000));
  EXPECT_TRUE(State(list, 3) & STATE_SYSTEM_SELECTED);
  EXPECT_FALSE(State(list, 1) & STATE_SYSTEM_SELECTED);
  EXPECT_EQ(SendMessageW(languages, LB_GETCURSEL, 0, 0), 2);

  // The tree view (id 100): its selected item is found from here; its object is an outline of the items shown,
  // selecting and collapsing through it raise their events and change what it shows.
  HWND topics = ChildWithId(frame, 100);
  ASSERT_TRUE(topics);
  EXPECT_NE(SendMessageW(topics, TVM_GETNEXTITEM, TVGN_CARET, 0), 0);
  EXPECT_EQ(SendMessageW(topics, TVM_GETNEXTITEM, TVGN_PARENT, 0x7777), 0);  // a made-up item
  auto outline = FromWindow(topics, OBJID_CLIENT);
  ASSERT_TRUE(outline);
  EXPECT_EQ(Role(outline), ROLE_SYSTEM_OUTLINE);
  EXPECT_EQ(Name(outline), u"Topics:");
  EXPECT_EQ(outline->accSelect(SELFLAG_TAKESELECTION, ComVariant(static_cast<LONG>(4))), S_OK);
  ASSERT_TRUE(winuser::PumpUntil([&] { return SeenChild(EVENT_OBJECT_SELECTION, topics, 4); }, 10000));
  EXPECT_TRUE(State(outline, 4) & STATE_SYSTEM_SELECTED);
  EXPECT_FALSE(State(outline, 2) & STATE_SYSTEM_SELECTED);
  EXPECT_EQ(outline->accDoDefaultAction(ComVariant(static_cast<LONG>(1))), S_OK);  // collapses "General"
  ASSERT_TRUE(winuser::PumpUntil([&] { return SeenChild(EVENT_OBJECT_STATECHANGE, topics, 1); }, 10000));
  EXPECT_TRUE(State(outline, 1) & STATE_SYSTEM_COLLAPSED);
  long shown = 0;
  EXPECT_EQ(outline->get_accChildCount(&shown), S_OK);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(Name(outline, 2), u"Advanced");
  EXPECT_EQ(outline->accSelect(SELFLAG_TAKESELECTION, ComVariant(static_cast<LONG>(3))), E_INVALIDARG);

  // The drop-down list of the speed box: a floating "ComboLBox" window while open, its list read and moved
  // from here.
  HWND speed = ChildWithId(frame, 1012);
  SendMessageW(speed, CB_SHOWDROPDOWN, TRUE, 0);
  HWND dropped = nullptr;
  ASSERT_TRUE(winuser::PumpUntil(
      [&] {
        for (const auto& e : gEvents) {
          char cls[32] = {};
          GetClassNameA(e.hwnd, cls, sizeof cls);
          if (e.event == EVENT_OBJECT_SHOW && e.idObject == OBJID_WINDOW && std::string(cls) == "ComboLBox") {
            dropped = e.hwnd;
          }
        }
        return dropped != nullptr;
      },
      10000));
  EXPECT_EQ(GetWindow(dropped, GW_OWNER), speed);
  EXPECT_TRUE(State(FromWindow(dropped, OBJID_WINDOW)) & STATE_SYSTEM_FLOATING);
  auto dropList = FromWindow(dropped, OBJID_CLIENT);
  ASSERT_TRUE(dropList);
  EXPECT_EQ(Role(dropList), ROLE_SYSTEM_LIST);
  EXPECT_EQ(Name(dropList), u"Speed:");  // as its combo box
  EXPECT_EQ(ChildCount(dropList), 3);
  EXPECT_EQ(dropList->accSelect(SELFLAG_TAKESELECTION, ComVariant(static_cast<LONG>(3))), S_OK);
  ASSERT_TRUE(winuser::PumpUntil([&] { return SeenChild(EVENT_OBJECT_SELECTION, dropped, 3); }, 10000));
  EXPECT_EQ(Name(dropList, 3), u"Fast");
  EXPECT_TRUE(State(dropList, 3) & STATE_SYSTEM_SELECTED);
  SendMessageW(speed, CB_SHOWDROPDOWN, FALSE, 0);
  ASSERT_TRUE(winuser::PumpUntil([&] { return Seen(EVENT_OBJECT_HIDE, dropped, OBJID_WINDOW); }, 10000));

  // The "Speech" page: a property page holding the pitch field and the up-down at its right, a spin button
  // named as the field that steps it.
  HWND speech = ChildWithId(frame, 1020), keys = ChildWithId(frame, 1021);
  EXPECT_EQ(Role(FromWindow(speech, OBJID_CLIENT)), ROLE_SYSTEM_PROPERTYPAGE);
  EXPECT_EQ(Name(FromWindow(speech, OBJID_CLIENT)), u"Speech");
  HWND pitch = GetDlgItem(speech, 1023), steps = GetDlgItem(speech, 1024);
  auto spin = FromWindow(steps, OBJID_CLIENT);
  ASSERT_TRUE(spin);
  EXPECT_EQ(Role(spin), ROLE_SYSTEM_SPINBUTTON);
  EXPECT_EQ(Name(spin), u"Pitch:");
  RECT pitchRect{};
  GetWindowRect(pitch, &pitchRect);
  EXPECT_EQ(WindowFromPoint(POINT{pitchRect.right + 8, (pitchRect.top + pitchRect.bottom) / 2}), steps);
  SendMessageW(steps, UDM_SETPOS32, 0, 6);
  ASSERT_TRUE(winuser::PumpUntil([&] { return Seen(EVENT_OBJECT_VALUECHANGE, steps, OBJID_CLIENT); }, 10000));
  EXPECT_EQ(Value(spin, CHILDID_SELF, &value), S_OK);
  EXPECT_EQ(value, u"6");
  EXPECT_EQ(SendMessageW(steps, UDM_GETPOS32, 0, 0), 6);
  BOOL failed = FALSE;  // an address of this process does not cross: the up-down never writes through it
  EXPECT_EQ(SendMessageW(steps, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)), 0);
  int low = -1, high = -1;
  SendMessageW(steps, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  EXPECT_EQ(high, -1);
  EXPECT_EQ(Value(FromWindow(pitch, OBJID_CLIENT), CHILDID_SELF, &value), S_OK);
  EXPECT_EQ(value, u"6");

  // The tab control: a page tab list; switching to "Keys" from here shows that page instead.
  HWND tabs = ChildWithId(frame, 1019);
  auto tabList = FromWindow(tabs, OBJID_CLIENT);
  ASSERT_TRUE(tabList);
  EXPECT_EQ(Role(tabList, 2), ROLE_SYSTEM_PAGETAB);
  EXPECT_EQ(Name(tabList, 2), u"Keys");
  EXPECT_EQ(tabList->accDoDefaultAction(ComVariant(static_cast<LONG>(2))), S_OK);
  ASSERT_TRUE(winuser::PumpUntil([&] { return Seen(EVENT_OBJECT_SHOW, keys, OBJID_WINDOW); }, 10000));
  EXPECT_TRUE(SeenChild(EVENT_OBJECT_SELECTION, tabs, 2));
  EXPECT_FALSE(IsWindowVisible(speech));
  EXPECT_TRUE(State(tabList, 2) & STATE_SYSTEM_SELECTED);
  EXPECT_FALSE(State(tabList, 1) & STATE_SYSTEM_SELECTED);
  UnhookWinEvent(hook);

  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(zelora::test::WaitChild(settings, 10000), 0);
}

}  // namespace
