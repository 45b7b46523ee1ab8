// The program zel as a person starts it, offscreen in the test's station: without a display it says how to
// start it and ends; a damaged settings store it sets aside and says so, one of a newer build it names and
// leaves as it is; a huge history file is cut and said; with a display
// its window shows the bars and the four panes, a second start with "/nl" hands
// its address over and ends, the first then shows that page, and SIGTERM closes the browser with exit code 0,
// leaving the history on disk; with ZELORA_SCREENSHOT_DIR each page shown leaves one picture; a window closed
// while a page's dialog is open waits for the dialog to go. A person's session
// in an X server of its own: keys from the keyboard fill a form, go through frames and work a page's script.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FrameHost.h"
#include "testsupport/FreshHome.h"
#include "testsupport/LocalServer.h"
#include "testsupport/PrivateDisplay.h"
#include "testsupport/Speech.h"
#include "testsupport/StandIn.h"
#include "XKeyboard.h"
#include "browser/shell/history/HistoryList.h"
#include "testsupport/Support.h"
#include "win/files.h"
#include "win/registry.h"
#include "win/user.h"

namespace zelora::test {
namespace {

using zelora::test::ReadAll;

// Starts a program with these arguments and environment changes ("NAME=" removes NAME); its standard error
// goes to `errors`, and its standard output to `output` when one is named.
pid_t Start(const std::string& program, const std::vector<std::string>& arguments,
            const std::vector<std::string>& changes, const std::string& errors, const std::string& output = "") {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    bool replaced = false;
    for (const std::string& c : changes) replaced |= entry.compare(0, c.find('=') + 1, c, 0, c.find('=') + 1) == 0;
    if (!replaced) env.push_back(entry);
  }
  for (const std::string& c : changes)
    if (c.back() != '=') env.push_back(c);
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv, envp;
  for (std::string& w : words) argv.push_back(w.data());
  for (std::string& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!output.empty()) posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int r = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return r == 0 ? pid : -1;
}

// Starts zel so (see Start).
pid_t StartZel(const std::vector<std::string>& arguments, const std::vector<std::string>& changes,
               const std::string& errors) {
  return Start(ZELORA_ZEL, arguments, changes, errors);
}

// Its exit code, waiting at most `ms` (then it is killed: -1).
int Finish(pid_t pid, int ms) {
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string TitleOf(HWND window) {
  char text[256] = {};
  ::GetWindowTextA(window, text, sizeof text);
  return text;
}

// A top-level window of the process with this class and, when one is given, this title.
HWND WindowOf(pid_t pid, const std::string& className, const char* title = nullptr) {
  struct Search {
    DWORD pid;
    const std::string& className;
    const char* title;
    HWND found = nullptr;
  } search{static_cast<DWORD>(pid), className, title};
  ::EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        char name[64] = {};
        ::GetClassNameA(window, name, sizeof name);
        if (owner != s->pid || name != s->className || (s->title && TitleOf(window) != s->title)) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND BrowserWindowOf(pid_t pid) { return WindowOf(pid, "Afx:400000:0"); }

// The pictures of the first window ("zel-1-<page>.png") in `folder`.
int PicturesIn(const std::string& folder) {
  int count = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("zel-1-", 0) == 0 && entry.path().extension() == ".png") ++count;
  }
  return count;
}

std::set<std::string> ChildNames(HWND window) {
  std::set<std::string> names;
  ::EnumChildWindows(
      window,
      [](HWND child, LPARAM param) -> BOOL {
        char text[256] = {}, name[64] = {};
        ::GetWindowTextA(child, text, sizeof text);
        ::GetClassNameA(child, name, sizeof name);
        auto* out = reinterpret_cast<std::set<std::string>*>(param);
        out->insert(name);
        if (*text) out->insert(text);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&names));
  return names;
}

TEST(ZelProgram, WithoutADisplayItSaysHowToStartItAndEnds) {
  const std::string errors = TempDir("zel") + "/errors.txt";
  const pid_t zel = StartZel({}, {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="}, errors);
  ASSERT_GT(zel, 0);
  EXPECT_EQ(Finish(zel, 20000), 1);
  const std::string said = ReadAll(errors);
  EXPECT_NE(said.find("xvfb-run -a scripts/run"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;  // one line
}

// zel as a person starts it on a desktop of the test's own: the README's set-up in a fresh home, then the program
// on a page of its own; what it says is read back from the transcript. Files may be put in the home's settings
// and data folders before Start.
class PersonsStart {
 public:
  PersonsStart() : person_(folder_, server_.Number()) {
    std::filesystem::create_directories(Settings());
    std::filesystem::create_directories(Data());
    std::ofstream(folder_ + "/quay.html") << "<html><title>Quay</title><p>Boats are in at the quay.</p></html>";
  }
  bool HasDisplay() const { return !server_.Number().empty(); }
  std::string Settings() const { return folder_ + "/config/zelora"; }
  std::string Data() const { return folder_ + "/data/zelora"; }
  // The README's set-up (scripts/install); false when it failed.
  bool Install() {
    const std::string setUp = std::string(ZELORA_SOURCE_DIR) + "/scripts/install";
    zelora::desktop::StandIn install(person_.Command({FindProgram("bash"), setUp, ProgramDir()}),
                                     folder_ + "/install.txt");
    return install.Wait(60000) == 0;
  }
  // zel from the home folder, as the desktop entry of the set-up starts it.
  bool Start() {
    const std::vector<std::string> words = person_.Command({ZELORA_ZEL, "file://" + folder_ + "/quay.html"});
    if (chdir(person_.Home().c_str()) != 0) return false;
    zel_ = zelora::test::Start(words[0], {words.begin() + 1, words.end()}, {}, Errors());
    return zel_ > 0;
  }
  // SIGTERM, then zel's exit code.
  int End() {
    if (zel_ <= 0) return -1;
    kill(zel_, SIGTERM);
    return Finish(zel_, 30000);
  }
  std::string Errors() const { return folder_ + "/errors.txt"; }
  // Whether a line heard to its end holds these pieces, in this order. (The paths of the test's folders, whose
  // names have capitals, are spoken split at them: pieces leave them out.)
  bool Heard(const std::vector<std::string>& pieces) const {
    std::istringstream lines(ReadAll(person_.Transcript()));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("heard: ", 0) != 0) continue;
      size_t at = 0;
      for (const std::string& piece : pieces)
        if (at != std::string::npos && (at = line.find(piece, at)) != std::string::npos) at += piece.size();
      if (at != std::string::npos) return true;
    }
    return false;
  }
  std::string Said() const { return ReadAll(person_.Transcript()) + "--- errors:\n" + ReadAll(Errors()); }
  // Seconds of speech in the recording, whoever made it.
  double SpeechSeconds() const { return ReadWav(folder_ + "/speech.wav").VoicedSeconds(); }

 private:
  std::string folder_ = TempDir("person");
  zelora::desktop::PrivateDisplay server_{"1024x768x24"};
  zelora::desktop::FreshHome person_;
  pid_t zel_ = -1;
};

// A damaged settings store (not a database at all, or one cut in half) is set aside whole under a name of its
// own, the browser starts on new settings, and the user hears so, to the end, before the page is read; so too
// when the store was damaged before the README's set-up ran, whose steps set it aside (they stopped on it
// before). A store of a newer build is no damaged one: it is named and left exactly as it was, the browser runs
// not on it, and the user hears why before its message box.
TEST(ZelProgram, ADamagedSettingsStoreIsSetAsideAndSaid) {
  // A real store with some settings in it, whole in its file.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\ZelProgramTest", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  const std::string filler(1000, 'v');
  for (int i = 0; i < 200; ++i)
    RegSetValueExA(key, std::to_string(i).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(filler.c_str()),
                   static_cast<DWORD>(filler.size() + 1));
  RegFlushKey(key);
  RegCloseKey(key);
  const std::string real = ReadAll(StationDir() + "/registry.db");
  ASSERT_GT(real.size(), 100000u);
  std::string noise(100000, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 251);
  std::string newer = real;
  newer[63] = 99;  // the database's user version (a big-endian word at 60): a format of a later build
  enum class When { kAfterSetUp, kBeforeSetUp };
  const struct {
    const char* what;
    std::string bytes;
    When when;
    bool setAside;
  } stores[] = {{"random bytes", noise, When::kAfterSetUp, true},
                {"cut in half", real.substr(0, real.size() / 2), When::kAfterSetUp, true},
                {"random bytes before the set-up", noise, When::kBeforeSetUp, true},
                {"of a newer build", newer, When::kAfterSetUp, false}};
  for (const auto& store : stores) {
    SCOPED_TRACE(store.what);
    PersonsStart start;
    if (!start.HasDisplay()) GTEST_SKIP() << "Xvfb did not start";
    const std::string file = start.Settings() + "/registry.db";
    if (store.when == When::kBeforeSetUp) std::ofstream(file, std::ios::binary) << store.bytes;
    ASSERT_TRUE(start.Install());
    if (store.when == When::kAfterSetUp) std::ofstream(file, std::ios::binary) << store.bytes;
    ASSERT_TRUE(start.Start()) << ReadAll(start.Errors());
    if (store.setAside) {
      EXPECT_TRUE(WaitFor([&] { return start.Heard({"Boats are in at the quay."}); }, 60)) << start.Said();
      EXPECT_TRUE(start.Heard({"The settings store ", "registry.db was damaged. Zelora has kept it as ",
                               "registry.db.damaged-", " and starts with new settings."}))
          << start.Said();
    } else {
      EXPECT_TRUE(WaitFor([&] { return ReadAll(start.Errors()).find(file + " cannot be read") != std::string::npos; },
                          30))
          << start.Said();
      // Said before the box is shown: the sentence (some seconds of speech) is in the recording.
      EXPECT_TRUE(WaitFor([&] { return start.SpeechSeconds() > 3.0; }, 30)) << start.SpeechSeconds();
    }
    EXPECT_EQ(start.End(), 0) << start.Said();
    // Set aside whole beside a new store, or left exactly as it was.
    int aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(start.Settings())) {
      if (entry.path().filename().string().rfind("registry.db.damaged-", 0) != 0) continue;
      ++aside;
      EXPECT_TRUE(ReadAll(entry.path().string()) == store.bytes);
    }
    EXPECT_EQ(aside, store.setAside ? 1 : 0);
    if (!store.setAside) {
      EXPECT_TRUE(ReadAll(file) == store.bytes);
    }
  }
}

// A history file far over the kept size (20 207 entries) costs the start nothing: the page is read at once, and
// the user hears that the file was cut to the kept size; after the session the file holds no more than that.
TEST(ZelProgram, AHugeHistoryIsCutAndSaid) {
  PersonsStart start;
  if (!start.HasDisplay()) GTEST_SKIP() << "Xvfb did not start";
  char user[257] = {};
  DWORD size = sizeof user;
  ASSERT_TRUE(GetUserNameA(user, &size));
  const std::string folder = start.Data() + "/" + user;
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/" + std::filesystem::path(CHistoryList::UserFile()).filename().string();
  {
    std::ofstream history(file, std::ios::binary);
    for (int i = 0; i < 20207; ++i)
      history << "Page " << i << "\r\n" << CHistoryList::FileTime(time(nullptr) - 60) << "\r\nhttp://p/" << i
              << "\r\n1\r\n";
  }
  ASSERT_TRUE(start.Install());
  ASSERT_TRUE(start.Start()) << ReadAll(start.Errors());
  EXPECT_TRUE(WaitFor([&] { return start.Heard({"Boats are in at the quay."}); }, 60)) << start.Said();
  EXPECT_TRUE(start.Heard({"The history file ", "zelhist.txt held more entries than the 100 that Zelora keeps; "
                                                "only its first 100 are kept."}))
      << start.Said();
  EXPECT_EQ(start.End(), 0) << start.Said();
  CHistoryList saved(file);
  EXPECT_EQ(saved.Load(25, time(nullptr), 100000), 100);
}

TEST(ZelProgram, ShowsItsPanesTakesAHandOffAndEndsOnSigterm) {
  FrameHost::RegisterComponent();
  FrameHost::KeepDefaultBrowserOfferAway();
  // A window titled "Varnook" of this process: the browser starts no desktop reading program of its own, and
  // tells this one nothing (it is not the reading program of the installation).
  HWND varnook = ::CreateWindowExA(0, "Static", "Varnook", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(varnook);
  const std::string folder = TempDir("zel");
  const std::string pictures = folder + "/pictures";
  std::filesystem::create_directories(pictures);
  const std::string historyFile = CHistoryList::UserFile();
  ASSERT_FALSE(historyFile.empty());
  std::filesystem::remove(historyFile);
  const pid_t zel = StartZel({}, {"ZELORA_AUDIO_FILE=" + folder + "/speech.wav", "ZELORA_SCREENSHOT_DIR=" + pictures},
                             folder + "/first.txt");
  ASSERT_GT(zel, 0);
  HWND window = nullptr;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Shown once it is whole.
  while (!((window = BrowserWindowOf(zel)) && ::IsWindowVisible(window)) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(window && ::IsWindowVisible(window)) << ReadAll(folder + "/first.txt");

  const std::set<std::string> names = ChildNames(window);
  for (const char* expected : {"Status and Other Views", "History and Other Views", "Text and Graphics Views",
                               "Zel3HistoryView", "Zel3GraphicsView", "ReBarWindow32", "ToolbarWindow32",
                               "ComboBoxEx32", "SysAnimate32", "msctls_statusbar32"})
    EXPECT_TRUE(names.count(expected)) << expected;

  // The welcome page is shown (its picture taken) before the hand-off.
  EXPECT_TRUE(WaitFor([&] { return PicturesIn(pictures) == 1; }, 30)) << PicturesIn(pictures);

  // A second start hands its address to the first and ends; "temp" is gone; the first shows that page.
  const std::string page = FrameHost::PageUrl("reader/ShortPage.html");
  const pid_t second = StartZel({"/nl", page}, {}, folder + "/second.txt");
  EXPECT_EQ(Finish(second, 30000), 0) << ReadAll(folder + "/second.txt");
  HKEY key = nullptr;
  EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, CZelApp::kTempKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(BrowserWindowOf(second), nullptr);
  EXPECT_TRUE(WaitFor([&] { return TitleOf(window) == "Small page - ZEL" && PicturesIn(pictures) == 2; }, 30))
      << TitleOf(window) << ", pictures: " << PicturesIn(pictures);

  kill(zel, SIGTERM);
  EXPECT_EQ(Finish(zel, 30000), 0) << ReadAll(folder + "/first.txt");
  EXPECT_FALSE(::IsWindow(window));
  // One picture per page; the history on disk holds the page handed over.
  EXPECT_EQ(PicturesIn(pictures), 2) << [&] {
    std::string names;
    for (const auto& e : std::filesystem::directory_iterator(pictures)) names += e.path().filename().string() + " ";
    return names;
  }();
  const std::string history = ReadAll(historyFile);
  EXPECT_NE(history.find("Small page\r\n"), std::string::npos) << history;
  EXPECT_NE(history.find(page + "\r\n"), std::string::npos) << history;
  ::DestroyWindow(varnook);
}

// A dialog of the process with this title.
HWND DialogOf(pid_t pid, const char* title) { return WindowOf(pid, "#32770", title); }

// A page whose load handler alerts without end: the window closed while its alert is open does not go under
// the dialog; the dialog is cancelled, and once the page's dialogs are over the window closes and zel ends
// with 0.
TEST(ZelProgram, AWindowClosedUnderAPagesDialogWaitsForIt) {
  FrameHost::RegisterComponent();
  FrameHost::KeepDefaultBrowserOfferAway();
  HWND varnook = ::CreateWindowExA(0, "Static", "Varnook", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(varnook);
  // On a display, where a dialog waits for its user; with speech, so that the browser has no box of its own to show.
  if (FindProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
  zelora::desktop::PrivateDisplay server("1024x768x24");
  if (server.Number().empty()) GTEST_SKIP() << "Xvfb did not start";
  zelora::desktop::StandIn setup({ProgramDir() + "/tts/tsisetup"});
  ASSERT_EQ(setup.Wait(30000), 0);
  const std::string folder = TempDir("zel");
  const pid_t zel = StartZel({Fixture("html/browser/trial/loop.html")},
                             {"DISPLAY=:" + server.Number(), "QT_QPA_PLATFORM=", "ZELORA_AUDIO_FILE=" + folder + "/speech.wav"},
                             folder + "/errors.txt");
  ASSERT_GT(zel, 0);
  HWND first = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (first = DialogOf(zel, "Message from the page")) != nullptr; }, 30))
      << ReadAll(folder + "/errors.txt");
  const HWND window = BrowserWindowOf(zel);
  ASSERT_TRUE(window);
  ::PostMessageA(window, WM_CLOSE, 0, 0);
  // The page's script goes on once its dialog is cancelled, and asks for the next before the window goes.
  bool next = false;
  while (::IsWindow(window)) {
    const HWND dialog = DialogOf(zel, "Message from the page");
    next |= dialog && dialog != first;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(next);
  EXPECT_EQ(Finish(zel, 30000), 0) << ReadAll(folder + "/errors.txt");
  ::DestroyWindow(varnook);
}

// ---- A person's session, in an X server of its own ----

// Keys by their X names ("Return", "Tab", "ctrl+Tab") or "type:" and a text, with a person's pause after each.
void Send(zelora::desktop::XKeyboard& keyboard, const std::vector<std::string>& keys) {
  for (const std::string& k : keys) {
    EXPECT_TRUE(k.rfind("type:", 0) == 0 ? keyboard.Type(k.substr(5)) : keyboard.Press(k)) << k;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
}

// The query of the first request for a path of the server, once it came (empty when it never did).
std::string QueryOnceAsked(const html::LocalServer& server, const std::string& path) {
  std::string query;
  WaitFor(
      [&] {
        const auto asked = server.RequestsFor(path);
        if (!asked.empty()) query = asked.front().query.empty() ? "-" : asked.front().query;
        return !asked.empty();
      },
      60);
  return query;
}

// A person on a desktop without a window manager: the README's set-up in a fresh home, zel started on a form
// with no setting changed and only the speech recorded, and keys from the keyboard. Each step's outcome is what
// the pages' server is then asked: a name typed with capitals, a radio button and a list choice submitted; the
// link of a frameset's second frame and of an inline frame's page, each reached with Ctrl+Tab; and, after Tab
// to a button and Enter, the link that its click handler adds once the page's onload handler and a two-second
// timer have run.
TEST(ZelProgram, APersonsKeysFillAFormGoThroughFramesAndWorkAPagesScript) {
  const std::string openbox = FindProgram("openbox");
  if (FindProgram("Xvfb").empty() || openbox.empty()) GTEST_SKIP() << "Xvfb or openbox is not installed";
  zelora::desktop::PrivateDisplay server("1024x768x24");
  if (server.Number().empty()) GTEST_SKIP() << "Xvfb did not start";
  zelora::desktop::XKeyboard keys(":" + server.Number());
  ASSERT_TRUE(keys.IsOpen());

  const std::string folder = TempDir("person");
  const zelora::desktop::FreshHome person(folder, server.Number());
  // A desktop's window manager, which gives the keyboard to the dialogs the browser opens.
  zelora::desktop::StandIn manager(person.Command({openbox, "--sm-disable"}), folder + "/openbox.txt");
  ASSERT_TRUE(WaitFor([&] { return keys.HasWindowManager(); }, 30)) << "openbox did not take the display";
  // The set-up of the README's command (scripts/run installs with scripts/install).
  const std::string program = ProgramDir();
  zelora::desktop::StandIn install(
      person.Command({FindProgram("bash"), std::string(ZELORA_SOURCE_DIR) + "/scripts/install", program}),
      folder + "/install.txt");
  ASSERT_EQ(install.Wait(60000), 0) << ReadAll(folder + "/install.txt");

  html::LocalServer pages;
  const std::u16string form = pages.Url("/fixtures/session/form.html");
  ASSERT_EQ(chdir(person.Home().c_str()), 0);
  zelora::desktop::StandIn zel(person.Command({ZELORA_ZEL, std::string(form.begin(), form.end())}),
                               folder + "/zel.out");
  // Each page is given a while to be loaded and read before the keys come.
  const auto settle = [] { std::this_thread::sleep_for(std::chrono::seconds(4)); };
  ASSERT_EQ(QueryOnceAsked(pages, "/fixtures/session/form.html"), "-") << ReadAll(folder + "/zel.out");
  settle();
  Send(keys, {"Home", "Tab", "Return", "type:Alice Lee", "Return", "Tab", "Tab", "Tab", "Return", "Tab", "Return",
              "Down", "Return", "Tab", "Return"});
  EXPECT_EQ(QueryOnceAsked(pages, "/fixtures/session/frames.html"), "name=Alice+Lee&size=large&colour=blue");

  ASSERT_NE(QueryOnceAsked(pages, "/fixtures/session/right.html"), "");
  settle();
  Send(keys, {"ctrl+Tab", "Tab", "Return"});
  ASSERT_NE(QueryOnceAsked(pages, "/fixtures/session/inner.html"), "") << "the second frame's link was not followed";
  settle();
  Send(keys, {"ctrl+Tab", "Tab", "Return"});
  ASSERT_NE(QueryOnceAsked(pages, "/fixtures/session/script.html"), "") << "the inline frame's link was not followed";
  settle();
  Send(keys, {"Home", "Tab", "Return", "Tab", "Return"});
  EXPECT_EQ(QueryOnceAsked(pages, "/fixtures/session/done.html"), "onload=1&timer=1");

  kill(zel.pid(), SIGTERM);
  EXPECT_EQ(zel.Wait(30000), 0) << ReadAll(folder + "/zel.out");
}

}  // namespace
}  // namespace zelora::test
