// CDefaultBrowser: whether this browser is the desktop's default web browser, and making it so, through the
// freedesktop tools. The check asks `xdg-settings check default-web-browser zelora-zel.desktop`; it cannot
// tell when xdg-utils is missing or $BROWSER is set (which then decides). Making the browser the default
// writes the entry zelora-zel.desktop into the user's applications folder and runs `xdg-mime default` for
// text/html, application/xhtml+xml and the http and https schemes; it has worked only when the check then says
// yes. The tools run from an argument vector, never through a shell, for at most 5 s each; other programs'
// entries and the unrelated lines of mimeapps.list are left to xdg-mime, which keeps them.
//
// The entry's Exec line holds the program's absolute path, in double quotes and escaped by the Desktop Entry
// rules when it holds a reserved character, then %u: the address always arrives as the program's only
// argument, and no character of the path can become another argument or a field code.
#pragma once

#include <string>
#include <vector>

#include "zelora/export.h"

ZELORA_API_BEGIN

enum class DefaultBrowserState { kYes, kNo, kUnknown };

class CDefaultBrowser {
 public:
  static constexpr const char* kEntryName = "zelora-zel.desktop";
  static constexpr int kToolTimeoutMs = 5000;
  // The limit of each tool run by Check and MakeDefault: kToolTimeoutMs, unless a test on a loaded machine asks
  // for more.
  static void SetToolTimeout(int ms);

  // What the desktop's check says.
  static DefaultBrowserState Check();
  // Writes the entry for `program` (an absolute path), then makes it the default for the four types and
  // checks again; false with `why` set when any step failed.
  static bool MakeDefault(const std::string& program, std::string* why);
  // Writes (or rewrites) the entry for `program`; false with `why` set when it cannot be written.
  static bool WriteEntry(const std::string& program, std::string* why);

  // The running program's absolute path.
  static std::string ProgramPath();
  // The user's applications folder ($XDG_DATA_HOME or ~/.local/share, then "applications").
  static std::string ApplicationsFolder();
  // The entry's text for `program`; empty when the path cannot be written into an entry (not absolute, not
  // valid UTF-8, or holding a control character other than tab or line break).
  static std::string EntryText(const std::string& program);
  // `program` as the Exec line's first word (quoted and escaped when needed), before the line's own string
  // escapes.
  static std::string ExecWord(const std::string& program);

  // Runs `argv` (the first word looked up on PATH) without a shell, with at most `timeoutMs`; answers its exit
  // status, or -1 when it could not start, was killed or took too long (it is then killed). Its standard output
  // and error are collected into `out` and `err` (either may be null).
  static int RunTool(const std::vector<std::string>& argv, int timeoutMs, std::string* out, std::string* err);
};

ZELORA_API_END
