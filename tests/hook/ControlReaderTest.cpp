// The control reader: descriptions by role over test objects and the layer's controls (role texts as the
// accessibility library gives them), passwords told by their length only, the browser's address field, the
// old volume control's branches with the check forced, and the labels above and texts below a control.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "ControlReader.h"
#include "DllInstance.h"
#include "ResourceUtils.h"
#include "TestWindows.h"
#include "WalkerTree.h"
#include "win/controls.h"

using hooktest::TreeNode;
using zelora::com::ComPtr;
using zelora::com::Make;

namespace {

CWideString R(long role) {
  std::array<char16_t, 128> text{};
  GetRoleTextW(static_cast<DWORD>(role), text.data(), static_cast<UINT>(text.size()));
  return CWideString(std::u16string_view(text.data()));
}
CWideString S(unsigned id) { return CResourceUtils::LoadString(id); }
CWideString F(unsigned id, const CWideString& text) { return CResourceUtils::FormatString(id, text, {}, {}); }
CWideString StateText(DWORD bit) {
  std::array<char16_t, 260> text{};
  GetStateTextW(bit, text.data(), static_cast<UINT>(text.size()));
  return CWideString(std::u16string_view(text.data()));
}
CWideString Describe(const CAccessible& object) { return CControlReader(object).Describe(); }

// The image of the tree's selected item.
int g_image = 0;

// What a tree view and a list view of another program answer: the tree's selected item and its image, the list
// view's state images (item 0 checked, the others not).
LRESULT CALLBACK ControlMessages(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case TVM_GETNEXTITEM:
      return wParam == TVGN_CARET ? 0x10 : 0;
    case TVM_GETITEMW: {
      auto* item = reinterpret_cast<TVITEMW*>(lParam);
      if (item->hItem != reinterpret_cast<HTREEITEM>(0x10) || !(item->mask & TVIF_IMAGE)) return FALSE;
      item->iImage = g_image;
      return TRUE;
    }
    case LVM_GETITEMSTATE:
      return static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(wParam == 0 ? 2 : 1) & lParam);
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

class ControlReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hooktest::RegisterClasses({u"ReaderTop", u"tooltips_class32"});
    top_ = hooktest::MakeWindow(u"ReaderTop", u"Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    CDllInstance::The().SetModulePath(u"/opt/apps/notepad");
  }
  void TearDown() override {
    DestroyWindow(top_);
    CControlReader::ForceOldVolumeControl(std::nullopt);
  }
  HWND Child(const char16_t* cls, const char16_t* text, DWORD style, RECT r, int id = 0) {
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, top_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                           nullptr);
  }
  HWND top_ = nullptr;
};

TEST_F(ControlReaderTest, DescriptionsByRole) {
  HWND tooltip = hooktest::MakeWindow(u"tooltips_class32", u"Tip", WS_POPUP);
  const CWideString b(u" ");
  struct Case {
    const char16_t* name;
    LONG role;
    LONG state;
    const char16_t* value;
    const char16_t* description;
    const char16_t* shortcut;
    CWideString expected;
  } cases[] = {
      {u"Title", ROLE_SYSTEM_TITLEBAR, 0, u"", u"", u"", u"Title"},
      {u"Main", ROLE_SYSTEM_WINDOW, 0, u"", u"", u"", u"Main"},
      {u"Area", ROLE_SYSTEM_CLIENT, 0, u"", u"", u"", u""},
      {u"File", ROLE_SYSTEM_MENUPOPUP, 0, u"", u"", u"", F(22, u"File")},
      {u"", ROLE_SYSTEM_MENUPOPUP, 0, u"", u"", u"", R(ROLE_SYSTEM_MENUPOPUP)},
      {u"Cells", ROLE_SYSTEM_ROW, 0, u"", u"", u"", R(ROLE_SYSTEM_ROW)},
      {u"Home", ROLE_SYSTEM_LINK, 0, u"", u"", u"", u"Home " + R(ROLE_SYSTEM_LINK) + b},
      {u"Home", ROLE_SYSTEM_LINK, STATE_SYSTEM_UNAVAILABLE, u"", u"", u"", F(160, u"Home " + R(ROLE_SYSTEM_LINK) + b)},
      {u"Item", ROLE_SYSTEM_LISTITEM, STATE_SYSTEM_SELECTED, u"", u"", u"", u"Item " + S(1)},
      {u"Item", ROLE_SYSTEM_LISTITEM, STATE_SYSTEM_MULTISELECTABLE, u"", u"", u"", u"Item " + S(2)},
      {u"Item", ROLE_SYSTEM_LISTITEM, 0, u"", u"(new)", u"", u"Item(new) "},
      {u"Topics", ROLE_SYSTEM_OUTLINE, 0, u"", u"", u"", u"Topics " + R(ROLE_SYSTEM_OUTLINE)},
      {u"Node", ROLE_SYSTEM_OUTLINEITEM, STATE_SYSTEM_EXPANDED, u"2", u"", u"",
       u"Node " + S(100) + u" 2 " + StateText(STATE_SYSTEM_EXPANDED) + b},
      {u"Node", ROLE_SYSTEM_OUTLINEITEM, STATE_SYSTEM_COLLAPSED, u"0", u"", u"",
       u"Node " + S(100) + u" 0 " + StateText(STATE_SYSTEM_COLLAPSED) + b},
      {u"Speech", ROLE_SYSTEM_PAGETAB, 0, u"", u"", u"", u"Speech " + R(ROLE_SYSTEM_PAGETAB)},
      {u"General", ROLE_SYSTEM_PROPERTYPAGE, 0, u"", u"", u"", u"General " + R(ROLE_SYSTEM_PROPERTYPAGE)},
      {u"OK", ROLE_SYSTEM_PUSHBUTTON, STATE_SYSTEM_UNAVAILABLE, u"", u"", u"",
       F(160, u"OK " + R(ROLE_SYSTEM_PUSHBUTTON) + b)},
      {u"Save", ROLE_SYSTEM_PUSHBUTTON, 0, u"", u"", u"Alt+s", u"Save ALT+S, " + R(ROLE_SYSTEM_PUSHBUTTON) + b},
      {u"Remember", ROLE_SYSTEM_CHECKBUTTON, STATE_SYSTEM_CHECKED, u"", u"", u"",
       u"Remember " + R(ROLE_SYSTEM_CHECKBUTTON) + b + S(35) + b},
      {u"Fast", ROLE_SYSTEM_RADIOBUTTON, 0, u"", u"", u"Alt+F",
       u"Fast ALT+F " + R(ROLE_SYSTEM_RADIOBUTTON) + b + S(36) + b},
      {u"Volume", ROLE_SYSTEM_SLIDER, 0, u"7", u"", u"", u"Volume 7, " + R(ROLE_SYSTEM_SLIDER) + b},
      {u"Count", ROLE_SYSTEM_SPINBUTTON, STATE_SYSTEM_UNAVAILABLE, u"3", u"", u"", F(160, u"Count 3 ")},
      {u"Save As...", ROLE_SYSTEM_MENUITEM, 0, u"", u"", u"", u"Save As " + S(97) + u"..."},
      {u"Recent", ROLE_SYSTEM_MENUITEM, STATE_SYSTEM_HASPOPUP, u"", u"", u"", F(22, u"Recent")},
      {u"Bold", ROLE_SYSTEM_MENUITEM, STATE_SYSTEM_CHECKED, u"", u"", u"Ctrl+B", u"Bold " + F(81, u"CTRL+B") + b + S(35)},
      {u"Paste", ROLE_SYSTEM_MENUITEM, STATE_SYSTEM_UNAVAILABLE, u"", u"", u"", F(20, u"Paste")},
      {u"", ROLE_SYSTEM_MENUITEM, 0, u"", u"", u"", R(ROLE_SYSTEM_MENUITEM)},
      {u"Label", ROLE_SYSTEM_STATICTEXT, STATE_SYSTEM_READONLY, u"", u"", u"", u"Label "},
      {u"Notes", ROLE_SYSTEM_TEXT, 0, u"one\rtwo", u"", u"", u"Notes " + S(179) + u" one\r "},
      {u"Notes", ROLE_SYSTEM_TEXT, 0, u"", u"", u"", u"Notes " + S(179) + b + S(54) + b},
      {u"", ROLE_SYSTEM_TEXT, STATE_SYSTEM_READONLY, u"one\rtwo", u"", u"", S(179) + u" one\rtwo "},
      {u"Options", ROLE_SYSTEM_GROUPING, 0, u"", u"", u"", u"Options"},
  };
  for (const Case& c : cases) {
    ComPtr<TreeNode> node = Make<TreeNode>(top_, c.name, c.role, c.state);
    node->value = c.value;
    node->description = c.description;
    node->shortcut = c.shortcut;
    EXPECT_EQ(Describe(CAccessible(node.Get())).str(), c.expected.str()) << "role " << c.role;
  }
  // A list names its selected item.
  ComPtr<TreeNode> list = Make<TreeNode>(top_, u"Languages", ROLE_SYSTEM_LIST);
  list->selected = list->Add(u"French", ROLE_SYSTEM_LISTITEM, STATE_SYSTEM_SELECTED);
  EXPECT_EQ(Describe(CAccessible(list.Get())).str(), (u"Languages " + R(ROLE_SYSTEM_LIST) + u" French " + S(1)).str());
  list->selected = nullptr;
  EXPECT_EQ(Describe(CAccessible(list.Get())).str(), (u"Languages " + R(ROLE_SYSTEM_LIST)).str());
  // A tooltip window that takes the focus says nothing.
  ComPtr<TreeNode> tip = Make<TreeNode>(tooltip, u"Tip", ROLE_SYSTEM_WINDOW);
  EXPECT_TRUE(Describe(CAccessible(tip.Get())).IsEmpty());
  DestroyWindow(tooltip);
}

TEST_F(ControlReaderTest, TheLayersControls) {
  HWND ok = Child(u"Button", u"OK", BS_PUSHBUTTON | WS_DISABLED, {10, 10, 80, 30});
  HWND check = Child(u"Button", u"Remember me", BS_AUTOCHECKBOX, {10, 40, 150, 60});
  SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
  Child(u"Static", u"Password:", 0, {10, 70, 150, 90});
  HWND password = Child(u"Edit", u"", ES_PASSWORD, {10, 92, 150, 112});
  SetWindowTextW(password, u"Fixture-Secret-7");
  Child(u"Static", u"Notes:", 0, {10, 120, 150, 140});
  HWND notes = Child(u"Edit", u"one\r\ntwo", ES_MULTILINE, {10, 142, 150, 182});

  const CWideString b(u" ");
  struct Case {
    HWND hwnd;
    CWideString expected;
  } cases[] = {
      {ok, F(160, u"OK " + R(ROLE_SYSTEM_PUSHBUTTON) + b)},
      {check, u"Remember me " + R(ROLE_SYSTEM_CHECKBUTTON) + b + S(35) + b},
      // Sixteen star-blank pairs for the sixteen characters, whatever they are.
      {password, u"Password: " + S(175) + b + CWideString(std::u16string(16 * 2, u' ')) + b},
      {notes, u"Notes: " + S(179) + u" one\r "},
  };
  CWideString stars;
  for (int i = 0; i < 16; ++i) stars += u"* ";
  cases[2].expected = u"Password: " + S(175) + b + stars + b;
  for (const Case& c : cases) {
    CWideString text = Describe(CAccessible(c.hwnd, OBJID_CLIENT));
    EXPECT_EQ(text.str(), c.expected.str());
    EXPECT_LT(text.Find(u"Secret"), 0);
  }
}

TEST_F(ControlReaderTest, TreeItemsAndCombos) {
  // A tree view with control id 100 marks its items while the selected one shows image 3.
  struct TreeCase {
    int id;
    int image;
    bool marked;
  } trees[] = {{100, 3, true}, {100, 2, false}, {101, 3, false}};
  for (const TreeCase& c : trees) {
    g_image = c.image;
    HWND tree = Child(u"SysTreeView32", u"", 0, {10, 10, 200, 200}, c.id);
    SetWindowLongPtrW(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlMessages));
    ComPtr<TreeNode> item = Make<TreeNode>(tree, u"Voice", ROLE_SYSTEM_OUTLINEITEM);
    item->value = u"1";
    const CWideString mark = c.marked ? S(95) : CWideString();
    EXPECT_EQ(Describe(CAccessible(item.Get())).str(), (u"Voice" + mark + u" " + S(100) + u" 1 ").str()) << c.id;
    DestroyWindow(tree);
  }
  // A combo box without a value takes the value of the edit field below it.
  ComPtr<TreeNode> combo = Make<TreeNode>(top_, u"Font", ROLE_SYSTEM_COMBOBOX);
  combo->Add(u"", ROLE_SYSTEM_TEXT)->value = u"Serif";
  EXPECT_EQ(Describe(CAccessible(combo.Get())).str(), (u"Font   " + R(ROLE_SYSTEM_COMBOBOX) + u" Serif ").str());
  combo->value = u"Sans";
  EXPECT_EQ(Describe(CAccessible(combo.Get())).str(), (u"Font   " + R(ROLE_SYSTEM_COMBOBOX) + u" Sans ").str());
}

TEST_F(ControlReaderTest, AddressFieldOnlyInTheBrowser) {
  HWND address = Child(u"Edit", u"example.org", 0, {10, 10, 200, 30}, 0xE801);
  CAccessible object(address, OBJID_CLIENT);
  CDllInstance::The().SetModulePath(u"/opt/zelora/zel");
  EXPECT_EQ(Describe(object).str(), (S(94) + u"example.org").str());
  CDllInstance::The().SetModulePath(u"/opt/apps/notepad");
  EXPECT_EQ(Describe(object).str(), (S(179) + u" example.org ").str());
}

TEST_F(ControlReaderTest, OldVolumeControl) {
  // No program here carries version information, so none is the old volume control, not even by its name.
  CDllInstance::The().SetModulePath(u"/opt/apps/sndvol32");
  EXPECT_FALSE(CControlReader::IsOldVolumeControl());

  HWND view = Child(u"SysListView32", u"", 0, {10, 10, 200, 100});
  SetWindowLongPtrW(view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlMessages));
  ComPtr<TreeNode> items = Make<TreeNode>(view, u"", ROLE_SYSTEM_LISTITEM);
  items->items = {u"Mute", u"Balance"};
  EXPECT_EQ(Describe(CAccessible(items.Get(), 1)).str(), u"Mute ");
  CControlReader::ForceOldVolumeControl(true);
  // Item 1 shows the checked state image, item 2 the unchecked one.
  EXPECT_EQ(Describe(CAccessible(items.Get(), 1)).str(), (u"Mute " + S(178) + u" " + S(35)).str());
  EXPECT_EQ(Describe(CAccessible(items.Get(), 2)).str(), (u"Balance " + S(178) + u" " + S(36)).str());

  // Its sliders are named by the windows before them: "Front" and "Volume" give "Front Volume".
  Child(u"Static", u"Front", 0, {210, 10, 300, 30});
  Child(u"Static", u"Left", 0, {210, 30, 300, 50});
  Child(u"Static", u"Volume", 0, {210, 50, 300, 70});
  Child(u"Static", u"Right", 0, {210, 70, 300, 90});
  HWND slider = Child(u"msctls_trackbar32", u"", 0, {210, 90, 300, 120});
  ComPtr<TreeNode> named = Make<TreeNode>(slider, u"Level", ROLE_SYSTEM_SLIDER);
  named->value = u"4";
  EXPECT_EQ(Describe(CAccessible(named.Get())).str(), (u"Left Volume 4, " + R(ROLE_SYSTEM_SLIDER) + u" ").str());
  ComPtr<TreeNode> nameless = Make<TreeNode>(slider, u"", ROLE_SYSTEM_SLIDER);
  nameless->value = u"4";
  EXPECT_EQ(Describe(CAccessible(nameless.Get())).str(), (u"Front Volume 4, " + R(ROLE_SYSTEM_SLIDER) + u" ").str());
}

TEST_F(ControlReaderTest, LabelsAboveAndTextsBelow) {
  HWND label = Child(u"Static", u"Name", 0, {10, 10, 200, 28});
  HWND check = Child(u"Button", u"Agree", BS_AUTOCHECKBOX, {10, 30, 200, 50});
  Child(u"Static", u"Agree to the terms", 0, {10, 60, 200, 80});
  CAccessible object(check, OBJID_CLIENT);
  CControlReader reader(object);
  EXPECT_EQ(reader.GetLabelAbove(10).GetHwnd(), label);
  EXPECT_TRUE(reader.GetLabelAbove(1000).IsEmpty());
  EXPECT_TRUE(reader.IsNameInTextBelow());
  // In the old antivirus program a check box is named by the label above it.
  CDllInstance::The().SetModulePath(u"/opt/apps/kavo40cls");
  EXPECT_EQ(reader.Describe().str(), (u"Name " + R(ROLE_SYSTEM_CHECKBUTTON) + u" " + S(36) + u" ").str());
}

}  // namespace
