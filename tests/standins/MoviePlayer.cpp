// zelmovieplayer: a stand-in for a movie player embedded in a browser page. Its frame is titled "… - ZEL";
// the player window ("MacromediaFlashPlayerActiveX") lies four levels below the view that scrolls the page on
// "nWmScrollView". The movie's object holds a text, edits (read-only, writable, password), a link, a button,
// a list and a combo box of simple elements, and a button below the view. The player works as such a player
// does: accSelect with SELFLAG_TAKEFOCUS focuses an object (focus event, the player window takes the
// keyboard), Down and Up move the selection of the focused list or combo box (selection event; the combo box's
// value follows), typed characters go into the focused writable edit (value change; a password field keeps them
// to itself), the button's and link's default actions change their name or state, a mouse button held down
// captures the mouse, and a scroll of the view moves the objects (location change of the player). The frame
// answers "nWmEmbeddedObjectActivated" for its player by taking the title "Movie (active) - ZEL". Events of
// objects below the movie's root name them by numbers of the root.
//   zelmovieplayer [--dump]   (--dump prints the frame's tree, read in this process, and ends)
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "AccDump.h"
#include "FixtureNode.h"
#include "win/display.h"
#include "win/keys.h"
#include "zelora/messages.h"

namespace {

using zelora::desktop::FixtureNode;
using zelora::desktop::NodeSpec;

constexpr char16_t kPlayerClass[] = u"MacromediaFlashPlayerActiveX";

struct Movie {
  HWND player = nullptr;
  HWND page = nullptr;  // the window the view moves when it scrolls
  zelora::com::ComPtr<FixtureNode> root;
  FixtureNode* focusNode = nullptr;  // the focused object, or the owner of the focused element
  LONG focusChild = CHILDID_SELF;
  std::u16string secret;  // what was typed into the password field
  FixtureNode* password = nullptr;
};
Movie gMovie;
UINT gScrollView = 0;
UINT gObjectActivated = 0;

NodeSpec Spec(std::u16string name, LONG role, LONG state, std::u16string value, RECT location,
              bool hasValue = true) {
  NodeSpec s;
  s.name = std::move(name);
  s.role = role;
  s.state = state;
  s.value = std::move(value);
  s.hasValue = hasValue;
  s.location = location;
  return s;
}

// The root's number for a node's child (or the node itself), as events give it.
LONG EventId(FixtureNode* node, LONG child) {
  FixtureNode* root = gMovie.root.Get();
  return node == root ? child : root->Publish(node, child);
}

void Focus(FixtureNode* node, LONG child) {
  if (NodeSpec* old = gMovie.focusNode ? gMovie.focusNode->Props(gMovie.focusChild) : nullptr) {
    old->state &= ~STATE_SYSTEM_FOCUSED;
  }
  gMovie.focusNode = node;
  gMovie.focusChild = child;
  if (NodeSpec* now = node->Props(child)) now->state |= STATE_SYSTEM_FOCUSED;
  if (GetFocus() != gMovie.player) SetFocus(gMovie.player);
  NotifyWinEvent(EVENT_OBJECT_FOCUS, gMovie.player, OBJID_CLIENT, EventId(node, child));
}

// Moves the selection of the focused list or combo box (or of the list holding the focused item) by a step.
void MoveSelection(int step) {
  FixtureNode* list = gMovie.focusNode;
  if (!list) return;
  const LONG role = list->Spec().role;
  if (role != ROLE_SYSTEM_LIST && role != ROLE_SYSTEM_COMBOBOX) return;
  long count = 0;
  list->get_accChildCount(&count);
  LONG selected = 0;
  for (LONG i = 1; i <= count; ++i) {
    const NodeSpec* item = list->Props(i);
    if (item && (item->state & STATE_SYSTEM_SELECTED)) selected = i;
  }
  const LONG next = selected + step;
  if (next < 1 || next > count) return;
  if (selected) list->Props(selected)->state &= ~STATE_SYSTEM_SELECTED;  // an element, found above
  NodeSpec* item = list->Props(next);
  if (!item) return;
  item->state |= STATE_SYSTEM_SELECTED;
  NotifyWinEvent(EVENT_OBJECT_SELECTION, gMovie.player, OBJID_CLIENT, EventId(list, next));
  if (role == ROLE_SYSTEM_COMBOBOX) {
    list->Spec().value = item->value;
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, gMovie.player, OBJID_CLIENT, EventId(list, CHILDID_SELF));
  }
}

void Type(char16_t c) {
  FixtureNode* node = gMovie.focusNode;
  if (!node || gMovie.focusChild != CHILDID_SELF) return;
  NodeSpec& s = node->Spec();
  if (s.role != ROLE_SYSTEM_TEXT || (s.state & STATE_SYSTEM_READONLY)) return;
  if (s.state & STATE_SYSTEM_PROTECTED) gMovie.secret.push_back(c);
  else s.value.push_back(c);
  NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, gMovie.player, OBJID_CLIENT, EventId(node, CHILDID_SELF));
}

LRESULT CALLBACK PlayerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_GETOBJECT:
      if (static_cast<LONG>(lParam) == OBJID_CLIENT && gMovie.root) {
        return LresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(gMovie.root.Get()));
      }
      break;
    case WM_KEYDOWN:
      if (wParam == VK_DOWN || wParam == VK_UP) MoveSelection(wParam == VK_DOWN ? 1 : -1);
      return 0;
    case WM_CHAR:
      if (wParam >= 0x20) Type(static_cast<char16_t>(wParam));
      return 0;
    case WM_LBUTTONDOWN: SetCapture(hwnd); return 0;
    case WM_LBUTTONUP: ReleaseCapture(); return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The view scrolls the page by the amounts asked for; the movie's objects move with the player window.
LRESULT CALLBACK ViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == gScrollView && gScrollView) {
    const int dx = static_cast<int>(static_cast<LONG>(wParam)), dy = static_cast<int>(static_cast<LONG>(lParam));
    if (!dx && !dy) return 0;
    RECT r{};
    zelora::win::user::WindowRectInParent(gMovie.page, &r);
    SetWindowPos(gMovie.page, nullptr, r.left - dx, r.top - dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, gMovie.player, OBJID_CLIENT, CHILDID_SELF);
    return 0;
  }
  // The browser frame enters its embedded-object mode for its own movie, and shows it in its title.
  if (msg == gObjectActivated && gObjectActivated && !GetParent(hwnd) &&
      reinterpret_cast<HWND>(wParam) == gMovie.player) {
    SetWindowTextW(hwnd, u"Movie (active) - ZEL");
    return 0;
  }
  if (msg == WM_CLOSE) PostQuitMessage(0);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void BuildMovie(HWND player) {
  constexpr LONG kFocusable = STATE_SYSTEM_FOCUSABLE;
  auto root = zelora::com::Make<FixtureNode>(player, Spec(u"Movie", ROLE_SYSTEM_CLIENT, kFocusable, u"",
                                                          RECT{0, 0, 400, 300}, false));
  root->LocateInWindow();
  root->AddChild(Spec(u"Welcome to the movie", ROLE_SYSTEM_STATICTEXT, STATE_SYSTEM_READONLY, u"",
                      RECT{10, 10, 300, 30}, false));
  root->AddChild(Spec(u"Notice", ROLE_SYSTEM_TEXT, STATE_SYSTEM_READONLY | kFocusable, u"Read me",
                      RECT{10, 40, 300, 60}));
  root->AddChild(Spec(u"Name", ROLE_SYSTEM_TEXT, kFocusable, u"", RECT{10, 70, 300, 90}));
  gMovie.password = root->AddChild(
      Spec(u"Password", ROLE_SYSTEM_TEXT, STATE_SYSTEM_PROTECTED | kFocusable, u"", RECT{10, 100, 300, 120}, false));
  root->AddChild(Spec(u"Home page", ROLE_SYSTEM_LINK, STATE_SYSTEM_LINKED | kFocusable, u"", RECT{10, 130, 120, 150},
                      false));
  root->AddChild(Spec(u"Play", ROLE_SYSTEM_PUSHBUTTON, kFocusable, u"", RECT{130, 130, 200, 150}, false));
  FixtureNode* colours =
      root->AddChild(Spec(u"Colours", ROLE_SYSTEM_LIST, kFocusable, u"", RECT{10, 160, 150, 230}, false));
  int y = 160;
  for (const char16_t* c : {u"Red", u"Orange", u"Yellow", u"Green", u"Blue"}) {
    colours->AddElement(Spec(c, ROLE_SYSTEM_LISTITEM, kFocusable | (c[0] == u'G' ? STATE_SYSTEM_SELECTED : 0), u"",
                             RECT{10, y, 150, y + 12}, false));
    y += 14;
  }
  FixtureNode* size =
      root->AddChild(Spec(u"Size", ROLE_SYSTEM_COMBOBOX, kFocusable, u"Medium", RECT{200, 160, 300, 180}));
  for (const char16_t* s : {u"Small", u"Medium", u"Large"}) {
    size->AddElement(Spec(u"", ROLE_SYSTEM_LISTITEM, kFocusable | (s[0] == u'M' ? STATE_SYSTEM_SELECTED : 0), s,
                          RECT{200, 160, 300, 180}));
  }

  // A button below the part of the page the view shows.
  root->AddChild(Spec(u"Far", ROLE_SYSTEM_PUSHBUTTON, kFocusable, u"", RECT{10, 700, 100, 720}, false));

  std::function<HRESULT(FixtureNode*, long, LONG)> select = [](FixtureNode* node, long flags, LONG child) {
    if (flags & SELFLAG_TAKEFOCUS) Focus(node, child);
    return S_OK;
  };
  std::function<HRESULT(FixtureNode*, LONG)> act = [](FixtureNode* node, LONG child) -> HRESULT {
    if (child != CHILDID_SELF) return DISP_E_MEMBERNOTFOUND;
    NodeSpec& s = node->Spec();
    if (s.role == ROLE_SYSTEM_PUSHBUTTON) {
      s.name = s.name == u"Play" ? u"Pause" : u"Play";
      NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, gMovie.player, OBJID_CLIENT, EventId(node, CHILDID_SELF));
      return S_OK;
    }
    if (s.role == ROLE_SYSTEM_LINK) {
      s.state |= STATE_SYSTEM_TRAVERSED;
      NotifyWinEvent(EVENT_OBJECT_STATECHANGE, gMovie.player, OBJID_CLIENT, EventId(node, CHILDID_SELF));
      return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  };
  // Every node of the movie is one level below the root, so one walk sets the handlers.
  std::vector<FixtureNode*> nodes{root.Get()};
  long count = 0;
  root->get_accChildCount(&count);
  for (LONG i = 1; i <= count; ++i) {
    zelora::com::ComPtr<IDispatch> kid;
    if (root->get_accChild(zelora::com::ComVariant(i), kid.Out()) == S_OK) {
      nodes.push_back(static_cast<FixtureNode*>(static_cast<IAccessible*>(kid.Get())));
    }
  }
  for (FixtureNode* n : nodes) {
    n->onSelect = select;
    n->onDefaultAction = act;
  }
  gMovie.root = root;
}

}  // namespace

int main(int argc, char** argv) {
  const bool dump = argc > 1 && !std::strcmp(argv[1], "--dump");
  gScrollView = RegisterWindowMessageW(zelora::messages::kScrollView);
  gObjectActivated = RegisterWindowMessageW(zelora::messages::kEmbeddedObjectActivated);
  const std::pair<const char16_t*, WNDPROC> classes[] = {
      {u"Afx:400000:0", ViewProc}, {u"ZelMovieView", ViewProc}, {kPlayerClass, PlayerProc}};
  for (auto [cls, proc] : classes) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = cls;
    RegisterClassW(&wc);
  }
  // The frame takes the title readers look for once the movie is there.
  HWND frame = CreateWindowExW(0, u"Afx:400000:0", u"Starting", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr,
                               nullptr, nullptr, nullptr);
  auto child = [](const char16_t* text, HWND parent, int x, int y) {
    return CreateWindowExW(0, u"ZelMovieView", text, WS_CHILD | WS_VISIBLE, x, y, 600, 400, parent, nullptr,
                           nullptr, nullptr);
  };
  HWND view = child(u"View", frame, 0, 0);
  gMovie.page = child(u"Page", child(u"Document", view, 0, 0), 0, 0);
  HWND holder = child(u"Embedding", gMovie.page, 20, 20);
  gMovie.player = CreateWindowExW(0, kPlayerClass, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 400, 300, holder,
                                  nullptr, nullptr, nullptr);
  BuildMovie(gMovie.player);
  SetWindowTextW(frame, u"Movie - ZEL");
  ShowWindow(frame, SW_SHOW);
  SetFocus(gMovie.player);

  if (dump) {
    zelora::desktop::PrintWindowTree(frame);
    return 0;
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  gMovie.root = nullptr;
  return 0;
}
