// The accessible object over the accessibility layer's objects and test stand-ins: which answers count as text,
// roles given as strings, spoken names, location fall-backs, sameness, reading order, window typing, and the
// empty object.
#include <gtest/gtest.h>

#include "Accessible.h"
#include "ComError.h"
#include "ResourceUtils.h"
#include "StandInObject.h"
#include "TestWindows.h"
#include "TovException.h"
#include "win/user.h"

using hooktest::StandInObject;
using zelora::com::ComPtr;
using zelora::com::Make;

namespace {

class AccessibleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hooktest::RegisterClasses({u"HookPlain", u"RichEdit20W", u"WT_STATIC", u"Edit"});
    top_ = hooktest::MakeWindow(u"HookPlain", u"Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_TRUE(top_);
  }
  void TearDown() override { DestroyWindow(top_); }
  ComPtr<StandInObject> Object(HWND hwnd = nullptr) { return Make<StandInObject>(hwnd ? hwnd : top_); }
  HWND top_ = nullptr;
};

TEST_F(AccessibleTest, WindowGivesItsWindowObject) {
  CAccessible object(top_);
  ASSERT_TRUE(object.IsValid());
  EXPECT_EQ(object.GetRole(), ROLE_SYSTEM_WINDOW);
  EXPECT_EQ(object.GetHwnd(), top_);
  EXPECT_EQ(object.GetName(), u"Top");
  CAccessible client(top_, OBJID_CLIENT);
  EXPECT_EQ(client.GetRole(), ROLE_SYSTEM_CLIENT);
  // An object made from an interface finds its window.
  EXPECT_EQ(CAccessible(client.GetIAccessible()).GetHwnd(), top_);
}

TEST_F(AccessibleTest, ObjectFromAWindowThatIsGoneRaises) {
  HWND gone = CreateWindowExW(0, u"HookPlain", u"Gone", WS_CHILD, 0, 0, 5, 5, top_, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  try {
    CAccessible object(gone, OBJID_CLIENT);
    FAIL() << "no exception";
  } catch (const CTovException& e) {
    EXPECT_EQ(e.GetFile(), u"Accessible");
    EXPECT_EQ(e.GetLine(), 85);
  }
  EXPECT_TRUE(CAccessible(gone).IsEmpty());
}

TEST_F(AccessibleTest, TextOnlyFromExactSuccess) {
  struct Case {
    HRESULT result;
    const char16_t* name;
    const char16_t* expected;
  } cases[] = {
      {S_OK, u"Save", u"Save"},
      {S_FALSE, u"Save", u""},
      {E_FAIL, u"Save", u""},
      {S_OK, u"", u""},
  };
  for (const Case& c : cases) {
    auto stand = Object();
    stand->nameResult = c.result;
    stand->name = c.name;
    EXPECT_EQ(CAccessible(stand.Get()).GetName(), c.expected) << std::hex << c.result;
  }
}

TEST_F(AccessibleTest, SpokenNamesAndValues) {
  const CWideString unnamed = CResourceUtils::LoadString(13);
  const CWideString empty = CResourceUtils::LoadString(54);
  struct Case {
    const char16_t* name;
    CWideString expected;
  } cases[] = {
      {u"AAAAA", unnamed}, {u"ZZZZZ", unnamed}, {u"", empty}, {u"\nhidden", empty}, {u"a\nb", u"a\nb"},
      {u"OK", u"OK"},
  };
  for (const Case& c : cases) {
    auto stand = Object();
    stand->name = c.name;
    stand->value = c.name;
    EXPECT_EQ(CAccessible(stand.Get()).GetSpokenName(), c.expected);
  }
  auto stand = Object();
  stand->value = u"\nvalue";
  EXPECT_EQ(CAccessible(stand.Get()).GetSpokenValue(), empty);
  stand->value = u"42";
  EXPECT_EQ(CAccessible(stand.Get()).GetSpokenValue(), u"42");
}

TEST_F(AccessibleTest, ProtectedValueNeverLeaves) {
  auto stand = Object();
  stand->value = u"Secret-123";
  stand->state = STATE_SYSTEM_PROTECTED;
  CAccessible object(stand.Get());
  EXPECT_EQ(object.GetValue(), u"");
  EXPECT_EQ(object.GetSpokenValue(), CResourceUtils::LoadString(54));
  stand->state = 0;
  EXPECT_EQ(object.GetValue(), u"Secret-123");
}

TEST_F(AccessibleTest, RolesGivenAsStrings) {
  struct Case {
    std::variant<LONG, std::u16string> role;
    long expected;
  } cases[] = {
      {LONG{ROLE_SYSTEM_LINK}, ROLE_SYSTEM_LINK},
      {std::u16string(u"Page"), kRolePage},
      {std::u16string(u"Signature"), kRoleSignature},
      // Any other string: no known role, so one odd object does not silence its window.
      {std::u16string(u"Widget"), 0},
  };
  for (const Case& c : cases) {
    auto stand = Object();
    stand->role = c.role;
    EXPECT_EQ(CAccessible(stand.Get()).GetRole(), c.expected);
  }
  auto broken = Object();
  broken->roleResult = E_FAIL;
  try {
    CAccessible(broken.Get()).GetRole();
    FAIL() << "no exception";
  } catch (const CTovException& e) {
    EXPECT_EQ(e.GetLine(), 447);
  }
}

TEST_F(AccessibleTest, ControlRolesAndShown) {
  struct Case {
    LONG role;
    LONG state;
    bool control;
    bool shown;
  } cases[] = {
      {ROLE_SYSTEM_PUSHBUTTON, 0, true, true},
      {ROLE_SYSTEM_TEXT, 0, true, true},
      {ROLE_SYSTEM_TEXT, STATE_SYSTEM_READONLY, false, true},
      {ROLE_SYSTEM_STATICTEXT, 0, false, true},
      {ROLE_SYSTEM_OUTLINEBUTTON, STATE_SYSTEM_INVISIBLE, true, false},
      {ROLE_SYSTEM_LIST, STATE_SYSTEM_OFFSCREEN, true, false},
      {ROLE_SYSTEM_SCROLLBAR, 0, false, false},
      {ROLE_SYSTEM_INDICATOR, 0, false, false},
  };
  for (const Case& c : cases) {
    auto stand = Object();
    stand->role = c.role;
    stand->state = c.state;
    CAccessible object(stand.Get());
    EXPECT_EQ(object.IsControlRole(), c.control) << c.role;
    EXPECT_EQ(object.IsShown(), c.shown) << c.role;
  }
}

TEST_F(AccessibleTest, LocationFallsBackToTheWindowThenToMinusOne) {
  auto stand = Object();
  EXPECT_EQ(CAccessible(stand.Get()).GetLocation().right, 110);
  stand->locates = false;
  RECT window{};
  GetWindowRect(top_, &window);
  RECT fallback = CAccessible(stand.Get()).GetLocation();
  EXPECT_EQ(fallback.left, window.left);
  EXPECT_EQ(fallback.bottom, window.bottom);
  auto nowhere = Make<StandInObject>(nullptr);
  nowhere->locates = false;
  RECT none = CAccessible(nowhere.Get()).GetLocation();
  EXPECT_EQ(none.left, -1);
  EXPECT_EQ(none.top, -1);
  EXPECT_EQ(none.right, -1);
  EXPECT_EQ(none.bottom, -1);
}

TEST_F(AccessibleTest, ReadingOrder) {
  struct Case {
    RECT a, b;
    bool aBefore, bBefore;
  } cases[] = {
      {{0, 0, 10, 10}, {0, 20, 10, 30}, true, false},
      {{50, 0, 60, 10}, {0, 0, 10, 10}, false, true},  // equal bottoms: by left edge
      {{0, 0, 10, 10}, {0, 5, 20, 10}, false, false},  // equal bottoms and left edges
  };
  for (const Case& c : cases) {
    auto a = Object(), b = Object();
    a->where = c.a;
    b->where = c.b;
    EXPECT_EQ(CAccessible(a.Get()).IsBefore(CAccessible(b.Get())), c.aBefore);
    EXPECT_EQ(CAccessible(b.Get()).IsBefore(CAccessible(a.Get())), c.bBefore);
  }
  auto inner = Object(), outer = Object();
  inner->where = {20, 30, 40, 50};
  outer->where = {10, 20, 110, 60};
  EXPECT_TRUE(CAccessible(inner.Get()).IsInside(CAccessible(outer.Get())));
  EXPECT_FALSE(CAccessible(outer.Get()).IsInside(CAccessible(inner.Get())));
}

TEST_F(AccessibleTest, SameObject) {
  auto one = Object(), twin = Object(), other = Object();
  other->name = u"Other";
  CAccessible a(one.Get());
  EXPECT_TRUE(a.IsSameObject(CAccessible(one.Get())));
  EXPECT_TRUE(a.IsSameObject(CAccessible(twin.Get())));  // every field equal
  EXPECT_FALSE(a.IsSameObject(CAccessible(other.Get())));
  EXPECT_FALSE(a.IsSameObject(CAccessible(one.Get(), 2)));
  EXPECT_FALSE(a.IsSameObject(CAccessible()));
  // A role given as "Page" compares as the same number on both sides.
  one->role = std::u16string(u"Page");
  twin->role = std::u16string(u"Page");
  EXPECT_TRUE(CAccessible(one.Get()).IsSameObject(CAccessible(twin.Get())));
  // Without interfaces: the same window and child.
  EXPECT_TRUE(CAccessible().IsSameObject(CAccessible()));
}

TEST_F(AccessibleTest, EmptyObjectRaisesThePointerError) {
  CAccessible empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_FALSE(empty.IsValid());
  EXPECT_EQ(empty.GetIAccessible(), nullptr);
  EXPECT_EQ(empty.GetHwnd(), nullptr);
  try {
    empty.GetName();
    FAIL() << "no exception";
  } catch (const CComError& e) {
    EXPECT_EQ(e.Error(), E_POINTER);
  }
  EXPECT_THROW(empty.GetRole(), CComError);
  EXPECT_THROW(empty.GetParent(), CComError);
  empty.DoDefaultAction();  // nothing for an empty object
  EXPECT_EQ(empty.GetLocation().left, -1);
}

TEST_F(AccessibleTest, SelectionAndParentOfSimpleElements) {
  auto stand = Object();
  CAccessible element(stand.Get(), 3);
  EXPECT_EQ(element.GetChildCount(), 0);
  CAccessible parent = element.GetParent();
  EXPECT_EQ(parent.GetIAccessible(), stand.Get());
  EXPECT_EQ(parent.GetChildId(), CHILDID_SELF);
}

TEST_F(AccessibleTest, WindowTypes) {
  auto make = [this](const char16_t* cls, DWORD style) {
    return CreateWindowExW(0, cls, u"", WS_CHILD | style, 0, 0, 5, 5, top_, nullptr, nullptr, nullptr);
  };
  HWND icon = make(u"WT_STATIC", 0x03), bitmap = make(u"WT_STATIC", 0x0E), text = make(u"WT_STATIC", 0x01);
  HWND rich = make(u"RichEdit20W", 0), edit = make(u"Edit", 0);
  EXPECT_EQ(GetWindowType(icon, u"WT_STATIC"), 5);
  EXPECT_EQ(GetWindowType(bitmap, u"WT_STATIC"), 6);
  EXPECT_EQ(GetWindowType(text, u"WT_STATIC"), 4);
  EXPECT_EQ(CAccessible(rich).GetWindowType(), 11);
  EXPECT_EQ(CAccessible(edit).GetWindowType(), 9);
  struct Case {
    const char16_t* name;
    int type;
  } cases[] = {{u"WT_RICHEDIT", 10}, {u"edit", 1}, {u"RICHEDIT", 11}, {u"AVL_AVView", 42},
               {u"WT_TABCTRL16", 20}, {u"Internet Explorer_TridentDlgFrame", 43}, {u"Unknown", 1}};
  for (const Case& c : cases) EXPECT_EQ(GetWindowType(top_, c.name), c.type);
}

TEST_F(AccessibleTest, WindowHelpers) {
  HWND child = CreateWindowExW(0, u"Edit", u"Field text", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, top_, nullptr,
                               nullptr, nullptr);
  CAccessible object(child);
  EXPECT_EQ(object.GetClassName(), u"Edit");
  EXPECT_EQ(object.GetParentWindowClassName(), u"HookPlain");
  EXPECT_EQ(object.GetRootWindow(), top_);
  EXPECT_EQ(object.GetRootWindowClassName(), u"HookPlain");
  EXPECT_EQ(GetWindowTextString(child), u"Field text");
  EXPECT_EQ(GetWindowClassName(nullptr), u"");
  EXPECT_EQ(GetRoleTextOf(ROLE_SYSTEM_PUSHBUTTON), u"push button");
}

}  // namespace
