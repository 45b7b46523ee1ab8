// The reading program's command words. They are whole arguments after the program path (a folder or a
// browser argument that merely contains "stop" does not count): "run" followed by the browser's command
// line, "stop" and "toggle". A "stop" after "run" belongs to the browser's command line.
#pragma once

#include <string>
#include <vector>

struct TovCommand {
  std::vector<std::string> args;  // the arguments after the program path
  int run = -1;                   // index of "run" when an argument follows it
  int stop = -1;                  // index of "stop" unless it stands after "run"
  bool anyStop = false;           // "stop" anywhere, the browser's arguments included
  bool anyToggle = false;         // "toggle" anywhere

  bool HasRun() const { return run >= 0; }
  // The browser's command line: the arguments after "run" (empty without it).
  std::vector<std::string> BrowserArgs() const;
};

TovCommand ParseTovCommand(const std::vector<std::string>& args);

// Starts the browser from its command line without a shell: the first argument is the program, started only
// when its file is named zel or zel.exe (any case); the rest go to it as they are. Its working folder is the
// program's folder (none for a bare name). False when nothing was started.
bool LaunchBrowser(const std::vector<std::string>& browserArgs);
// The program path and working folder LaunchBrowser would use; false when it would start nothing.
bool BrowserStart(const std::vector<std::string>& browserArgs, std::string* program, std::string* folder);
