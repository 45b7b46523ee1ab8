// The desktop stand-ins read from another process, in their own process and through zelaccdump, against
// tree fixtures; the PDF viewer's caret object and its children that come only by enumeration.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>

#include <fstream>
#include <optional>
#include <sstream>

#include "AccDump.h"
#include "MsaaSupport.h"
#include "testsupport/StandIn.h"
#include "testsupport/WinUserSupport.h"
#include "testsupport/Support.h"
#include "win/controls.h"
#include "win/keys.h"
#include "win/text.h"
#include "zelora/messages.h"

extern char** environ;

using namespace msaatest;

namespace {

std::string Program(const char* name) { return std::string(ZELORA_TEST_PROGRAMS) + "/" + name; }

using zelora::desktop::StandIn;

// Runs a program to its end and gives its output's lines.
std::vector<std::string> Output(std::vector<std::string> args, int exitCode = 0) {
  const std::string file = zelora::test::TempDir("out") + "/stdout";
  StandIn program(std::move(args), file);
  EXPECT_EQ(program.Wait(30000), exitCode);
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Waits until a stand-in's frame has the foreground and `focus` (of its thread) the keyboard focus: keys sent
// before then go to whichever window had them.
bool TakesKeys(HWND frame, HWND focus) {
  return winuser::PumpUntil(
      [&] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return GetForegroundWindow() == frame && GetGUIThreadInfo(0, &info) && info.hwndFocus == focus;
      },
      30000);
}

std::vector<std::string> FixtureLines(const std::string& name) {
  std::ifstream in(zelora::test::Fixture("msaa/" + name));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The first window below `parent` (depth first) that `match` takes.
HWND ChildWhere(HWND parent, const std::function<bool(HWND)>& match) {
  struct Search {
    const std::function<bool(HWND)>* match;
    HWND found = nullptr;
  } search{&match};
  EnumChildWindows(
      parent,
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (!(*s->match)(hwnd)) return TRUE;
        s->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST(StandIns, PdfViewerTree) {
  const auto expected = FixtureLines("pdfviewer.txt");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Output({Program("zelpdfviewer"), "--dump"}), expected);  // read in its own process

  StandIn viewer({Program("zelpdfviewer")});
  HWND frame = winuser::WaitForWindow("ZelPdfFrame", "Fixture.pdf - Viewer");
  ASSERT_TRUE(frame);
  EXPECT_EQ(zelora::desktop::DumpTree(FromWindow(frame, OBJID_WINDOW)), expected);
  EXPECT_EQ(Output({Program("zelaccdump"), "--title", "Fixture.pdf - Viewer"}), expected);

  // The page view is the "AVPageView" window of the task view chain.
  HWND page = ChildWhere(frame, [](HWND hwnd) {
    char text[32] = {};
    GetWindowTextA(hwnd, text, 32);
    return std::string(text) == "AVPageView";
  });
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
  EXPECT_EQ(viewer.Wait(10000), 0);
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

// The next event of a kind after those already taken (events of one process come in order).
std::optional<Event> NextEvent(size_t* taken, DWORD event) {
  std::optional<Event> found;
  winuser::PumpUntil(
      [&] {
        for (size_t i = *taken; i < gEvents.size(); ++i) {
          if (gEvents[i].event != event) continue;
          *taken = i + 1;
          found = gEvents[i];
          return true;
        }
        return false;
      },
      10000);
  return found;
}

// The name of an event's object, read as a hook reads it.
std::u16string EventName(const std::optional<Event>& e) {
  if (!e) return u"(no event)";
  ComPtr<IAccessible> acc;
  ComVariant child;
  if (FAILED(AccessibleObjectFromEvent(e->hwnd, static_cast<DWORD>(e->idObject), static_cast<DWORD>(e->idChild),
                                       acc.Out(), &child)) ||
      !acc) {
    return u"(no object)";
  }
  return Name(acc.Get(), child.lVal);
}

void PressKey(BYTE vk) {
  keybd_event(vk, 0, 0, 0);
  keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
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

  StandIn editor({Program("zeleditor")});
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
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, Record, static_cast<DWORD>(editor.pid()), 0,
                                       WINEVENT_OUTOFCONTEXT);
  ASSERT_TRUE(hook);
  HWND text = FindWindowExW(frame, nullptr, u"Edit", nullptr);
  ASSERT_TRUE(text);
  ASSERT_TRUE(TakesKeys(frame, text));
  SendMessageW(text, WM_CHAR, u'!', 0);
  ASSERT_TRUE(winuser::PumpUntil([&] { return Seen(EVENT_OBJECT_VALUECHANGE, text, OBJID_CLIENT); }, 10000));
  DWORD start = 0, end = 0;
  SendMessageW(text, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(end, 6u);
  // The menus from the keyboard: the bar, its pop-ups (their own windows) and the items focused on the way.
  size_t taken = gEvents.size();
  PressKey(VK_F10);
  const std::optional<Event> menuStart = NextEvent(&taken, EVENT_SYSTEM_MENUSTART);
  ASSERT_TRUE(menuStart);
  EXPECT_EQ(menuStart->hwnd, frame);
  EXPECT_EQ(menuStart->idObject, OBJID_MENU);
  EXPECT_EQ(EventName(NextEvent(&taken, EVENT_OBJECT_FOCUS)), u"File");
  PressKey(VK_RIGHT);
  EXPECT_EQ(EventName(NextEvent(&taken, EVENT_OBJECT_FOCUS)), u"Edit");
  PressKey(VK_DOWN);
  const std::optional<Event> opened = NextEvent(&taken, EVENT_SYSTEM_MENUPOPUPSTART);
  ASSERT_TRUE(opened);
  char cls[16] = {};
  GetClassNameA(opened->hwnd, cls, 16);
  EXPECT_STREQ(cls, "#32768");
  auto menu = FromWindow(opened->hwnd, OBJID_CLIENT);
  ASSERT_TRUE(menu);
  EXPECT_EQ(Role(menu), ROLE_SYSTEM_MENUPOPUP);
  EXPECT_EQ(ChildCount(menu), 4);
  const std::optional<Event> first = NextEvent(&taken, EVENT_OBJECT_FOCUS);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->hwnd, opened->hwnd);
  EXPECT_EQ(first->idChild, 1);
  EXPECT_EQ(EventName(first), u"Undo");
  PressKey(VK_RETURN);  // a grey item does nothing
  PressKey(VK_UP);  // round to the last item, the sub-menu
  EXPECT_EQ(EventName(NextEvent(&taken, EVENT_OBJECT_FOCUS)), u"Zoom");
  PressKey(VK_RETURN);
  const std::optional<Event> sub = NextEvent(&taken, EVENT_SYSTEM_MENUPOPUPSTART);
  ASSERT_TRUE(sub);
  EXPECT_NE(sub->hwnd, opened->hwnd);
  EXPECT_EQ(EventName(NextEvent(&taken, EVENT_OBJECT_FOCUS)), u"Zoom In");
  PressKey(VK_ESCAPE);
  const std::optional<Event> subEnd = NextEvent(&taken, EVENT_SYSTEM_MENUPOPUPEND);
  ASSERT_TRUE(subEnd);
  EXPECT_EQ(subEnd->hwnd, sub->hwnd);
  EXPECT_EQ(EventName(NextEvent(&taken, EVENT_OBJECT_FOCUS)), u"Zoom");
  PressKey(VK_ESCAPE);
  const std::optional<Event> popupEnd = NextEvent(&taken, EVENT_SYSTEM_MENUPOPUPEND);
  ASSERT_TRUE(popupEnd);
  EXPECT_EQ(popupEnd->hwnd, opened->hwnd);
  PressKey(VK_ESCAPE);
  ASSERT_TRUE(NextEvent(&taken, EVENT_SYSTEM_MENUEND));
  EXPECT_FALSE(IsWindow(opened->hwnd));
  // Enter on an item closes the menus and runs its command.
  for (BYTE vk : {VK_F10, VK_RIGHT, VK_DOWN, VK_DOWN}) PressKey(vk);
  ASSERT_TRUE(NextEvent(&taken, EVENT_SYSTEM_MENUSTART));  // past the edit's focus at the end of the last loop
  EXPECT_EQ(EventName(NextEvent(&taken, EVENT_OBJECT_FOCUS)), u"File");
  NextEvent(&taken, EVENT_OBJECT_FOCUS);
  EXPECT_EQ(EventName(NextEvent(&taken, EVENT_OBJECT_FOCUS)), u"Undo");
  EXPECT_EQ(EventName(NextEvent(&taken, EVENT_OBJECT_FOCUS)), u"Find...");
  PressKey(VK_RETURN);
  ASSERT_TRUE(NextEvent(&taken, EVENT_SYSTEM_MENUPOPUPEND));
  ASSERT_TRUE(NextEvent(&taken, EVENT_SYSTEM_MENUEND));
  HWND ran = winuser::WaitForWindow("#32770", "Find", 10000);
  ASSERT_TRUE(ran);
  SendMessageW(ran, WM_CLOSE, 0, 0);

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
  EXPECT_EQ(editor.Wait(10000), 0);
}

HWND ChildWithId(HWND parent, int id) { return GetDlgItem(parent, id); }

// The settings window of the class library's controls: its tree, the controls' objects from another process,
// their events, and a password that never leaves its process.
TEST(StandIns, TestSettingsControls) {
  const auto expected = FixtureLines("settings.txt");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Output({Program("zeltestsettings"), "--dump"}), expected);
  StandIn settings({Program("zeltestsettings")});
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
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, Record, static_cast<DWORD>(settings.pid()), 0,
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
  EXPECT_EQ(settings.Wait(10000), 0);
}

// The movie player: its tree; focus, selection moved by Down and Up, typing, default actions, capture and
// scrolling, each with its event; a killed player fails a walk at once.
TEST(StandIns, MoviePlayer) {
  const auto expected = FixtureLines("movieplayer.txt");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Output({Program("zelmovieplayer"), "--dump"}), expected);
  StandIn movie({Program("zelmovieplayer")});
  HWND frame = winuser::WaitForWindow("Afx:400000:0", "Movie - ZEL");
  ASSERT_TRUE(frame);
  EXPECT_EQ(zelora::desktop::DumpTree(FromWindow(frame, OBJID_WINDOW)), expected);
  HWND player = ChildWhere(frame, [](HWND hwnd) {
    char cls[64] = {};
    GetClassNameA(hwnd, cls, 64);
    return std::string(cls) == "MacromediaFlashPlayerActiveX";
  });
  ASSERT_TRUE(player);
  ASSERT_TRUE(TakesKeys(frame, player));
  HWND view = player;
  for (int i = 0; i < 4; ++i) view = GetParent(view);
  EXPECT_EQ(GetParent(view), frame);

  auto root = FromWindow(player, OBJID_CLIENT);
  ASSERT_TRUE(root);
  EXPECT_EQ(Role(root), ROLE_SYSTEM_CLIENT);
  gEvents.clear();
  HWINEVENTHOOK hook =
      SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, Record, static_cast<DWORD>(movie.pid()), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_TRUE(hook);
  size_t taken = 0;
  auto post = [&](BYTE vk, BYTE scan) {  // as a reader moves a list: posted key pairs with their scan codes
    PostMessageW(player, WM_KEYDOWN, vk, 1 | (scan << 16));
    PostMessageW(player, WM_KEYUP, vk, static_cast<LPARAM>(1u | (scan << 16) | 0xC0000000u));
  };

  // The list: focused through accSelect, its selection moved by Down and Up.
  auto colours = ChildNamed(root, u"Colours");
  ASSERT_TRUE(colours);
  ASSERT_EQ(colours->accSelect(SELFLAG_TAKEFOCUS, ComVariant(static_cast<LONG>(CHILDID_SELF))), S_OK);
  EXPECT_EQ(EventName(NextEvent(&taken, EVENT_OBJECT_FOCUS)), u"Colours");
  EXPECT_TRUE(State(colours) & STATE_SYSTEM_FOCUSED);
  post(VK_DOWN, 0x50);
  const auto selected = NextEvent(&taken, EVENT_OBJECT_SELECTION);
  EXPECT_EQ(EventName(selected), u"Blue");
  EXPECT_TRUE(State(colours, 5) & STATE_SYSTEM_SELECTED);
  EXPECT_FALSE(State(colours, 4) & STATE_SYSTEM_SELECTED);
  post(VK_DOWN, 0x50);  // already at the end
  post(VK_UP, 0x48);
  post(VK_UP, 0x48);
  EXPECT_EQ(EventName(NextEvent(&taken, EVENT_OBJECT_SELECTION)), u"Green");
  EXPECT_EQ(EventName(NextEvent(&taken, EVENT_OBJECT_SELECTION)), u"Yellow");
  // The combo box: its value follows the selection.
  auto size = ChildNamed(root, u"Size");
  ASSERT_TRUE(size);
  size->accSelect(SELFLAG_TAKEFOCUS, ComVariant(static_cast<LONG>(CHILDID_SELF)));
  post(VK_DOWN, 0x50);
  ASSERT_TRUE(NextEvent(&taken, EVENT_OBJECT_VALUECHANGE));
  std::u16string value;
  EXPECT_EQ(Value(size, CHILDID_SELF, &value), S_OK);
  EXPECT_EQ(value, u"Large");

  // Typing: Unicode input into the writable edit; a password field keeps what is typed; a read-only one
  // takes nothing.
  auto type = [](const std::u16string& text) {
    std::vector<INPUT> inputs;
    for (char16_t c : text) {
      for (DWORD up : {0u, static_cast<DWORD>(KEYEVENTF_KEYUP)}) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wScan = c;
        in.ki.dwFlags = KEYEVENTF_UNICODE | up;
        inputs.push_back(in);
      }
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  };
  auto name = ChildNamed(root, u"Name");
  ASSERT_TRUE(name);
  name->accSelect(SELFLAG_TAKEFOCUS, ComVariant(static_cast<LONG>(CHILDID_SELF)));
  ASSERT_TRUE(winuser::PumpUntil([&] { return State(name) & STATE_SYSTEM_FOCUSED; }, 10000));
  type(u"Zoë 日本");
  ASSERT_TRUE(winuser::PumpUntil([&] { return Value(name, CHILDID_SELF, &value) == S_OK && value.size() == 6; },
                                 10000))
      << zelora::win::WideToUtf8(value);
  EXPECT_EQ(value, u"Zoë 日本");
  auto password = ChildNamed(root, u"Password");
  ASSERT_TRUE(password);
  password->accSelect(SELFLAG_TAKEFOCUS, ComVariant(static_cast<LONG>(CHILDID_SELF)));
  type(u"Fixture-Secret-7");
  size_t changes = 0;
  ASSERT_TRUE(winuser::PumpUntil(
      [&] {
        changes = 0;
        for (auto& e : gEvents) changes += e.event == EVENT_OBJECT_VALUECHANGE;
        return changes >= 1 + 6 + 16;  // the combo box, the name, the password
      },
      10000));
  EXPECT_NE(Value(password, CHILDID_SELF, &value), S_OK);
  EXPECT_TRUE(value.empty());
  EXPECT_TRUE(State(password) & STATE_SYSTEM_PROTECTED);

  // Default actions: the button's name and the link's state change, with their events.
  auto play = ChildNamed(root, u"Play");
  ASSERT_TRUE(play);
  EXPECT_EQ(play->accDoDefaultAction(ComVariant(static_cast<LONG>(CHILDID_SELF))), S_OK);
  EXPECT_EQ(EventName(NextEvent(&taken, EVENT_OBJECT_NAMECHANGE)), u"Pause");
  auto link = ChildNamed(root, u"Home page");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->accDoDefaultAction(ComVariant(static_cast<LONG>(CHILDID_SELF))), S_OK);
  ASSERT_TRUE(NextEvent(&taken, EVENT_OBJECT_STATECHANGE));
  EXPECT_TRUE(State(link) & STATE_SYSTEM_TRAVERSED);
  EXPECT_NE(ChildNamed(root, u"Notice")->accDoDefaultAction(ComVariant(static_cast<LONG>(CHILDID_SELF))), S_OK);

  // The mouse held down on the movie captures it.
  PostMessageW(player, WM_LBUTTONDOWN, 1, MAKELPARAM(5, 5));  // the left button down
  PostMessageW(player, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  const auto captured = NextEvent(&taken, EVENT_SYSTEM_CAPTURESTART);
  ASSERT_TRUE(captured);
  EXPECT_EQ(captured->hwnd, player);
  ASSERT_TRUE(NextEvent(&taken, EVENT_SYSTEM_CAPTUREEND));

  // A scroll of the view moves the player and its objects, and the player tells of it.
  long x0 = 0, y0 = 0, w = 0, h = 0;
  ASSERT_EQ(play->accLocation(&x0, &y0, &w, &h, ComVariant(static_cast<LONG>(CHILDID_SELF))), S_OK);
  PostMessageW(view, RegisterWindowMessageW(zelora::messages::kScrollView), 0, 100);
  std::optional<Event> moved;
  do moved = NextEvent(&taken, EVENT_OBJECT_LOCATIONCHANGE);
  while (moved && moved->hwnd != player);  // the page window that moved tells of it too
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->idObject, OBJID_CLIENT);
  long x1 = 0, y1 = 0;
  ASSERT_EQ(play->accLocation(&x1, &y1, &w, &h, ComVariant(static_cast<LONG>(CHILDID_SELF))), S_OK);
  EXPECT_EQ(x1, x0);
  EXPECT_EQ(y1, y0 - 100);
  UnhookWinEvent(hook);

  // A player killed in the middle of a walk fails it at once.
  kill(movie.pid(), SIGKILL);
  movie.Wait(10000);
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(Name(root), u"");
  EXPECT_TRUE(zelora::desktop::DumpTree(root).size() <= 1);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
}

// A hook module in the stand-ins' processes reads the same trees and control answers as a reader outside.
TEST(StandIns, InContextWalks) {
  ASSERT_TRUE(SetInContextHooks());
  StandIn editor({Program("zeleditor")});
  HWND frame = winuser::WaitForWindow("Notepad", "notes.txt - Editor");
  ASSERT_TRUE(frame);
  HWND text = FindWindowExW(frame, nullptr, u"Edit", nullptr);
  ASSERT_TRUE(TakesKeys(frame, text));
  SendMessageW(text, EM_SETSEL, 2, 4);
  PressKey(VK_F10);  // into the menu and out: the edit has the focus again
  PressKey(VK_ESCAPE);
  std::vector<std::string> lines;
  auto expected = FixtureLines("editor.txt");
  ASSERT_TRUE(winuser::PumpUntil(
      [&] {
        lines = StationLines("incontext", editor.pid());
        return lines.size() >= 4 && lines[3].rfind("selection 2 4", 0) == 0;
      },
      10000));
  EXPECT_EQ(lines[1], "class Edit");
  EXPECT_EQ(lines[2], "program " + Program("zeleditor"));
  EXPECT_EQ(lines[3], "selection 2 4 text Hello");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()), expected);
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(editor.Wait(10000), 0);

  StandIn movie({Program("zelmovieplayer")});
  HWND movieFrame = winuser::WaitForWindow("Afx:400000:0", "Movie - ZEL");
  ASSERT_TRUE(movieFrame);
  auto root = FromWindow(movieFrame, OBJID_WINDOW);
  std::function<ComPtr<IAccessible>(IAccessible*, int)> find = [&](IAccessible* at,
                                                                  int depth) -> ComPtr<IAccessible> {
    if (Name(at) == u"Play") return ComPtr<IAccessible>(at);
    if (depth > 12) return nullptr;
    for (auto& kid : Children(at)) {
      if (auto obj = AsAccessible(kid)) {
        if (auto hit = find(obj.Get(), depth + 1)) return hit;
      }
    }
    return nullptr;
  };
  auto play = find(root.Get(), 0);
  ASSERT_TRUE(play);
  play->accSelect(SELFLAG_TAKEFOCUS, ComVariant(static_cast<LONG>(CHILDID_SELF)));
  expected = FixtureLines("movieplayer.txt");
  ASSERT_TRUE(winuser::PumpUntil(
      [&] {
        lines = StationLines("incontext", movie.pid());
        return !lines.empty() && lines[0] == "focus Play role 43";
      },
      10000));
  ASSERT_GE(lines.size(), 3 + expected.size());
  EXPECT_EQ(lines[1], "class MacromediaFlashPlayerActiveX");
  // The tree as read in context, with the button now focused.
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i].find(" Play ") != std::string::npos) continue;
    EXPECT_EQ(lines[3 + i], expected[i]);
  }
  PostMessageW(movieFrame, WM_CLOSE, 0, 0);
  EXPECT_EQ(movie.Wait(10000), 0);
}

// The input method stand-in in its three layouts: typed keys make compositions that a hook in the editor's
// process reads back from the input context, and the committed result goes into the edit.
TEST(StandIns, InputMethodCompositions) {
  ASSERT_TRUE(SetInContextHooks());
  struct Case {
    const char* layout;
    const char* keys;  // letters; ' ' converts, digits choose, '\n' commits
    std::vector<std::string> lines;  // what the hook reads, in order (other lines may come between)
    std::u16string result;
  };
  const Case cases[] = {
      {"ja", "nihongo \n",
       {"comp n 0 1", "comp に 0 1", "comp にh 00 2", "comp にほんg 0000 4", "comp にほんご 0000 4",
        "candidates 0 日本語,にほんご", "comp 日本語 111 3", "result 日本語"},
       u"日本語"},
      {"zh", "zhong 2\n", {"comp zhong 00000 5", "candidates 0 中,种,重", "candidates 1 中,种,重", "comp 种 1 1",
                            "result 种"},
       u"种"},
      {"ko", "gksrmf\n", {"comp ㅎ 0 1", "comp 하 0 1", "comp 한 0 1", "comp 한ㄱ 00 2", "comp 한글 00 2",
                           "result 한글"},
       u"한글"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    StandIn program({Program("zelinputmethod"), "--layout", c.layout});
    HWND frame = winuser::WaitForWindow("ZelInputFrame", "Input - Editor");
    ASSERT_TRUE(frame);
    HWND edit = FindWindowExW(frame, nullptr, u"Edit", nullptr);
    ASSERT_TRUE(TakesKeys(frame, edit));
    for (const char* k = c.keys; *k; ++k) {
      const BYTE vk = *k == ' ' ? VK_SPACE : *k == '\n' ? VK_RETURN : static_cast<BYTE>(std::toupper(*k));
      PressKey(vk);
    }
    std::vector<std::string> lines;
    ASSERT_TRUE(winuser::PumpUntil(
        [&] {
          lines = StationLines("ime", program.pid());
          return !lines.empty() && lines.back().rfind("result ", 0) == 0;
        },
        10000));
    auto at = lines.begin();
    for (const auto& want : c.lines) {
      auto found = std::find(at, lines.end(), want);
      EXPECT_NE(found, lines.end()) << "missing or out of order: " << want;
      if (found != lines.end()) at = found + 1;
    }
    char16_t text[64] = {};
    ASSERT_TRUE(winuser::PumpUntil([&] { return GetWindowTextW(edit, text, 64) > 0; }, 10000));
    EXPECT_EQ(std::u16string(text), c.result);
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(10000), 0);
  }
}

}  // namespace
