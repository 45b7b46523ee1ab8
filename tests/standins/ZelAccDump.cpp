// zelaccdump: prints the accessibility tree of a window of the station, one line per object (see AccDump.h).
//   zelaccdump --title "Test Settings" [--class NAME] [--depth N]
// Exit codes: 0 printed, 1 no such window, 2 bad arguments, 3 the window's object could not be had.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AccDump.h"
#include "com/ptr.h"
#include "win/text.h"

int main(int argc, char** argv) {
  std::string title, cls;
  bool haveTitle = false, haveClass = false;
  int depth = 35;
  for (int i = 1; i < argc; ++i) {
    const bool more = i + 1 < argc;
    if (!std::strcmp(argv[i], "--title") && more) {
      title = argv[++i];
      haveTitle = true;
    } else if (!std::strcmp(argv[i], "--class") && more) {
      cls = argv[++i];
      haveClass = true;
    } else if (!std::strcmp(argv[i], "--depth") && more) {
      depth = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: zelaccdump --title TITLE [--class CLASS] [--depth N]\n");
      return 2;
    }
  }
  if (!haveTitle && !haveClass) {
    std::fprintf(stderr, "zelaccdump: name a window with --title or --class\n");
    return 2;
  }
  const std::u16string wideTitle = zelora::win::Utf8ToWide(title);
  const std::u16string wideClass = zelora::win::Utf8ToWide(cls);
  HWND hwnd = FindWindowW(haveClass ? wideClass.c_str() : nullptr, haveTitle ? wideTitle.c_str() : nullptr);
  if (!hwnd) {
    std::fprintf(stderr, "zelaccdump: no such window\n");
    return 1;
  }
  zelora::com::ComPtr<IAccessible> root;
  if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_WINDOW), IID_IAccessible,
                                        reinterpret_cast<void**>(root.Out()))) ||
      !root) {
    std::fprintf(stderr, "zelaccdump: the window gives no object\n");
    return 3;
  }
  for (const std::string& line : zelora::desktop::DumpTree(root, depth)) std::printf("%s\n", line.c_str());
  return 0;
}
