// A small browser-like program for the class library's tests: an application, a document, a frame made from
// the fixture bundle (id 136) with three nested splitters and four views, each drawn in its own colour.
// Included by one test file per program.
#pragma once

#include <QApplication>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mfc/App.h"
#include "res/resources.h"
#include "win/module.h"
#include "testsupport/QtApp.h"

namespace fixture {

using zelora::test::Pump;
using zelora::test::StartQt;

inline HINSTANCE Resources() {
  static HINSTANCE h = reinterpret_cast<HINSTANCE>(LoadLibraryA(ZELORA_TEST_BUNDLES "/mfctestres.dll"));
  return h;
}

struct Log {
  std::vector<std::string> commands;  // "<who>:<id>"
  std::vector<std::pair<UINT, LPARAM>> keys;  // WM_KEYDOWN wParam and lParam seen by the views
  std::vector<std::pair<int, bool>> splitterDraws;  // kind, with a device context
  std::vector<WPARAM> privateMessages;
  std::vector<std::string> menuLoop;  // "init", "help <id>", "exit"
  std::vector<DWORD> winEvents;
  std::vector<std::string> menuMoves;  // "select <id>" (WM_MENUSELECT of an item) and what readers were told
  std::vector<std::vector<int>> sizes;  // WM_SIZE of the frame: type, width, height
  int registered = 0;
};
inline Log gLog;
inline UINT gRegistered = 0;  // registered when a test starts, before its windows exist

class TestApp : public CWinApp {
 public:
  TestApp() : CWinApp("MfcTest") {}
  void OnAbout() { gLog.commands.push_back("app:about"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestApp, CWinApp)
  ON_COMMAND(ID_APP_ABOUT, OnAbout)
  ON_COMMAND(944, OnAbout)
END_MESSAGE_MAP()

class TestDoc : public CDocument {
  DECLARE_DYNCREATE(TestDoc)
};
IMPLEMENT_DYNCREATE(TestDoc, CDocument)

class PaneView : public CView {
  DECLARE_DYNAMIC(PaneView)
 public:
  COLORREF color = RGB(255, 255, 255);
  std::string name = "view";
  void OnDraw(CDC* dc) override {
    CRect r;
    GetClientRect(r);
    dc->FillSolidRect(r, color);
  }
  void OnText() { gLog.commands.push_back(name + ":852"); }
  void OnKeyDown(UINT vk, UINT, UINT) { gLog.keys.push_back({vk, CurrentMessage().lParam}); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNAMIC(PaneView, CView)
BEGIN_MESSAGE_MAP(PaneView, CView)
  ON_COMMAND(852, OnText)
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

#define FIXTURE_VIEW(cls, colour, label)          \
  class cls : public PaneView {                   \
    DECLARE_DYNCREATE(cls)                        \
   public:                                        \
    cls() {                                       \
      color = colour;                             \
      name = label;                               \
    }                                             \
  };                                              \
  IMPLEMENT_DYNCREATE(cls, PaneView)
FIXTURE_VIEW(StatusView, RGB(200, 0, 0), "status")
FIXTURE_VIEW(HistoryView, RGB(0, 160, 0), "history")
FIXTURE_VIEW(GraphicsView, RGB(0, 0, 200), "graphics")
FIXTURE_VIEW(TextView, RGB(200, 200, 0), "text")

class TestSplitter : public CSplitterWnd {
 public:
  TestSplitter() { m_cxSplitter = m_cySplitter = m_cxSplitterGap = m_cySplitterGap = 5; }
  void OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect) override {
    gLog.splitterDraws.push_back({type, dc != nullptr});
    CSplitterWnd::OnDrawSplitter(dc, type, rect);
  }
};

class TestFrame : public CFrameWnd {
  DECLARE_DYNCREATE(TestFrame)
 public:
  TestSplitter* status = new TestSplitter;
  TestSplitter* history = new TestSplitter;
  TestSplitter* textGraphics = new TestSplitter;
  bool showText = true;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override {
    cs.lpszClass = AfxRegisterWndClass(0);
    return CFrameWnd::PreCreateWindow(cs);
  }
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* context) override {
    if (!status->CreateStatic(this, 2, 1) ||
        !history->CreateStatic(status, 1, 2, WS_CHILD | WS_VISIBLE | WS_BORDER, status->IdFromRowCol(0, 0)) ||
        !textGraphics->CreateStatic(history, 2, 1, WS_CHILD | WS_VISIBLE | WS_BORDER, history->IdFromRowCol(0, 1)))
      return FALSE;
    status->SetWindowText("Status and Other Views");
    history->SetWindowText("History and Other Views");
    textGraphics->SetWindowText("Text and Graphics Views");
    if (!status->CreateView(1, 0, RUNTIME_CLASS(StatusView), CSize(756, 47), context) ||
        !history->CreateView(0, 0, RUNTIME_CLASS(HistoryView), CSize(97, 344), context) ||
        !textGraphics->CreateView(0, 0, RUNTIME_CLASS(GraphicsView), CSize(654, 87), context) ||
        !textGraphics->CreateView(1, 0, RUNTIME_CLASS(TextView), CSize(654, 257), context))
      return FALSE;
    status->SetRowInfo(0, 400, 10);
    SetActiveView(static_cast<CView*>(textGraphics->GetPane(1, 0)), FALSE);
    return TRUE;
  }
  void OnHistory() { gLog.commands.push_back("frame:853"); }
  void OnText() { gLog.commands.push_back("frame:852"); }
  void OnUpdateText(CCmdUI* ui) { ui->SetCheck(showText); }
  void OnUpdateHistory(CCmdUI* ui) { ui->Enable(FALSE); }
  LRESULT OnPrivate(WPARAM w, LPARAM) {
    gLog.privateMessages.push_back(w);
    return 0;
  }
  void OnInitMenu(CMenu*) { gLog.menuLoop.push_back("init"); }
  void OnExitMenuLoop(BOOL) { gLog.menuLoop.push_back("exit"); }
  void OnMenuSelect(UINT item, UINT flags, HMENU menu) {
    if (flags != 0xFFFF) gLog.menuMoves.push_back("select " + std::to_string(item));
    CFrameWnd::OnMenuSelect(item, flags, menu);
  }
  BOOL OnHelpInfo(HELPINFO* info) {
    gLog.menuLoop.push_back((info->iContextType == HELPINFO_MENUITEM ? "help menu " : "help window ") +
                            std::to_string(info->iCtrlId));
    return TRUE;
  }
  void OnSize(UINT type, int cx, int cy) {
    gLog.sizes.push_back({static_cast<int>(type), cx, cy});
    CFrameWnd::OnSize(type, cx, cy);
  }
  LRESULT OnRegistered(WPARAM, LPARAM) {
    ++gLog.registered;
    return 7;
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(TestFrame, CFrameWnd)
  ON_COMMAND(852, OnText)
  ON_COMMAND(853, OnHistory)
  ON_UPDATE_COMMAND_UI(852, OnUpdateText)
  ON_UPDATE_COMMAND_UI(853, OnUpdateHistory)
  ON_LOCAL_MESSAGE(0x70C, OnPrivate)
  ON_WM_INITMENU()
  ON_WM_EXITMENULOOP()
  ON_WM_MENUSELECT()
  ON_WM_HELPINFO()
  ON_WM_SIZE()
  ON_REGISTERED_MESSAGE(gRegistered, OnRegistered)
END_MESSAGE_MAP()

// The main of a second process that sets a hook of the test hook module: calls its export `setter`, makes a
// window of class `className` and runs until that window gets WM_USER.
inline int RunHookSetter(const char* setter, const char* className) {
  void* module = dlopen(ZELORA_TEST_HOOK_MODULE, RTLD_NOW);
  auto set = module ? reinterpret_cast<void* (*)()>(dlsym(module, setter)) : nullptr;
  if (!set || !set()) return 2;
  WNDCLASSA wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER) PostQuitMessage(0);
    return DefWindowProcA(h, m, w, l);
  };
  wc.lpszClassName = className;
  RegisterClassA(&wc);
  if (!CreateWindowExA(0, className, "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr)) return 3;
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}

}  // namespace fixture
