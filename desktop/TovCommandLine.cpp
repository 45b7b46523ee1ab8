#include "TovCommandLine.h"

#include <algorithm>
#include <cctype>

#include "win/handles.h"
#include "win/process.h"
#include "win/text.h"

std::vector<std::string> TovCommand::BrowserArgs() const {
  if (run < 0) return {};
  return std::vector<std::string>(args.begin() + run + 1, args.end());
}

TovCommand ParseTovCommand(const std::vector<std::string>& args) {
  TovCommand command;
  command.args = args;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "run" && i + 1 < args.size() && command.run < 0) command.run = static_cast<int>(i);
    if (a == "stop") {
      command.anyStop = true;
      if (command.stop < 0) command.stop = static_cast<int>(i);
    }
    if (a == "toggle") command.anyToggle = true;
  }
  if (command.run >= 0 && command.stop > command.run) command.stop = -1;
  return command;
}

bool BrowserStart(const std::vector<std::string>& browserArgs, std::string* program, std::string* folder) {
  if (browserArgs.empty()) return false;
  const std::string& path = browserArgs[0];
  const std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  if (name != "ZEL" && name != "ZEL.EXE") return false;
  *program = path;
  // The folder keeps its case; a bare name has none.
  *folder = slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
  return true;
}

bool LaunchBrowser(const std::vector<std::string>& browserArgs) {
  std::string program, folder;
  if (!BrowserStart(browserArgs, &program, &folder)) return false;
  std::string line;
  for (const std::string& a : browserArgs) {
    if (!line.empty()) line += ' ';
    line += zelora::win::QuoteCommandLineArgument(a);
  }
  std::u16string wideProgram = zelora::win::Utf8ToWide(program);
  std::u16string wideLine = zelora::win::Utf8ToWide(line);
  std::u16string wideFolder = zelora::win::Utf8ToWide(folder);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(wideProgram.c_str(), wideLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : wideFolder.c_str(), &startup, &info))
    return false;
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  return true;
}
