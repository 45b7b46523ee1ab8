// Windows with Qt widgets behind them: the client object answers from Qt's accessibility interface, with
// the platform's roles and states, list items as simple elements, and no value for a password field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>

#include "MsaaSupport.h"
#include "msaaqt/widget.h"
#include "testsupport/QtApp.h"

using namespace msaatest;

namespace {

class QtWidgets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    zelora::test::StartQt();
  }
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"MsaaQtHost";
    RegisterClassW(&wc);
    top_ = CreateWindowExW(0, u"MsaaQtHost", u"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300, nullptr,
                           nullptr, nullptr, nullptr);
  }
  void TearDown() override { DestroyWindow(top_); }
  HWND Attach(QWidget* widget) {
    HWND hwnd = CreateWindowExW(0, u"MsaaQtHost", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, top_, nullptr, nullptr,
                                nullptr);
    zelora::msaa::AttachWidget(hwnd, widget);
    return hwnd;
  }
  HWND top_ = nullptr;
};

TEST_F(QtWidgets, RolesStatesAndValues) {
  QLineEdit password;
  password.setEchoMode(QLineEdit::Password);
  password.setText("Fixture-Secret-7");
  password.setAccessibleName("PIN");
  QLineEdit plain;
  plain.setText("hello");
  QCheckBox check("Remember me");
  check.setChecked(true);
  auto pw = FromWindow(Attach(&password), OBJID_CLIENT);
  auto pl = FromWindow(Attach(&plain), OBJID_CLIENT);
  HWND checkWindow = Attach(&check);
  auto cb = FromWindow(checkWindow, OBJID_CLIENT);

  EXPECT_EQ(Role(pw), ROLE_SYSTEM_TEXT);
  EXPECT_TRUE(State(pw) & STATE_SYSTEM_PROTECTED);
  std::u16string value;
  EXPECT_EQ(Value(pw, CHILDID_SELF, &value), S_FALSE);
  EXPECT_EQ(value, u"");
  EXPECT_EQ(Name(pw), u"PIN");
  EXPECT_EQ(Value(pl, CHILDID_SELF, &value), S_OK);
  EXPECT_EQ(value, u"hello");

  EXPECT_EQ(Role(cb), ROLE_SYSTEM_CHECKBUTTON);
  EXPECT_EQ(Name(cb), u"Remember me");
  EXPECT_TRUE(State(cb) & STATE_SYSTEM_CHECKED);
  // Visibility, availability and focus are the window's.
  EnableWindow(checkWindow, FALSE);
  EXPECT_TRUE(State(cb) & STATE_SYSTEM_UNAVAILABLE);
  EnableWindow(checkWindow, TRUE);
  SetFocus(checkWindow);
  EXPECT_TRUE(State(cb) & STATE_SYSTEM_FOCUSED);

  // The window object above it is the layer's, and leads back to it.
  auto win = FromWindow(checkWindow, OBJID_WINDOW);
  EXPECT_EQ(Role(win), ROLE_SYSTEM_WINDOW);
  EXPECT_EQ(AsAccessible(Children(win)[3]).Get(), cb.Get());
}

TEST_F(QtWidgets, ListItemsAreSimpleElements) {
  QListWidget list;
  list.addItems({"Red", "Green", "Blue"});
  list.setCurrentRow(1);
  HWND hwnd = Attach(&list);
  auto acc = FromWindow(hwnd, OBJID_CLIENT);
  EXPECT_EQ(Role(acc), ROLE_SYSTEM_LIST);
  std::vector<std::u16string> names;
  for (auto& kid : Children(acc)) {
    if (kid.vt != VT_I4) continue;  // Qt may list its scroll bars as objects
    if (Role(acc, kid.lVal) == ROLE_SYSTEM_LISTITEM) names.push_back(Name(acc, kid.lVal));
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Red", u"Green", u"Blue"}));
  ComVariant selected;
  ASSERT_EQ(acc->get_accSelection(&selected), S_OK);
  ASSERT_EQ(selected.vt, VT_I4);
  EXPECT_EQ(Name(acc, selected.lVal), u"Green");
  EXPECT_TRUE(State(acc, selected.lVal) & STATE_SYSTEM_SELECTED);

  // A widget that goes away leaves the plain client object.
  { QListWidget gone; zelora::msaa::AttachWidget(hwnd, &gone); }
  EXPECT_EQ(Role(FromWindow(hwnd, OBJID_CLIENT)), ROLE_SYSTEM_CLIENT);
}

}  // namespace
