// The layer's windows as accessible objects in process: the window object and its frame parts, the client
// with the child windows in z-order, a window's own object through WM_GETOBJECT, objects from events, the
// window of an object, and the role and state texts.
#include <gtest/gtest.h>

#include "MsaaSupport.h"
#include "win/menus.h"

using namespace msaatest;

namespace {

ComPtr<IAccessible> gOwnObject;  // what the "Owner" window answers to WM_GETOBJECT for OBJID_CLIENT

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT && gOwnObject) {
    return LresultFromObject(IID_IAccessible, wParam, gOwnObject.Get());
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class ObjectTree : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char16_t* cls : {u"MsaaPlain", u"#32770", u"Owner"}) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = Proc;
      wc.lpszClassName = cls;
      RegisterClassW(&wc);
    }
    top_ = CreateWindowExW(0, u"MsaaPlain", u"Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 200, nullptr,
                           nullptr, nullptr, nullptr);
    first_ = Child(u"First", 1);
    second_ = Child(u"Second", 2);
    hidden_ = CreateWindowExW(0, u"MsaaPlain", u"Hidden", WS_CHILD, 0, 0, 10, 10, top_, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    gOwnObject = nullptr;
    DestroyWindow(top_);
  }
  HWND Child(const char16_t* title, int id) {
    return CreateWindowExW(0, u"MsaaPlain", title, WS_CHILD | WS_VISIBLE, 10 * id, 10 * id, 50, 20, top_,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  }
  HWND top_, first_, second_, hidden_;
};

TEST_F(ObjectTree, WindowObjectHoldsItsFramePartsAndClient) {
  auto win = FromWindow(top_, OBJID_WINDOW);
  ASSERT_TRUE(win);
  EXPECT_EQ(Role(win), ROLE_SYSTEM_WINDOW);
  EXPECT_EQ(Name(win), u"Top");
  auto kids = Children(win);
  ASSERT_EQ(kids.size(), 7u);
  const LONG roles[] = {ROLE_SYSTEM_MENUBAR, ROLE_SYSTEM_TITLEBAR, ROLE_SYSTEM_MENUBAR, ROLE_SYSTEM_CLIENT,
                        ROLE_SYSTEM_SCROLLBAR, ROLE_SYSTEM_SCROLLBAR, ROLE_SYSTEM_GRIP};
  const bool visible[] = {true, true, false, true, false, false, false};  // no menu, no scroll bars
  for (size_t i = 0; i < kids.size(); ++i) {
    auto part = AsAccessible(kids[i]);
    ASSERT_TRUE(part) << i;
    EXPECT_EQ(Role(part), roles[i]) << i;
    EXPECT_EQ((State(part) & STATE_SYSTEM_INVISIBLE) == 0, visible[i]) << i;
  }
  // The same part is the same object, whichever way it was reached.
  auto client = FromWindow(top_, OBJID_CLIENT);
  EXPECT_EQ(AsAccessible(kids[3]).Get(), client.Get());
  ComPtr<IDispatch> parent;
  ASSERT_EQ(client->get_accParent(parent.Out()), S_OK);
  EXPECT_EQ(static_cast<IDispatch*>(win.Get()), parent.Get());
}

TEST_F(ObjectTree, ClientListsChildWindowsInZOrder) {
  auto client = FromWindow(top_, OBJID_CLIENT);
  std::vector<std::u16string> names;
  std::vector<bool> shown;
  for (auto& kid : Children(client)) {
    auto w = AsAccessible(kid);
    ASSERT_TRUE(w);
    EXPECT_EQ(Role(w), ROLE_SYSTEM_WINDOW);
    names.push_back(Name(w));
    shown.push_back((State(w) & STATE_SYSTEM_INVISIBLE) == 0);
  }
  std::vector<std::u16string> order;
  for (HWND c = GetWindow(top_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    order.push_back(Name(FromWindow(c, OBJID_WINDOW)));
  }
  EXPECT_EQ(names, order);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), false), 1);

  // Navigation walks the same children.
  ComVariant first;
  ASSERT_EQ(client->accNavigate(NAVDIR_FIRSTCHILD, ComVariant(static_cast<LONG>(CHILDID_SELF)), &first), S_OK);
  EXPECT_EQ(Name(AsAccessible(first)), names[0]);
  ComVariant next;
  ASSERT_EQ(client->accNavigate(NAVDIR_NEXT, ComVariant(static_cast<LONG>(1)), &next), S_OK);
  EXPECT_EQ(Name(AsAccessible(next)), names[1]);

  // The window of each object is its own.
  HWND found = nullptr;
  ASSERT_EQ(WindowFromAccessibleObject(AsAccessible(next), &found), S_OK);
  EXPECT_EQ(Name(FromWindow(found, OBJID_WINDOW)), names[1]);
}

TEST_F(ObjectTree, ObjectFromPoint) {
  RECT r{};
  GetWindowRect(second_, &r);
  ComPtr<IAccessible> acc;
  ComVariant child;
  ASSERT_EQ(AccessibleObjectFromPoint(POINT{r.right - 2, r.bottom - 2}, acc.Out(), &child), S_OK);
  EXPECT_EQ(acc.Get(), FromWindow(second_, OBJID_CLIENT).Get());
  EXPECT_EQ(child.lVal, CHILDID_SELF);
}

TEST_F(ObjectTree, DialogClassAndFocusAndDestroyedWindow) {
  HWND dialog = CreateWindowExW(0, u"#32770", u"Test Settings", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 100, 100,
                                nullptr, nullptr, nullptr, nullptr);
  HWND edit = CreateWindowExW(0, u"MsaaPlain", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, dialog, nullptr, nullptr,
                              nullptr);
  auto client = FromWindow(dialog, OBJID_CLIENT);
  EXPECT_EQ(Role(client), ROLE_SYSTEM_DIALOG);
  SetFocus(edit);
  auto editWin = FromWindow(edit, OBJID_WINDOW);
  EXPECT_TRUE(State(editWin) & STATE_SYSTEM_FOCUSED);
  ComVariant focus;
  ASSERT_EQ(client->get_accFocus(&focus), S_OK);
  EXPECT_EQ(AsAccessible(focus).Get(), editWin.Get());

  DestroyWindow(dialog);
  ComVariant role;
  EXPECT_TRUE(FAILED(client->get_accRole(ComVariant(static_cast<LONG>(CHILDID_SELF)), &role)));
  EXPECT_EQ(FromWindow(dialog, OBJID_WINDOW), nullptr);
}

TEST_F(ObjectTree, OwnObjectThroughGetObjectServesOnce) {
  HWND owner = CreateWindowExW(0, u"Owner", u"Own", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top_, nullptr, nullptr,
                               nullptr);
  auto doc = zelora::com::Make<FixtureDocument>(owner);
  gOwnObject = static_cast<IAccessible*>(doc.Get());
  auto got = FromWindow(owner, OBJID_CLIENT);
  EXPECT_EQ(got.Get(), gOwnObject.Get());
  EXPECT_EQ(Role(got), ROLE_SYSTEM_DOCUMENT);
  // The window object stays the layer's own.
  EXPECT_EQ(Role(FromWindow(owner, OBJID_WINDOW)), ROLE_SYSTEM_WINDOW);

  const LRESULT ticket = LresultFromObject(IID_IAccessible, 0, gOwnObject.Get());
  ASSERT_GT(ticket, 0);
  ComPtr<IAccessible> once, twice;
  EXPECT_EQ(ObjectFromLresult(ticket, IID_IAccessible, 0, reinterpret_cast<void**>(once.Out())), S_OK);
  EXPECT_EQ(ObjectFromLresult(ticket, IID_IAccessible, 0, reinterpret_cast<void**>(twice.Out())), E_INVALIDARG);
  EXPECT_EQ(twice, nullptr);

  // Objects from events: a simple element stays a child id of its container; an object child is its own.
  ComPtr<IAccessible> acc;
  ComVariant child;
  ASSERT_EQ(AccessibleObjectFromEvent(owner, static_cast<DWORD>(OBJID_CLIENT), 2, acc.Out(), &child), S_OK);
  EXPECT_EQ(child.lVal, 2);
  EXPECT_EQ(Name(acc, 2), u"Password");
  ComVariant nested;
  ASSERT_EQ(AccessibleObjectFromEvent(owner, static_cast<DWORD>(OBJID_CLIENT), 4, acc.Out(), &nested), S_OK);
  EXPECT_EQ(nested.lVal, CHILDID_SELF);
  EXPECT_EQ(Name(acc), u"Nested");
}

TEST(RoleAndStateText, FixedTable) {
  struct Case {
    DWORD role;
    const char16_t* text;
  } cases[] = {{ROLE_SYSTEM_PUSHBUTTON, u"push button"},
               {ROLE_SYSTEM_CHECKBUTTON, u"check box"},
               {ROLE_SYSTEM_TEXT, u"editable text"},
               {ROLE_SYSTEM_OUTLINEBUTTON, u"outline button"},
               {1000, u"unknown object"}};
  for (auto& c : cases) {
    char16_t buf[256];
    const UINT n = GetRoleTextW(c.role, buf, 256);
    EXPECT_EQ(std::u16string(buf, n), c.text) << c.role;
    EXPECT_EQ(GetRoleTextW(c.role, nullptr, 0), n);
  }
  char small[4];
  EXPECT_EQ(GetRoleTextA(ROLE_SYSTEM_PUSHBUTTON, small, 4), 3u);  // cut to fit, with its terminator
  EXPECT_STREQ(small, "pus");
  char16_t state[64];
  EXPECT_EQ(std::u16string(state, GetStateTextW(STATE_SYSTEM_EXPANDED, state, 64)), u"expanded");
  EXPECT_EQ(std::u16string(state, GetStateTextW(STATE_SYSTEM_COLLAPSED, state, 64)), u"collapsed");
  EXPECT_EQ(GetStateTextW(STATE_SYSTEM_EXPANDED | STATE_SYSTEM_COLLAPSED, state, 64), 0u);  // one bit at a time
}

}  // namespace
