// The HTML view in a frame: Enter in the address box navigates it, its events arrive as its virtual
// functions (the status text in the frame's message bar), a click on a link's text in the view reaches the
// page and navigates, and a page's dialogs are the view's boxes. The view draws the page from its DOM: styles, zoom, the component's highlight over
// the drawing without making it again, and geometry that hits what is drawn.
#include <QImage>
#include <chrono>
#include <fstream>
#include <thread>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "MfcFixture.h"
#include "com/ptr.h"
#include "html/browser.h"
#include "mfc/Bars.h"
#include "mfc/HtmlView.h"
#include "html/view.h"
#include "testsupport/Support.h"
#include "win/registry.h"
#include "win/time.h"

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
  BOOL OnConfirmOpen(const char*, const char* fileName) override {
    gSeen.push_back(std::string("offered ") + fileName);
    return FALSE;
  }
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
  // Pumps until the view's control is not busy. A page that loads slowly on a busy machine is waited for, by the
  // real clock (a test may have installed a clock of its own).
  void Settle() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int i = 0; (frame_->View()->GetBusy() || i < 3) && std::chrono::steady_clock::now() < deadline; ++i) {
      Pump();
      if (i >= 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::string Url(const std::string& name) { return "file://" + zelora::test::Fixture("html/browser/" + name); }
  TestApp app_;
  PageFrame* frame_ = nullptr;
};

}  // namespace

TEST_F(HtmlView, EnterInTheAddressBoxNavigatesAndEventsReachTheView) {
  PageView* view = frame_->View();
  // The page window lies two windows below the view, as readers that find the view by its ancestors expect.
  HWND window = view->GetPageWindow();
  for (const char* expected : {"Internet Explorer_Server", "Shell DocObject View", "Shell Embedding"}) {
    char cls[64] = {};
    GetClassNameA(window, cls, sizeof cls);
    EXPECT_STREQ(cls, expected);
    window = ::GetParent(window);
  }
  EXPECT_EQ(window, view->m_hWnd);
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

TEST_F(HtmlView, ContentNotShownIsOfferedThroughTheView) {
  // A type registered as not browsed in place: the view is asked, and a refusal leaves the page as it was.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, ".zelq", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("zelqfile"), 9);
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "zelqfile", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD flags = 8;
  RegSetValueExA(key, "BrowserFlags", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flags), 4);
  RegCloseKey(key);
  const std::string file = zelora::test::TempDir("typed") + "/report.zelq";
  std::ofstream(file) << "not a page";
  PageView* view = frame_->View();
  view->Navigate2(Url("second.html").c_str());
  Settle();
  gSeen.clear();
  view->Navigate2(("file://" + file).c_str());
  Settle();
  // The load ends first; then the view is asked.
  EXPECT_EQ(gSeen, (std::vector<std::string>{"before report.zelq", "begin", "complete", "offered report.zelq"}));
  EXPECT_EQ(PageView::Leaf(view->GetLocationURL()), "second.html");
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

// A page's confirm, prompt and alert are the view's boxes, answered as the user answers them; with nobody to
// answer (offscreen, no scripted answer) each answers its default button, OK.
TEST_F(HtmlView, APagesDialogsAreTheViewsBoxes) {
  const struct {
    std::vector<int> answers;  // scripted: confirm, prompt (OK takes the starting answer), alert
    const char16_t* written;
  } cases[] = {{{IDOK, IDOK, IDOK}, u"Kept true, name Guest."},
               {{IDCANCEL, IDCANCEL, IDOK}, u"Kept false, name null."},
               {{}, u"Kept true, name Guest."}};
  PageView* view = frame_->View();
  for (const auto& c : cases) {
    view->Navigate2(Url("trial/dialogs.html").c_str());
    Settle();
    for (int answer : c.answers) zelora::mfc::PushScriptedAnswer(answer);
    auto doc = zelora::com::ComPtr<IDispatch>::Adopt(view->GetHtmlDocument()).As<IHTMLDocument3>();
    ASSERT_TRUE(doc);
    zelora::com::ComPtr<IHTMLElement> button, answers;
    doc->getElementById(zelora::com::ComBstr(u"ask"), button.Out());
    doc->getElementById(zelora::com::ComBstr(u"answers"), answers.Out());
    ASSERT_TRUE(button && answers);
    ASSERT_EQ(button->click(), S_OK);
    zelora::com::ComBstr written;
    answers->get_innerText(written.Out());
    EXPECT_EQ(std::u16string(written.View()), c.written);
    EXPECT_FALSE(zelora::mfc::HasScriptedAnswer());
  }
}

namespace {

using zelora::com::ComBstr;
using zelora::com::ComPtr;

struct Box {
  LONG left = 0, top = 0, right = 0, bottom = 0;
  LONG Height() const { return bottom - top; }
  LONG Width() const { return right - left; }
};

class DrawnPage : public HtmlView {
 protected:
  void Open(const std::string& name) {
    frame_->View()->Navigate2(Url(name).c_str());
    Settle();
    EXPECT_FALSE(frame_->View()->GetBusy()) << name << " did not load";
  }
  ComPtr<IHTMLDocument2> Doc() {
    return ComPtr<IDispatch>::Adopt(frame_->View()->GetHtmlDocument()).As<IHTMLDocument2>();
  }
  ComPtr<IHTMLElement> Element(const char16_t* id) {
    ComPtr<IHTMLElement> e;
    if (auto d3 = Doc().As<IHTMLDocument3>()) d3->getElementById(ComBstr(id), e.Out());
    return e;
  }
  Box BoxOf(const char16_t* id) {
    Box b;
    auto e = Element(id).As<IHTMLElement2>();
    ComPtr<IHTMLRect> r;
    if (e && SUCCEEDED(e->getBoundingClientRect(r.Out())) && r) {
      r->get_left(&b.left);
      r->get_top(&b.top);
      r->get_right(&b.right);
      r->get_bottom(&b.bottom);
    }
    return b;
  }
  std::u16string IdAt(LONG x, LONG y) {
    ComPtr<IHTMLElement> hit;
    Doc()->elementFromPoint(x, y, hit.Out());
    ComBstr id;
    if (hit) hit->get_id(id.Out());
    return std::u16string(id.View());
  }
  // As the component marks its position: a dashed red border in the inline style and the flag.
  void SetFlag(const char16_t* id, int value) {
    ComPtr<IHTMLStyle> style;
    Element(id)->get_style(style.Out());
    style->setAttribute(ComBstr(u"borderStyle"), zelora::com::ComVariant(std::u16string(value ? u"dashed" : u"none")), 0);
    style->setAttribute(ComBstr(u"borderColor"), zelora::com::ComVariant(std::u16string(value ? u"red" : u"black")), 0);
    Element(id)->setAttribute(ComBstr(u"highlight"), zelora::com::ComVariant(static_cast<LONG>(value)), 0);
  }
  QImage Grab() { return frame_->View()->GetWidget()->grab().toImage(); }
  // Whether some pixel of a client rectangle is near the colour.
  static bool HasColour(const QImage& image, const Box& b, QColor colour) {
    for (int y = std::max<LONG>(0, b.top); y < std::min<LONG>(image.height(), b.bottom); ++y)
      for (int x = std::max<LONG>(0, b.left); x < std::min<LONG>(image.width(), b.right); ++x) {
        QColor c = image.pixelColor(x, y);
        if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
            std::abs(c.blue() - colour.blue()) < 40)
          return true;
      }
    return false;
  }
};

}  // namespace

TEST_F(DrawnPage, DrawsTheDomWithItsStylesAndHitsWhatItDraws) {
  Open("drawn.html");
  PageView* view = frame_->View();
  EXPECT_GE(view->GetDrawingCount(), 1u);
  const Box title = BoxOf(u"title"), para = BoxOf(u"para"), sub = BoxOf(u"sub"), last = BoxOf(u"last");
  // Headings are larger than body text, and the page goes down in document order.
  EXPECT_GT(title.Height(), sub.Height());
  EXPECT_GT(sub.Height(), para.Height());
  EXPECT_LT(title.bottom, para.top + 1);
  EXPECT_LT(BoxOf(u"first").bottom, BoxOf(u"second").top + 1);
  EXPECT_LT(BoxOf(u"cell2").bottom, last.top + 1);
  EXPECT_GT(BoxOf(u"first").left, para.left);  // list items are indented
  // A hidden element is not laid out.
  EXPECT_EQ(BoxOf(u"hidden").Height(), 0);
  // Every element's middle hits that element.
  for (const char16_t* id : {u"title", u"link", u"bold", u"sub", u"first", u"second", u"cell1", u"cell2", u"pic",
                             u"field", u"last"}) {
    const Box b = BoxOf(id);
    EXPECT_EQ(IdAt((b.left + b.right) / 2, (b.top + b.bottom) / 2), id) << std::string(id, id + 5);
  }
  // Colours: the link blue, the note's author colour green, the second heading's rgb() dark red.
  const QImage image = Grab();
  EXPECT_TRUE(HasColour(image, BoxOf(u"link"), QColor(0, 0, 0xee)));
  EXPECT_TRUE(HasColour(image, BoxOf(u"note"), QColor(0, 0x80, 0)));
  EXPECT_TRUE(HasColour(image, sub, QColor(128, 0, 0)));
  EXPECT_FALSE(HasColour(image, para, QColor(0, 0x80, 0)));
  zelora::mfc::Screenshot(frame_, "html_view_page");

  // Printing to a file prints the drawing.
  const std::string pdf = zelora::test::TempDir() + "/page.pdf";
  ASSERT_TRUE(view->PrintPage(pdf.c_str()));
  std::ifstream printed(pdf, std::ios::binary);
  std::string head(4, '\0');
  printed.read(head.data(), 4);
  EXPECT_EQ(head, "%PDF");

  // A click on the link's text navigates.
  const Box link = BoxOf(u"link");
  const LPARAM at = MAKELPARAM((link.left + link.right) / 2, (link.top + link.bottom) / 2);
  view->SendMessage(WM_LBUTTONDOWN, 1, at);
  view->SendMessage(WM_LBUTTONUP, 0, at);
  Settle();
  EXPECT_EQ(PageView::Leaf(view->GetLocationURL()), "second.html");
}

TEST_F(DrawnPage, TheHighlightMovesOverTheDrawingWithoutMakingItAgain) {
  Open("drawn.html");
  PageView* view = frame_->View();
  Pump();
  const UINT builds = view->GetDrawingCount();
  EXPECT_TRUE(view->GetHighlightRects().empty());

  SetFlag(u"bold", 1);
  Pump();
  auto rects = view->GetHighlightRects();
  ASSERT_EQ(rects.size(), 1u);
  const Box bold = BoxOf(u"bold");
  EXPECT_NEAR(rects[0].left, bold.left, 1);
  EXPECT_NEAR(rects[0].bottom, bold.bottom, 1);
  zelora::mfc::Screenshot(frame_, "html_view_highlight_1");
  EXPECT_TRUE(HasColour(Grab(), Box{bold.left - 3, bold.top - 3, bold.left, bold.bottom + 3}, QColor(Qt::red)));

  // The component moves its position: the flag goes from one element to the next.
  SetFlag(u"bold", 0);
  SetFlag(u"cell2", 1);
  Pump();
  rects = view->GetHighlightRects();
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_NEAR(rects[0].top, BoxOf(u"cell2").top, 1);
  const QImage moved = Grab();
  EXPECT_FALSE(HasColour(moved, Box{bold.left - 3, bold.top - 3, bold.left, bold.bottom + 3}, QColor(Qt::red)));

  // The selected text is drawn as selected (white on dark blue).
  ComPtr<IHTMLTxtRange> text;
  ComPtr<IHTMLElement> b;
  Doc()->get_body(b.Out());
  b.As<IHTMLBodyElement>()->createTextRange(text.Out());
  ASSERT_TRUE(text);
  text->moveToElementText(Element(u"last").Get());
  text->select();
  Pump();
  zelora::mfc::Screenshot(frame_, "html_view_highlight_2");
  EXPECT_TRUE(HasColour(Grab(), BoxOf(u"last"), QColor(0, 0, 160)));
  EXPECT_EQ(view->GetDrawingCount(), builds);

  // A change of the page's text draws it again, once for many changes in one turn.
  for (int i = 0; i < 20; ++i) Element(u"para")->put_innerText(ComBstr(u"Changed"));
  Pump();
  EXPECT_EQ(view->GetDrawingCount(), builds + 1);
}

TEST_F(DrawnPage, TheUsersOwnStyleReplacesThePagesWhereChosen) {
  Open("drawn.html");
  PageView* view = frame_->View();
  const QColor mine(200, 0, 200);
  struct Case {
    const char* name;
    DWORD colors, size;
  } cases[] = {{"page's own", 0, 0}, {"my colours", 1, 0}, {"my size", 0, 1}, {"both", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer\\Settings", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "Always Use My Colors", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.colors), 4);
    RegSetValueExA(key, "Always Use My Font Size", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.size), 4);
    RegCloseKey(key);
    view->SetUserTextStyle("Sans", 12, RGB(200, 0, 200), RGB(255, 255, 255));
    Pump();
    const QImage image = Grab();
    EXPECT_EQ(HasColour(image, BoxOf(u"note"), QColor(0, 0x80, 0)), c.colors == 0);
    EXPECT_EQ(HasColour(image, BoxOf(u"sub"), QColor(128, 0, 0)), c.colors == 0);
    EXPECT_EQ(HasColour(image, BoxOf(u"para"), mine), c.colors == 1);
    // One size for every text: the heading no taller than the paragraph's lines.
    EXPECT_EQ(BoxOf(u"title").Height() > BoxOf(u"para").Height(), c.size == 0);
  }
}

TEST_F(DrawnPage, ZoomLevelsTimesTheBodyZoomScaleTheDrawing) {
  Open("drawn.html");
  PageView* view = frame_->View();
  const LONG normal = BoxOf(u"title").Height();
  zelora::com::ComVariant level(static_cast<LONG>(4));
  ASSERT_EQ(view->ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &level, nullptr), S_OK);
  Pump();
  EXPECT_NEAR(BoxOf(u"title").Height(), normal * 1.6, normal * 0.15);
  zelora::mfc::Screenshot(frame_, "html_view_zoom_4");
  level = zelora::com::ComVariant(static_cast<LONG>(2));
  view->ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &level, nullptr);

  // The body's CSS zoom multiplies; zero or below draws at 1.
  const struct {
    const char16_t* zoom;
    double factor;
  } cases[] = {{u"2", 2}, {u"50%", 0.5}, {u"0", 1}, {u"-3", 1}};
  for (const auto& c : cases) {
    ComPtr<IHTMLElement> body;
    Doc()->get_body(body.Out());
    ComPtr<IHTMLStyle> style;
    body->get_style(style.Out());
    ASSERT_TRUE(style);
    style->setAttribute(ComBstr(u"zoom"), zelora::com::ComVariant(std::u16string(c.zoom)), 0);
    Pump();
    EXPECT_NEAR(BoxOf(u"title").Height(), normal * c.factor, normal * 0.15) << std::string(c.zoom, c.zoom + 2);
  }
}

// The page changes (a script writes, a radio button is chosen) and, before the view's own turn, someone asks
// where an element is: the drawing made at once for the answer is shown whole, not only where the highlight
// moved, so nothing of the old drawing stays on the screen.
TEST_F(DrawnPage, ADrawingMadeForAQuestionIsShownWhole) {
  Open("drawn.html");
  PageView* view = frame_->View();
  Pump();
  RECT client{}, pending{};
  ::GetClientRect(view->m_hWnd, &client);
  ASSERT_FALSE(::GetUpdateRect(view->m_hWnd, &pending, FALSE));
  const UINT builds = view->GetDrawingCount();
  Element(u"field").As<IHTMLInputElement>()->put_value(ComBstr(u"changed"));
  BoxOf(u"last");
  EXPECT_EQ(view->GetDrawingCount(), builds + 1);
  ASSERT_TRUE(::GetUpdateRect(view->m_hWnd, &pending, FALSE));
  EXPECT_EQ(pending.left, client.left);
  EXPECT_EQ(pending.top, client.top);
  EXPECT_EQ(pending.right, client.right);
  EXPECT_EQ(pending.bottom, client.bottom);
}

// Installs a clock for the process while it lives, so that no way out of a test leaves it installed.
class InstalledClock {
 public:
  explicit InstalledClock(const zelora::win::Clock& clock) { zelora::win::SetClockForTesting(&clock); }
  ~InstalledClock() { zelora::win::SetClockForTesting(nullptr); }
  InstalledClock(const InstalledClock&) = delete;
  InstalledClock& operator=(const InstalledClock&) = delete;
};

TEST_F(DrawnPage, APageThatKeepsChangingIsDrawnAtMostTenTimesASecond) {
  zelora::win::ManualClock clock(1000000);
  InstalledClock installed(clock);
  Open("drawn.html");
  PageView* view = frame_->View();
  Pump();
  ASSERT_TRUE(Element(u"para"));
  Element(u"para")->put_innerText(ComBstr(u"One"));
  Pump();
  const UINT builds = view->GetDrawingCount();
  Element(u"para")->put_innerText(ComBstr(u"Two"));
  Pump();
  EXPECT_EQ(view->GetDrawingCount(), builds);  // too soon after the last: it waits for its tenth of a second
  // Geometry asked for in between fits the page's text at once.
  const Box para = BoxOf(u"para");
  EXPECT_EQ(IdAt(para.left + 2, (para.top + para.bottom) / 2), u"para");
  EXPECT_EQ(view->GetDrawingCount(), builds + 1);
}
