// Processes: starting programs without a shell, their handles and exit codes, "is this process alive",
// opening documents and addresses with their default program, and the platform's command-line rules.
//
// Where Linux differs, this layer decides:
// - No shell, ever. CreateProcess and WinExec split the command line with the platform's rule (below) into
//   an argument vector and start the program with posix_spawn. Characters a shell would act on (; | & $( ) `
//   < > * ...) reach the program untouched, inside the argument they were written in.
// - The program. With an application name, that is the program and the command line is the whole argument
//   vector (its first token is argv[0], as the platform passes it). Without one, the first token of the
//   command line is the program; an unquoted name ends at the first blank (the platform's retry of longer
//   and longer blank-separated prefixes is not done: it can start the wrong program). The program name goes
//   through the program-name mapping (files.h): '\' becomes '/', ".exe" is dropped, so "tov\\tov.exe" is
//   <program folder>/tov/tov. A name with a folder is taken relative to the program folder (or as given when
//   absolute); a bare name is looked up in the program folder, then the folder of the executable, then PATH.
//   Names match case-insensitively where the exact file does not exist. The rest of the command line is
//   passed as written.
// - The command-line rule (the platform's C run-time rule, as its programs parse their own command lines):
//   arguments are separated by blanks and tabs; "..." groups blanks into an argument; inside quotes, ""
//   is a literal quote; 2n backslashes before a quote give n backslashes and the quote opens or closes a
//   group; 2n+1 backslashes before a quote give n backslashes and a literal quote; other backslashes are
//   literal. The program name (argv[0]) is read on its own terms: quotes group, backslashes are literal.
// - Hidden start and other show states: STARTUPINFO with STARTF_USESHOWWINDOW tells the child its
//   wShowWindow value in the environment variable ZELORA_SHOW_WINDOW (decimal), which GetStartupInfo (and
//   the window layer) read. A child started without STARTF_USESHOWWINDOW does not inherit the variable.
// - The environment block of CreateProcess is ANSI ("NAME=value\0...\0\0"), or UTF-16 with
//   CREATE_UNICODE_ENVIRONMENT; without one the child gets the current environment. The working directory
//   goes through the path mapping; without one the child starts in the layer's current directory.
// - STARTF_USESTDHANDLES accepts file handles from CreateFile for the child's standard input, output and
//   error; other handles are not inherited (bInheritHandles is ignored). CREATE_SUSPENDED is not supported
//   (ERROR_NOT_SUPPORTED); other creation flags (consoles, priorities) are accepted and ignored.
// - Handles. The process handle and the thread handle of PROCESS_INFORMATION are kernel objects that are
//   signalled when the process has ended; the thread id is the process id (the main thread's id on Linux).
//   Waiting uses a pidfd, so it is exact and costs nothing while the process runs. Every child is reaped by
//   a watcher thread as soon as it ends, handles open or not, so none is left a zombie; the watcher records
//   the exit code and calls NotifySignal.
// - Exit codes: a child's own code; a child killed by signal N reads as 128 + N, or as the code given to
//   TerminateProcess when that killed it. OpenProcess of a process that is not a child of this process gives
//   a handle that tells whether the process is alive (a pidfd); its exit code cannot be known here and reads
//   as 1 once it has ended (never as success). GetCurrentProcess() ((HANDLE)-1) is accepted as this process.
// - ExitProcess sends DLL_PROCESS_DETACH to the libraries still attached (module.h), then exits through the
//   C library's exit, so buffered C streams are written out.
// - ShellExecute with "open" (or no verb) or "explore": a program (a name ending in ".exe", or an
//   executable file without an extension) is started as by CreateProcess with the parameters as its command
//   line; anything else, an address with a scheme ("https:", "mailto:") or a file or folder through the path
//   mapping, is handed to xdg-open as one argument. xdg-open is found in PATH; without it the result is
//   SE_ERR_NOASSOC (31), as the platform answers for a document with no program. Other verbs give
//   SE_ERR_NOASSOC too. Success is a value above 32.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/sync.h"  // STILL_ACTIVE, CREATE_SUSPENDED
#include "win/types.h"
#include "win/user.h"  // SW_* (STARTUPINFO, WinExec, ShellExecute)
#include "zelora/export.h"

ZELORA_API_BEGIN

#define DEBUG_PROCESS 0x00000001
#define DETACHED_PROCESS 0x00000008
#define CREATE_NEW_CONSOLE 0x00000010
#define NORMAL_PRIORITY_CLASS 0x00000020
#define IDLE_PRIORITY_CLASS 0x00000040
#define HIGH_PRIORITY_CLASS 0x00000080
#define CREATE_NEW_PROCESS_GROUP 0x00000200
#define CREATE_UNICODE_ENVIRONMENT 0x00000400
#define CREATE_NO_WINDOW 0x08000000

#define STARTF_USESHOWWINDOW 0x00000001
#define STARTF_USESTDHANDLES 0x00000100

#define PROCESS_TERMINATE 0x0001
#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
#define PROCESS_ALL_ACCESS 0x001FFFFF

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

typedef struct _STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA;

typedef struct _STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
} STARTUPINFOW, *LPSTARTUPINFOW;

typedef STARTUPINFOA STARTUPINFO;
typedef LPSTARTUPINFOA LPSTARTUPINFO;

typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

namespace zelora::win {

// The command-line rule above: text to argument vector, and one argument to its quoted form (so that
// SplitCommandLine of the joined quoted arguments gives them back). UTF-8 text is split as it stands: the
// characters of the rule are ASCII and never part of a multibyte sequence.
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);
std::vector<std::string> SplitCommandLine(std::string_view commandLineUtf8);
std::u16string QuoteCommandLineArgument(std::u16string_view argument);
std::string QuoteCommandLineArgument(std::string_view argumentUtf8);

}  // namespace zelora::win

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation);
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation);
// Returns a value above 31 on success, else 0, ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND or ERROR_BAD_FORMAT.
UINT WinExec(LPCSTR commandLine, UINT showCommand);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
BOOL TerminateProcess(HANDLE process, UINT exitCode);
DWORD GetCurrentProcessId();
// A handle of any running process (null with ERROR_INVALID_PARAMETER when there is none with that id).
HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);
[[noreturn]] void ExitProcess(UINT exitCode);
void GetStartupInfoA(LPSTARTUPINFOA startupInfo);
void GetStartupInfoW(LPSTARTUPINFOW startupInfo);
HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT showCommand);
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT showCommand);

inline BOOL CreateProcess(LPCSTR a, LPSTR c, LPSECURITY_ATTRIBUTES pa, LPSECURITY_ATTRIBUTES ta, BOOL i, DWORD f,
                          LPVOID e, LPCSTR d, LPSTARTUPINFOA s, LPPROCESS_INFORMATION p) {
  return CreateProcessA(a, c, pa, ta, i, f, e, d, s, p);
}
inline BOOL CreateProcess(LPCWSTR a, LPWSTR c, LPSECURITY_ATTRIBUTES pa, LPSECURITY_ATTRIBUTES ta, BOOL i, DWORD f,
                          LPVOID e, LPCWSTR d, LPSTARTUPINFOW s, LPPROCESS_INFORMATION p) {
  return CreateProcessW(a, c, pa, ta, i, f, e, d, s, p);
}
inline void GetStartupInfo(LPSTARTUPINFOA s) { GetStartupInfoA(s); }
inline void GetStartupInfo(LPSTARTUPINFOW s) { GetStartupInfoW(s); }
inline HINSTANCE ShellExecute(HWND o, LPCSTR op, LPCSTR f, LPCSTR p, LPCSTR d, INT s) {
  return ShellExecuteA(o, op, f, p, d, s);
}
template <class = void>
HINSTANCE ShellExecute(HWND o, LPCWSTR op, LPCWSTR f, LPCWSTR p, LPCWSTR d, INT s) {
  return ShellExecuteW(o, op, f, p, d, s);
}

ZELORA_API_END
