// The hook library across processes, with brisel as the reading program: the fixture that starts brisel, the
// stand-ins and the keys, and reads what brisel logged.
#pragma once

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

namespace hooktest {

using zelora::desktop::StandIn;
using zelora::test::WaitFor;
using namespace std::chrono_literals;

// A text as brisel logs it (UTF-8).
inline std::string Field(const CWideString& text) { return text.ToUtf8(); }

inline std::string Program(const char* name) { return std::string(ZELORA_TEST_PROGRAMS) + "/" + name; }

inline bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// The platform's text of a role, and a library string, as brisel logs them.
inline std::string Role(long role) {
  char16_t text[64] = {};
  GetRoleTextW(static_cast<DWORD>(role), text, 64);
  return Field(CWideString(text));
}
inline std::string String(unsigned id) { return Field(CResourceUtils::LoadString(id)); }

inline void Touch(const std::string& path) { std::ofstream(path) << "x"; }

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
  // How many text reports brisel has read, a text logged or one already taken by an earlier read.
  std::size_t Reads() { return Lines("text ").size() + Lines("taken").size(); }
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

}  // namespace hooktest
