// The hook library across processes, with brisel as the reading program: attach and slots (full, killed
// owners), the browser count, the text hand-off under the mutex (held too long, abandoned by a killed owner),
// and the library that the hooks load into another application.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DllInstance.h"
#include "Hook.h"
#include "ResourceUtils.h"
#include "SharedSection.h"
#include "Speech.h"
#include "testsupport/StandIn.h"
#include "TovException.h"
#include "ZELRegistry.h"
#include "com/ptr.h"
#include "msaa/accessible.h"
#include "testsupport/Support.h"
#include "win/clipboard.h"
#include "win/controls.h"
#include "win/memory.h"
#include "win/registry.h"
#include "win/sync.h"
#include "win/text.h"

using zelora::desktop::StandIn;
using zelora::test::WaitFor;
using namespace std::chrono_literals;

namespace {

// A text as brisel logs it (UTF-8).
std::string Field(const CWideString& text) { return text.ToUtf8(); }

std::string Program(const char* name) { return std::string(ZELORA_TEST_PROGRAMS) + "/" + name; }

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// The platform's text of a role, and a library string, as brisel logs them.
std::string Role(long role) {
  char16_t text[64] = {};
  GetRoleTextW(static_cast<DWORD>(role), text, 64);
  return Field(CWideString(text));
}
std::string String(unsigned id) { return Field(CResourceUtils::LoadString(id)); }

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// Children of this test program. Each plays one hooked process with the executable path it is given.

// attach <exe> <dir>: attaches, says so with <dir>/attached-<pid>, and detaches once <dir>/quit-<pid> exists.
ZELORA_CHILD(attach) {
  CWideString exe(zelora::win::Utf8ToWide(args.at(0)));
  if (!AttachProcess(nullptr, &exe)) return 4;
  const std::string me = std::to_string(getpid());
  Touch(args.at(1) + "/attached-" + me);
  while (!Exists(args.at(1) + "/quit-" + me)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  DetachProcess(false);
  return 0;
}

// speak <text> <interrupt>: attaches as "writer" and hands one text over; 3 when the mutex was not had.
ZELORA_CHILD(speak) {
  CWideString exe(u"/x/writer");
  if (!AttachProcess(nullptr, &exe)) return 4;
  int code = 0;
  try {
    CDllInstance::The().GetSpeech().Speak(CWideString(zelora::win::Utf8ToWide(args.at(0))), TEXT_AS_IS,
                                          args.at(1) == "1", false, nullptr);
  } catch (const CTovException&) {
    code = 3;
  }
  // Detaching sets bInterrupt for the next text: wait until the reading program has taken this one.
  if (code == 0) WaitFor([] { return CSharedSection::The().Record()->szText[0] == '\0'; }, 10000ms);
  DetachProcess(false);
  return code;
}

// hold <marker> <ms>: takes "TOVHookMutex", says so with <marker>, keeps it <ms> (0: until killed).
ZELORA_CHILD(hold) {
  HANDLE mutex = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, CSharedSection::kMutexName);
  if (!mutex || WaitForSingleObject(mutex, INFINITE) == WAIT_FAILED) return 4;
  Touch(args.at(0));
  // Held until the file named second exists ("-": until killed), however slowly the test goes on.
  const std::string release = args.at(1);
  while (release == "-" || !Exists(release)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ReleaseMutex(mutex);
  return 0;
}

// request <hwnd> <code>: posts "nWmRequest" with the request code to the window, as a process that is not the
// reading program.
ZELORA_CHILD(request) {
  HWND target = CSharedSection::ToWindow(static_cast<std::uint32_t>(std::stoul(args.at(0))));
  const LPARAM lParam = static_cast<LPARAM>(static_cast<std::uint32_t>(std::stoi(args.at(1))) << 16);
  return PostMessageW(target, TovMessages::The().nWmRequest, 0x30000, lParam) ? 0 : 4;
}

class HookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = zelora::test::TempDir("hook");
    log_ = dir_ + "/brisel.log";
    ASSERT_NO_FATAL_FAILURE(StartBrisel({}));
    section_ = CSharedSection::The().Get();
    ASSERT_NE(section_, nullptr);
  }
  // Starts brisel (again) with more options, its standard input from `in` when given.
  void StartBrisel(const std::vector<std::string>& options, const std::string& in = "") {
    brisel_.reset();
    // The "ready" of an earlier brisel must not be taken for the new one's, whose hooks may not be set yet.
    std::remove(log_.c_str());
    std::vector<std::string> args{Program("brisel"), "--log", log_};
    args.insert(args.end(), options.begin(), options.end());
    brisel_ = std::make_unique<StandIn>(args, "", in);
    ASSERT_TRUE(WaitFor([&] { return !Lines("ready").empty(); })) << "brisel did not start";
  }
  void TearDown() override {
    settings_.reset();
    editor_.reset();
    brisel_.reset();
  }
  // Starts the settings stand-in ("Test Settings") and waits until the hooks have brought the library into it.
  void StartSettings(HWND* frame) {
    settings_ = std::make_unique<StandIn>(std::vector<std::string>{Program("zeltestsettings")});
    ASSERT_TRUE(WaitFor([&] { return (*frame = FindWindowA(nullptr, "Test Settings")) != nullptr; }));
    ASSERT_TRUE(WaitFor([&] {
      const int slot = SlotOf(settings_->pid());
      return slot && section_->shared.bStartedSlot[slot] == 1;
    }));
  }

  // Starts the editor with brisel reading (INT 6 = 2, more `options`) and waits until its text field's focus
  // has been said (a later key's texts are not mixed with it).
  void StartEditor(HWND* frame, std::vector<std::string> options = {}) {
    for (const char* option : {"--set", "INT:6=2", "--done-after", "100"}) options.emplace_back(option);
    ASSERT_NO_FATAL_FAILURE(StartBrisel(options));
    editor_ = std::make_unique<StandIn>(std::vector<std::string>{Program("zeleditor")});
    ASSERT_TRUE(WaitFor([&] { return (*frame = FindWindowA("Notepad", "notes.txt - Editor")) != nullptr; }));
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == *frame; }));
    const std::string field = String(179) + " Hello ";  // said once the hooks are in
    ASSERT_TRUE(WaitFor([&] {
      for (const std::string& line : Lines("text "))
        if (line.find(field) != std::string::npos) return true;
      return false;
    })) << testing::PrintToString(Lines("text "));
  }
  // Starts brisel reading (INT 6 = 2) and the input method stand-in with `layout`, both in the ANSI code page
  // `acp` (texts pass from the stand-in to brisel in the ANSI form), and waits until the frame's focus and the
  // input method's starting mode were said. Answers the frame, null on failure.
  HWND StartInputMethod(std::unique_ptr<StandIn>& program, const char* layout, const char* acp) {
    const std::string tov = zelora::test::ProgramDir() + "/tov";
    CDllInstance::The().SetLibraryFolder(CWideString(zelora::win::Utf8ToWide(tov)));
    setenv("ZELORA_ACP", acp, 1);
    StartBrisel({"--set", "INT:6=2", "--done-after", "100"});
    if (!HasFatalFailure()) {
      program = std::make_unique<StandIn>(std::vector<std::string>{Program("zelinputmethod"), "--layout", layout});
    }
    unsetenv("ZELORA_ACP");
    if (!program) return nullptr;
    HWND frame = nullptr;
    if (!WaitFor([&] { return (frame = FindWindowA("ZelInputFrame", "Input - Editor")) != nullptr; })) return nullptr;
    if (!Started(program->pid())) return nullptr;
    // The input method's native mode set at the start is said last (after the title, which it may replace).
    const std::string native = String(28);
    const bool ready = WaitFor([&] {
      const std::vector<std::string> texts = Texts(0);
      return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
        return t.size() > native.size() && t.substr(t.size() - native.size()) == native;
      });
    });
    return ready ? frame : nullptr;
  }
  // Waits until the hooks have brought the library into the process.
  bool Started(pid_t pid) {
    return WaitFor([&] {
      const int slot = SlotOf(pid);
      return slot && section_->shared.bStartedSlot[slot] == 1;
    });
  }
  // Presses key combinations (zelkeys) and waits until they are sent.
  void Keys(const char* combos) {
    StandIn zelkeys({Program("zelkeys"), combos});
    EXPECT_EQ(zelkeys.Wait(10000), 0);
  }
  // The texts logged from the n-th on, as "<code> <notify> <text>".
  std::vector<std::string> Texts(std::size_t from) {
    std::vector<std::string> out;
    const std::vector<std::string> lines = Lines("text ");
    for (std::size_t i = from; i < lines.size(); ++i) {
      std::istringstream in(lines[i].substr(5));
      std::string code, interrupt, notify, pid, text;
      in >> code >> interrupt >> notify >> pid;
      std::getline(in, text);
      out.push_back(code + " " + notify + text);
    }
    return out;
  }
  std::vector<std::string> Lines(const std::string& prefix) {
    std::ifstream in(log_);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
      if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
  }
  int Run(const std::string& child, const std::vector<std::string>& args) {
    return zelora::test::WaitChild(zelora::test::SpawnChild(child, args), 30000);
  }
  int SlotOf(pid_t pid) {
    for (int i = 1; i < TovSharedRecord::kSlots; ++i)
      if (section_->shared.pidSlot[i] == static_cast<std::uint32_t>(pid)) return i;
    return 0;
  }
  pid_t Attached(const std::string& exe) {
    pid_t pid = zelora::test::SpawnChild("attach", {exe, dir_});
    children_.push_back(pid);
    EXPECT_TRUE(WaitFor([&] { return Exists(dir_ + "/attached-" + std::to_string(pid)); }));
    return pid;
  }
  int Quit(pid_t pid) {
    Touch(dir_ + "/quit-" + std::to_string(pid));
    return zelora::test::WaitChild(pid, 30000);
  }

  std::string dir_, log_;
  std::unique_ptr<StandIn> brisel_, settings_, editor_;
  TovHookSection* section_ = nullptr;
  std::vector<pid_t> children_;
};

TEST_F(HookTest, AttachAcrossProcesses) {
  TovSharedRecord& record = section_->shared;
  const int briselSlot = SlotOf(brisel_->pid());
  ASSERT_EQ(briselSlot, 1);
  EXPECT_STREQ(record.szModuleSlot[1], "brisel");
  EXPECT_EQ(record.bReadingActive, 1);

  // Two browsers count 2; one leaving gives 1.
  pid_t zelA = Attached("/opt/zelora/zel");
  pid_t zelB = Attached("/opt/zelora/ZEL.exe");
  EXPECT_EQ(section_->nZEL, 2);
  EXPECT_STREQ(record.szModuleSlot[SlotOf(zelA)], "zel");
  EXPECT_EQ(Quit(zelA), 0);
  EXPECT_EQ(section_->nZEL, 1);
  EXPECT_EQ(SlotOf(zelA), 0);

  // A killed browser keeps its slot until the next attach reclaims it (and its count).
  const int killedSlot = SlotOf(zelB);
  kill(zelB, SIGKILL);
  zelora::test::WaitChild(zelB, 30000);
  EXPECT_EQ(section_->nZEL, 1);
  pid_t longTitle = Attached("/usr/bin/averyveryverylongtitle");
  EXPECT_EQ(section_->nZEL, 0);
  EXPECT_EQ(record.pidSlot[killedSlot], 0u);
  EXPECT_STREQ(record.szModuleSlot[killedSlot], "");
  const int slot = SlotOf(longTitle);
  ASSERT_GT(slot, 0);
  EXPECT_STREQ(record.szModuleSlot[slot], "averyveryverylo");
  EXPECT_EQ(record.bStartedSlot[slot], 1);
  EXPECT_EQ(Quit(longTitle), 0);

  // With 127 live owners the next process is refused; nothing changes.
  std::vector<std::uint32_t> saved(record.pidSlot, record.pidSlot + TovSharedRecord::kSlots);
  for (int i = 1; i < TovSharedRecord::kSlots; ++i)
    if (!record.pidSlot[i]) record.pidSlot[i] = static_cast<std::uint32_t>(getpid());
  EXPECT_EQ(Run("attach", {"/x/notepad", dir_}), 4);
  std::copy(saved.begin(), saved.end(), record.pidSlot);
  EXPECT_EQ(record.pidSlot[0], 0u);
}

TEST_F(HookTest, TextsReachTheReadingProgram) {
  ASSERT_EQ(Run("speak", {"hello there", "1"}), 0);
  ASSERT_TRUE(WaitFor([&] { return !Lines("text ").empty(); }));
  std::vector<std::string> texts = Lines("text ");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].substr(0, 12), "text 28 1 0 ") << texts[0];
  EXPECT_NE(texts[0].find(" hello there"), std::string::npos);

  // A writer that cannot have the mutex within its limit drops its text.
  const std::string held = dir_ + "/held";
  pid_t holder = zelora::test::SpawnChild("hold", {held, held + "-release"});
  ASSERT_TRUE(WaitFor([&] { return Exists(held); }));
  EXPECT_EQ(Run("speak", {"dropped", "1"}), 3);
  Touch(held + "-release");
  EXPECT_EQ(zelora::test::WaitChild(holder, 30000), 0);
  ASSERT_EQ(Run("speak", {"after", "1"}), 0);
  ASSERT_TRUE(WaitFor([&] { return Lines("text ").size() == 2; }));

  // An owner killed while holding it: the next writer takes the mutex over and its text arrives.
  const std::string killed = dir_ + "/killed";
  pid_t owner = zelora::test::SpawnChild("hold", {killed, "-"});
  ASSERT_TRUE(WaitFor([&] { return Exists(killed); }));
  kill(owner, SIGKILL);
  zelora::test::WaitChild(owner, 30000);
  ASSERT_EQ(Run("speak", {"recovered\nline", "0"}), 0);
  ASSERT_TRUE(WaitFor([&] { return Lines("text ").size() == 3; }));
  texts = Lines("text ");
  EXPECT_NE(texts[1].find(" after"), std::string::npos);
  EXPECT_NE(texts[2].find(" recovered\\nline"), std::string::npos);
  EXPECT_EQ(texts[2].substr(0, 12), "text 28 0 0 ");
  for (const std::string& t : texts) EXPECT_EQ(t.find("dropped"), std::string::npos);
}


// The hooks load the library into another application, which holds a slot under its title, started unless
// ExcludedApps names it, and gives the slot back when it quits.
TEST_F(HookTest, TheHooksBringTheLibraryIntoApplications) {
  TovSharedRecord& record = section_->shared;
  auto slotOf = [&](pid_t pid) {
    int slot = 0;
    WaitFor([&] { return (slot = SlotOf(pid)) != 0; });
    return slot;
  };
  {
    StandIn editor({Program("zeleditor")});
    const int slot = slotOf(editor.pid());
    ASSERT_GT(slot, 0);
    // The slot is claimed first and named after; the started flag is set last by the attach.
    EXPECT_TRUE(WaitFor([&] { return record.bStartedSlot[slot] == 1; }));
    EXPECT_STREQ(record.szModuleSlot[slot], "zeleditor");
    HWND frame = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (frame = FindWindowA("Notepad", "notes.txt - Editor")) != nullptr; }));
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(editor.Wait(30000), 0);
    EXPECT_EQ(record.pidSlot[slot], 0u);
    EXPECT_STREQ(record.szModuleSlot[slot], "");
  }
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orv\\Zelora 3.04\\ExcludedApps\\zeleditor", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            0);
  RegCloseKey(key);
  StandIn editor({Program("zeleditor")});
  const int slot = slotOf(editor.pid());
  ASSERT_GT(slot, 0);
  EXPECT_TRUE(WaitFor([&] { return record.bStartedSlot[slot] == 0; }));
  EXPECT_FALSE(WaitFor([&] { return record.bStartedSlot[slot] != 0; }, 200ms));
  RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Orv\\Zelora 3.04\\ExcludedApps");
}

// Random bytes over the whole section, while keys reach a hooked application, kill or hang no host.
TEST_F(HookTest, ARandomSectionHarmsNoHost) {
  StandIn editor({Program("zeleditor")});
  HWND frame = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (frame = FindWindowA("Notepad", "notes.txt - Editor")) != nullptr; }));
  ASSERT_TRUE(WaitFor([&] { return SlotOf(editor.pid()) != 0; }));
  std::uint64_t seed = 0x9E3779B97F4A7C15ull;
  auto* bytes = reinterpret_cast<unsigned char*>(section_);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int rounds = 0;
  while (std::chrono::steady_clock::now() < end) {
    for (std::size_t i = 0; i < sizeof(TovHookSection); i += 8) {
      seed ^= seed << 13;
      seed ^= seed >> 7;
      seed ^= seed << 17;
      std::memcpy(bytes + i, &seed, std::min<std::size_t>(8, sizeof(TovHookSection) - i));
    }
    if (++rounds % 20 == 0) {
      StandIn keys({Program("zelkeys"), "a Ctrl+Left Ctrl+Alt+Right F3 Ctrl"});
      keys.Wait(10000);
    }
  }
  std::memset(section_, 0, sizeof(TovHookSection));
  DWORD_PTR answer = 0;
  EXPECT_NE(SendMessageTimeoutW(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer), 0);
  EXPECT_EQ(waitpid(editor.pid(), nullptr, WNOHANG), 0);  // still running
}


// Key commands in an application reach the reading program: the level (string 60), repeat (command 21), stop
// on Ctrl, and the exclusion toggle (string 91 names the title); Ctrl still stops speech once excluded.
TEST_F(HookTest, KeyCommandsReachTheReadingProgram) {
  CDllInstance::The().SetLibraryFolder(CWideString(zelora::win::Utf8ToWide(zelora::test::ProgramDir() + "/tov")));
  ASSERT_FALSE(CResourceUtils::LoadString(60).IsEmpty());
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orv\\Zelora 3.04\\Settings\\INT", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            0);
  const DWORD two = 2;
  RegSetValueExW(key, u"6", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), sizeof two);
  RegCloseKey(key);
  HWND frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartSettings(&frame));
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
  auto keys = [&](const char* combos) {
    StandIn zelkeys({Program("zelkeys"), combos});
    EXPECT_EQ(zelkeys.Wait(10000), 0);
  };
  auto logged = [&](const std::string& prefix, const std::string& part) {
    return WaitFor([&] {
      for (const std::string& line : Lines(prefix))
        if (line.find(part) != std::string::npos) return true;
      return false;
    });
  };
  // One press at a time: a newer text replaces one the reading program has not taken yet.
  for (const char16_t* level : {u"1", u"2", u"3"}) {
    keys("Ctrl+Alt+Right");
    EXPECT_TRUE(logged("text ", Field(CResourceUtils::FormatString(60, CWideString(level), CWideString(),
                                                                   CWideString()))));
  }
  EXPECT_TRUE(logged("stop", ""));
  keys("Ctrl+F3");
  EXPECT_TRUE(logged("command 21 ", ""));
  keys("Ctrl+Alt+F12");
  const std::string excluded =
      Field(CResourceUtils::FormatString(91, CWideString(u"zeltestsettings"), CWideString(), CWideString()));
  EXPECT_TRUE(logged("text ", excluded));
  const std::size_t stops = Lines("stop").size();
  keys("Ctrl+Alt+X");
  EXPECT_TRUE(WaitFor([&] { return Lines("stop").size() > stops; }));
}

// A request with code 55 posted by the reading program changes nothing: only the key toggles the exclusion. Were
// the request acted on, the key would undo it (string 90) and ExcludedApps would end empty.
TEST_F(HookTest, ARequestCannotExcludeAnApplication) {
  CDllInstance::The().SetLibraryFolder(CWideString(zelora::win::Utf8ToWide(zelora::test::ProgramDir() + "/tov")));
  const char16_t* const excludedApps = u"Software\\Orv\\Zelora 3.04\\ExcludedApps";
  RegDeleteTreeW(HKEY_CURRENT_USER, excludedApps);
  const std::string requests = dir_ + "/requests";
  ASSERT_EQ(mkfifo(requests.c_str(), 0600), 0);
  ASSERT_NO_FATAL_FAILURE(StartBrisel({"--set", "INT:6=2", "--get", "ExcludedApps"}, requests));
  HWND frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartSettings(&frame));
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
  {
    std::ofstream to(requests);
    to << "request " << CSharedSection::FromWindow(frame) << " 55 0" << std::endl;
    ASSERT_TRUE(to.good());
  }
  StandIn zelkeys({Program("zelkeys"), "Ctrl+Alt+F12"});
  EXPECT_EQ(zelkeys.Wait(10000), 0);
  const CWideString title(u"zeltestsettings");
  const std::string excluded = Field(CResourceUtils::FormatString(91, title, CWideString(), CWideString()));
  const std::string included = Field(CResourceUtils::FormatString(90, title, CWideString(), CWideString()));
  EXPECT_TRUE(WaitFor([&] {
    for (const std::string& line : Lines("text "))
      if (line.find(excluded) != std::string::npos) return true;
    return false;
  }));
  DWORD_PTR answer = 0;  // the frame has taken what was posted to it before
  EXPECT_NE(SendMessageTimeoutW(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer), 0);
  kill(brisel_->pid(), SIGTERM);
  EXPECT_EQ(brisel_->Wait(10000), 0);
  EXPECT_EQ(Lines("setting "), std::vector<std::string>{"setting ExcludedApps zeltestsettings"});
  for (const std::string& line : Lines("text ")) EXPECT_EQ(line.find(included), std::string::npos) << line;
  RegDeleteTreeW(HKEY_CURRENT_USER, excludedApps);
}

// An item selected in a combo box's drop-down list that no observer has is spoken: name and value, interrupting.
// An open list always has its observer (its shown and client events make it), so the selection is announced here
// for the closed list of the stand-in, by this process, whose own copy of the library (the hooks brought it)
// handles the event in context.
TEST_F(HookTest, AComboListItemIsSpoken) {
  ASSERT_NO_FATAL_FAILURE(StartBrisel({"--set", "INT:6=2"}));
  HWND frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartSettings(&frame));
  HWND speed = GetDlgItem(frame, 1012);
  ASSERT_TRUE(speed);
  HWND list = nullptr;
  for (HWND w = FindWindowExA(nullptr, nullptr, "ComboLBox", nullptr); w && !list;
       w = FindWindowExA(nullptr, w, "ComboLBox", nullptr))
    if (GetWindow(w, GW_OWNER) == speed) list = w;
  ASSERT_TRUE(list);
  ASSERT_FALSE(IsWindowVisible(list));
  ASSERT_EQ(SendMessageW(speed, CB_SETCURSEL, 2, 0), 2);
  NotifyWinEvent(EVENT_OBJECT_SELECTION, list, OBJID_CLIENT, 3);
  EXPECT_TRUE(WaitFor([&] {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    for (const std::string& line : Lines("text "))
      if (line.compare(0, 12, "text 28 1 0 ") == 0 && line.find(" Fast") != std::string::npos) return true;
    return false;
  })) << testing::PrintToString(Lines("text "));
}

// The editor's field as it is typed into: letters (35) and, with word echo, the finished word (28); Backspace
// says string 115 and the deleted letter only after brisel has answered; Ctrl+A says string 1 and the text; a
// paste says string 7 and the clipboard's text.
TEST_F(HookTest, TheEditorsFieldIsReadAsItIsTypedInto) {
  CDllInstance::The().SetLibraryFolder(CWideString(zelora::win::Utf8ToWide(zelora::test::ProgramDir() + "/tov")));
  HWND frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartEditor(&frame, {"--set", "BOOL:20=1"}));
  // One key at a time, each once its texts are logged: a newer text replaces one brisel has not taken yet.
  std::size_t from = 0;
  auto press = [&](const char* key, std::size_t count) {
    from = Lines("text ").size();
    Keys(key);
    EXPECT_TRUE(WaitFor([&] { return Texts(from).size() >= count; }, 10000ms)) << key;
  };
  HWND field = FindWindowExW(frame, nullptr, u"Edit", nullptr);
  press("Ctrl+A", 1);     // an empty field to type into: "selected Hello"
  press("Backspace", 2);  // "not selected", "end of text"
  ASSERT_TRUE(WaitFor([&] { return GetWindowTextLengthW(field) == 0; }));
  std::vector<std::string> typed;
  for (const char* key : {"C", "A", "T", "Space"}) {
    press(key, 1);
    for (const std::string& t : Texts(from)) typed.push_back(t);
  }
  EXPECT_EQ(typed, (std::vector<std::string>{"35 0 c", "35 0 a", "35 0 t", "28 0 cat"}));
  press("Backspace", 2);  // the blank
  press("Backspace", 2);
  EXPECT_EQ(Texts(from), (std::vector<std::string>{"28 1 " + Field(CResourceUtils::LoadString(115)), "35 0 t"}));
  press("Ctrl+A", 1);
  EXPECT_EQ(Texts(from), std::vector<std::string>{"28 0 " + Field(CResourceUtils::LoadString(1)) + " ca"});

  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  const std::u16string dog = u"dog";
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (dog.size() + 1) * sizeof(char16_t));
  std::memcpy(GlobalLock(block), dog.c_str(), (dog.size() + 1) * sizeof(char16_t));
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
  press("Ctrl+V", 2);
  EXPECT_EQ(Texts(from), (std::vector<std::string>{"28 1 " + Field(CResourceUtils::LoadString(7)), "28 0 dog"}));
  EXPECT_TRUE(WaitFor([&] { return GetWindowTextLengthW(field) == 3; }));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(editor_->Wait(30000), 0);
}

// The reading mode in "Test Settings", driven by the reading program's requests: request 11 from a third process
// changes nothing, from brisel it switches the mode on at the focused field; request 3 reads object by object,
// puts the pointer on each object read, says the password field with string 175 and its stars (never its text)
// and the disabled button wrapped in string 160; request 2 reads backward; 11 switches the mode off.
TEST_F(HookTest, TheReadingModeReadsTestSettingsObjectByObject) {
  CDllInstance::The().SetLibraryFolder(CWideString(zelora::win::Utf8ToWide(zelora::test::ProgramDir() + "/tov")));
  const std::string requests = dir_ + "/requests";
  ASSERT_EQ(mkfifo(requests.c_str(), 0600), 0);
  ASSERT_NO_FATAL_FAILURE(StartBrisel({"--set", "INT:6=2", "--done-after", "100"}, requests));
  HWND frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartSettings(&frame));
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
  const std::string target = std::to_string(CSharedSection::FromWindow(frame));
  std::ofstream to(requests);
  // One request at a time: each waits for the text it makes.
  auto request = [&](int code) {
    const std::size_t before = Lines("text ").size();
    to << "request " << target << " " << code << " 0" << std::endl;
    EXPECT_TRUE(WaitFor([&] { return Lines("text ").size() > before; }, 10000ms)) << code;
    const auto texts = Lines("text ");
    return texts.empty() ? std::string() : texts.back();
  };
  const std::string on = Field(CResourceUtils::LoadString(84)), off = Field(CResourceUtils::LoadString(85));

  EXPECT_EQ(Run("request", {target, "11"}), 0);
  DWORD_PTR answer = 0;  // the frame has taken what was posted to it before
  EXPECT_NE(SendMessageTimeoutW(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer), 0);
  EXPECT_EQ(section_->shared.bMode, 0);
  EXPECT_NE(request(11).find(on), std::string::npos);
  EXPECT_EQ(section_->shared.bMode, 1);

  const HWND apply = GetDlgItem(frame, 1015);
  ASSERT_TRUE(apply);
  const std::string unavailable =
      Field(CResourceUtils::FormatString(160, CWideString(), CWideString(), CWideString()));
  const std::string stars = Field(CResourceUtils::LoadString(175)) + " " + [] {
    std::string s;
    for (int i = 0; i < 16; ++i) s += "* ";
    return s;
  }();
  bool password = false, applyRead = false;
  for (int i = 0; i < 40 && !applyRead; ++i) {
    const std::string line = request(3);
    password = password || line.find(stars) != std::string::npos;
    applyRead = line.find("Apply") != std::string::npos;
    if (applyRead) {
      EXPECT_NE(line.find(unavailable), std::string::npos) << line;
    }
  }
  EXPECT_TRUE(password) << testing::PrintToString(Lines("text "));
  ASSERT_TRUE(applyRead) << testing::PrintToString(Lines("text "));
  RECT where{};
  GetWindowRect(apply, &where);
  POINT pointer{};
  EXPECT_TRUE(GetCursorPos(&pointer) && pointer.x == where.left && pointer.y == where.top);
  EXPECT_EQ(request(2).find("Apply"), std::string::npos);
  EXPECT_FALSE(GetCursorPos(&pointer) && pointer.x == where.left && pointer.y == where.top);
  EXPECT_NE(request(11).find(off), std::string::npos);
  EXPECT_EQ(section_->shared.bMode, 0);
  std::ifstream log(log_);
  for (std::string line; std::getline(log, line);) EXPECT_EQ(line.find("Fixture-Secret-7"), std::string::npos);
}

// Tab through "Test Settings" (a dialog) with brisel: each move says one text: the control with its state, the
// labels before it in dialog order, the group box once on entering it, a list's name once, the property page
// only in its first 1.5 seconds; the password field as string 175 and stars. Ctrl+F12 switches the reading mode
// on (string 84); Alt+Left and Alt+Right read object by object (the disabled button wrapped in string 160) and
// put the pointer on the object read; Ctrl+F12 switches it off (85).
TEST_F(HookTest, TabAndReadingKeysInTestSettings) {
  CDllInstance::The().SetLibraryFolder(CWideString(zelora::win::Utf8ToWide(zelora::test::ProgramDir() + "/tov")));
  ASSERT_NO_FATAL_FAILURE(StartBrisel({"--set", "INT:6=2", "--done-after", "100"}));
  HWND frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartSettings(&frame));
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
  // The first focus (the user name field) is said with its labels, in dialog order.
  const std::string userField = "Account \nSign in to keep your settings. \nUser name: " + String(179) + " ada ";
  ASSERT_TRUE(WaitFor([&] {
    for (const std::string& line : Lines("text "))
      if (line.find("Account \\nSign in to keep your settings. \\nUser name: " + String(179) + " ada ") !=
          std::string::npos)
        return true;
    return false;
  })) << testing::PrintToString(Lines("text "));
  // The window's title starts the texts of the first second after the activation (before that text): past it.
  const auto activated = std::chrono::steady_clock::now();
  WaitFor([&] { return std::chrono::steady_clock::now() - activated > std::chrono::milliseconds(1100); });
  // A text as spoken ("\n" as brisel escapes it).
  auto spoken = [](const std::string& line) {
    const std::string text =
        line.substr(line.find(' ', line.find(' ', line.find(' ', line.find(' ', 5) + 1) + 1) + 1) + 1);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
        out += '\n';
        ++i;
      } else {
        out += text[i];
      }
    }
    return out;
  };
  // One key at a time; `texts` is how many texts it gives (0: the frame has dealt with the key).
  std::vector<std::pair<std::string, std::size_t>> starts;
  auto press = [&](const char* key, std::size_t texts = 1) {
    const std::size_t before = Lines("text ").size();
    starts.emplace_back(key, before);
    StandIn zelkeys({Program("zelkeys"), key});
    EXPECT_EQ(zelkeys.Wait(10000), 0);
    if (texts == 0) {
      DWORD_PTR answer = 0;
      EXPECT_NE(SendMessageTimeoutW(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer), 0);
      return std::string();
    }
    EXPECT_TRUE(WaitFor([&] { return Lines("text ").size() >= before + texts; }, 10000ms)) << key;
    const std::vector<std::string> lines = Lines("text ");
    return lines.size() > before ? spoken(lines[before]) : std::string();
  };
  std::string stars;
  for (int i = 0; i < 16; ++i) stars += "* ";
  EXPECT_EQ(press("Tab"), "Password: " + String(175) + " " + stars + " ");
  EXPECT_EQ(press("Tab"), "Voices: " + Role(ROLE_SYSTEM_LIST) + " Bert " + String(1));
  EXPECT_EQ(press("Tab"), "Speed:   " + Role(ROLE_SYSTEM_COMBOBOX) + " Normal ");
  EXPECT_EQ(press("Tab"), "Languages: " + Role(ROLE_SYSTEM_LIST) + " English " + String(1));
  EXPECT_EQ(press("Tab"), "Volume: 7, " + Role(ROLE_SYSTEM_SLIDER) + " ");
  EXPECT_EQ(press("Tab"), "Topics: " + Role(ROLE_SYSTEM_OUTLINE));
  EXPECT_EQ(press("Tab"), "OK " + Role(ROLE_SYSTEM_PUSHBUTTON) + " ");  // the disabled Apply button takes no focus

  // The reading mode at OK: back to Apply, forward to OK again, each with the pointer on its corner.
  const HWND ok = GetDlgItem(frame, IDOK), apply = GetDlgItem(frame, 1015);
  ASSERT_TRUE(ok && apply);
  EXPECT_NE(press("Ctrl+F12").find(String(84)), std::string::npos);
  EXPECT_EQ(section_->shared.bMode, 1);
  auto pointerAt = [&](HWND control) {
    RECT where{};
    GetWindowRect(control, &where);
    POINT pointer{};
    return GetCursorPos(&pointer) && pointer.x == where.left && pointer.y == where.top;
  };
  const std::string applyText = press("Alt+Left");
  EXPECT_NE(applyText.find("Apply"), std::string::npos) << applyText;
  EXPECT_EQ(applyText, Field(CResourceUtils::FormatString(
                           160, CWideString(zelora::win::Utf8ToWide("Apply " + Role(ROLE_SYSTEM_PUSHBUTTON) + " ")),
                           CWideString(), CWideString())));
  EXPECT_TRUE(pointerAt(apply));
  EXPECT_NE(press("Alt+Right").find("OK"), std::string::npos);
  EXPECT_TRUE(pointerAt(ok));
  EXPECT_NE(press("Ctrl+F12").find(String(85)), std::string::npos);
  EXPECT_EQ(section_->shared.bMode, 0);

  press("Tab", 0);  // the tab control: nameless, nothing to say
  const std::string pitchField = "Pitch: " + String(179) + " 5 ";
  EXPECT_EQ(press("Tab"), "Speech " + Role(ROLE_SYSTEM_PROPERTYPAGE) + "\n" + pitchField);
  const auto pageSaid = std::chrono::steady_clock::now();
  EXPECT_EQ(press("Tab"), "Options\nRemember me " + Role(ROLE_SYSTEM_CHECKBUTTON) + " " + String(35) + " ");
  EXPECT_EQ(press("Tab"), "Show hints " + Role(ROLE_SYSTEM_CHECKBUTTON) + " " + String(36) + " ");
  EXPECT_EQ(press("Tab"), "Fast " + Role(ROLE_SYSTEM_RADIOBUTTON) + " " + String(35) + " ");
  EXPECT_EQ(press("Tab"), userField);
  // Back on the page after its first 1.5 seconds: the page is not named again.
  press("Shift+Tab");
  press("Shift+Tab");
  press("Shift+Tab");
  WaitFor([&] { return std::chrono::steady_clock::now() - pageSaid > std::chrono::milliseconds(1600); });
  EXPECT_EQ(press("Shift+Tab"), pitchField);

  // Each key gave one text only.
  const std::vector<std::string> lines = Lines("text ");
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1].second : lines.size();
    const std::size_t expected = i == 11 ? 0 : 1;  // the tab control says nothing
    EXPECT_EQ(end - starts[i].second, expected) << i << " " << starts[i].first;
  }
  std::ifstream log(log_);
  for (std::string line; std::getline(log, line);) EXPECT_EQ(line.find("Fixture-Secret-7"), std::string::npos);
}

// The editor's message box (F2) is read when it opens: its title, its question and its focused button, once;
// the button after the focused one is not read.
TEST_F(HookTest, TheEditorsMessageBoxIsReadUpToItsFocusedButton) {
  CDllInstance::The().SetLibraryFolder(CWideString(zelora::win::Utf8ToWide(zelora::test::ProgramDir() + "/tov")));
  HWND frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartEditor(&frame));
  const std::size_t before = Lines("text ").size();
  StandIn zelkeys({Program("zelkeys"), "F2"});
  EXPECT_EQ(zelkeys.Wait(10000), 0);
  // The focus goes to Yes before the box is shown; what is said of it then is replaced by the reading of the
  // box, the last text.
  const std::string read = " Editor\\nSave the changes to notes.txt? \\nYes " + Role(ROLE_SYSTEM_PUSHBUTTON) + " ";
  auto last = [&] {
    const std::vector<std::string> lines = Lines("text ");
    return lines.size() > before ? lines.back() : std::string();
  };
  EXPECT_TRUE(WaitFor([&] { return last().find(read) != std::string::npos; }, 10000ms))
      << testing::PrintToString(Lines("text "));
  DWORD_PTR answer = 0;  // the editor has dealt with the key and its events
  EXPECT_NE(SendMessageTimeoutW(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer), 0);
  EXPECT_NE(last().find(read), std::string::npos) << last();
  const std::vector<std::string> lines = Lines("text ");
  for (std::size_t i = before; i < lines.size(); ++i) EXPECT_EQ(lines[i].find("No"), std::string::npos) << lines[i];
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(editor_->Wait(30000), 0);
}

// The editor's notes (F3) are a rich edit holding "one", a paragraph break (CR LF) and "two": Ctrl+A says
// string 1 and, once brisel has answered, the text with the break as one CR.
TEST_F(HookTest, ARichEditsParagraphBreakIsReadAsOneCarriageReturn) {
  CDllInstance::The().SetLibraryFolder(CWideString(zelora::win::Utf8ToWide(zelora::test::ProgramDir() + "/tov")));
  HWND frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartEditor(&frame));
  // Each step once its text is logged: a newer text replaces one brisel has not taken yet.
  auto saidFrom = [&](std::size_t from, const std::string& part) {
    return WaitFor([&] {
      for (const std::string& text : Texts(from))
        if (text.find(part) != std::string::npos) return true;
      return false;
    }, 10000ms);
  };
  std::size_t from = Lines("text ").size();
  Keys("F3");
  ASSERT_TRUE(saidFrom(from, String(179) + " one")) << testing::PrintToString(Texts(from));
  // The caret's moves in the first half second after the focus are not echoed: past it.
  const auto focused = std::chrono::steady_clock::now();
  WaitFor([&] { return std::chrono::steady_clock::now() - focused > std::chrono::milliseconds(600); });
  from = Lines("text ").size();
  Keys("Ctrl+A");
  EXPECT_TRUE(WaitFor([&] { return Texts(from).size() >= 2; }, 10000ms));
  EXPECT_EQ(Texts(from), (std::vector<std::string>{"28 1 " + String(1), "28 0 one\\rtwo"}));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(editor_->Wait(30000), 0);
}

// A movie embedded in the browser: the first focus on it (the movie's own client object taking the focus) tells
// the frame, says string 162 and reads the movie one object per finished notice, each asking for the next; a key
// ends the reading. Ctrl+L hands the links list over; an edited text comes back through the exchange and is typed
// into the movie's field; a password field is handed over empty; a third process's RQ_EDIT_OK is not taken.
TEST_F(HookTest, AMovieIsEnteredAndReadOnePerNotice) {
  CDllInstance::The().SetLibraryFolder(CWideString(zelora::win::Utf8ToWide(zelora::test::ProgramDir() + "/tov")));
  const std::string requests = dir_ + "/requests";
  ASSERT_EQ(mkfifo(requests.c_str(), 0600), 0);
  // The browser's settings keys exist, as they do once the browser has run.
  ASSERT_NO_FATAL_FAILURE(StartBrisel(
      {"--set", "INT:6=2", "--set", "BOOL:87=0", "--get", "BOOL:87", "--done-after", "100"}, requests));
  StandIn movie({Program("zelmovieplayer")});
  HWND frame = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (frame = FindWindowW(u"Afx:400000:0", nullptr)) != nullptr; }));
  ASSERT_TRUE(WaitFor([&] {
    const int slot = SlotOf(movie.pid());
    return slot && section_->shared.bStartedSlot[slot] == 1;
  })) << testing::PrintToString(Lines(""));
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
  HWND player = frame;
  for (const char16_t* cls : {u"ZelMovieView", u"ZelMovieView", u"ZelMovieView", u"ZelMovieView"})
    player = FindWindowExW(player, nullptr, cls, nullptr);
  player = FindWindowExW(player, nullptr, u"MacromediaFlashPlayerActiveX", nullptr);
  ASSERT_TRUE(player);
  // "<code> <notify> <text>" of the texts logged.
  auto texts = [&] {
    std::vector<std::string> out;
    for (const std::string& line : Lines("text ")) {
      std::istringstream in(line.substr(5));
      std::string code, interrupt, notify, pid, text;
      in >> code >> interrupt >> notify >> pid;
      std::getline(in, text);
      out.push_back(code + " " + notify + text);
    }
    return out;
  };
  // Whatever the player's focus at its start did, RQ_EXIT_OBJECT makes the next focus enter the movie; the
  // description that follows it in the player's queue (string 54: the objects have none) says when it has been
  // taken.
  std::ofstream to(requests);
  const std::size_t before = texts().size();
  to << "request " << CSharedSection::FromWindow(player) << " 70 0" << std::endl;
  to << "request " << CSharedSection::FromWindow(player) << " 71 0" << std::endl;
  const std::string described = "28 0 " + Field(CResourceUtils::LoadString(54));
  std::size_t from = 0;
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<std::string> now = texts();
    for (std::size_t i = before; i < now.size(); ++i)
      if (now[i] == described) from = i + 1;
    return from != 0;
  })) << testing::PrintToString(texts());
  // The movie's client object takes the focus in the movie's own process.
  zelora::com::ComPtr<IAccessible> client;
  ASSERT_EQ(AccessibleObjectFromWindow(player, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(client.Out())),
            S_OK);
  ASSERT_EQ(client->accSelect(SELFLAG_TAKEFOCUS, zelora::com::ComVariant(CHILDID_SELF)), S_OK);

  const std::vector<std::string> reading{"28 1 " + Field(CResourceUtils::LoadString(162)),
                                         "28 1 Welcome to the movie", "28 1 Notice"};
  ASSERT_TRUE(WaitFor([&] { return texts().size() >= from + reading.size() + 1; }))
      << testing::PrintToString(texts());
  std::vector<std::string> got = texts();
  for (std::size_t i = 0; i < reading.size(); ++i)
    EXPECT_EQ(got[from + i].rfind(reading[i], 0), 0u) << testing::PrintToString(got);
  EXPECT_TRUE(WaitFor([&] { return FindWindowW(u"Afx:400000:0", u"Movie (active) - ZEL") == frame; }));
  // The survey told the browser: the movie has controls, form controls among them, and is active.
  for (const char16_t* number : {u"86", u"87", u"88"}) EXPECT_TRUE(CZELRegistry::GetBool(number, false));

  // Ctrl+L: the key ends the reading and the links list comes with the controls in walk order.
  StandIn keys({Program("zelkeys"), "Ctrl+L"});
  EXPECT_EQ(keys.Wait(10000), 0);
  ASSERT_TRUE(WaitFor([&] { return !Lines("exchange ").empty(); })) << testing::PrintToString(Lines(""));
  const std::string list = Lines("exchange ").back();
  const std::size_t name = list.find("Name"), link = list.find("Home page"), play = list.find("Play");
  EXPECT_TRUE(name != std::string::npos && link != std::string::npos && play != std::string::npos) << list;
  EXPECT_TRUE(name < link && link < play) << list;
  const std::size_t chained = texts().size();
  // The reading has stopped: a notice that still comes reads nothing more.
  StandIn again({Program("zelkeys"), "Ctrl+L"});
  EXPECT_EQ(again.Wait(10000), 0);
  ASSERT_TRUE(WaitFor([&] { return Lines("exchange ").size() >= 2; }));
  EXPECT_EQ(texts().size(), chained) << testing::PrintToString(texts());

  // Text entry: request 65 moves to the writable text (the first line of the list), Enter hands its name over
  // (72), the reading program asks for its value (73: 66, a field under 25 pixels), and "ab" with request 68 is
  // typed into it; the focus comes back to it.
  auto commands = [&] { return Lines("command "); };
  auto request = [&](const char* target, int code, int data) {
    to << "request " << target << " " << code << " " << data << std::endl;
  };
  const std::string playerId = std::to_string(CSharedSection::FromWindow(player));
  std::size_t said = texts().size();
  request(playerId.c_str(), 65, 0);
  ASSERT_TRUE(WaitFor([&] { return texts().size() > said; }));
  EXPECT_EQ(texts().back().rfind("28 0 Name", 0), 0u) << texts().back();
  std::size_t issued = commands().size();
  StandIn enter({Program("zelkeys"), "Enter"});
  EXPECT_EQ(enter.Wait(10000), 0);
  ASSERT_TRUE(WaitFor([&] {
    const auto now = commands();
    return now.size() > issued && now.back() == "command 72 0";
  })) << testing::PrintToString(commands());
  EXPECT_EQ(Lines("exchange ").back(), "exchange Name");
  issued = commands().size();
  request("object", 73, 0);
  ASSERT_TRUE(WaitFor([&] { return commands().size() > issued; })) << testing::PrintToString(commands());
  EXPECT_EQ(commands().back(), "command 66 0");
  to << "exchange ab" << std::endl;
  request("object", 68, 0);
  auto field = [&]() -> std::pair<std::u16string, LONG> {
    zelora::com::ComPtr<IDispatch> child;
    if (client->get_accChild(zelora::com::ComVariant(3), child.Out()) != S_OK || !child) return {};
    zelora::com::ComPtr<IAccessible> object = child.As<IAccessible>();
    BSTR value = nullptr;
    zelora::com::ComVariant state;
    if (!object || object->get_accValue(zelora::com::ComVariant(CHILDID_SELF), &value) != S_OK) return {};
    std::u16string text = value ? std::u16string(value) : std::u16string();
    SysFreeString(value);
    object->get_accState(zelora::com::ComVariant(CHILDID_SELF), &state);
    return {text, state.vt == VT_I4 ? state.lVal : 0};
  };
  EXPECT_TRUE(WaitFor([&] {
    auto [text, state] = field();
    return text == u"ab" && (state & STATE_SYSTEM_FOCUSED);
  })) << Field(CWideString(field().first));

  // The password field: the single-line dialog with the protected bit, and nothing of the password handed over;
  // a request 68 from a third process is not taken, so the exchange keeps what the reading program wrote.
  said = texts().size();
  request(playerId.c_str(), 65, 1);
  ASSERT_TRUE(WaitFor([&] { return texts().size() > said; }));
  issued = commands().size();
  StandIn enterPassword({Program("zelkeys"), "Enter"});
  EXPECT_EQ(enterPassword.Wait(10000), 0);
  ASSERT_TRUE(WaitFor([&] { return commands().size() > issued; })) << testing::PrintToString(commands());
  EXPECT_EQ(Lines("exchange ").back(), "exchange Password");
  issued = commands().size();
  request("object", 73, 0);
  ASSERT_TRUE(WaitFor([&] { return commands().size() > issued; })) << testing::PrintToString(commands());
  EXPECT_EQ(commands().back(), "command 66 1");
  EXPECT_EQ(Lines("exchange ").back(), "exchange ");
  to << "exchange zz" << std::endl;
  said = texts().size();
  request(playerId.c_str(), 71, 0);  // brisel has written the exchange once this is said
  ASSERT_TRUE(WaitFor([&] { return texts().size() > said; }));
  EXPECT_EQ(Run("request", {playerId, "68"}), 0);
  said = texts().size();
  request(playerId.c_str(), 71, 0);  // taken after the third process's request
  ASSERT_TRUE(WaitFor([&] { return texts().size() > said; }));
  EXPECT_EQ(std::string(section_->shared.szExchange), "zz");

  // Enter on the list opens it; Enter on its item three above the selection posts three Up pairs, and the item
  // is read once the selection event shows it selected; the items passed on the way are not read.
  auto moveTo = [&](int line, const std::string& expected) {
    const std::size_t before = texts().size();
    request(playerId.c_str(), 65, line);
    ASSERT_TRUE(WaitFor([&] { return texts().size() > before; }));
    EXPECT_EQ(texts().back().rfind(expected, 0), 0u) << texts().back();
  };
  auto pressEnter = [&] {
    StandIn key({Program("zelkeys"), "Enter"});
    EXPECT_EQ(key.Wait(10000), 0);
  };
  ASSERT_NO_FATAL_FAILURE(moveTo(4, "28 0 Colours"));
  said = texts().size();
  pressEnter();
  const std::string opened = "28 0 " + Field(CResourceUtils::LoadString(164));
  ASSERT_TRUE(WaitFor([&] { return texts().size() > said && texts().back().rfind(opened, 0) == 0; }))
      << testing::PrintToString(texts());
  ASSERT_NO_FATAL_FAILURE(moveTo(5, "28 0 Red"));  // the open list's items are lines of their own now
  said = texts().size();
  pressEnter();
  const std::string selected = "28 0 Red " + Field(CResourceUtils::LoadString(1));
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<std::string> now = texts();
    for (std::size_t i = said; i < now.size(); ++i)
      if (now[i] == selected) return true;
    return false;
  })) << testing::PrintToString(texts());
  zelora::com::ComPtr<IDispatch> colours;
  ASSERT_EQ(client->get_accChild(zelora::com::ComVariant(7), colours.Out()), S_OK);
  zelora::com::ComPtr<IAccessible> colourList = colours.As<IAccessible>();
  ASSERT_TRUE(colourList);
  for (LONG item = 1; item <= 5; ++item) {
    zelora::com::ComVariant state;
    ASSERT_EQ(colourList->get_accState(zelora::com::ComVariant(item), &state), S_OK);
    EXPECT_EQ((state.lVal & STATE_SYSTEM_SELECTED) != 0, item == 1) << item;
  }
  const std::vector<std::string> afterUp = texts();
  for (std::size_t i = said; i < afterUp.size(); ++i) {
    EXPECT_EQ(afterUp[i].find("Orange"), std::string::npos) << afterUp[i];
    EXPECT_EQ(afterUp[i].find("Yellow"), std::string::npos) << afterUp[i];
  }

  // An object below the view: one "nWmScrollView" to the view brings the page up by the object's distance from
  // the middle of the visible area, and the pointer goes onto the object once the page has moved.
  HWND holder = GetParent(player), page = GetParent(holder);
  RECT area{};
  ASSERT_TRUE(GetClientRect(holder, &area));
  MapWindowPoints(holder, nullptr, reinterpret_cast<POINT*>(&area), 2);
  area.right -= 20;
  area.bottom -= 20;
  zelora::com::ComPtr<IDispatch> farChild;
  ASSERT_EQ(client->get_accChild(zelora::com::ComVariant(9), farChild.Out()), S_OK);
  zelora::com::ComPtr<IAccessible> farButton = farChild.As<IAccessible>();
  ASSERT_TRUE(farButton);
  auto farAt = [&] {
    long left = 0, top = 0, width = 0, height = 0;
    farButton->accLocation(&left, &top, &width, &height, zelora::com::ComVariant(CHILDID_SELF));
    return POINT{static_cast<LONG>(left + 1), static_cast<LONG>(top + 1)};
  };
  const POINT target = farAt();
  ASSERT_GT(target.y, area.bottom);
  const LONG dy = target.y - (area.top + area.bottom) / 2;
  RECT pageBefore{};
  GetWindowRect(page, &pageBefore);
  ASSERT_NO_FATAL_FAILURE(moveTo(11, "28 0 Far"));
  auto pointerOnFar = [&] {
    POINT at{};
    const POINT now = farAt();
    return GetCursorPos(&at) && at.x == now.x && at.y == now.y && now.y == target.y - dy;
  };
  EXPECT_TRUE(WaitFor(pointerOnFar)) << farAt().y << " " << target.y - dy;
  said = texts().size();
  request(playerId.c_str(), 71, 0);  // the player has taken all that came before once this is said
  ASSERT_TRUE(WaitFor([&] { return texts().size() > said; }));
  RECT pageAfter{};
  GetWindowRect(page, &pageAfter);
  EXPECT_EQ(pageAfter.left, pageBefore.left);
  EXPECT_EQ(pageAfter.top, pageBefore.top - dy);  // one scroll only
  EXPECT_TRUE(pointerOnFar());

  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(movie.Wait(30000), 0);
  // The survey's finding is read by the browser's settings client.
  kill(brisel_->pid(), SIGTERM);
  EXPECT_EQ(brisel_->Wait(10000), 0);
  EXPECT_EQ(Lines("setting "), std::vector<std::string>{"setting BOOL:87 1"});
}

}  // namespace

TEST_F(HookTest, ThePdfViewerIsReadPageByPage) {
  CDllInstance::The().SetLibraryFolder(CWideString(zelora::win::Utf8ToWide(zelora::test::ProgramDir() + "/tov")));
  ASSERT_NO_FATAL_FAILURE(StartBrisel({"--set", "INT:6=2", "--done-after", "100"}));
  StandIn viewer({Program("zelpdfviewer")});
  HWND frame = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (frame = FindWindowA("ZelPdfFrame", "Fixture.pdf - Viewer")) != nullptr; }));
  ASSERT_TRUE(Started(viewer.pid()));
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
  // The position of the first text from the n-th on that holds `part`, waiting for it; -1 when none comes.
  auto find = [&](std::size_t from, const std::string& part) {
    long at = -1;
    EXPECT_TRUE(WaitFor([&] {
      const std::vector<std::string> got = Texts(from);
      for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i].find(part) != std::string::npos) {
          at = static_cast<long>(from + i);
          return true;
        }
      }
      return false;
    }, 10000ms)) << part << "\n" << testing::PrintToString(Texts(from));
    return at;
  };
  // Presses a key and waits for a text from then on that holds `part`.
  auto press = [&](const char* key, const std::string& part) {
    const std::size_t from = Lines("text ").size();
    Keys(key);
    return find(from, part);
  };
  const std::string pageView = Field(CResourceUtils::LoadString(169));
  press("Tab", pageView + ".\\n");  // the page view takes the focus and is named
  // The second page is shown and read from its first object on, one object per finished notice.
  const long first = press("PageDown", "Second page text.");
  EXPECT_GT(find(static_cast<std::size_t>(first + 1), "The end."), first);
  // On the last page nothing changes: after the page timer the bottom is told.
  press("PageDown", "28 0 " + Field(CResourceUtils::LoadString(41)));
  // The reading mode in the page view names the view.
  press("Ctrl+F12", Field(CResourceUtils::LoadString(84)) + ".\\n" + pageView);
  EXPECT_EQ(section_->shared.bMode, 1);
  press("Ctrl+F12", Field(CResourceUtils::LoadString(85)));
  EXPECT_EQ(section_->shared.bMode, 0);
  press("PageUp", "Signed by Ada");  // the first page again, read to its end

  // The form field: the caret's moves, its edge, a typed character and Backspace with the deleted character.
  // Caret movements closer than 50 ms are one movement to the reader: each key keeps that distance from the
  // movement before it (a gap the reader needs, not a wait for anything).
  auto caretKey = [&](const char* key, const std::string& part) {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    return press(key, part);
  };
  caretKey("Tab", "35 0 a");
  caretKey("Left", "35 0 a");
  caretKey("Left", "35 0 d");
  caretKey("Left", "35 0 A");
  caretKey("Left", "28 0 " + Field(CResourceUtils::LoadString(40)));
  caretKey("X", "35 0 x");  // typed after the edge: said as typed
  const long deleted = caretKey("Backspace", "28 1 " + Field(CResourceUtils::LoadString(115)));
  EXPECT_GT(find(static_cast<std::size_t>(deleted + 1), "35 0 x"), deleted);
  Keys("Escape");

  // The links list: its text first, then the list in the exchange buffer.
  const std::size_t lists = Lines("command 64 ").size();
  press("Ctrl+Alt+L", Field(CResourceUtils::LoadString(176)));
  EXPECT_TRUE(WaitFor([&] { return Lines("command 64 ").size() > lists; }));
  EXPECT_TRUE(WaitFor([&] {
    const std::vector<std::string> exchanged = Lines("exchange ");
    return !exchanged.empty() && exchanged.back().find("Example link") != std::string::npos;
  }));
}

// Typing Japanese through the input method stand-in with brisel: each kana typed says itself (27), the converted
// clause says itself (26), and the committed result goes into the field; turning the input to katakana says so
// and the kana typed then are katakana. The input method's messages reach the library through the program's
// queue.
TEST_F(HookTest, JapaneseTypedThroughTheInputMethodIsSaidAsItIsComposed) {
  std::unique_ptr<StandIn> program;
  HWND frame = StartInputMethod(program, "ja", "932");
  ASSERT_NE(frame, nullptr) << testing::PrintToString(Texts(0));
  std::size_t from = 0;
  auto press = [&](const char* key, std::size_t count) {
    from = Lines("text ").size();
    Keys(key);
    EXPECT_TRUE(WaitFor([&] { return Texts(from).size() >= count; }, 10000ms)) << key;
  };
  std::vector<std::string> said;
  for (const char* key : {"A", "O", "I", "Space"}) {
    press(key, 1);
    for (const std::string& t : Texts(from)) said.push_back(t);
  }
  EXPECT_EQ(said, (std::vector<std::string>{"27 0 あ", "27 0 お", "27 0 い", "26 0 青い"}));
  // Enter commits: the result is said (28), though the field's own echo of the inserted text may replace it
  // before brisel takes it.
  press("Enter", 1);
  HWND edit = FindWindowExW(frame, nullptr, u"Edit", nullptr);
  EXPECT_TRUE(WaitFor([&] { return GetWindowTextLengthW(edit) == 2; }));
  // Hiragana to katakana: the mode is said (the result's echo may still come first), then a kana is katakana.
  auto sayingFrom = [&](const std::string& text) {
    return WaitFor([&] {
      const std::vector<std::string> texts = Texts(from);
      return std::find(texts.begin(), texts.end(), text) != texts.end();
    }, 10000ms);
  };
  press("F7", 1);
  EXPECT_TRUE(sayingFrom("28 0 " + String(27))) << testing::PrintToString(Texts(from));
  press("A", 1);
  EXPECT_TRUE(sayingFrom("27 0 ア")) << testing::PrintToString(Texts(from));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(program->Wait(30000), 0);
}

// Chinese through the input method stand-in: the pinyin is said as it is composed (26); moving the selection
// ("=") in a candidate list of several candidates says the selected one (26), in a list of one it says nothing.
TEST_F(HookTest, AChineseCandidateListIsSaidOnlyWithSeveralCandidates) {
  std::unique_ptr<StandIn> program;
  HWND frame = StartInputMethod(program, "zh", "936");
  ASSERT_NE(frame, nullptr) << testing::PrintToString(Texts(0));
  // Presses the keys one by one, each time waiting until `count` texts came; answers the texts said for them.
  auto type = [&](std::initializer_list<const char*> keys, std::size_t count) {
    std::vector<std::string> said;
    for (const char* key : keys) {
      const std::size_t from = Lines("text ").size();
      Keys(key);
      EXPECT_TRUE(WaitFor([&] { return Texts(from).size() >= count; }, 10000ms)) << key;
      for (const std::string& t : Texts(from)) said.push_back(t);
    }
    return said;
  };
  EXPECT_EQ(type({"N", "I"}, 1), (std::vector<std::string>{"26 0 n", "26 0 ni"}));
  // Space shows the first candidate (the list's notice and the composition say it alike).
  for (const std::string& t : type({"Space"}, 1)) EXPECT_EQ(t, "26 0 你");
  EXPECT_EQ(type({"0xBB"}, 1), (std::vector<std::string>{"26 0 尼"}));  // "=": the list alone
  type({"Escape"}, 0);  // drops the composition: nothing to say
  EXPECT_EQ(type({"W", "O", "Space"}, 1), (std::vector<std::string>{"26 0 w", "26 0 wo", "26 0 我"}));
  // One candidate: moving in the list says nothing; the next composition is the next thing said.
  const std::size_t from = Lines("text ").size();
  Keys("0xBB");
  Keys("A");
  EXPECT_TRUE(WaitFor([&] { return !Texts(from).empty(); }, 10000ms));
  EXPECT_EQ(Texts(from), (std::vector<std::string>{"26 0 woa"}));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(program->Wait(30000), 0);
}
