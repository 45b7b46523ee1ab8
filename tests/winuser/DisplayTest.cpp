// Client areas and coordinates, painting requests, the fixed screen answers and their provider, menus,
// accelerator tables, the pre-translate filter and the mark of messages from another process.
#include <gtest/gtest.h>

#include <cstring>

#include "testsupport/WinUserSupport.h"
#include "testsupport/Support.h"
#include "win/display.h"
#include "win/keys.h"
#include "win/menus.h"
#include "win/user.h"

using namespace zelora::win::user;

namespace {

std::vector<std::pair<UINT, WPARAM>> gMessages;

LRESULT CALLBACK RecordProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE: case WM_PAINT: case WM_COMMAND: case WM_INITMENU: case WM_INITMENUPOPUP: case WM_MENUSELECT:
    case WM_ENTERMENULOOP: case WM_EXITMENULOOP: case WM_USER:
      gMessages.push_back({msg, msg == WM_SIZE ? static_cast<WPARAM>(lParam) : wParam});
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

HWND Make(const char* title, HWND parent, int x, int y, int cx, int cy) {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordProc;
    wc.lpszClassName = "DisplayTestWindow";
    return RegisterClassA(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowExA(0, "DisplayTestWindow", title, parent ? WS_CHILD : WS_OVERLAPPEDWINDOW, x, y, cx, cy, parent,
                         nullptr, nullptr, nullptr);
}

bool Contains(UINT msg, WPARAM w) {
  for (auto& m : gMessages)
    if (m.first == msg && m.second == w) return true;
  return false;
}

}  // namespace

TEST(ClientArea, InsetsShapeTheClientRectAndMappingWalksTheParents) {
  gMessages.clear();
  HWND top = Make("top", nullptr, 100, 50, 400, 300);
  HWND child = Make("child", top, 10, 20, 100, 80);
  ASSERT_TRUE(top && child);
  ASSERT_TRUE(SetClientInsets(top, RECT{0, 25, 0, 5}));
  RECT r;
  ASSERT_TRUE(GetClientRect(top, &r));
  EXPECT_EQ(r.right, 400);
  EXPECT_EQ(r.bottom, 270);
  // WM_SIZE carries the client size.
  SetWindowPos(top, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(Contains(WM_SIZE, static_cast<WPARAM>(MAKELONG(500, 370))));

  POINT p{1, 2};
  ASSERT_TRUE(ClientToScreen(child, &p));
  EXPECT_EQ(p.x, 100 + 10 + 1);
  EXPECT_EQ(p.y, 50 + 25 + 20 + 2);
  ASSERT_TRUE(ScreenToClient(child, &p));
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.y, 2);
  POINT q{0, 0};
  MapWindowPoints(child, top, &q, 1);
  EXPECT_EQ(q.x, 10);
  EXPECT_EQ(q.y, 20);
  MapWindowPoints(child, HWND_DESKTOP, &q, 1);
  EXPECT_EQ(q.x, 120);
  EXPECT_EQ(q.y, 115);
  DestroyWindow(top);
  EXPECT_FALSE(ClientToScreen(child, &p));
}

TEST(Painting, InvalidRegionsUnitePaintOnceAndReachTheProvider) {
  gMessages.clear();
  HWND w = Make("paint", nullptr, 0, 0, 200, 100);
  RECT r;
  EXPECT_FALSE(GetUpdateRect(w, &r, FALSE));
  RECT a{0, 0, 10, 10}, b{50, 20, 60, 30};
  InvalidateRect(w, &a, TRUE);
  InvalidateRect(w, &b, FALSE);
  ASSERT_TRUE(GetUpdateRect(w, &r, FALSE));
  EXPECT_EQ(r.right, 60);
  EXPECT_EQ(r.bottom, 30);
  UpdateWindow(w);
  UpdateWindow(w);  // nothing left to paint
  EXPECT_EQ(std::count(gMessages.begin(), gMessages.end(), std::pair<UINT, WPARAM>{WM_PAINT, 0}), 1);

  static std::vector<HWND> invalidated;
  static PaintProvider provider;
  provider.invalidate = [](HWND h, const RECT*, bool) { invalidated.push_back(h); };
  SetPaintProvider(&provider);
  InvalidateRect(w, nullptr, TRUE);
  SetPaintProvider(nullptr);
  ASSERT_EQ(invalidated.size(), 1u);
  EXPECT_EQ(invalidated[0], w);
  EXPECT_TRUE(LockWindowUpdate(w));
  EXPECT_FALSE(LockWindowUpdate(w));  // one at a time
  EXPECT_TRUE(LockWindowUpdate(nullptr));
  DestroyWindow(w);
}

TEST(SystemDisplay, FixedAnswersAndTheProviderOverThem) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSY), 96);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
  LOGFONTA font;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0));
  EXPECT_EQ(font.lfHeight, -12);  // 9 points at 96 dpi
  RECT area;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
  EXPECT_EQ(area.right, 1024);
  BOOL beep = FALSE;
  SystemParametersInfoA(SPI_SETBEEP, FALSE, nullptr, 0);
  SystemParametersInfoA(SPI_GETBEEP, 0, &beep, 0);
  EXPECT_FALSE(beep);
  SystemParametersInfoA(SPI_SETBEEP, TRUE, nullptr, 0);

  // Without a provider a message box answers its default button.
  EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_OK), IDOK);
  EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);

  static DisplayProvider provider;
  provider.systemMetric = [](int index, bool* known) {
    *known = index == SM_CXSCREEN;
    return 1920;
  };
  provider.messageBox = [](HWND, std::u16string_view text, std::u16string_view, UINT) {
    return text == u"ask" ? IDRETRY : IDABORT;
  };
  SetDisplayProvider(&provider);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);  // the provider does not know it: the fixed value
  EXPECT_EQ(MessageBoxW(nullptr, u"ask", u"c", MB_OK), IDRETRY);
  SetDisplayProvider(nullptr);
}

TEST(Menus, ItemsStatesNestedRemovalAndDestruction) {
  HMENU bar = CreateMenu();
  HMENU view = CreatePopupMenu();
  HMENU inner = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuA(inner, MF_STRING, 984, "Mail"));
  ASSERT_TRUE(AppendMenuA(inner, MF_STRING, 982, "Web mail"));
  ASSERT_TRUE(AppendMenuA(view, MF_STRING, 852, "&Text view"));
  ASSERT_TRUE(AppendMenuA(view, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenuA(view, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), "&Tools"));
  ASSERT_TRUE(AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View"));
  ASSERT_TRUE(InsertMenuA(view, 0, MF_BYPOSITION, 851, "First"));
  EXPECT_EQ(GetMenuItemCount(view), 4);
  EXPECT_EQ(GetMenuItemID(view, 0), 851u);
  EXPECT_EQ(GetSubMenu(bar, 0), view);
  EXPECT_EQ(GetMenuItemID(view, 3), static_cast<UINT>(-1));  // a sub-menu

  // By command, the search goes through the sub-menus.
  EXPECT_EQ(CheckMenuItem(bar, 852, MF_CHECKED), 0u);
  EXPECT_EQ(GetMenuState(view, 852, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  EnableMenuItem(bar, 982, MF_GRAYED);
  EXPECT_EQ(GetMenuState(inner, 982, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  char text[32];
  EXPECT_EQ(GetMenuStringA(bar, 852, text, sizeof text, MF_BYCOMMAND), 10);
  EXPECT_STREQ(text, "&Text view");
  ASSERT_TRUE(RemoveMenu(bar, 984, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(inner), 1);
  EXPECT_FALSE(RemoveMenu(bar, 984, MF_BYCOMMAND));

  ASSERT_TRUE(SetMenuDefaultItem(view, 851, FALSE));
  EXPECT_EQ(GetMenuDefaultItem(view, FALSE, 0), 851u);
  ASSERT_TRUE(AppendMenuA(view, MF_STRING, 900, "a"));
  ASSERT_TRUE(AppendMenuA(view, MF_STRING, 901, "b"));
  ASSERT_TRUE(CheckMenuRadioItem(view, 900, 901, 901, MF_BYCOMMAND));
  EXPECT_TRUE(GetMenuState(view, 901, MF_BYCOMMAND) & MFT_RADIOCHECK);
  EXPECT_FALSE(GetMenuState(view, 900, MF_BYCOMMAND) & MF_CHECKED);

  ASSERT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(view));  // sub-menus go with their menu
  EXPECT_FALSE(IsMenu(inner));
}

TEST(Menus, TrackPopupMenuRunsTheMenuLoopAroundTheChoice) {
  gMessages.clear();
  HWND owner = Make("owner", nullptr, 0, 0, 100, 100);
  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, 10, "Ten");
  AppendMenuA(popup, MF_STRING | MF_GRAYED, 11, "Eleven");
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0);  // no chooser: nothing chosen
  static UINT answer = 10;
  SetMenuChooser([](HMENU, UINT, int, int, HWND) { return answer; });
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 5, 5, 0, owner, nullptr), 10);
  answer = 11;  // a greyed item cannot be chosen
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 5, 5, 0, owner, nullptr), 0);
  answer = 10;
  gMessages.clear();
  EXPECT_TRUE(TrackPopupMenu(popup, 0, 5, 5, 0, owner, nullptr));
  ASSERT_TRUE(winuser::PumpUntil([] { return Contains(WM_COMMAND, 10); }, 5000));
  std::vector<UINT> order;
  for (auto& m : gMessages) order.push_back(m.first);
  EXPECT_EQ(order, (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT, WM_MENUSELECT,
                                      WM_EXITMENULOOP, WM_COMMAND}));
  SetMenuChooser(nullptr);
  DestroyMenu(popup);
  DestroyWindow(owner);
}

TEST(Accelerators, KeysWithTheirModifiersBecomeCommands) {
  gMessages.clear();
  HWND w = Make("accel", nullptr, 0, 0, 100, 100);
  ACCEL entries[] = {{FVIRTKEY | FCONTROL, 'L', 854}, {FVIRTKEY, VK_F5, 836}, {FVIRTKEY | FCONTROL | FSHIFT, 'L', 855}};
  HACCEL table = CreateAcceleratorTableA(entries, 3);
  ASSERT_TRUE(table);
  EXPECT_EQ(CopyAcceleratorTableA(table, nullptr, 0), 3);
  MSG f5{w, WM_KEYDOWN, VK_F5, 0, 0, {}};
  EXPECT_TRUE(TranslateAcceleratorA(w, table, &f5));
  MSG l{w, WM_KEYDOWN, 'L', 0, 0, {}};
  EXPECT_FALSE(TranslateAcceleratorA(w, table, &l));  // Ctrl is not held
  BYTE state[256] = {};
  state[VK_CONTROL] = 0x80;
  SetKeyboardState(state);
  EXPECT_TRUE(TranslateAcceleratorA(w, table, &l));
  state[VK_CONTROL] = 0;
  SetKeyboardState(state);
  EXPECT_TRUE(Contains(WM_COMMAND, MAKELONG(836, 1)));
  EXPECT_TRUE(Contains(WM_COMMAND, MAKELONG(854, 1)));
  EXPECT_FALSE(Contains(WM_COMMAND, MAKELONG(855, 1)));
  EXPECT_TRUE(DestroyAcceleratorTable(table));
  EXPECT_FALSE(TranslateAcceleratorA(w, table, &f5));
  DestroyWindow(w);
}

TEST(PreTranslate, TheFilterSeesRetrievedMessagesFirstAndMayConsumeThem) {
  gMessages.clear();
  HWND w = Make("filter", nullptr, 0, 0, 100, 100);
  static std::vector<WPARAM> filtered;
  SetPreTranslateHook([](MSG* m) {
    if (m->message != WM_USER) return false;
    filtered.push_back(m->wParam);
    EXPECT_FALSE(MessageFromOtherProcess());
    return m->wParam == 1;  // consumed
  });
  PostMessageA(w, WM_USER, 1, 0);
  PostMessageA(w, WM_USER, 2, 0);
  int code = 0;
  ProcessPendingMessages(10, &code);
  SetPreTranslateHook(nullptr);
  EXPECT_EQ(filtered, (std::vector<WPARAM>{1, 2}));
  EXPECT_FALSE(Contains(WM_USER, 1));
  EXPECT_TRUE(Contains(WM_USER, 2));
  DestroyWindow(w);
}
