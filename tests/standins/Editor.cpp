// zeleditor: a stand-in for a plain text editor. Its frame has the editor class "Notepad", a menu bar with
// shortcuts, a checked item, a grey item, items that open dialogs ("..."), a sub-menu, and an "Edit" child
// that holds the text; Edit > Find... opens a "Find" dialog ("#32770") with its own "Edit".
// The edit types at the caret (Backspace, Ctrl+A and the clipboard keys too), raises value changes as it is typed
// into (WM_CHAR) and answers EM_GETSEL.
// F2 opens a message box (a question with Yes and No, Yes focused). F3 opens "Notes", a window whose "RichEdit20W"
// holds two paragraphs; as a rich edit's, its positions count a paragraph break (CR LF) as one character.
// Its menus work from the keyboard: F10 (or Alt pressed alone) enters the menu bar, Left and Right move along
// it, Down or Enter opens an item's pop-up menu (a "#32768" window whose object is that menu), Up and Down
// move in it, Enter runs an item or opens its sub-menu, Escape closes one level. Each step raises the events
// a menu raises: menu start and end on the bar, pop-up start and end on the pop-up window, and focus on the
// item reached (the bar's OBJID_MENU or the pop-up's OBJID_CLIENT, child id = the item's position + 1).
//   zeleditor [--dump]   (--dump prints the frame's tree, read in this process, and ends)
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include <vector>

#include "AccDump.h"
#include "FixtureNode.h"
#include "com/ptr.h"
#include "win/clipboard.h"
#include "win/controls.h"
#include "win/keys.h"
#include "win/memory.h"
#include "win/menus.h"

namespace {

constexpr UINT kFind = 101, kWordWrap = 102, kUndo = 103, kExit = 104;
HWND gFrame = nullptr;

struct EditState {
  DWORD selStart = 0, selEnd = 0;
};

std::u16string TextOf(HWND hwnd) {
  char16_t text[4096] = {};
  int n = GetWindowTextW(hwnd, text, 4095);
  return std::u16string(text, static_cast<size_t>(n > 0 ? n : 0));
}

// Replaces the selection with `insert`, leaves the caret after it and says the value changed.
void ReplaceSelection(HWND hwnd, EditState& s, const std::u16string& insert) {
  std::u16string text = TextOf(hwnd);
  const size_t start = std::min<size_t>(std::min(s.selStart, s.selEnd), text.size());
  const size_t end = std::min<size_t>(std::max(s.selStart, s.selEnd), text.size());
  if (text.size() - (end - start) + insert.size() > 4000) return;
  text.replace(start, end - start, insert);
  SetWindowTextW(hwnd, text.c_str());
  s.selStart = s.selEnd = static_cast<DWORD>(start + insert.size());
  NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF);
}

void PutOnClipboard(HWND hwnd, const std::u16string& text) {
  if (!OpenClipboard(hwnd)) return;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
  std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(char16_t));
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

std::u16string FromClipboard(HWND hwnd) {
  std::u16string text;
  if (!OpenClipboard(hwnd)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const char16_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

bool IsRichEdit(HWND hwnd) {
  char16_t cls[16] = {};
  GetClassNameW(hwnd, cls, 16);
  return std::u16string(cls) == u"RichEdit20W";
}

// Types at the caret (replacing the selection); Backspace, Ctrl+A and the clipboard keys act as an edit's do.
LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  static std::map<HWND, EditState>* states = new std::map<HWND, EditState>;
  EditState& s = (*states)[hwnd];
  switch (msg) {
    case WM_CHAR:
      switch (wParam) {
        case 0x01: {  // Ctrl+A
          const std::u16string text = TextOf(hwnd);
          size_t length = text.size();
          for (size_t at = text.find(u"\r\n"); IsRichEdit(hwnd) && at != std::u16string::npos;
               at = text.find(u"\r\n", at + 2))
            --length;
          s.selStart = 0;
          s.selEnd = static_cast<DWORD>(length);
          // A rich edit tells a selection change by its caret's move (to the selection's end).
          if (IsRichEdit(hwnd)) NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, hwnd, OBJID_CARET, CHILDID_SELF);
          return 0;
        }
        case 0x03: SendMessageW(hwnd, WM_COPY, 0, 0); return 0;
        case 0x16: SendMessageW(hwnd, WM_PASTE, 0, 0); return 0;
        case 0x18: SendMessageW(hwnd, WM_CUT, 0, 0); return 0;
        case 0x08:  // Backspace
          if (s.selStart == s.selEnd && s.selStart > 0) --s.selStart;
          ReplaceSelection(hwnd, s, u"");
          return 0;
        default:
          if (wParam >= 0x20) ReplaceSelection(hwnd, s, std::u16string(1, static_cast<char16_t>(wParam)));
          return 0;
      }
    case WM_COPY:
    case WM_CUT: {
      const std::u16string text = TextOf(hwnd);
      const size_t start = std::min<size_t>(std::min(s.selStart, s.selEnd), text.size());
      const size_t end = std::min<size_t>(std::max(s.selStart, s.selEnd), text.size());
      if (end > start) PutOnClipboard(hwnd, text.substr(start, end - start));
      if (msg == WM_CUT && end > start) ReplaceSelection(hwnd, s, u"");
      return 0;
    }
    case WM_PASTE:
      ReplaceSelection(hwnd, s, FromClipboard(hwnd));
      return 0;
    case EM_GETSEL:
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = s.selStart;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = s.selEnd;
      return static_cast<LRESULT>(s.selStart | (s.selEnd << 16));
    case EM_SETSEL:
      s.selStart = static_cast<DWORD>(wParam);
      s.selEnd = static_cast<DWORD>(lParam);
      return 0;
    case WM_GETOBJECT:
      if (static_cast<LONG>(lParam) == OBJID_CARET && IsRichEdit(hwnd)) {
        static auto* carets = new std::map<HWND, zelora::com::ComPtr<zelora::desktop::FixtureNode>>;
        auto& caret = (*carets)[hwnd];
        if (!caret) {
          zelora::desktop::NodeSpec caretProps;
          caretProps.role = ROLE_SYSTEM_CARET;
          caret = zelora::com::Make<zelora::desktop::FixtureNode>(hwnd, caretProps);
        }
        return LresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(caret.Get()));
      }
      break;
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

// The keyboard menu loop of the frame.
class MenuMode {
 public:
  bool Active() const { return active_; }

  // Takes the keys while the loop runs; F10, or Alt released alone, starts it. Answers whether the key was
  // taken.
  bool OnKey(const MSG& msg) {
    const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    const bool up = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
    if (!active_) {
      if (down) altAlone_ = msg.wParam == VK_MENU;
      if ((down && msg.wParam == VK_F10) || (up && msg.wParam == VK_MENU && altAlone_)) {
        altAlone_ = false;
        Start();
        return true;
      }
      return false;
    }
    if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR || up) return true;
    if (!down) return false;
    switch (msg.wParam) {
      case VK_LEFT:
      case VK_RIGHT: MoveOnBar(msg.wParam == VK_RIGHT ? 1 : -1); break;
      case VK_UP:
      case VK_DOWN:
        if (levels_.empty()) Open(GetSubMenu(bar_, barItem_));
        else MoveInPopup(msg.wParam == VK_DOWN ? 1 : -1);
        break;
      case VK_RETURN: Choose(); break;
      case VK_ESCAPE:
        if (levels_.empty()) End();
        else CloseTop();
        break;
      case VK_F10:
      case VK_MENU: End(); break;
    }
    return true;
  }

  // The object of one of the loop's pop-up windows.
  IAccessible* PopupObject(HWND popup) {
    for (auto& l : levels_) {
      if (l.window == popup) return l.object.Get();
    }
    return nullptr;
  }

 private:
  struct Level {
    HMENU menu;
    HWND window;
    int item;
    zelora::com::ComPtr<IAccessible> object;
  };

  void Start() {
    bar_ = GetMenu(gFrame);
    if (!bar_ || GetMenuItemCount(bar_) <= 0) return;
    active_ = true;
    barItem_ = 0;
    NotifyWinEvent(EVENT_SYSTEM_MENUSTART, gFrame, OBJID_MENU, CHILDID_SELF);
    NotifyWinEvent(EVENT_OBJECT_FOCUS, gFrame, OBJID_MENU, barItem_ + 1);
  }

  void End() {
    while (!levels_.empty()) CloseTop();
    active_ = false;
    NotifyWinEvent(EVENT_SYSTEM_MENUEND, gFrame, OBJID_MENU, CHILDID_SELF);
    if (HWND focus = GetFocus()) NotifyWinEvent(EVENT_OBJECT_FOCUS, focus, OBJID_CLIENT, CHILDID_SELF);
  }

  void MoveOnBar(int step) {
    const int count = GetMenuItemCount(bar_);
    const bool reopen = !levels_.empty();
    while (!levels_.empty()) CloseTop();
    barItem_ = (barItem_ + step + count) % count;
    NotifyWinEvent(EVENT_OBJECT_FOCUS, gFrame, OBJID_MENU, barItem_ + 1);
    if (reopen) Open(GetSubMenu(bar_, barItem_));
  }

  // The pop-up menu under the item the loop stands on, as an object.
  zelora::com::ComPtr<IAccessible> ObjectBelow() {
    zelora::com::ComPtr<IAccessible> parent;
    int item = barItem_;
    if (levels_.empty()) {
      AccessibleObjectFromWindow(gFrame, static_cast<DWORD>(OBJID_MENU), IID_IAccessible,
                                 reinterpret_cast<void**>(parent.Out()));
    } else {
      parent = levels_.back().object;
      item = levels_.back().item;
    }
    zelora::com::ComPtr<IAccessible> popup;
    if (!parent) return popup;
    zelora::com::ComPtr<IDispatch> kid;
    zelora::com::ComPtr<IAccessible> itemObject;
    if (FAILED(parent->get_accChild(zelora::com::ComVariant(static_cast<LONG>(item + 1)), kid.Out())) || !kid ||
        FAILED(kid->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(itemObject.Out())))) {
      return popup;
    }
    kid = nullptr;
    if (SUCCEEDED(itemObject->get_accChild(zelora::com::ComVariant(static_cast<LONG>(1)), kid.Out())) && kid) {
      kid->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(popup.Out()));
    }
    return popup;
  }

  void Open(HMENU menu) {
    if (!menu) return;
    Level level{menu, nullptr, -1, ObjectBelow()};
    const int depth = static_cast<int>(levels_.size());
    level.window = CreateWindowExW(0, u"#32768", u"", WS_POPUP, 40 + 120 * depth, 40 + 20 * depth, 160, 200,
                                   gFrame, nullptr, nullptr, nullptr);
    levels_.push_back(level);
    ShowWindow(level.window, SW_SHOWNA);
    NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPSTART, level.window, OBJID_CLIENT, CHILDID_SELF);
    MoveInPopup(1);
  }

  void CloseTop() {
    Level level = levels_.back();
    levels_.pop_back();
    NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPEND, level.window, OBJID_CLIENT, CHILDID_SELF);
    DestroyWindow(level.window);
    if (levels_.empty()) NotifyWinEvent(EVENT_OBJECT_FOCUS, gFrame, OBJID_MENU, barItem_ + 1);
    else NotifyWinEvent(EVENT_OBJECT_FOCUS, levels_.back().window, OBJID_CLIENT, levels_.back().item + 1);
  }

  // Moves to the next or previous item that is not a separator, round the ends.
  void MoveInPopup(int step) {
    Level& level = levels_.back();
    const int count = GetMenuItemCount(level.menu);
    for (int tries = 0, at = level.item; tries < count; ++tries) {
      at = (at + step + count) % count;
      if (GetMenuState(level.menu, static_cast<UINT>(at), MF_BYPOSITION) & MF_SEPARATOR) continue;
      level.item = at;
      NotifyWinEvent(EVENT_OBJECT_FOCUS, level.window, OBJID_CLIENT, at + 1);
      return;
    }
  }

  void Choose() {
    if (levels_.empty()) {
      Open(GetSubMenu(bar_, barItem_));
      return;
    }
    const Level& level = levels_.back();
    if (HMENU sub = GetSubMenu(level.menu, level.item)) {
      Open(sub);
      return;
    }
    const UINT state = GetMenuState(level.menu, static_cast<UINT>(level.item), MF_BYPOSITION);
    if (state & (MF_GRAYED | MF_DISABLED)) return;  // a grey item stays where it is
    const UINT id = GetMenuItemID(level.menu, level.item);
    End();
    PostMessageW(gFrame, WM_COMMAND, id, 0);
  }

  bool active_ = false;
  bool altAlone_ = false;
  HMENU bar_ = nullptr;
  int barItem_ = 0;
  std::vector<Level> levels_;
};

MenuMode gMenuMode;

// F2 opens a message box: a "#32770" window titled as the editor with its question and the buttons Yes and No;
// Yes has the focus. Enter or Escape closes it and gives the focus back to the text.
HWND gMessageBox = nullptr;

void OpenMessageBox() {
  if (gMessageBox) return;
  gMessageBox = CreateWindowExW(WS_EX_DLGMODALFRAME, u"#32770", u"Editor", WS_POPUP | WS_CAPTION | WS_SYSMENU, 80, 80,
                                300, 120, gFrame, nullptr, nullptr, nullptr);
  CreateWindowExW(0, u"Static", u"Save the changes to notes.txt?", WS_CHILD | WS_VISIBLE, 10, 10, 280, 20,
                  gMessageBox, nullptr, nullptr, nullptr);
  HWND yes = CreateWindowExW(0, u"Button", u"&Yes", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 60, 60,
                             80, 24, gMessageBox, nullptr, nullptr, nullptr);
  CreateWindowExW(0, u"Button", u"&No", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 160, 60, 80, 24, gMessageBox, nullptr,
                  nullptr, nullptr);
  // As a dialog does, the focus is on its button before it is shown.
  SetFocus(yes);
  ShowWindow(gMessageBox, SW_SHOW);
  NotifyWinEvent(EVENT_SYSTEM_DIALOGSTART, gMessageBox, OBJID_WINDOW, CHILDID_SELF);
}

// Takes the keys that open and close the message box.
bool MessageBoxKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN) return gMessageBox && (msg.message == WM_CHAR || msg.message == WM_KEYUP);
  if (!gMessageBox) {
    if (msg.wParam != VK_F2) return false;
    OpenMessageBox();
    return true;
  }
  if (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE) {
    DestroyWindow(gMessageBox);
    gMessageBox = nullptr;
    SetFocus(FindWindowExW(gFrame, nullptr, u"Edit", nullptr));
  }
  return true;
}

// F3 opens "Notes": its rich edit holds "one", a paragraph break and "two", and has the focus. Escape closes it
// and gives the focus back to the text.
HWND gNotes = nullptr;

bool NotesKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN) return gNotes && msg.message == WM_KEYUP && msg.wParam == VK_ESCAPE;
  if (!gNotes && msg.wParam == VK_F3) {
    gNotes = CreateWindowExW(0, u"ZelNotes", u"Notes", WS_POPUP | WS_CAPTION | WS_SYSMENU, 60, 60, 320, 200, gFrame,
                             nullptr, nullptr, nullptr);
    HWND rich = CreateWindowExW(0, u"RichEdit20W", u"one\r\ntwo", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 4, 4, 300, 150,
                                gNotes, nullptr, nullptr, nullptr);
    ShowWindow(gNotes, SW_SHOW);
    SetFocus(rich);
    return true;
  }
  if (!gNotes || msg.wParam != VK_ESCAPE) return false;
  DestroyWindow(gNotes);
  gNotes = nullptr;
  SetFocus(FindWindowExW(gFrame, nullptr, u"Edit", nullptr));
  return true;
}

LRESULT CALLBACK PopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
    if (IAccessible* menu = gMenuMode.PopupObject(hwnd)) return LresultFromObject(IID_IAccessible, wParam, menu);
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
      {u"Notepad", FrameProc}, {u"#32770", FrameProc}, {u"Static", DefWindowProcW}, {u"Edit", EditProc},
      {u"#32768", PopupProc}, {u"RichEdit20W", EditProc}, {u"ZelNotes", DefWindowProcW}};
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
  SendMessageW(edit, EM_SETSEL, 5, 5);  // the caret after "Hello"
  SetWindowTextW(gFrame, u"notes.txt - Editor");
  ShowWindow(gFrame, SW_SHOW);
  SetFocus(edit);
  if (dump) {
    zelora::desktop::PrintWindowTree(gFrame);
    return 0;
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (gMenuMode.OnKey(msg) || MessageBoxKey(msg) || NotesKey(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
