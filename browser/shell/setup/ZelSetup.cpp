// zelsetup [program]: the browser's part of the set-up. Records the browser control it brings as the installed
// one, and writes the desktop entry zelora-zel.desktop for the browser program (by default zel beside this
// program) into the user's applications folder, so that the desktop knows the browser; it makes the browser
// nobody's default (the browser offers that itself).
#include <cstdio>
#include <string>

#include "browser/shell/system/DefaultBrowser.h"
#include "html/browser.h"

int main(int argc, char** argv) {
  std::string program;
  if (argc > 1) {
    program = argv[1];
  } else {
    program = CDefaultBrowser::ProgramPath();
    const size_t slash = program.rfind('/');
    program = (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + "zel";
  }
  if (!zelora::html::RegisterBrowserControl()) {
    std::fprintf(stderr, "zelsetup: the browser control could not be recorded in the registry\n");
    return 1;
  }
  std::string why;
  if (!CDefaultBrowser::WriteEntry(program, &why)) {
    std::fprintf(stderr, "zelsetup: %s\n", why.c_str());
    return 1;
  }
  std::printf("%s/%s\n", CDefaultBrowser::ApplicationsFolder().c_str(), CDefaultBrowser::kEntryName);
  return 0;
}
