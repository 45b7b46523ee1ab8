// Processes: the command-line rule, starting programs without a shell, program names, exit codes and
// termination, hidden start, environment and working directory, standard handles, "is it alive", reaping,
// WinExec and ShellExecute.
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#include "ProgramFolder.h"
#include "testsupport/Support.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/process.h"
#include "win/text.h"

using namespace zelora;
using zelora::test::FileExists;
using zelora::test::ReadText;
using zelora::test::WriteText;

namespace {

const std::string kArgDump = std::string(ZELORA_WIN_HELPERS) + "/ArgDump";

std::vector<std::string> ReadArgs(const std::string& file) {
  std::string all = ReadText(file);
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < all.size()) {
    size_t end = all.find('\0', pos);
    out.push_back(all.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

std::map<std::string, std::string> ReadInfo(const std::string& file) {
  std::map<std::string, std::string> out;
  std::string all = ReadText(file + ".info");
  size_t pos = 0;
  while (pos < all.size()) {
    size_t end = all.find('\n', pos);
    std::string line = all.substr(pos, end - pos);
    pos = end + 1;
    auto eq = line.find('=');
    if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return out;
}

// For programs started without a handle to wait on: waits for the file they write (generously).
bool WaitForFile(const std::string& path) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!FileExists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

DWORD Wait(HANDLE h, DWORD ms) {
  auto object = win::LookupHandle(h);
  return object ? object->Wait(ms) : WAIT_FAILED;
}

std::string Q(const std::string& s) { return win::QuoteCommandLineArgument(s); }

// Starts a command line (A form); returns the process information (handles null on failure).
PROCESS_INFORMATION Start(std::string commandLine, LPSTARTUPINFOA si = nullptr, const char* directory = nullptr,
                          void* environment = nullptr, DWORD flags = 0) {
  STARTUPINFOA plain{};
  plain.cb = sizeof plain;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, flags, environment, directory,
                      si ? si : &plain, &pi))
    pi = PROCESS_INFORMATION{};
  return pi;
}

DWORD Finish(PROCESS_INFORMATION& pi) {
  EXPECT_EQ(Wait(pi.hProcess, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 12345;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return code;
}

}  // namespace

// ---- The command-line rule ----

TEST(CommandLine, SplitsAsThePlatformsRunTime) {
  const struct {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {R"("C:\Program Files\x.exe" "a b" c)", {R"(C:\Program Files\x.exe)", "a b", "c"}},
      {R"(p a\\b c\)", {"p", R"(a\\b)", R"(c\)"}},
      {R"(p "a\"b")", {"p", R"(a"b)"}},
      {R"(p a\\"b c")", {"p", R"(a\b c)"}},
      {R"(p a\\\"b)", {"p", R"(a\"b)"}},
      {R"(p "a""b" "")", {"p", R"(a"b)", ""}},
      {"  p \t a  ", {"p", "a"}},
      {R"(p "unterminated arg)", {"p", "unterminated arg"}},
      {R"("a b"c d)", {"a bc", "d"}},
      {R"(C:\dir\"x y" z)", {R"(C:\dir\x y)", "z"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(win::SplitCommandLine(std::string(c.line)), c.args) << c.line;
    std::vector<std::u16string> wide;
    for (auto& a : c.args) wide.push_back(win::Utf8ToWide(a));
    EXPECT_EQ(win::SplitCommandLine(win::Utf8ToWide(c.line)), wide) << c.line;
  }
}

TEST(CommandLine, QuotedArgumentsComeBackUnchanged) {
  const std::vector<std::string> args{"plain",      "with space", "quote\"inside", "trailing\\", "\\\\\"",
                                      "",           "tab\there",  "\"",            "a\\\\b\\",   "$(id); x | y `z` & w > f",
                                      "\\\"\\\"\\"};
  std::string line = "prog";
  for (const auto& a : args) line += " " + Q(a);
  std::vector<std::string> expected{"prog"};
  expected.insert(expected.end(), args.begin(), args.end());
  EXPECT_EQ(win::SplitCommandLine(line), expected) << line;
}

// ---- Starting programs ----

TEST(Processes, ArgumentsArriveIntactAndNoShellRuns) {
  const std::string dir = test::TempDir("noshell");
  const std::string out = dir + "/args";
  const std::vector<std::string> args{"two words",
                                      "quote\"inside",
                                      "semi;colon touch " + dir + "/semi",
                                      "$(touch " + dir + "/dollar)",
                                      "pipe | touch " + dir + "/pipe",
                                      "`touch " + dir + "/backtick`",
                                      "a && touch " + dir + "/and",
                                      "> " + dir + "/redirected",
                                      "trailing\\",
                                      "",
                                      "*",
                                      "\u00fcmlaut \u20ac"};
  std::string line = Q(kArgDump) + " dump " + Q(out);
  for (const auto& a : args) line += " " + Q(a);
  std::u16string wide = win::Utf8ToWide(line);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(pi.dwProcessId, pi.dwThreadId);
  EXPECT_EQ(Finish(pi), 0u);
  std::vector<std::string> expected{kArgDump, "dump", out};
  expected.insert(expected.end(), args.begin(), args.end());
  EXPECT_EQ(ReadArgs(out), expected);
  for (const char* f : {"semi", "dollar", "pipe", "backtick", "and", "redirected"})
    EXPECT_FALSE(FileExists(dir + "/" + f)) << "a shell ran: " << f;
}

TEST(Processes, ProgramNamesGoThroughTheMapping) {
  test::TempProgramFolder prog;
  std::filesystem::create_directories(prog / "tools");
  std::filesystem::create_symlink(kArgDump, prog / "tools/ArgDump");
  WriteText(prog / "notes.txt", "not a program");
  const std::string out = test::TempDir("mapped") + "/args";

  PROCESS_INFORMATION pi = Start("Tools\\argdump.EXE dump " + Q(out) + " x");
  ASSERT_NE(pi.hProcess, nullptr) << GetLastError();
  EXPECT_EQ(Finish(pi), 0u);
  EXPECT_EQ(ReadArgs(out), (std::vector<std::string>{"Tools\\argdump.EXE", "dump", out, "x"}));

  // With an application name, the command line is the whole argument vector.
  std::string line = "whatever dump " + Q(out) + " y";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  ASSERT_TRUE(CreateProcessA("tools\\ArgDump.exe", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(Finish(pi), 0u);
  EXPECT_EQ(ReadArgs(out), (std::vector<std::string>{"whatever", "dump", out, "y"}));

  const struct {
    const char* line;
    DWORD error;
  } failures[] = {
      {"nothere.exe", ERROR_FILE_NOT_FOUND},
      {"nodir\\x.exe", ERROR_PATH_NOT_FOUND},
      {"notes.txt", ERROR_ACCESS_DENIED},
      {"   ", ERROR_INVALID_PARAMETER},
  };
  for (const auto& f : failures) {
    pi = Start(f.line);
    EXPECT_EQ(pi.hProcess, nullptr) << f.line;
    EXPECT_EQ(GetLastError(), f.error) << f.line;
  }
}

TEST(Processes, ExitCodesAndTermination) {
  PROCESS_INFORMATION pi = Start(Q(kArgDump) + " exit 42");
  ASSERT_NE(pi.hProcess, nullptr);
  EXPECT_EQ(Wait(pi.hThread, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(Finish(pi), 42u);

  pi = Start(Q(kArgDump) + " wait");
  ASSERT_NE(pi.hProcess, nullptr);
  EXPECT_EQ(Wait(pi.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  HANDLE opened = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pi.dwProcessId);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(Wait(opened, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(TerminateProcess(pi.hProcess, 77));
  EXPECT_EQ(Wait(opened, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(GetExitCodeProcess(opened, &code));
  EXPECT_EQ(code, 77u);
  EXPECT_FALSE(TerminateProcess(opened, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(opened);
  EXPECT_EQ(Finish(pi), 77u);

  pi = Start(Q(kArgDump) + " exit 0", nullptr, nullptr, nullptr, CREATE_SUSPENDED);
  EXPECT_EQ(pi.hProcess, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

TEST(Processes, HiddenStartEnvironmentAndWorkingDirectory) {
  const std::string dir = test::TempDir("startup");
  const std::string out = dir + "/args";
  setenv("ZELORA_SHOW_WINDOW", "3", 1);  // this process's own start state is not passed on

  STARTUPINFOA hidden{};
  hidden.cb = sizeof hidden;
  hidden.dwFlags = STARTF_USESHOWWINDOW;
  hidden.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION pi = Start(Q(kArgDump) + " dump " + Q(out), &hidden, dir.c_str());
  ASSERT_NE(pi.hProcess, nullptr);
  EXPECT_EQ(Finish(pi), 0u);
  auto info = ReadInfo(out);
  EXPECT_EQ(info["show"], "0");
  EXPECT_EQ(info["cwd"], std::filesystem::canonical(dir).string());

  char block[] = "ZELTEST_X=from the block\0OTHER=1\0";
  pi = Start(Q(kArgDump) + " dump " + Q(out), nullptr, nullptr, block);
  ASSERT_NE(pi.hProcess, nullptr);
  EXPECT_EQ(Finish(pi), 0u);
  info = ReadInfo(out);
  EXPECT_EQ(info["show"], "none");
  EXPECT_EQ(info["x"], "from the block");

  std::u16string line = win::Utf8ToWide(Q(kArgDump) + " dump " + Q(out));
  char16_t wideBlock[] = u"ZELTEST_X=wide \u00e9\0";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOWMAXIMIZED;
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT, wideBlock,
                             nullptr, &si, &pi));
  EXPECT_EQ(Finish(pi), 0u);
  info = ReadInfo(out);
  EXPECT_EQ(info["show"], "3");
  EXPECT_EQ(info["x"], "wide \u00e9");
  unsetenv("ZELORA_SHOW_WINDOW");

  pi = Start(Q(kArgDump) + " exit 0", nullptr, (dir + "/none").c_str());
  EXPECT_EQ(pi.hProcess, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

TEST(Processes, StandardHandlesFromFiles) {
  const std::string path = test::TempDir("stdout") + "/out.txt";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = file;
  PROCESS_INFORMATION pi = Start(Q(kArgDump) + " echo " + Q("hello there"), &si);
  ASSERT_NE(pi.hProcess, nullptr);
  EXPECT_EQ(Finish(pi), 0u);
  CloseHandle(file);
  EXPECT_EQ(ReadText(path), "hello there");
}

ZELORA_CHILD(Sleeper) {
  for (int i = 0; i < 1200; ++i) usleep(100000);
  return 0;
}

TEST(Processes, OpenProcessTellsWhetherAProcessIsAlive) {
  HANDLE self = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, GetCurrentProcessId());
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(Wait(self, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(self, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  CloseHandle(self);

  // A process this layer did not start.
  pid_t other = test::SpawnChild("Sleeper");
  ASSERT_GT(other, 0);
  HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, static_cast<DWORD>(other));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Wait(h, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(GetExitCodeProcess(h, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  kill(other, SIGKILL);
  EXPECT_EQ(Wait(h, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(GetExitCodeProcess(h, &code));
  EXPECT_NE(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_NE(code, 0u);
  EXPECT_EQ(test::WaitChild(other), 128 + SIGKILL);
  CloseHandle(h);

  EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 0x3FFFFFF0u), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// The process id is kept after its first ask; a forked child asks again.
TEST(Processes, CurrentProcessIdInAForkedChild) {
  ASSERT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(GetCurrentProcessId() == static_cast<DWORD>(getpid()) ? 0 : 1);
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(Processes, ChildrenAreReapedWhenTheirHandlesAreClosedEarly) {
  PROCESS_INFORMATION pi = Start(Q(kArgDump) + " exit 0");
  ASSERT_NE(pi.hProcess, nullptr);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  const std::string proc = "/proc/" + std::to_string(pi.dwProcessId);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (FileExists(proc) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(FileExists(proc)) << "left as a zombie";
}

TEST(Processes, WinExecStartsWithTheShowState) {
  const std::string out = test::TempDir("winexec") + "/args";
  std::string line = Q(kArgDump) + " dump " + Q(out) + " \"a b\"";
  EXPECT_GT(WinExec(line.c_str(), SW_HIDE), 31u);
  ASSERT_TRUE(WaitForFile(out));
  EXPECT_EQ(ReadArgs(out), (std::vector<std::string>{kArgDump, "dump", out, "a b"}));
  EXPECT_EQ(ReadInfo(out)["show"], "0");
  EXPECT_EQ(WinExec("nothere.exe", SW_SHOW), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
}

TEST(Processes, ShellExecuteOpensWithXdgOpenOrStartsPrograms) {
  test::TempProgramFolder prog;
  std::filesystem::create_directories(prog / "tools");
  std::filesystem::create_symlink(kArgDump, prog / "tools/ArgDump");
  WriteText(prog / "help.html", "<html>");
  const std::string bin = test::TempDir("bin");
  std::filesystem::create_symlink(kArgDump, bin + "/xdg-open");
  const std::string emptyBin = test::TempDir("emptybin");
  const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", bin.c_str(), 1);
  const std::string outDir = test::TempDir("shell");
  int n = 0;
  auto open = [&](const char* verb, const std::string& file, const char* params = nullptr) {
    std::string out = outDir + "/out" + std::to_string(++n);
    setenv("ZELTEST_OUT", out.c_str(), 1);
    INT_PTR r = reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, verb, file.c_str(), params, nullptr, SW_SHOWNORMAL));
    return std::make_pair(r, out);
  };

  const std::string url = "https://example.org/a b?c=1;d=$(touch " + outDir + "/pwned)";
  auto [r, out] = open("open", url);
  EXPECT_GT(r, 32);
  ASSERT_TRUE(WaitForFile(out));
  EXPECT_EQ(ReadArgs(out), (std::vector<std::string>{"xdg-open", url}));

  std::tie(r, out) = open(nullptr, "help.html");
  EXPECT_GT(r, 32);
  ASSERT_TRUE(WaitForFile(out));
  EXPECT_EQ(ReadArgs(out), (std::vector<std::string>{"xdg-open", prog / "help.html"}));

  const std::string programOut = outDir + "/program";
  std::tie(r, out) = open("open", "tools\\ArgDump.exe", ("dump " + Q(programOut) + " p \"q r\"").c_str());
  EXPECT_GT(r, 32);
  ASSERT_TRUE(WaitForFile(programOut));
  EXPECT_EQ(ReadArgs(programOut), (std::vector<std::string>{"tools\\ArgDump.exe", "dump", programOut, "p", "q r"}));
  EXPECT_EQ(ReadInfo(programOut)["show"], "1");

  EXPECT_EQ(open("open", "missing.html").first, SE_ERR_FNF);
  EXPECT_EQ(open("print", url).first, SE_ERR_NOASSOC);
  setenv("PATH", emptyBin.c_str(), 1);
  EXPECT_EQ(open("open", url).first, SE_ERR_NOASSOC);
  setenv("PATH", oldPath.c_str(), 1);
  unsetenv("ZELTEST_OUT");
  EXPECT_FALSE(FileExists(outDir + "/pwned"));
}
