// The HTML view in a frame: Enter in the address box navigates it, its events arrive as its virtual
// functions (the status text in the frame's message bar), and a click on a link's text in the view reaches
// the page and navigates.
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "MfcFixture.h"
#include "com/ptr.h"
#include "html/browser.h"
#include "mfc/Bars.h"
#include "mfc/HtmlView.h"
#include "testsupport/Support.h"

using namespace fixture;

namespace {

std::vector<std::string> gSeen;  // "before <url>", "title <text>", "begin", "complete"

class PageView : public CHtmlView {
  DECLARE_DYNCREATE(PageView)
 public:
  bool refuse = false;
  void OnBeforeNavigate2(const char* url, DWORD, const char*, CByteArray&, const char*, BOOL* cancel) override {
    gSeen.push_back(std::string("before ") + Leaf(url));
    *cancel = refuse;
  }
  void OnTitleChange(const char* title) override { gSeen.push_back(std::string("title ") + title); }
  void OnDownloadBegin() override { gSeen.push_back("begin"); }
  void OnDownloadComplete() override { gSeen.push_back("complete"); }
  static std::string Leaf(const char* url) {
    const std::string u(url ? url : "");
    return u.substr(u.find_last_of('/') + 1);
  }
};
IMPLEMENT_DYNCREATE(PageView, CHtmlView)

class PageFrame : public CFrameWnd {
  DECLARE_DYNCREATE(PageFrame)
 public:
  CReBar rebar;
  CComboBoxEx address;
  CStatusBar status;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override {
    cs.lpszClass = AfxRegisterWndClass(0);
    return CFrameWnd::PreCreateWindow(cs);
  }
  int OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    if (!rebar.Create(this) || !address.Create(CBS_DROPDOWN | WS_CHILD, CRect(0, 0, 200, 120), this, 0xE801) ||
        !rebar.AddBar(&address, "Address") || !status.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_DIALOGBAR))
      return -1;
    const UINT ids[] = {ID_SEPARATOR};
    status.SetIndicators(ids, 1);
    RecalcLayout();
    return 0;
  }
  PageView* View() { return static_cast<PageView*>(GetActiveView()); }
  void OnOk() {
    CString url;
    address.GetWindowText(url);
    View()->Navigate2(url);
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(PageFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(PageFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_COMMAND(IDOK, OnOk)
END_MESSAGE_MAP()

class HtmlView : public ::testing::Test {
 protected:
  void SetUp() override {
    StartQt();
    ASSERT_TRUE(Resources()) << zelora::res::LastBundleError();
    AfxSetResourceHandle(Resources());
    gSeen.clear();
    app_.AddDocTemplate(new CSingleDocTemplate(136, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(PageFrame), RUNTIME_CLASS(PageView)));
    app_.OnFileNew();
    frame_ = static_cast<PageFrame*>(app_.m_pMainWnd);
    ASSERT_TRUE(frame_ && frame_->View());
    frame_->MoveWindow(0, 0, 800, 600);
    Pump();
  }
  void TearDown() override {
    if (frame_ && IsWindow(frame_->m_hWnd)) ::DestroyWindow(frame_->m_hWnd);
    Pump();
  }
  // Pumps until the view's control is not busy.
  void Settle() {
    for (int i = 0; i < 2000 && (frame_->View()->GetBusy() || i < 3); ++i) Pump();
  }
  std::string Url(const std::string& name) { return "file://" + zelora::test::Fixture("html/browser/" + name); }
  TestApp app_;
  PageFrame* frame_ = nullptr;
};

}  // namespace

TEST_F(HtmlView, EnterInTheAddressBoxNavigatesAndEventsReachTheView) {
  PageView* view = frame_->View();
  EXPECT_EQ(::GetParent(view->GetPageWindow()), view->m_hWnd);
  char cls[64] = {};
  GetClassNameA(view->GetPageWindow(), cls, sizeof cls);
  EXPECT_STREQ(cls, "Internet Explorer_Server");
  CRect page, client;
  ::GetClientRect(view->GetPageWindow(), page);
  view->GetClientRect(client);
  EXPECT_EQ(page.Size().cx, client.Width());

  frame_->address.SetWindowText(Url("second.html").c_str());
  auto* line = qobject_cast<QLineEdit*>(zelora::mfc::ControlWidget(frame_->address.GetEditCtrl()->m_hWnd));
  ASSERT_TRUE(line);
  // Enter, through the layer's input as typed keys go.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QCoreApplication::sendEvent(line, &press);
  Settle();
  EXPECT_EQ(PageView::Leaf(view->GetLocationURL()), "second.html");
  EXPECT_EQ(view->GetLocationName(), "Second");
  EXPECT_EQ(gSeen, (std::vector<std::string>{"before second.html", "begin", "title Second", "complete"}));
  EXPECT_EQ(frame_->status.GetPaneText(0), frame_->GetMessageText());
  EXPECT_TRUE(zelora::com::ComPtr<IDispatch>::Adopt(view->GetHtmlDocument()));

  // A refused navigation leaves the page.
  gSeen.clear();
  view->refuse = true;
  view->Navigate2(Url("page.html").c_str());
  Settle();
  EXPECT_EQ(PageView::Leaf(view->GetLocationURL()), "second.html");
  EXPECT_EQ(gSeen, (std::vector<std::string>{"before page.html"}));
}

TEST_F(HtmlView, AClickOnALinkInTheViewNavigates) {
  PageView* view = frame_->View();
  view->Navigate2(Url("second.html").c_str());
  Settle();
  auto doc = zelora::com::ComPtr<IDispatch>::Adopt(view->GetHtmlDocument()).As<IHTMLDocument3>();
  ASSERT_TRUE(doc);
  zelora::com::ComPtr<IHTMLElement> link;
  doc->getElementById(zelora::com::ComBstr(u"back"), link.Out());
  ASSERT_TRUE(link);
  LONG x = 0, y = 0, w = 0, h = 0;
  link->get_offsetLeft(&x);
  link->get_offsetTop(&y);
  link->get_offsetWidth(&w);
  link->get_offsetHeight(&h);
  const LPARAM at = MAKELPARAM(x + w / 2, y + h / 2);
  view->SendMessage(WM_LBUTTONDOWN, 1 /* the left button down */, at);
  view->SendMessage(WM_LBUTTONUP, 0, at);
  Settle();
  EXPECT_EQ(PageView::Leaf(view->GetLocationURL()), "page.html");
  EXPECT_EQ(::GetFocus(), view->GetPageWindow());
}
