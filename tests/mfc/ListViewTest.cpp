// The report list: an owner-drawn list view whose rows its view draws through WM_DRAWITEM and a device
// context, columns, items with data and states, hit tests, and image lists cut from a bundle bitmap with
// magenta transparent.
#include <QImage>
#include <QPainter>
#include <QTreeWidget>

#include "MfcFixture.h"
#include "mfc/Controls.h"
#include "testsupport/Support.h"

using namespace fixture;

namespace {

class History : public CListView {
 public:
  std::vector<std::pair<UINT, ULONG_PTR>> drawn;  // rows and their data
  std::vector<RECT> rects;
  std::vector<std::string> notes;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override {
    cs.style |= LVS_OWNERDRAWFIXED | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
    return CListView::PreCreateWindow(cs);
  }
  void DrawItem(LPDRAWITEMSTRUCT d) override {
    drawn.push_back({d->itemID, d->itemData});
    rects.push_back(d->rcItem);
    CDC* dc = CDC::FromHandle(d->hDC);
    dc->FillSolidRect(d->rcItem, (d->itemState & ODS_SELECTED) ? RGB(0, 0, 255) : RGB(0, 200, 0));
  }
  void OnDblClk(NMHDR*, LRESULT*) { notes.push_back("double click"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(History, CListView)
  ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblClk)
END_MESSAGE_MAP()

TEST(ListView, OwnerDrawnReportListDrawsItsRowsAndKeepsItemsAndStates) {
  StartQt();
  ASSERT_TRUE(Resources());
  AfxSetResourceHandle(Resources());
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "History", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 200, nullptr, nullptr));
  auto* view = new History;
  ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE | LVS_NOCOLUMNHEADER, CRect(0, 0, 300, 180), &host, AFX_IDW_PANE_FIRST));
  CListCtrl& list = view->GetListCtrl();
  EXPECT_EQ(list.InsertColumn(0, "Title", LVCFMT_LEFT, 150), 0);
  EXPECT_EQ(list.InsertColumn(1, "Address", LVCFMT_RIGHT, 120), 1);
  LVCOLUMN col{};
  col.mask = LVCF_FMT | LVCF_WIDTH;
  ASSERT_TRUE(list.GetColumn(1, &col));
  EXPECT_EQ(col.fmt, LVCFMT_RIGHT);
  EXPECT_EQ(col.cx, 120);
  for (int i = 0; i < 3; ++i) {
    const std::string title = "page " + std::to_string(i);
    EXPECT_EQ(list.InsertItem(i, title.c_str()), i);
    list.SetItemText(i, 1, ("http://example.org/" + std::to_string(i)).c_str());
    list.SetItemData(i, 100 + static_cast<DWORD_PTR>(i));
  }
  EXPECT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(list.GetItemText(2, 1), "http://example.org/2");
  EXPECT_EQ(list.GetItemData(1), 101u);
  list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
  EXPECT_EQ(list.GetItemState(1, LVIS_SELECTED | LVIS_FOCUSED), static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
  EXPECT_EQ(list.GetItemState(0, LVIS_SELECTED), 0u);
  EXPECT_TRUE(list.EnsureVisible(2, FALSE));

  // The view draws every row; the screen shows what it drew where the list says the row is.
  const QImage shot = view->GetWidget()->grab().toImage();
  ASSERT_GE(view->drawn.size(), 3u);
  EXPECT_EQ(view->drawn[0], std::make_pair(0u, ULONG_PTR{100}));
  EXPECT_EQ(view->drawn[2], std::make_pair(2u, ULONG_PTR{102}));
  CRect row1;
  ASSERT_TRUE(list.GetItemRect(1, &row1, LVIR_BOUNDS));
  EXPECT_EQ(row1.top, view->rects[1].top);
  auto* tree = static_cast<QTreeWidget*>(view->GetWidget());
  const QPoint inRow1 = tree->viewport()->mapTo(tree, QPoint(5, row1.top + row1.Height() / 2));
  const QPoint inRow0 = tree->viewport()->mapTo(tree, QPoint(5, view->rects[0].top + 2));
  EXPECT_EQ(QColor(shot.pixel(inRow1)), QColor(0, 0, 255));  // selected
  EXPECT_EQ(QColor(shot.pixel(inRow0)), QColor(0, 200, 0));
  EXPECT_EQ(list.HitTest(CPoint(5, row1.top + 1)), 1);
  EXPECT_EQ(list.HitTest(CPoint(5, 170)), -1);
  zelora::mfc::Screenshot(view, "history-list");

  // A notification the list sends its parent reaches the view's own map.
  emit tree->itemDoubleClicked(tree->topLevelItem(0), 0);
  EXPECT_EQ(view->notes, std::vector<std::string>{"double click"});

  // Images cut from bitmap 230 (8 x 4, two images); its magenta pixel is transparent.
  CImageList images;
  ASSERT_TRUE(images.Create(230, 4, 0, RGB(255, 0, 255)));
  EXPECT_EQ(images.GetImageCount(), 2);
  QImage canvas(4, 4, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  {
    QPainter painter(&canvas);
    CDC dc(&painter);
    EXPECT_TRUE(images.Draw(&dc, 0, CPoint(0, 0), ILD_TRANSPARENT));
  }
  EXPECT_EQ(QColor(canvas.pixel(0, 0)), QColor(Qt::white));
  EXPECT_EQ(QColor(canvas.pixel(1, 0)), QColor(0, 128, 0));
  list.SetImageList(&images, LVSIL_SMALL);
  EXPECT_EQ(list.GetImageList(LVSIL_SMALL), images.m_hImageList);
  EXPECT_TRUE(list.DeleteItem(0));
  EXPECT_EQ(list.GetItemData(0), 101u);
  host.DestroyWindow();
}

}  // namespace
