// A program for the process tests. It reports what it was started with, or exits as told:
//   ArgDump dump <file> [args...]  writes every argv entry, each ended by a NUL, to <file>, and
//                                  <file>.info with the show state, working directory and ZELTEST_X
//   ArgDump exit <code>            exits with <code>
//   ArgDump wait                   waits to be killed (gives up after two minutes)
//   ArgDump echo <text>            writes <text> to standard output
// Started as "xdg-open" it dumps its arguments to $ZELTEST_OUT.
// Each report is written to a temporary name and renamed, so a reader never sees it half written.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "win/process.h"

namespace {

bool WriteFile(const std::string& path, const std::string& data) {
  std::string temp = path + ".part";
  FILE* f = fopen(temp.c_str(), "wb");
  if (!f) return false;
  fwrite(data.data(), 1, data.size(), f);
  fclose(f);
  return rename(temp.c_str(), path.c_str()) == 0;
}

int Dump(int argc, char** argv, const std::string& file) {
  std::string args;
  for (int i = 0; i < argc; ++i) {
    args += argv[i];
    args += '\0';
  }
  STARTUPINFOA si;
  GetStartupInfoA(&si);
  char cwd[4096] = {};
  if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
  const char* x = getenv("ZELTEST_X");
  std::string info = "show=" + ((si.dwFlags & STARTF_USESHOWWINDOW) ? std::to_string(si.wShowWindow) : std::string("none")) +
                     "\ncwd=" + cwd + "\nx=" + (x ? x : "") + "\n";
  if (!WriteFile(file + ".info", info)) return 2;
  return WriteFile(file, args) ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* base = strrchr(argv[0], '/');
  base = base ? base + 1 : argv[0];
  if (strcmp(base, "xdg-open") == 0) return getenv("ZELTEST_OUT") ? Dump(argc, argv, getenv("ZELTEST_OUT")) : 2;
  if (argc < 2) return 2;
  std::string mode = argv[1];
  if (mode == "dump" && argc >= 3) return Dump(argc, argv, argv[2]);
  if (mode == "exit" && argc >= 3) return atoi(argv[2]);
  if (mode == "echo" && argc >= 3) {
    fputs(argv[2], stdout);
    return 0;
  }
  if (mode == "wait") {
    for (int i = 0; i < 1200; ++i) usleep(100000);
    return 3;
  }
  return 2;
}
