#include "browser/shell/system/DefaultBrowser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>

#include "win/userfolders.h"

extern char** environ;

namespace {

int g_toolTimeoutMs = CDefaultBrowser::kToolTimeoutMs;

constexpr const char* kBrowserTypes[] = {"text/html", "application/xhtml+xml", "x-scheme-handler/http",
                                         "x-scheme-handler/https"};

bool IsValidUtf8Path(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t extra = 0;
    if (c < 0x80) extra = 0;
    else if ((c & 0xE0) == 0xC0 && c >= 0xC2) extra = 1;
    else if ((c & 0xF0) == 0xE0) extra = 2;
    else if ((c & 0xF8) == 0xF0 && c <= 0xF4) extra = 3;
    else return false;
    if (extra > 0 && i + extra >= s.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

// Creates `path` and its missing parents.
bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

void CDefaultBrowser::SetToolTimeout(int ms) { g_toolTimeoutMs = ms > 0 ? ms : kToolTimeoutMs; }

std::string CDefaultBrowser::ProgramPath() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<size_t>(n));
}

std::string CDefaultBrowser::ApplicationsFolder() {
  return zelora::userfolders::Data() + "/applications";
}

std::string CDefaultBrowser::ExecWord(const std::string& program) {
  static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string word;
  const bool quoted = program.find_first_of(kReserved) != std::string::npos;
  if (quoted) word += '"';
  for (char c : program) {
    if (c == '%') {
      word += "%%";  // a literal percent, never a field code
      continue;
    }
    if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) word += '\\';
    word += c;
  }
  if (quoted) word += '"';
  return word;
}

std::string CDefaultBrowser::EntryText(const std::string& program) {
  if (program.empty() || program[0] != '/' || !IsValidUtf8Path(program)) return {};
  for (char c : program) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t' && c != '\n') || u == 0x7F) return {};
  }
  // The value's own escapes come last: the desktop reads them first, then the quoting.
  std::string exec;
  for (char c : ExecWord(program)) {
    switch (c) {
      case '\\': exec += "\\\\"; break;
      case '\n': exec += "\\n"; break;
      case '\t': exec += "\\t"; break;
      default: exec += c;
    }
  }
  std::string types;
  for (const char* type : kBrowserTypes) types += std::string(type) + ";";
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Zelora\n"
         "GenericName=Web Browser\n"
         "Comment=Self-voicing web browser\n"
         "Exec=" + exec + " %u\n"
         "Icon=web-browser\n"
         "Terminal=false\n"
         "Categories=Network;WebBrowser;Accessibility;\n"
         "MimeType=" + types + "\n";
}

bool CDefaultBrowser::WriteEntry(const std::string& program, std::string* why) {
  const std::string text = EntryText(program);
  if (text.empty()) {
    if (why) *why = "The program's path cannot be written into a desktop entry: " + program;
    return false;
  }
  const std::string folder = ApplicationsFolder();
  if (!MakeFolders(folder)) {
    if (why) *why = "The applications folder cannot be made: " + (folder.empty() ? std::string("(no home folder)") : folder);
    return false;
  }
  const std::string path = folder + "/" + kEntryName;
  const std::string temp = path + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      std::remove(temp.c_str());
      if (why) *why = "The desktop entry cannot be written: " + path;
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    if (why) *why = "The desktop entry cannot be written: " + path;
    return false;
  }
  return true;
}

int CDefaultBrowser::RunTool(const std::vector<std::string>& argv, int timeoutMs, std::string* out, std::string* err) {
  if (argv.empty()) return -1;
  int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
  if (pipe2(outPipe, O_CLOEXEC) != 0) return -1;
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    CloseFd(outPipe[0]);
    CloseFd(outPipe[1]);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int started = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  CloseFd(outPipe[1]);
  CloseFd(errPipe[1]);
  if (started != 0) {
    CloseFd(outPipe[0]);
    CloseFd(errPipe[0]);
    return -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool timedOut = false;
  int fds[2] = {outPipe[0], errPipe[0]};
  std::string* sinks[2] = {out, err};
  while (fds[0] >= 0 || fds[1] >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd p[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
    const int ready = poll(p, 2, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) break;
    for (int k = 0; k < 2; ++k) {
      if (fds[k] < 0 || !(p[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      const ssize_t n = read(fds[k], buf, sizeof buf);
      if (n > 0) {
        if (sinks[k] && sinks[k]->size() < 65536) sinks[k]->append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        CloseFd(fds[k]);
      }
    }
  }
  CloseFd(fds[0]);
  CloseFd(fds[1]);
  int status = 0;
  if (!timedOut) {
    // The pipes closed; the tool ends soon, but is held to the same limit.
    for (;;) {
      const pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == pid) break;
      if (done < 0 && errno != EINTR) return -1;
      if (std::chrono::steady_clock::now() >= deadline) {
        timedOut = true;
        break;
      }
      usleep(10000);
    }
  }
  if (timedOut) {
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

DefaultBrowserState CDefaultBrowser::Check() {
  const char* browser = std::getenv("BROWSER");
  if (browser && browser[0]) return DefaultBrowserState::kUnknown;
  std::string out;
  if (RunTool({"xdg-settings", "check", "default-web-browser", kEntryName}, g_toolTimeoutMs, &out, nullptr) != 0)
    return DefaultBrowserState::kUnknown;
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  if (out == "yes") return DefaultBrowserState::kYes;
  if (out == "no") return DefaultBrowserState::kNo;
  return DefaultBrowserState::kUnknown;
}

bool CDefaultBrowser::MakeDefault(const std::string& program, std::string* why) {
  const char* browser = std::getenv("BROWSER");
  if (browser && browser[0]) {
    if (why) *why = "The BROWSER environment variable chooses the browser; it cannot be changed from here.";
    return false;
  }
  if (!WriteEntry(program, why)) return false;
  std::vector<std::string> argv = {"xdg-mime", "default", kEntryName};
  for (const char* type : kBrowserTypes) argv.push_back(type);
  std::string err;
  const int status = RunTool(argv, g_toolTimeoutMs, nullptr, &err);
  if (status != 0) {
    while (!err.empty() && err.back() == '\n') err.pop_back();
    if (why) *why = status < 0 ? "xdg-mime could not be run, or took too long (is xdg-utils installed?)." : err;
    if (why && why->empty()) *why = "xdg-mime failed.";
    return false;
  }
  const DefaultBrowserState state = Check();
  if (state == DefaultBrowserState::kYes) return true;
  if (why) {
    *why = state == DefaultBrowserState::kNo ? "The desktop still names another default browser."
                                             : "The desktop cannot tell which browser is the default.";
  }
  return false;
}
