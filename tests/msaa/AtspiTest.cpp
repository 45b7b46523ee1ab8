// The AT-SPI bridge, in its own X server (Xvfb) and D-Bus session: a Qt program is mirrored as a window of the
// station with its roles and states, focus changes arrive as WinEvents, the focused text answers as an
// "Edit", and a password's text never leaves the program; with brisel reading, the hook library in the mirror
// holds a slot under the mirrored program's title and focus moves in the program are read to brisel. Skipped when
// Xvfb or dbus-run-session is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// Before Qt, whose keywords would rename a field of GIO's headers.
#include "msaa/ScreenReaderFlag.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "AccDump.h"
#include "DllInstance.h"
#include "MsaaSupport.h"
#include "MsaaWalker.h"
#include "testsupport/PrivateDisplay.h"
#include "ResourceUtils.h"
#include "SharedSection.h"
#include "testsupport/StandIn.h"
#include "testsupport/WinUserSupport.h"
#include "testsupport/Support.h"
#include "win/controls.h"
#include "win/registry.h"
#include "win/text.h"

// After the layer's headers: Xlib defines short macro names (None, Success, Status ...).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>


using namespace msaatest;
using winuser::PumpUntil;
using zelora::test::FindProgram;

namespace {

constexpr char kTitle[] = "Atspi Fixture";

ZELORA_CHILD(QtProgram) {
  // A program slow to start (a busy machine) appears on the bus only after this many milliseconds.
  if (const char* late = std::getenv("ATSPI_FIXTURE_LATE_MS")) usleep(static_cast<useconds_t>(std::atoi(late)) * 1000);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  int argc = 1;
  char name[] = "atspi-fixture";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(kTitle);
  auto* layout = new QVBoxLayout(&window);
  auto* user = new QLineEdit("alice");
  user->setAccessibleName("User");
  auto* password = new QLineEdit("Fixture-Secret-7");
  password->setEchoMode(QLineEdit::Password);
  password->setAccessibleName("Password");
  auto* nick = new QLineEdit("bob");  // named by its label
  auto* label = new QLabel("Nickname:");
  label->setBuddy(nick);
  auto* remember = new QCheckBox("Remember");
  remember->setChecked(true);
  layout->addWidget(user);
  layout->addWidget(password);
  layout->addWidget(label);
  layout->addWidget(nick);
  auto* ok = new QPushButton("OK");
  ok->setAccessibleDescription(QString(300000, u'd'));  // far more than can be said
  QObject::connect(remember, &QCheckBox::toggled, ok, &QPushButton::setEnabled);  // OK waits for Remember
  layout->addWidget(remember);
  layout->addWidget(ok);
  // Texts the focus never reaches, read by their values: a short one and one far longer than can be said.
  for (const auto& [name, text] : {std::pair<const char*, QString>{"Note", "two\nlines"},
                                   {"Log", QString("line of the log\n").repeated(4200)}}) {
    auto* view = new QPlainTextEdit(text);
    view->setAccessibleName(name);
    view->setReadOnly(true);
    view->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(view);
  }
  window.show();
  window.activateWindow();  // there is no window manager to do it
  QTimer::singleShot(60000, &app, &QApplication::quit);  // bounded, whatever the test does
  return app.exec();
}

constexpr char kNotesTitle[] = "Atspi Notes";

// A text of two lines whose first holds a character beyond the BMP, the caret after it.
ZELORA_CHILD(NotesProgram) {
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  int argc = 1;
  char name[] = "atspi-notes";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(kNotesTitle);
  auto* layout = new QVBoxLayout(&window);
  auto* notes = new QPlainTextEdit(QString::fromUtf8("a\xF0\x9F\x98\x80" "b\nsecond"));
  notes->setAccessibleName("Notes");
  QTextCursor cursor = notes->textCursor();
  cursor.setPosition(4);  // after the b: Qt counts the emoji's two UTF-16 units
  notes->setTextCursor(cursor);
  layout->addWidget(notes);
  window.show();
  window.activateWindow();
  notes->setFocus();
  QTimer::singleShot(60000, &app, &QApplication::quit);
  return app.exec();
}

std::string SelfPath() {
  char self[4096] = {};
  return readlink("/proc/self/exe", self, sizeof self - 1) > 0 ? std::string(self) : std::string();
}

// The first object below `acc` (depth first) that passes `match`.
ComPtr<IAccessible> Find(IAccessible* acc, const std::function<bool(IAccessible*)>& match, int depth = 0) {
  if (match(acc)) return acc;
  if (depth > 12) return nullptr;
  for (auto& kid : Children(acc)) {
    if (auto obj = AsAccessible(kid)) {
      if (auto found = Find(obj, match, depth + 1)) return found;
    }
  }
  return nullptr;
}

// Without a window manager, the test gives the program's window the input focus.
void GiveInputFocus(Display* display, const char* windowTitle) {
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &kids, &n);
  for (unsigned i = 0; i < n; ++i) {
    char* title = nullptr;
    if (XFetchName(display, kids[i], &title) && title) {
      if (std::string(title) == windowTitle) XSetInputFocus(display, kids[i], RevertToParent, CurrentTime);
      XFree(title);
    }
  }
  if (kids) XFree(kids);
  XSync(display, False);
}

HWND gFocusWindow;
LONG gFocusObject, gFocusChild;
int gFocusEvents;

void CALLBACK OnFocus(HWINEVENTHOOK, DWORD, HWND hwnd, LONG idObject, LONG idChild, DWORD, DWORD) {
  gFocusWindow = hwnd;
  gFocusObject = idObject;
  gFocusChild = idChild;
  ++gFocusEvents;
}

// What runs inside the private X server and D-Bus session.
void MirrorInSession() {
  ASSERT_TRUE(SetInContextHooks());
  // The program appears on the bus well after its bridge began to look for it.
  zelora::desktop::StandIn programChild(
      {FindProgram("env"), "ATSPI_FIXTURE_LATE_MS=6000", SelfPath(), "--zelora-child", "QtProgram"});
  const pid_t program = programChild.pid();
  ASSERT_GT(program, 0);
  zelora::desktop::StandIn bridgeChild({zelora::test::ProgramDir() + "/zelatspi", "--pid", std::to_string(program)});
  const pid_t bridge = bridgeChild.pid();
  ASSERT_GT(bridge, 0);
  HWND top = nullptr;
  PumpUntil([&] { return (top = FindWindowA(nullptr, kTitle)) != nullptr; }, 30000);
  ASSERT_TRUE(top) << "the bridge mirrored no window";
  DWORD owner = 0;
  GetWindowThreadProcessId(top, &owner);
  EXPECT_EQ(static_cast<pid_t>(owner), bridge);

  auto client = FromWindow(top, OBJID_CLIENT);
  ASSERT_TRUE(client);
  const auto lines = zelora::desktop::DumpTree(client);
  auto has = [&](const std::string& prefixAfterDepth, LONG bits) {
    for (auto& l : lines) {
      const size_t space = l.find(' ');
      if (l.compare(space + 1, prefixAfterDepth.size(), prefixAfterDepth) != 0) continue;
      const size_t stateAt = l.find(' ', space + 1 + prefixAfterDepth.size());
      const LONG state = std::atol(l.c_str() + stateAt + 1);
      if ((state & bits) == bits) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("42 User", 0)) << testing::PrintToString(lines);
  EXPECT_TRUE(has("42 Password", STATE_SYSTEM_PROTECTED));
  EXPECT_TRUE(has("44 Remember", STATE_SYSTEM_CHECKED));
  EXPECT_TRUE(has("43 OK", 0));
  for (auto& l : lines) EXPECT_EQ(l.find("Fixture-Secret-7"), std::string::npos);

  auto named = [](const char16_t* name) { return [name](IAccessible* a) { return Name(a) == name; }; };
  auto remember = Find(client, named(u"Remember"));
  ASSERT_TRUE(remember);

  // A state the program changes after it was asked is told as it is now: OK is unavailable while Remember is
  // off, whichever changes of state the bridge hears.
  auto ok = Find(client, named(u"OK"));
  ASSERT_TRUE(ok);
  // A huge description is taken no further than the bridge's bound.
  BSTR description = nullptr;
  ASSERT_EQ(ok->get_accDescription(ComVariant(static_cast<LONG>(CHILDID_SELF)), &description), S_OK);
  EXPECT_EQ(SysStringLen(description), 65535u);
  SysFreeString(description);
  // A text's value is taken whole up to the bound, and a longer one up to its last line within it.
  std::u16string logLines;
  for (int i = 0; i < 4095; ++i) logLines += u"line of the log\n";  // 65520 bytes
  for (const auto& [name, expected] :
       {std::pair<const char16_t*, std::u16string>{u"Note", u"two\nlines"}, {u"Log", logLines}}) {
    auto view = Find(client, named(name));
    ASSERT_TRUE(view) << zelora::win::WideToUtf8(name);
    BSTR got = nullptr;
    ASSERT_EQ(view->get_accValue(ComVariant(static_cast<LONG>(CHILDID_SELF)), &got), S_OK);
    EXPECT_EQ(std::u16string(got, SysStringLen(got)), expected) << zelora::win::WideToUtf8(name);
    SysFreeString(got);
  }
  for (const LONG unavailable : {LONG{STATE_SYSTEM_UNAVAILABLE}, LONG{0}}) {
    ASSERT_EQ(State(ok) & STATE_SYSTEM_UNAVAILABLE, STATE_SYSTEM_UNAVAILABLE - unavailable);
    ASSERT_EQ(remember->accDoDefaultAction(ComVariant(static_cast<LONG>(CHILDID_SELF))), S_OK);
    EXPECT_TRUE(PumpUntil([&] { return (State(ok) & STATE_SYSTEM_UNAVAILABLE) == unavailable; }, 10000))
        << "OK's state stays " << State(ok);
  }

  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, OnFocus,
                                       static_cast<DWORD>(bridge), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_TRUE(hook);
  gFocusEvents = 0;
  remember->accSelect(SELFLAG_TAKEFOCUS, ComVariant(static_cast<LONG>(CHILDID_SELF)));
  // The last focus event names the check box (the mirror's window takes the focus first when it comes from
  // the field that had it at the start).
  auto lastFocusName = [] {
    ComPtr<IAccessible> focused;
    ComVariant child;
    if (gFocusEvents == 0 ||
        AccessibleObjectFromEvent(gFocusWindow, static_cast<DWORD>(gFocusObject), static_cast<DWORD>(gFocusChild),
                                  focused.Out(), &child) != S_OK) {
      return std::u16string();
    }
    return std::u16string(Name(focused, child.lVal));
  };
  EXPECT_TRUE(PumpUntil([&] { return lastFocusName() == u"Remember"; }, 10000)) << "last focus: "
                                                                                << zelora::win::WideToUtf8(lastFocusName());
  // The hook library in the bridge got the same focus in context, and the bridge names the program it mirrors.
  std::vector<std::string> inContext;
  ASSERT_TRUE(PumpUntil(
      [&] {
        inContext = StationLines("incontext", bridge);
        return !inContext.empty() && inContext[0] == "focus Remember role 44";
      },
      10000));
  ASSERT_GE(inContext.size(), 3u);
  EXPECT_EQ(inContext[2], "program " + SelfPath());

  // A key typed into the application reaches the keyboard hook in the bridge.
  Display* display = XOpenDisplay(nullptr);
  ASSERT_TRUE(display);
  GiveInputFocus(display, kTitle);
  // The hooks are told of the keys as the platform's keyboard tells them: a modifier without its side, and
  // the navigation keys beside the keypad as extended keys.
  const struct {
    KeySym sym;
    const char* down;
    const char* up;
  } kKeys[] = {
      {XK_a, "key 65 down", "key 65 up"},
      {XK_Control_L, "key 17 down", "key 17 up"},
      {XK_Control_R, "key 17 down extended", "key 17 up extended"},
      {XK_Right, "key 39 down extended", "key 39 up extended"},
      {XK_Insert, "key 45 down extended", "key 45 up extended"},
  };
  for (const auto& key : kKeys) {
    const KeyCode code = XKeysymToKeycode(display, key.sym);
    ASSERT_NE(code, 0) << key.down;
    XTestFakeKeyEvent(display, code, True, 0);
    XTestFakeKeyEvent(display, code, False, 0);
    XFlush(display);
    std::vector<std::string> keys;
    EXPECT_TRUE(PumpUntil(
        [&] {
          keys = StationLines("keys", bridge);
          return std::find(keys.begin(), keys.end(), key.up) != keys.end();
        },
        10000))
        << testing::PrintToString(keys);
    EXPECT_NE(std::find(keys.begin(), keys.end(), key.down), keys.end()) << testing::PrintToString(keys);
  }
  XCloseDisplay(display);

  // A focused text is an "Edit" child; a password's text stays where it is, its length does not.
  for (auto entry : {std::pair{u"User", u"alice"}, std::pair{u"Password", u""}}) {
    const char16_t* const name = entry.first;  // plain names: the lambdas below capture them
    const char16_t* const text = entry.second;
    auto field = Find(client, named(name));
    ASSERT_TRUE(field);
    gFocusEvents = 0;
    field->accSelect(SELFLAG_TAKEFOCUS, ComVariant(static_cast<LONG>(CHILDID_SELF)));
    ASSERT_TRUE(PumpUntil([&] {
      char16_t cls[32] = {};
      return gFocusEvents > 0 && GetClassNameW(gFocusWindow, cls, 32) && std::u16string(cls) == u"Edit" &&
             Name(FromWindow(gFocusWindow, OBJID_CLIENT)) == name;
    }, 10000)) << "no focus on the edit for the field";
    char16_t buffer[64] = {};
    SendMessageW(gFocusWindow, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(buffer));
    EXPECT_EQ(std::u16string(buffer), text);
    const bool password = std::u16string(name) == u"Password";
    EXPECT_EQ(SendMessageW(gFocusWindow, WM_GETTEXTLENGTH, 0, 0), password ? 16 : 5);
    EXPECT_EQ(SendMessageW(gFocusWindow, EM_GETPASSWORDCHAR, 0, 0), password ? u'*' : 0);
  }
  UnhookWinEvent(hook);

  // Reading object by object from the focused field (the password's edit): the walk crosses to the program's
  // neighbouring objects, and back up through the window's client object to the window itself.
  CDllInstance::The().SetLibraryFolder(CWideString(zelora::win::Utf8ToWide(zelora::test::ProgramDir() + "/tov")));
  for (const auto& [direction, expected] :
       {std::pair{NAVDIR_PREVIOUS, std::vector<std::string>{"User"}},
        std::pair{NAVDIR_NEXT, std::vector<std::string>{"Nickname:", "Nickname:", "Remember", "OK", "Note", "Log"}}}) {
    CMsaaWalker walker(CAccessible(gFocusWindow, OBJID_CLIENT), /*listItems=*/false);
    ASSERT_EQ(walker.GetName(), CWideString(u"Password"));
    std::vector<std::string> met;
    while (met.size() < 8 && walker.FindReadable(direction)) met.push_back(walker.GetName().ToUtf8());
    EXPECT_EQ(met, expected);
    if (direction == NAVDIR_PREVIOUS) {
      EXPECT_TRUE(walker.IsAtRoot());
    }
  }

  kill(program, SIGTERM);
  programChild.Wait(10000);
  EXPECT_EQ(bridgeChild.Wait(10000), 0);  // the bridge ends with its application
}

// The hook library in the bridge, with brisel reading: the mirror holds a slot under the mirrored program's
// title, is not started once ExcludedApps names that title, and gives the slot back when the program quits.
void SlotInSession() {
  const std::string log = zelora::test::TempDir("atspi") + "/brisel.log";
  zelora::desktop::StandIn brisel({std::string(ZELORA_TEST_PROGRAMS) + "/brisel", "--log", log});
  ASSERT_TRUE(PumpUntil([&] { return std::ifstream(log).peek() == 'r'; }, 20000)) << "brisel did not start";
  TovHookSection* section = CSharedSection::The().Get();
  ASSERT_NE(section, nullptr);
  TovSharedRecord& record = section->shared;
  const std::string self = SelfPath();
  ASSERT_FALSE(self.empty());
  // The test program runs the mirrored one: its title is the file name in lower case, as the exclusion key
  // names it.
  std::string title = self.substr(self.rfind('/') + 1, 15);
  std::transform(title.begin(), title.end(), title.begin(), [](unsigned char ch) { return std::tolower(ch); });
  const std::u16string excludedKey = u"Software\\Orv\\Zelora 3.04\\ExcludedApps";
  for (const bool excluded : {false, true}) {
    SCOPED_TRACE(excluded ? "excluded" : "started");
    if (excluded) {
      HKEY key = nullptr;
      const std::u16string name = excludedKey + u"\\" + std::u16string(title.begin(), title.end());
      ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                nullptr),
                0);
      RegCloseKey(key);
    }
    zelora::desktop::StandIn program({self, "--zelora-child", "QtProgram"});
    zelora::desktop::StandIn bridge(
        {zelora::test::ProgramDir() + "/zelatspi", "--pid", std::to_string(program.pid())});
    const auto bridgePid = static_cast<std::uint32_t>(bridge.pid());
    int slot = 0;
    ASSERT_TRUE(PumpUntil(
        [&] {
          for (slot = TovSharedRecord::kSlots - 1; slot > 0 && record.pidSlot[slot] != bridgePid; --slot) {
          }
          return slot > 0;
        },
        20000))
        << "the mirror holds no slot";
    // A slot is claimed first and named after: wait for its name.
  const auto slotName = [&] { return std::string(record.szModuleSlot[slot], strnlen(record.szModuleSlot[slot], 16)); };
  EXPECT_TRUE(PumpUntil([&] { return slotName() == title; }, 10000)) << slotName();
    const std::uint8_t started = excluded ? 0 : 1;
    EXPECT_TRUE(PumpUntil([&] { return record.bStartedSlot[slot] == started; }, 10000));
    EXPECT_FALSE(PumpUntil([&] { return record.bStartedSlot[slot] != started; }, 200));
    kill(program.pid(), SIGTERM);
    program.Wait(10000);
    EXPECT_EQ(bridge.Wait(10000), 0);  // the bridge ends with its application
    EXPECT_NE(record.pidSlot[slot], bridgePid);
    EXPECT_EQ(record.szModuleSlot[slot][0], '\0');
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, excludedKey.c_str());
}

// Focus moves in the mirrored program, with brisel reading: each is said with the control's name, its role's
// text and its state; the password field is said by its notice and stars, its text never.
void ReadingInSession() {
  CDllInstance::The().SetLibraryFolder(CWideString(zelora::win::Utf8ToWide(zelora::test::ProgramDir() + "/tov")));
  const std::string log = zelora::test::TempDir("atspi") + "/brisel.log";
  zelora::desktop::StandIn brisel({std::string(ZELORA_TEST_PROGRAMS) + "/brisel", "--log", log, "--set", "INT:6=2",
                                   "--done-after", "100"});
  ASSERT_TRUE(PumpUntil([&] { return std::ifstream(log).peek() == 'r'; }, 20000)) << "brisel did not start";
  auto texts = [&] {
    std::ifstream in(log);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
      if (line.compare(0, 5, "text ") == 0) out.push_back(line);
    return out;
  };
  zelora::desktop::StandIn program({SelfPath(), "--zelora-child", "QtProgram"});
  zelora::desktop::StandIn bridge({zelora::test::ProgramDir() + "/zelatspi", "--pid", std::to_string(program.pid())});
  TovSharedRecord& record = CSharedSection::The().Get()->shared;
  const auto bridgePid = static_cast<std::uint32_t>(bridge.pid());
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (int slot = 1; slot < TovSharedRecord::kSlots; ++slot)
          if (record.pidSlot[slot] == bridgePid) return record.bStartedSlot[slot] == 1;
        return false;
      },
      20000))
      << "the hook library was not started in the mirror";
  HWND top = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (top = FindWindowA(nullptr, kTitle)) != nullptr; }, 20000));
  auto client = FromWindow(top, OBJID_CLIENT);
  ASSERT_TRUE(client);

  auto role = [](DWORD id) {
    char16_t text[64] = {};
    GetRoleTextW(id, text, 64);
    return CWideString(text).ToUtf8();
  };
  auto string = [](unsigned id) { return CResourceUtils::LoadString(id).ToUtf8(); };
  std::string stars;
  for (int i = 0; i < 16; ++i) stars += "* ";
  const std::pair<const char16_t*, std::string> moves[] = {
      {u"OK", "OK " + role(ROLE_SYSTEM_PUSHBUTTON) + " "},
      {u"Remember", "Remember " + role(ROLE_SYSTEM_CHECKBUTTON) + " " + string(35) + " "},
      {u"User", "User " + string(179) + " alice "},
      {u"Nickname:", "Nickname: " + string(179) + " bob "},
      {u"Password", "Password " + string(175) + " " + stars},
  };
  for (const auto& move : moves) {
    const char16_t* const name = move.first;  // plain names: the lambdas below capture them
    const std::string& said = move.second;
    SCOPED_TRACE(said);
    const std::size_t before = texts().size();
    auto control = Find(client, [name](IAccessible* a) {
      return Name(a) == name && Role(a) != ROLE_SYSTEM_STATICTEXT;  // the label has its field's name
    });
    ASSERT_TRUE(control);
    control->accSelect(SELFLAG_TAKEFOCUS, ComVariant(static_cast<LONG>(CHILDID_SELF)));
    EXPECT_TRUE(PumpUntil(
        [&] {
          const std::vector<std::string> now = texts();
          for (std::size_t i = before; i < now.size(); ++i)
            if (now[i].find(said) != std::string::npos) return true;
          return false;
        },
        10000))
        << testing::PrintToString(texts());
  }
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) EXPECT_EQ(line.find("Fixture-Secret-7"), std::string::npos);
  kill(program.pid(), SIGTERM);
  program.Wait(10000);
  EXPECT_EQ(bridge.Wait(10000), 0);
}

// A text of several lines, with a character beyond the BMP, shows in its edit as the layer's edit controls show
// theirs, UTF-16 with a line break as CR LF, and its caret counts in the same units as it moves.
void NotesInSession() {
  zelora::desktop::StandIn program({SelfPath(), "--zelora-child", "NotesProgram"});
  zelora::desktop::StandIn bridge({zelora::test::ProgramDir() + "/zelatspi", "--pid", std::to_string(program.pid())});
  HWND top = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (top = FindWindowA(nullptr, kNotesTitle)) != nullptr; }, 20000));
  Display* display = XOpenDisplay(nullptr);
  ASSERT_TRUE(display);
  GiveInputFocus(display, kNotesTitle);
  HWND edit = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (edit = FindWindowExW(top, nullptr, u"Edit", nullptr)) != nullptr; }, 10000))
      << "the focused text has no edit";
  auto caret = [&] {
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return std::pair<DWORD, DWORD>(start, end);
  };
  const std::u16string text = u"a\U0001F600b\r\nsecond";
  std::u16string shown;
  EXPECT_TRUE(PumpUntil(
      [&] {
        char16_t buffer[64] = {};
        SendMessageW(edit, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(buffer));
        shown = buffer;
        return shown == text;
      },
      10000))
      << zelora::win::WideToUtf8(shown);
  EXPECT_EQ(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0), static_cast<LRESULT>(text.size()));
  EXPECT_EQ(caret(), (std::pair<DWORD, DWORD>(4, 4)));
  const KeyCode right = XKeysymToKeycode(display, XK_Right);
  XTestFakeKeyEvent(display, right, True, 0);
  XTestFakeKeyEvent(display, right, False, 0);
  XFlush(display);
  EXPECT_TRUE(PumpUntil([&] { return caret() == std::pair<DWORD, DWORD>(6, 6); }, 10000)) << caret().first;
  // With the input focus elsewhere the bridge hears none of the text's changes and keeps none of it: the text
  // asked for then is taken as it stands, in the same form.
  XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(display, False);
  PumpUntil([] { return false; }, 2000);
  char16_t buffer[64] = {};
  SendMessageW(edit, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(buffer));
  EXPECT_EQ(zelora::win::WideToUtf8(buffer), zelora::win::WideToUtf8(text));
  EXPECT_EQ(caret(), (std::pair<DWORD, DWORD>(6, 6)));
  XCloseDisplay(display);
  kill(program.pid(), SIGTERM);
  program.Wait(10000);
  EXPECT_EQ(bridge.Wait(10000), 0);
}

// Runs `inner` in a private X server and D-Bus session, by this program again with `test` as its filter. The server
// is told not to reset when its last client leaves: a program connecting during that reset would be refused.
void RunInSession(const char* test) {
  const std::string session = FindProgram("dbus-run-session");
  if (FindProgram("Xvfb").empty() || session.empty()) GTEST_SKIP() << "Xvfb or dbus-run-session is not installed";
  zelora::desktop::PrivateDisplay server;
  const std::string display = server.Number();
  if (display.empty()) GTEST_SKIP() << "Xvfb did not start";
  const std::string self = SelfPath();
  ASSERT_FALSE(self.empty());
  // A home of its own: the desktop settings that keep the bus's accessibility status are not shared with
  // sessions of other tests that turn it off as they end.
  const std::string home = zelora::test::TempDir("atspihome");
  std::filesystem::create_directories(home + "/run");
  std::filesystem::permissions(home + "/run", std::filesystem::perms::owner_all);
  zelora::desktop::StandIn inner({FindProgram("env"), "DISPLAY=:" + display, "ZELORA_ATSPI_INNER=1", "HOME=" + home,
                                  "XDG_CONFIG_HOME=" + home + "/.config", "XDG_CACHE_HOME=" + home + "/.cache",
                                  "XDG_RUNTIME_DIR=" + home + "/run", session, "--", self,
                                  std::string("--gtest_filter=") + test});
  EXPECT_EQ(inner.Wait(120000), 0) << "the run inside the private session failed";
  server.Stop();
}

// Inside the private session the bus's screen-reader status is turned on first, as the reader does before it
// starts any bridge: a Qt 6.4 program that starts while the bus is up and the status off never shows itself on the
// bus, even when a bridge turns the status on a moment later.
bool InnerRun() {
  if (!std::getenv("ZELORA_ATSPI_INNER")) return false;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus) {
    zelora::msaa::WriteStatusFlag(bus, "ScreenReaderEnabled", true);
    g_object_unref(bus);
  }
  return true;
}

TEST(Atspi, MirrorsQtProgram) {
  if (InnerRun()) {
    MirrorInSession();
    return;
  }
  RunInSession("Atspi.MirrorsQtProgram");
}

TEST(Atspi, MirrorHoldsAHookSlot) {
  if (InnerRun()) {
    SlotInSession();
    return;
  }
  RunInSession("Atspi.MirrorHoldsAHookSlot");
}

TEST(Atspi, TextsOfSeveralLinesShowAsAnEditsText) {
  if (InnerRun()) {
    NotesInSession();
    return;
  }
  RunInSession("Atspi.TextsOfSeveralLinesShowAsAnEditsText");
}

TEST(Atspi, FocusMovesAreReadWithBrisel) {
  if (InnerRun()) {
    ReadingInSession();
    return;
  }
  RunInSession("Atspi.FocusMovesAreReadWithBrisel");
}

}  // namespace
