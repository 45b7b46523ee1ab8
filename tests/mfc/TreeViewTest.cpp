// The tree view: items inserted under parents in order, walked with the next-item codes, read back (text, image,
// item data, state), selected and expanded by message with the selection change reaching the parent; handles
// that name no item (made up, or of a deleted item) only fail.
#include <vector>

#include "MfcFixture.h"
#include "mfc/Controls.h"

using namespace fixture;

namespace {

class TreeHost : public CWnd {
 public:
  struct Change {
    HTREEITEM before, after;
    LPARAM afterData;
  };
  std::vector<Change> changes;
  void OnSelChanged(NMHDR* hdr, LRESULT*) {
    auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
    changes.push_back({nm->itemOld.hItem, nm->itemNew.hItem, nm->itemNew.lParam});
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TreeHost, CWnd)
  ON_NOTIFY(TVN_SELCHANGEDW, 100, OnSelChanged)
END_MESSAGE_MAP()

HTREEITEM Insert(HWND tree, HTREEITEM parent, HTREEITEM after, const char16_t* text, int image, LPARAM data) {
  TVINSERTSTRUCTW in{};
  in.hParent = parent;
  in.hInsertAfter = after;
  in.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM;
  in.item.pszText = const_cast<LPWSTR>(text);
  in.item.iImage = image;
  in.item.lParam = data;
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
}

HTREEITEM Next(HWND tree, UINT code, HTREEITEM from) {
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(from)));
}

TEST(TreeView, ItemsWalkReadSelectAndExpandByMessage) {
  StartQt();
  TreeHost host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
  CWnd treeWnd;
  ASSERT_TRUE(treeWnd.Create(WC_TREEVIEW, "", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, CRect(0, 0, 280, 260), &host, 100));
  HWND tree = treeWnd.m_hWnd;

  // b is added last at the root, a before it, a1 and a2 under a (a2 after a1), a0 first under a.
  HTREEITEM b = Insert(tree, TVI_ROOT, TVI_LAST, u"b", 1, 20);
  HTREEITEM a = Insert(tree, TVI_ROOT, TVI_FIRST, u"a", 0, 10);
  HTREEITEM a1 = Insert(tree, a, TVI_LAST, u"a1", 3, 11);
  HTREEITEM a2 = Insert(tree, a, a1, u"a2", 4, 12);
  HTREEITEM a0 = Insert(tree, a, TVI_FIRST, u"a0", 5, 13);
  for (HTREEITEM h : {a, b, a0, a1, a2}) ASSERT_TRUE(h);
  EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 5);
  EXPECT_FALSE(Insert(tree, reinterpret_cast<HTREEITEM>(0x7777), TVI_LAST, u"x", 0, 0));  // no such parent

  struct Step {
    UINT code;
    HTREEITEM from, to;
  };
  const Step collapsed[] = {
      {TVGN_ROOT, nullptr, a}, {TVGN_NEXT, a, b},     {TVGN_PREVIOUS, b, a},      {TVGN_CHILD, a, a0},
      {TVGN_NEXT, a0, a1},     {TVGN_NEXT, a1, a2},   {TVGN_NEXT, a2, nullptr},   {TVGN_PARENT, a2, a},
      {TVGN_PARENT, a, nullptr}, {TVGN_NEXTVISIBLE, a, b}, {TVGN_NEXTVISIBLE, a1, nullptr},  // a1 is hidden
      {TVGN_CARET, nullptr, nullptr}, {TVGN_NEXT, reinterpret_cast<HTREEITEM>(0x7777), nullptr},
  };
  for (const Step& s : collapsed) EXPECT_EQ(Next(tree, s.code, s.from), s.to) << "code " << s.code;

  EXPECT_TRUE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(a)));
  const Step expanded[] = {
      {TVGN_NEXTVISIBLE, a, a0}, {TVGN_NEXTVISIBLE, a2, b}, {TVGN_PREVIOUSVISIBLE, b, a2}, {TVGN_PREVIOUSVISIBLE, a0, a},
  };
  for (const Step& s : expanded) EXPECT_EQ(Next(tree, s.code, s.from), s.to) << "code " << s.code;

  char16_t text[8] = {};
  TVITEMW item{};
  item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN;
  item.hItem = a1;
  item.pszText = text;
  item.cchTextMax = 8;
  item.stateMask = TVIS_SELECTED | TVIS_EXPANDED;
  ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(std::u16string(text), u"a1");
  EXPECT_EQ(item.iImage, 3);
  EXPECT_EQ(item.lParam, 11);
  EXPECT_EQ(item.state, 0u);
  EXPECT_EQ(item.cChildren, 0);
  item.hItem = a;
  ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(item.state, static_cast<UINT>(TVIS_EXPANDED));
  EXPECT_EQ(item.cChildren, 1);

  // Selecting by message tells the parent which item lost and which gained the selection.
  ASSERT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a1)));
  ASSERT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(b)));
  ASSERT_EQ(host.changes.size(), 2u);
  EXPECT_EQ(host.changes[0].before, nullptr);
  EXPECT_EQ(host.changes[0].after, a1);
  EXPECT_EQ(host.changes[0].afterData, 11);
  EXPECT_EQ(host.changes[1].before, a1);
  EXPECT_EQ(host.changes[1].after, b);
  EXPECT_EQ(Next(tree, TVGN_CARET, nullptr), b);
  item.mask = TVIF_STATE;
  item.hItem = b;
  ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(item.state & TVIS_SELECTED, static_cast<UINT>(TVIS_SELECTED));

  // A deleted item's handle, and its children's, name nothing any more.
  EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
  EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 1);
  item.hItem = a1;
  EXPECT_FALSE(SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_FALSE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a2)));
  EXPECT_FALSE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(a)));
  EXPECT_EQ(Next(tree, TVGN_ROOT, nullptr), b);
  host.DestroyWindow();
}

}  // namespace
