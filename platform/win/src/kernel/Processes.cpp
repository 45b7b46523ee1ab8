// CreateProcess, WinExec, process handles and exit codes, OpenProcess, ExitProcess, GetStartupInfo.
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

#include "FileObject.h"
#include "FileSupport.h"
#include "ProcessSupport.h"
#include "win/module.h"
#include "win/peers.h"
#include "win/process.h"

using namespace zelora::win;

namespace {

const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

// This process's id, asked of the system once (each ask is a system call, and the window layer asks on every
// window look-up) and again in a forked child.
std::atomic<pid_t> gOwnProcessId{0};
void RefreshOwnProcessId() { gOwnProcessId.store(getpid(), std::memory_order_relaxed); }

// Reads an environment block: NAME=value entries, each NUL-terminated, the block ended by a second NUL.
template <class C>
std::vector<std::string> EnvironmentBlock(const C* block) {
  std::vector<std::string> out;
  for (const C* p = block; *p; p += filekit::Length(p) + 1) out.push_back(filekit::ToUtf8(p));
  return out;
}

template <class StartupInfo>
bool CreateProcessRecord(const std::u16string* application, const std::u16string* commandLine, DWORD flags,
            std::optional<std::vector<std::string>> environment, const std::string* directory,
            const StartupInfo* startup, LPPROCESS_INFORMATION info) {
  if (info) *info = PROCESS_INFORMATION{};
  if (flags & CREATE_SUSPENDED) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  std::vector<std::u16string> args = commandLine ? SplitCommandLine(*commandLine) : std::vector<std::u16string>{};
  if (!application && args.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const std::u16string& programName = application ? *application : args.front();
  if (args.empty()) args.push_back(programName);

  LaunchRequest request;
  request.program = FindProgram(WideToUtf8(programName));
  if (request.program.empty()) return false;
  for (const auto& a : args) request.argv.push_back(WideToUtf8(a));
  request.environment = std::move(environment);
  if (directory) {
    if (directory->empty()) {
      SetLastError(ERROR_DIRECTORY);
      return false;
    }
    request.directory = MapPath(*directory, PathUse::kRead);
    if (!filekit::IsDirectory(request.directory)) {
      SetLastError(ERROR_DIRECTORY);
      return false;
    }
  }
  if (startup) {
    if (startup->dwFlags & STARTF_USESHOWWINDOW) request.showWindow = startup->wShowWindow;
    if (startup->dwFlags & STARTF_USESTDHANDLES) {
      HANDLE handles[3] = {startup->hStdInput, startup->hStdOutput, startup->hStdError};
      for (int i = 0; i < 3; ++i)
        if (auto f = LookupHandleAs<FileObject>(handles[i])) request.stdio[i] = f->fd();
    }
  }
  pid_t pid = -1;
  if (!Launch(request, pid)) return false;
  auto state = AdoptChild(pid);
  if (info) {
    info->hProcess = InsertHandle(std::make_shared<ProcessObject>(state, false));
    info->hThread = InsertHandle(std::make_shared<ProcessObject>(state, true));
    info->dwProcessId = static_cast<DWORD>(pid);
    info->dwThreadId = static_cast<DWORD>(pid);
  }
  SetLastError(ERROR_SUCCESS);
  return true;
}

std::shared_ptr<ProcessState> StateOf(HANDLE process) {
  if (process == kCurrentProcess) return std::make_shared<ProcessState>(getpid(), PidfdOpen(getpid()), false);
  auto object = LookupHandleAs<ProcessObject>(process);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return object->state();
}

template <class StartupInfo>
void StartupInfoFromEnvironment(StartupInfo* info) {
  if (!info) return;
  memset(info, 0, sizeof *info);
  info->cb = sizeof *info;
  const char* show = getenv("ZELORA_SHOW_WINDOW");
  if (show && *show >= '0' && *show <= '9') {
    info->dwFlags = STARTF_USESHOWWINDOW;
    info->wShowWindow = static_cast<WORD>(atoi(show));
  }
}

}  // namespace

namespace {

std::u16string WideArg(const char* s) { return AnsiToWide(s); }
std::u16string WideArg(const char16_t* s) { return std::u16string(s); }

// CreateProcessA and CreateProcessW: the names as UTF-16 (null stays null), the environment block in the
// form its flag says, the folder as UTF-8.
template <class C, class StartupInfo>
BOOL CreateFromText(const C* applicationName, const C* commandLine, DWORD creationFlags, LPVOID environment,
                    const C* currentDirectory, const StartupInfo* startupInfo,
                    LPPROCESS_INFORMATION processInformation) {
  std::u16string app = applicationName ? WideArg(applicationName) : std::u16string();
  std::u16string cmd = commandLine ? WideArg(commandLine) : std::u16string();
  std::optional<std::vector<std::string>> env;
  if (environment)
    env = (creationFlags & CREATE_UNICODE_ENVIRONMENT) ? EnvironmentBlock(static_cast<const char16_t*>(environment))
                                                       : EnvironmentBlock(static_cast<const char*>(environment));
  std::string dir = filekit::ToUtf8(currentDirectory);
  return CreateProcessRecord(applicationName ? &app : nullptr, commandLine ? &cmd : nullptr, creationFlags, std::move(env),
                currentDirectory ? &dir : nullptr, startupInfo, processInformation)
             ? TRUE
             : FALSE;
}

}  // namespace

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                    DWORD creationFlags, LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation) {
  return CreateFromText(applicationName, commandLine, creationFlags, environment, currentDirectory, startupInfo,
                        processInformation);
}

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                    DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation) {
  return CreateFromText(applicationName, commandLine, creationFlags, environment, currentDirectory, startupInfo,
                        processInformation);
}

UINT WinExec(LPCSTR commandLine, UINT showCommand) {
  if (!commandLine) return 0;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = static_cast<WORD>(showCommand);
  std::u16string cmd = AnsiToWide(commandLine);
  PROCESS_INFORMATION pi;
  if (!CreateProcessRecord<STARTUPINFOA>(nullptr, &cmd, 0, std::nullopt, nullptr, &si, &pi)) {
    DWORD e = GetLastError();
    if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return e;
    if (e == ERROR_BAD_EXE_FORMAT) return ERROR_BAD_FORMAT;
    return 0;
  }
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return 33;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  if (!exitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (process == kCurrentProcess) {
    *exitCode = STILL_ACTIVE;
    return TRUE;
  }
  auto state = StateOf(process);
  if (!state) return FALSE;
  *exitCode = state->ExitCode();
  return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
  auto state = StateOf(process);
  if (!state) return FALSE;
  if (state->self()) _exit(static_cast<int>(exitCode));
  if (!state->Terminate(exitCode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

DWORD GetCurrentProcessId() {
  pid_t pid = gOwnProcessId.load(std::memory_order_relaxed);
  if (pid == 0) {
    static const int registered = pthread_atfork(nullptr, nullptr, RefreshOwnProcessId);
    (void)registered;
    pid = getpid();
    gOwnProcessId.store(pid, std::memory_order_relaxed);
  }
  return static_cast<DWORD>(pid);
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
  const pid_t pid = static_cast<pid_t>(processId);
  if (pid <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::shared_ptr<ProcessState> state = FindChild(pid);
  if (!state) {
    int fd = PidfdOpen(pid);
    if (fd < 0) {
      SetLastError(errno == ESRCH ? ERROR_INVALID_PARAMETER : filekit::ErrorFromErrno(errno));
      return nullptr;
    }
    state = std::make_shared<ProcessState>(pid, fd, false);
  }
  return InsertHandle(std::make_shared<ProcessObject>(state, false));
}

BOOL QueryFullProcessImageNameW(HANDLE process, DWORD, LPWSTR exeName, LPDWORD size) {
  if (!exeName || !size || *size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto state = StateOf(process);
  if (!state) return FALSE;
  // Only a process of this user: the link of another user's process cannot be read.
  const std::string link = "/proc/" + std::to_string(state->pid()) + "/exe";
  char target[4096];
  ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0) {
    SetLastError(errno == ENOENT || errno == ESRCH ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::u16string path = Utf8ToWide(std::string_view(target, static_cast<std::size_t>(n)));
  if (path.size() + 1 > *size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::char_traits<char16_t>::copy(exeName, path.c_str(), path.size() + 1);
  *size = static_cast<DWORD>(path.size());
  return TRUE;
}

void ExitProcess(UINT exitCode) {
  DetachModulesAtExit();
  exit(static_cast<int>(exitCode));
}

void GetStartupInfoA(LPSTARTUPINFOA startupInfo) { StartupInfoFromEnvironment(startupInfo); }
void GetStartupInfoW(LPSTARTUPINFOW startupInfo) { StartupInfoFromEnvironment(startupInfo); }
