// The tab control, the up-down with its buddy and the drop-down list window of a combo box: their messages,
// what reaches the parent (and what the parent's answer stops), and their WinEvents; lists taking the focus.
#include <vector>

#include "MfcFixture.h"
#include "mfc/Controls.h"
#include "win/keys.h"

using namespace fixture;

namespace {

struct Event {
  DWORD event;
  HWND hwnd;
  LONG object, child;
};
std::vector<Event> gEvents;
void CALLBACK Record(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
  gEvents.push_back({event, hwnd, object, child});
}
bool Seen(DWORD event, HWND hwnd, LONG object, LONG child) {
  for (const Event& e : gEvents) {
    if (e.event == event && e.hwnd == hwnd && e.object == object && e.child == child) return true;
  }
  return false;
}

// Records what the controls tell their parent; `veto` is the answer to the notices that may stop a change.
class Host : public CWnd {
 public:
  std::vector<UINT> codes;
  std::vector<std::pair<int, int>> deltas;  // UDN_DELTAPOS: position, step
  std::vector<std::pair<WORD, WORD>> scrolls;  // WM_VSCROLL: code, position
  LRESULT veto = 0;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    codes.push_back(hdr->code);
    if (hdr->code == UDN_DELTAPOS) {
      auto* nm = reinterpret_cast<NMUPDOWN*>(lParam);
      deltas.emplace_back(nm->iPos, nm->iDelta);
    }
    if (hdr->code == UDN_DELTAPOS || hdr->code == TCN_SELCHANGING) {
      *result = veto;
      return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, result);
  }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_VSCROLL) scrolls.emplace_back(LOWORD(wParam), HIWORD(wParam));
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};

class CommonControls : public ::testing::Test {
 protected:
  void SetUp() override {
    StartQt();
    ASSERT_TRUE(host_.CreateEx(0, AfxRegisterWndClass(0), "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                               nullptr, nullptr));
    gEvents.clear();
    hook_ = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, Record, 0, 0, WINEVENT_OUTOFCONTEXT);
  }
  void TearDown() override {
    UnhookWinEvent(hook_);
    host_.DestroyWindow();
  }
  Host host_;
  HWINEVENTHOOK hook_ = nullptr;
};

LRESULT InsertTab(HWND tabs, int at, const char* text) {
  TCITEMA item{};
  item.mask = TCIF_TEXT | TCIF_PARAM;
  item.pszText = const_cast<LPSTR>(text);
  item.lParam = 100 + at;
  return SendMessageA(tabs, TCM_INSERTITEMA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item));
}

TEST_F(CommonControls, TabsAreReadInBothFormsAndTheParentMayKeepTheCurrentTab) {
  CWnd tabsWnd;
  ASSERT_TRUE(tabsWnd.Create(WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &host_, 7));
  HWND tabs = tabsWnd.m_hWnd;
  EXPECT_EQ(InsertTab(tabs, 0, "General"), 0);
  EXPECT_EQ(InsertTab(tabs, 5, "Keys"), 1);  // past the end: appended
  EXPECT_EQ(InsertTab(tabs, 1, "Speech"), 1);
  EXPECT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 3);

  char16_t wide[8] = {};
  TCITEMW w{};
  w.mask = TCIF_TEXT | TCIF_PARAM;
  w.pszText = reinterpret_cast<LPWSTR>(wide);
  w.cchTextMax = 4;  // "Spe" and the end
  ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&w)));
  EXPECT_EQ(std::u16string(wide), u"Spe");
  EXPECT_EQ(w.lParam, 101);
  char narrow[16] = {};
  TCITEMA a{};
  a.mask = TCIF_TEXT;
  a.pszText = narrow;
  a.cchTextMax = sizeof narrow;
  ASSERT_TRUE(SendMessageA(tabs, TCM_GETITEMA, 2, reinterpret_cast<LPARAM>(&a)));
  EXPECT_STREQ(narrow, "Keys");
  EXPECT_FALSE(SendMessageA(tabs, TCM_GETITEMA, 3, reinterpret_cast<LPARAM>(&a)));
  RECT r{};
  ASSERT_TRUE(SendMessageA(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)));
  EXPECT_GT(r.right, r.left);

  // TCM_SETCURSEL tells the parent nothing; TCM_SETCURFOCUS asks first and tells after, as the user's change.
  EXPECT_EQ(SendMessageA(tabs, TCM_SETCURSEL, 1, 0), 0);
  EXPECT_EQ(SendMessageA(tabs, TCM_SETCURSEL, 9, 0), -1);
  EXPECT_TRUE(host_.codes.empty());
  host_.veto = TRUE;
  SendMessageA(tabs, TCM_SETCURFOCUS, 2, 0);
  EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 1);
  host_.veto = FALSE;
  SendMessageA(tabs, TCM_SETCURFOCUS, 2, 0);
  EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(host_.codes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGING, TCN_SELCHANGE}));
  Pump();
  EXPECT_TRUE(Seen(EVENT_OBJECT_SELECTION, tabs, OBJID_CLIENT, 2));
  EXPECT_TRUE(Seen(EVENT_OBJECT_SELECTION, tabs, OBJID_CLIENT, 3));
}

TEST_F(CommonControls, UpDownStepsItsBuddyWithinItsLimits) {
  CWnd steps;
  CEdit buddy;
  ASSERT_TRUE(buddy.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 110, 32), &host_, 20));
  ASSERT_TRUE(steps.Create(UPDOWN_CLASS, "",
                           WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_AUTOBUDDY,
                           CRect(0, 0, 16, 20), &host_, 21));
  HWND ud = steps.m_hWnd;
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(ud, UDM_GETBUDDY, 0, 0)), buddy.m_hWnd);
  // Beside the buddy, on its right, within the rectangle the buddy had.
  RECT b{}, u{};
  GetWindowRect(buddy.m_hWnd, &b);
  GetWindowRect(ud, &u);
  EXPECT_EQ(b.right, u.left);
  EXPECT_EQ(u.right - b.left, 100);
  EXPECT_EQ(WindowFromPoint(POINT{b.right + 8, (b.top + b.bottom) / 2}), ud);

  SendMessageA(ud, UDM_SETRANGE32, 0, 3);
  EXPECT_EQ(SendMessageA(ud, UDM_SETPOS32, 0, 9), 0);  // kept within the limits
  EXPECT_EQ(SendMessageA(ud, UDM_GETPOS32, 0, 0), 3);
  char text[16] = {};
  GetWindowTextA(buddy.m_hWnd, text, sizeof text);
  EXPECT_STREQ(text, "3");
  Pump();
  EXPECT_TRUE(Seen(EVENT_OBJECT_VALUECHANGE, ud, OBJID_CLIENT, CHILDID_SELF));

  // The position is what the buddy shows; a text that is no number in range reports an error.
  buddy.SetWindowText("2");
  BOOL failed = TRUE;
  EXPECT_EQ(SendMessageA(ud, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)), 2);
  EXPECT_FALSE(failed);
  buddy.SetWindowText("x7");
  EXPECT_EQ(HIWORD(SendMessageA(ud, UDM_GETPOS, 0, 0)), 1);
  buddy.SetWindowText("2");

  // The Up key in the buddy steps up, telling the parent before and after; a parent's veto stops a step.
  SendMessageA(buddy.m_hWnd, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(SendMessageA(ud, UDM_GETPOS32, 0, 0), 3);
  EXPECT_EQ(host_.deltas, (std::vector<std::pair<int, int>>{{2, 1}}));
  EXPECT_EQ(host_.scrolls, (std::vector<std::pair<WORD, WORD>>{{SB_THUMBPOSITION, 3}, {SB_ENDSCROLL, 3}}));
  SendMessageA(buddy.m_hWnd, WM_KEYDOWN, VK_UP, 0);  // at the upper limit, no wrap
  EXPECT_EQ(SendMessageA(ud, UDM_GETPOS32, 0, 0), 3);
  host_.veto = TRUE;
  SendMessageA(buddy.m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(SendMessageA(ud, UDM_GETPOS32, 0, 0), 3);
  host_.veto = FALSE;
  SendMessageA(buddy.m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
  GetWindowTextA(buddy.m_hWnd, text, sizeof text);
  EXPECT_STREQ(text, "2");

  // The buddy may go first; the up-down forgets it.
  buddy.DestroyWindow();
  EXPECT_EQ(SendMessageA(ud, UDM_GETBUDDY, 0, 0), 0);
  EXPECT_EQ(SendMessageA(ud, UDM_SETPOS32, 0, 1), 2);
}

TEST_F(CommonControls, DropDownListIsAFloatingWindowWhileOpen) {
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 200, 120), &host_, 30));
  for (const char* s : {"Slow", "Normal", "Fast"}) combo.AddString(s);
  combo.SetCurSel(1);
  HWND list = FindWindowExA(nullptr, nullptr, WC_COMBOLBOX, nullptr);
  while (list && GetWindow(list, GW_OWNER) != combo.m_hWnd) list = FindWindowExA(nullptr, list, WC_COMBOLBOX, nullptr);
  ASSERT_TRUE(list);
  EXPECT_FALSE(GetWindowLongA(list, GWL_STYLE) & WS_CHILD);
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
  char text[16] = {};
  EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text)), 4);
  EXPECT_STREQ(text, "Fast");
  EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 3, reinterpret_cast<LPARAM>(text)), LB_ERR);

  combo.SendMessage(CB_SHOWDROPDOWN, TRUE);
  Pump();
  ASSERT_TRUE(IsWindowVisible(list));
  EXPECT_TRUE(Seen(EVENT_OBJECT_SHOW, list, OBJID_WINDOW, CHILDID_SELF));
  RECT c{}, l{};
  GetWindowRect(combo.m_hWnd, &c);
  GetWindowRect(list, &l);
  EXPECT_EQ(l.top, c.bottom);
  // Moving the open list's cursor raises its selection; the combo box keeps its item until the list closes.
  EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 2, 0), 2);
  Pump();
  EXPECT_TRUE(Seen(EVENT_OBJECT_SELECTION, list, OBJID_CLIENT, 3));
  EXPECT_EQ(SendMessageA(list, LB_GETSEL, 2, 0), 1);
  EXPECT_EQ(combo.GetCurSel(), 1);
  combo.SendMessage(CB_SHOWDROPDOWN, FALSE);
  Pump();
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_TRUE(Seen(EVENT_OBJECT_HIDE, list, OBJID_WINDOW, CHILDID_SELF));

  combo.DestroyWindow();
  EXPECT_FALSE(IsWindow(list));
}

// A list whose second item the program selected takes the focus: the focus is the list's (a reader says the list
// and its selected item), never its first item's, which the user has not moved to.
TEST_F(CommonControls, AListTakingTheFocusKeepsItsCaretOnTheSelectedItem) {
  CListBox box;
  ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | LBS_MULTIPLESEL, CRect(10, 10, 200, 90), &host_, 40));
  CListCtrl view;
  ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT, CRect(10, 100, 200, 190), &host_, 41));
  view.InsertColumn(0, "Voice", LVCFMT_LEFT, 150);
  for (const char* name : {"Anna", "Bert"}) {
    box.AddString(name);
    view.InsertItem(view.GetItemCount(), name);
  }
  box.SetSel(1, TRUE);
  view.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  for (HWND list : {box.m_hWnd, view.m_hWnd}) {
    ::SetFocus(host_.m_hWnd);
    Pump();
    gEvents.clear();
    ::SetFocus(list);
    Pump();
    EXPECT_TRUE(Seen(EVENT_OBJECT_FOCUS, list, OBJID_CLIENT, CHILDID_SELF));
    EXPECT_FALSE(Seen(EVENT_OBJECT_FOCUS, list, OBJID_CLIENT, 1)) << "the first item took the focus";
  }
}

TEST_F(CommonControls, TrackBarGivesItsGrooveAndThumb) {
  CWnd bar;
  ASSERT_TRUE(bar.Create(TRACKBAR_CLASS, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 30), &host_, 40));
  RECT groove{}, low{}, high{};
  bar.SendMessage(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&groove));
  bar.SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&low));
  bar.SendMessage(TBM_SETPOS, TRUE, 100);
  bar.SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&high));
  EXPECT_GT(groove.right - groove.left, 100);
  EXPECT_GT(low.right, low.left);
  EXPECT_GT(high.left, low.left);  // the thumb follows the position
  EXPECT_LE(high.right, groove.right + 1);
}

}  // namespace
