// zeleditor: a stand-in for a plain text editor. Its frame has the editor class "Notepad", a menu bar with
// shortcuts, a checked item, a grey item, items that open dialogs ("..."), a sub-menu, and an "Edit" child
// that holds the text; Edit > Find... opens a "Find" dialog ("#32770") with its own "Edit".
// The edit raises value changes as it is typed into (WM_CHAR) and answers EM_GETSEL.
//   zeleditor [--dump]   (--dump prints the frame's tree, read in this process, and ends)
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "AccDump.h"
#include "com/ptr.h"
#include "win/menus.h"

namespace {

constexpr UINT kFind = 101, kWordWrap = 102, kUndo = 103, kExit = 104;
HWND gFrame = nullptr;

struct EditState {
  DWORD selStart = 0, selEnd = 0;
};

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  static std::map<HWND, EditState>* states = new std::map<HWND, EditState>;
  EditState& s = (*states)[hwnd];
  switch (msg) {
    case WM_CHAR: {
      char16_t text[4096] = {};
      int n = GetWindowTextW(hwnd, text, 4095);
      if (n < 4094) {
        text[n] = static_cast<char16_t>(wParam);
        text[n + 1] = 0;
        SetWindowTextW(hwnd, text);
        s.selStart = s.selEnd = static_cast<DWORD>(n + 1);
        NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF);
      }
      return 0;
    }
    case EM_GETSEL:
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = s.selStart;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = s.selEnd;
      return static_cast<LRESULT>(s.selStart | (s.selEnd << 16));
    case EM_SETSEL:
      s.selStart = static_cast<DWORD>(wParam);
      s.selEnd = static_cast<DWORD>(lParam);
      return 0;
    case WM_DESTROY:
      states->erase(hwnd);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND MakeEdit(HWND parent, const char16_t* text, int y) {
  return CreateWindowExW(0, u"Edit", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 4, y, 300, 24, parent, nullptr,
                         nullptr, nullptr);
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kFind) {
        HWND find = CreateWindowExW(0, u"#32770", u"Find", WS_POPUP | WS_CAPTION | WS_SYSMENU, 50, 50, 320, 120, hwnd,
                                    nullptr, nullptr, nullptr);
        CreateWindowExW(0, u"Static", u"Find what:", WS_CHILD | WS_VISIBLE, 4, 4, 80, 20, find, nullptr, nullptr,
                        nullptr);
        HWND what = MakeEdit(find, u"", 28);
        NotifyWinEvent(EVENT_SYSTEM_DIALOGSTART, find, OBJID_WINDOW, CHILDID_SELF);
        ShowWindow(find, SW_SHOW);
        SetFocus(what);
      } else if (LOWORD(wParam) == kExit) {
        PostQuitMessage(0);
      }
      return 0;
    case WM_CLOSE:
      if (hwnd == gFrame) PostQuitMessage(0);
      DestroyWindow(hwnd);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HMENU BuildMenu() {
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, 1, u"&New\tCtrl+N");
  AppendMenuW(file, MF_STRING, 2, u"&Open...\tCtrl+O");
  AppendMenuW(file, MF_STRING, 3, u"Save &As...");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, kExit, u"E&xit");
  HMENU zoom = CreatePopupMenu();
  AppendMenuW(zoom, MF_STRING, 5, u"Zoom &In\tCtrl+Plus");
  AppendMenuW(zoom, MF_STRING, 6, u"Zoom &Out\tCtrl+Minus");
  HMENU edit = CreatePopupMenu();
  AppendMenuW(edit, MF_STRING | MF_GRAYED, kUndo, u"&Undo\tCtrl+Z");
  AppendMenuW(edit, MF_STRING, kFind, u"&Find...\tCtrl+F");
  AppendMenuW(edit, MF_STRING | MF_CHECKED, kWordWrap, u"&Word Wrap");
  AppendMenuW(edit, MF_POPUP, reinterpret_cast<UINT_PTR>(zoom), u"&Zoom");
  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), u"&Edit");
  return bar;
}

}  // namespace

int main(int argc, char** argv) {
  const bool dump = argc > 1 && !std::strcmp(argv[1], "--dump");
  const std::pair<const char16_t*, WNDPROC> classes[] = {
      {u"Notepad", FrameProc}, {u"#32770", FrameProc}, {u"Static", DefWindowProcW}, {u"Edit", EditProc}};
  for (auto [cls, proc] : classes) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = cls;
    RegisterClassW(&wc);
  }
  // The frame takes the title readers look for once its menu and edit are there.
  gFrame = CreateWindowExW(0, u"Notepad", u"Starting", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr,
                           nullptr, nullptr, nullptr);
  SetMenu(gFrame, BuildMenu());
  HWND edit = CreateWindowExW(0, u"Edit", u"Hello", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0, 600, 400,
                              gFrame, nullptr, nullptr, nullptr);
  SetWindowTextW(gFrame, u"notes.txt - Editor");
  ShowWindow(gFrame, SW_SHOW);
  SetFocus(edit);
  if (dump) {
    zelora::com::ComPtr<IAccessible> root;
    AccessibleObjectFromWindow(gFrame, static_cast<DWORD>(OBJID_WINDOW), IID_IAccessible,
                               reinterpret_cast<void**>(root.Out()));
    for (const std::string& line : zelora::desktop::DumpTree(root)) std::printf("%s\n", line.c_str());
    return 0;
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
