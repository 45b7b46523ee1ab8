// The keyboard trial: a blind user's sessions with zel on a real desktop. zel is installed and started as
// scripts/run does it (scripts/install, then the program with a page's address), from another current folder,
// in a fresh home with default settings and no ZELORA_ variable but the audio file, in a private X server with
// a real window manager (openbox). Keys go to it as real X key events (XTest); pages come from a server on
// 127.0.0.1 that records what forms submit; and what zel says is read back from the speech runtime's transcript
// beside the recording. Each row of the table is a key sequence and the words that must be said after it (and,
// for a form, what the server must have received); rows wait on the spoken words, never on fixed sleeps. A row
// marked pending names the work that will make it pass; it is listed and skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LocalServer.h"
#include "StandIn.h"
#include "testsupport/Support.h"

// Last: Xlib's macros (None, Bool, Status ...) would clash with the names above.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using zelora::desktop::StandIn;
using zelora::test::WaitFor;
using zelora::test::html::LocalServer;

// One step of a session. `keys`: key names as X knows them, with "ctrl+", "shift+" and "alt+" before a key to
// hold those while it is pressed, "type:<text>" to type the text ("$" in it is the server's address), and
// "window:<title>" to wait until the desktop's active window has that title ("_" for a blank), as a person
// waits for a dialog before typing into it.
// `said`: words that must all be said after the keys, in any order. `sent`: what the last request of the
// server's /echo page must hold, when not empty. `absent`: words that must never have been said by the end.
struct Row {
  const char* name;
  const char* keys;
  std::vector<const char*> said;
  const char* sent = "";
  const char* pending = nullptr;
  std::vector<const char*> absent = {};
};

constexpr const char* kPendingRead = "pending: a page reached by a link, a form or the history is read (branch read)";
constexpr const char* kPendingPage = "pending: forms, frames and page script (branch page)";

// The table. The sessions run in this order on one browser; each opens the page it needs.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"the first page is read", "", {"Alpha heading", "Paragraph one"}},
      {"reading from the top", "ctrl+Home", {"Alpha heading"}},
      {"Right reads the next item", "Right", {"Paragraph one"}},
      {"Space reads on", "space", {"Gamma heading"}},
      {"Ctrl stops the reading and the keys go on", "Control_L ctrl+Home Right", {"Paragraph one"}, "", nullptr,
       {"Filler paragraph number 30"}},
      {"H jumps to the next heading", "h", {"Beta heading"}},
      {"H again jumps to the one after", "h", {"Gamma heading"}},
      {"Ctrl+O opens an address", "ctrl+o window:Open type:$/fixtures/trial/second.html Return", {"Second page heading"}},
      {"F6 goes to the address bar and Enter opens its address",
       "F6 ctrl+a type:$/fixtures/trial/start.html Return", {"Address", "Alpha heading"}},
      {"Tab reaches the link, Enter follows it and the new page is read", "ctrl+Home Tab Return",
       {"Second page heading"}, "", kPendingRead},
      {"Ctrl+O opens the first page again", "ctrl+o window:Open type:$/fixtures/trial/start.html Return",
       {"Alpha heading"}},
      {"the links list", "ctrl+l window:Links_List Return", {"Link list", "second page link"}},
      {"Find", "ctrl+Home ctrl+f window:Search type:Gamma Return", {"Gamma heading"}},
      {"a form: capitals, a radio group, a select and a text area",
       "ctrl+o window:Open type:$/fixtures/trial/form.html Return ctrl+Home Tab Return type:Alice Return Tab Tab space "
       "Tab Return Down Return Tab Return type:Two_words Return Tab Return",
       {"Echo"}, "name=Alice&size=large&colour=blue&notes=Two_words", kPendingPage},
      {"both frames of a frameset", "ctrl+o window:Open type:$/fixtures/trial/frames.html Return ctrl+Home ctrl+Tab",
       {"left frame", "right frame"}, "", kPendingPage},
      {"an inline frame's text", "ctrl+o window:Open type:$/fixtures/trial/inline.html Return ctrl+Home Right Right",
       {"inside the inline frame"}, "", kPendingPage},
      {"a script's change is heard", "ctrl+o window:Open type:$/fixtures/trial/script.html Return ctrl+Home Tab Return",
       {"The button changed this text"}, "", kPendingPage},
      {"F1 opens the help at the topic of the part read", "F1", {"Zelora Help"}},
  };
  return rows;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The keyboard of the private X server, through XTest.
class Keyboard {
 public:
  explicit Keyboard(Display* display) : display_(display) {}

  // The title of the desktop's active window (empty when none).
  std::string ActiveTitle() {
    const Atom active = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    const Atom name = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    Window window = 0;
    if (XGetWindowProperty(display_, DefaultRootWindow(display_), active, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success && data && count == 1)
      window = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    data = nullptr;
    std::string title;
    if (window && XGetWindowProperty(display_, window, name, 0, 256, False, utf8, &type, &format, &count, &after,
                                     &data) == Success && data)
      title.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return title;
  }

  // Presses and releases one key name ("Right", "ctrl+shift+Tab"), types "type:<text>", or waits for
  // "window:<title>".
  void Press(const std::string& token, const std::string& address) {
    if (token.rfind("window:", 0) == 0) {
      std::string title = token.substr(7);
      std::replace(title.begin(), title.end(), '_', ' ');
      EXPECT_TRUE(WaitFor([&] { return ActiveTitle() == title; }, 30)) << "no window \"" << title << "\", but \""
                                                                        << ActiveTitle() << "\"";
      return;
    }
    if (token.rfind("type:", 0) == 0) {
      std::string text = token.substr(5);
      for (size_t at; (at = text.find('$')) != std::string::npos;) text.replace(at, 1, address);
      for (char c : text) Type(static_cast<unsigned char>(c));
      return;
    }
    std::vector<KeyCode> held;
    std::string rest = token;
    for (const auto& [prefix, name] : {std::pair{"ctrl+", "Control_L"}, std::pair{"shift+", "Shift_L"},
                                       std::pair{"alt+", "Alt_L"}}) {
      if (rest.rfind(prefix, 0) == 0) {
        held.push_back(Code(XStringToKeysym(name)));
        rest = rest.substr(std::string(prefix).size());
      }
    }
    const KeySym sym = XStringToKeysym(rest.c_str());
    ASSERT_NE(sym, static_cast<KeySym>(NoSymbol)) << token;
    for (KeyCode code : held) Send(code, true);
    Send(Code(sym), true);
    Send(Code(sym), false);
    for (auto it = held.rbegin(); it != held.rend(); ++it) Send(*it, false);
  }

 private:
  KeyCode Code(KeySym sym) { return XKeysymToKeycode(display_, sym); }

  void Type(unsigned char c) {
    const KeySym sym = c == ' ' ? XK_space : static_cast<KeySym>(c);
    const KeyCode code = Code(sym);
    ASSERT_NE(code, 0) << "no key types " << c;
    const bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != sym;
    if (shifted) Send(Code(XK_Shift_L), true);
    Send(code, true);
    Send(code, false);
    if (shifted) Send(Code(XK_Shift_L), false);
  }

  void Send(KeyCode code, bool down) {
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
    XFlush(display_);
    // A person's pace between key events: the toolkit sees each one apart.
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }

  Display* display_;
};

// The environment of a person's program: the test's own, less everything of the test harness and the display,
// with a fresh home, the private display and the recording.
std::vector<std::string> PersonEnvironment(const std::string& home, const std::string& display,
                                           const std::string& recording) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    if (name.rfind("ZELORA_", 0) == 0 || name.rfind("XDG_", 0) == 0 || name.rfind("QT_", 0) == 0 || name == "HOME" ||
        name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "LSAN_OPTIONS" || name == "BROWSER")
      continue;
    env.push_back(entry);
  }
  for (const char* folder : {"config", "data", "cache"}) std::filesystem::create_directories(home + "/" + folder);
  env.push_back("HOME=" + home);
  env.push_back("XDG_CONFIG_HOME=" + home + "/config");
  env.push_back("XDG_DATA_HOME=" + home + "/data");
  env.push_back("XDG_CACHE_HOME=" + home + "/cache");
  env.push_back("DISPLAY=:" + display);
  env.push_back("ZELORA_AUDIO_FILE=" + recording);
  // As on a desktop whose default browser cannot be told: the browser offers no modal dialog to become it.
  env.push_back("BROWSER=true");
  return env;
}

// `env -i` with the environment, then the program and its arguments.
std::vector<std::string> WithEnvironment(const std::vector<std::string>& env, std::vector<std::string> program) {
  std::vector<std::string> words{StandIn::Find("env"), "-i"};
  words.insert(words.end(), env.begin(), env.end());
  words.insert(words.end(), program.begin(), program.end());
  return words;
}

TEST(KeyboardTrial, ABlindUsersSessionsOnADesktop) {
  const std::string xvfb = StandIn::Find("Xvfb");
  const std::string openbox = StandIn::Find("openbox");
  if (xvfb.empty() || openbox.empty()) GTEST_SKIP() << "Xvfb or openbox is not installed (scripts/deps installs them)";

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  StandIn server({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                  "-noreset"});
  close(fds[1]);
  std::string display;
  for (char c; read(fds[0], &c, 1) == 1 && c != '\n';) display += c;
  close(fds[0]);
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  Display* x = XOpenDisplay((":" + display).c_str());
  ASSERT_TRUE(x);
  int event, error, major, minor;
  ASSERT_TRUE(XTestQueryExtension(x, &event, &error, &major, &minor));

  const std::string folder = zelora::test::TempDir("trial");
  const std::string home = folder + "/home";
  const std::string recording = folder + "/speech.wav";
  const std::string transcript = folder + "/speech.txt";
  const std::vector<std::string> env = PersonEnvironment(home, display, recording);

  StandIn manager(WithEnvironment(env, {openbox, "--sm-disable"}), folder + "/openbox.txt");
  const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
  ASSERT_TRUE(WaitFor(
      [&] {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        const bool set = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type, &format,
                                            &count, &after, &data) == Success &&
                         count == 1;
        if (data) XFree(data);
        return set;
      },
      30))
      << "openbox did not take the display";

  LocalServer pages;
  const std::string address = "http://127.0.0.1:" + std::to_string(pages.Port());
  const std::string source = ZELORA_SOURCE_DIR;
  const std::string program = zelora::test::ProgramDir();

  // scripts/run's set-up, then the browser from another current folder, with the first page's address.
  StandIn install(WithEnvironment(env, {StandIn::Find("bash"), source + "/scripts/install", program}),
                  folder + "/install.txt");
  ASSERT_EQ(install.Wait(60000), 0) << ReadAll(folder + "/install.txt");
  ASSERT_EQ(chdir(home.c_str()), 0);
  StandIn zel(WithEnvironment(env, {program + "/zel", address + "/fixtures/trial/start.html"}),
              folder + "/zel.txt");

  size_t heard = 0;  // the transcript's length before the row's keys
  Keyboard keyboard(x);
  int pending = 0;
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    if (row.pending) {
      std::cout << "[ PENDING  ] " << row.name << " (" << row.pending << ")\n";
      ++pending;
      continue;
    }
    const size_t requests = pages.RequestsFor("/echo").size();
    std::istringstream keys(row.keys);
    for (std::string key; keys >> key;) keyboard.Press(key, address);
    const bool said = WaitFor(
        [&] {
          const std::string now = Lower(ReadAll(transcript));
          const std::string since = now.size() > heard ? now.substr(heard) : std::string();
          for (const char* word : row.said)
            if (since.find(Lower(word)) == std::string::npos) return false;
          return true;
        },
        30);
    const std::string all = ReadAll(transcript);
    EXPECT_TRUE(said) << "after \"" << row.keys << "\" zel said:\n" << all.substr(std::min(heard, all.size()));
    if (*row.sent) {
      const auto got = pages.RequestsFor("/echo");
      ASSERT_GT(got.size(), requests) << "nothing was submitted";
      EXPECT_EQ(got.back().query, row.sent);
    }
    heard = ReadAll(transcript).size();
    if (!said) break;  // the rows after it start from where this one should have ended
  }
  const std::string all = Lower(ReadAll(transcript));
  for (const Row& row : Rows())
    for (const char* word : row.absent)
      EXPECT_EQ(all.find(Lower(word)), std::string::npos) << row.name << ": \"" << word << "\" was said";
  if (pending) RecordProperty("pending", pending);
  // Ended as the desktop ends it: the browser tells its desktop reading program and closes.
  kill(zel.pid(), SIGTERM);
  EXPECT_EQ(zel.Wait(30000), 0) << ReadAll(folder + "/zel.txt");
  XCloseDisplay(x);
}

}  // namespace
