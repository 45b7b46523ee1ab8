// Documents: their elements, title, address and location, focus, windows, the page host, and frames
// attached to their FRAME and IFRAME elements.
#include "testsupport/HtmlTestSupport.h"

using namespace zelora::test::html;
using zelora::html::AttachFrame;
using zelora::html::PageHost;

namespace {

TEST(DocumentTest, ElementsTitleAndAddress) {
  ComPtr<IHTMLDocument2> doc = Parse(
      "<html><head><title>  My\n  page </title><base href='/root/'></head><body><p id=x>x</p></body></html>",
      u"http://user@example.com:8080/dir/page.html?q=1&r=2#sec");
  ComPtr<IHTMLElement> root, body;
  As<IHTMLDocument3>(doc)->get_documentElement(root.Out());
  EXPECT_EQ(Get(root.Get(), &IHTMLElement::get_tagName), u"HTML");
  doc->get_body(body.Out());
  EXPECT_EQ(Get(body.Get(), &IHTMLElement::get_tagName), u"BODY");
  EXPECT_EQ(Get(doc.Get(), &IHTMLDocument2::get_title), u"My page");
  doc->put_title(ComBstr(u"New"));
  EXPECT_EQ(Get(doc.Get(), &IHTMLDocument2::get_title), u"New");
  EXPECT_EQ(Get(doc.Get(), &IHTMLDocument2::get_URL), u"http://user@example.com:8080/dir/page.html?q=1&r=2#sec");
  ComPtr<IHTMLLocation> loc;
  doc->get_location(loc.Out());
  struct Part {
    HRESULT (STDMETHODCALLTYPE IHTMLLocation::*get)(BSTR*);
    const char16_t* value;
  } parts[] = {{&IHTMLLocation::get_href, u"http://user@example.com:8080/dir/page.html?q=1&r=2#sec"},
               {&IHTMLLocation::get_protocol, u"http:"},
               {&IHTMLLocation::get_host, u"example.com:8080"},
               {&IHTMLLocation::get_hostname, u"example.com"},
               {&IHTMLLocation::get_port, u"8080"},
               {&IHTMLLocation::get_pathname, u"/dir/page.html"},
               {&IHTMLLocation::get_search, u"?q=1&r=2"},
               {&IHTMLLocation::get_hash, u"#sec"}};
  for (const Part& p : parts) EXPECT_EQ(Get(loc.Get(), p.get), p.value);
  // The BASE element's address is the base for relative addresses.
  ComPtr<IHTMLElement> a;
  body->insertAdjacentHTML(ComBstr(u"beforeEnd"), ComBstr(u"<a id=l href='x.htm'>x</a>"));
  auto href = [&] { return Get(As<IHTMLAnchorElement>(ById(doc, u"l").Get()).Get(), &IHTMLAnchorElement::get_href); };
  EXPECT_EQ(href(), u"http://user@example.com:8080/root/x.htm");
  // An attribute the page does not know leaves the base alone; a new BASE address is seen at once.
  ById(doc, u"x")->setAttribute(ComBstr(u"zelMark"), ComVariant(u"1"), 0);
  EXPECT_EQ(href(), u"http://user@example.com:8080/root/x.htm");
  Item(ByTag(doc, u"base"), 0)->setAttribute(ComBstr(u"href"), ComVariant(u"/other/"), 0);
  EXPECT_EQ(href(), u"http://user@example.com:8080/other/x.htm");
  // The address after a move within the page; the base follows it.
  zelora::html::SetDocumentUrl(doc, u"http://example.com/other.html#b");
  EXPECT_EQ(Get(loc.Get(), &IHTMLLocation::get_hash), u"#b");
  EXPECT_EQ(Get(loc.Get(), &IHTMLLocation::get_search), u"");
  EXPECT_EQ(href(), u"http://example.com/other/x.htm");
}

// A page without a BASE element reads its links against its own address, wherever that moves; a BASE a script
// puts in later, made by the parser or by createElement, is the base from then on.
TEST(DocumentTest, BaseAddressOfAPageWithoutBase) {
  ComPtr<IHTMLDocument2> doc = Parse("<p id=p><a id=l href='x.htm'>x</a></p>", u"http://example.com/dir/page.html");
  auto href = [&] { return Get(As<IHTMLAnchorElement>(ById(doc, u"l").Get()).Get(), &IHTMLAnchorElement::get_href); };
  EXPECT_EQ(href(), u"http://example.com/dir/x.htm");
  zelora::html::SetDocumentUrl(doc, u"http://example.com/moved/page.html");
  EXPECT_EQ(href(), u"http://example.com/moved/x.htm");
  ById(doc, u"p")->insertAdjacentHTML(ComBstr(u"afterBegin"), ComBstr(u"<base href='/parsed/'>"));
  EXPECT_EQ(href(), u"http://example.com/parsed/x.htm");

  ComPtr<IHTMLDocument2> other = Parse("<p id=p><a id=l href='y.htm'>y</a></p>", u"http://example.com/dir/page.html");
  ComPtr<IHTMLElement> base;
  ASSERT_EQ(other->createElement(ComBstr(u"BASE"), base.Out()), S_OK);
  base->setAttribute(ComBstr(u"href"), ComVariant(u"/made/"), 0);
  ComPtr<IHTMLDOMNode> added;
  ASSERT_EQ(Node(ById(other, u"p"))->appendChild(Node(base).Get(), added.Out()), S_OK);
  EXPECT_EQ(Get(As<IHTMLAnchorElement>(ById(other, u"l").Get()).Get(), &IHTMLAnchorElement::get_href),
            u"http://example.com/made/y.htm");
}

// A link's address against the bases pages have: relative paths and dot segments, fragments and queries alone,
// addresses of another host or scheme, blanks and tabs, escapes and letters beyond ASCII, and a base that is
// not hierarchical. Each reference is written into the same link, so each answer follows the last write.
TEST(DocumentTest, LinkAddressesAgainstTheirBase) {
  struct Case {
    const char16_t* ref;
    const char16_t* address;
  };
  const struct {
    const char16_t* base;
    std::vector<Case> cases;
  } bases[] = {
      {u"http://example.com/dir/sub/page.html?q=1#top",
       {{u"x.html", u"http://example.com/dir/sub/x.html"},
        {u"../x.html", u"http://example.com/dir/x.html"},
        {u"../../../../x", u"http://example.com/x"},
        {u"./x", u"http://example.com/dir/sub/x"},
        {u".", u"http://example.com/dir/sub/"},
        {u"..", u"http://example.com/dir/"},
        {u"a/./b/../c", u"http://example.com/dir/sub/a/c"},
        {u"dir/", u"http://example.com/dir/sub/dir/"},
        {u"a//b/", u"http://example.com/dir/sub/a//b/"},
        {u"", u"http://example.com/dir/sub/page.html?q=1"},
        {u"#f", u"http://example.com/dir/sub/page.html?q=1#f"},
        {u"#", u"http://example.com/dir/sub/page.html?q=1#"},
        {u"?q2", u"http://example.com/dir/sub/page.html?q2"},
        {u"?q2#f", u"http://example.com/dir/sub/page.html?q2#f"},
        {u"x.html?a=1#f#g", u"http://example.com/dir/sub/x.html?a=1#f#g"},
        {u"x.html#a?b", u"http://example.com/dir/sub/x.html#a?b"},
        {u"//host/p", u"http://host/p"},
        {u"//host", u"http://host/"},
        {u"/abs/./p/../q", u"http://example.com/abs/q"},
        {u"HTTP://Other.com/A/../B", u"http://Other.com/B"},
        {u"http:rel.html", u"http://example.com/dir/sub/rel.html"},
        {u"mailto:a@b", u"mailto:a@b"},
        {u"a:b", u"a:b"},
        {u"x%20y.html#%C3%A9", u"http://example.com/dir/sub/x%20y.html#%C3%A9"},
        {u"r\u00e9sum\u00e9.html#\u00fc", u"http://example.com/dir/sub/r\u00e9sum\u00e9.html#\u00fc"},
        {u"  x.html ", u"http://example.com/dir/sub/x.html"},
        {u"x\t.ht\nml", u"http://example.com/dir/sub/x.html"},
        {u"a\\b.html", u"http://example.com/dir/sub/a\\b.html"},
        {u"a:b/c", u"a:b/c"},
        {u"x/y:z", u"http://example.com/dir/sub/x/y:z"}}},
      {u"http://example.com",
       {{u"x.html", u"http://example.com/x.html"},
        {u"#f", u"http://example.com/#f"},
        {u"", u"http://example.com/"},
        {u"../x", u"http://example.com/x"}}},
      {u"https://user@Example.com:8080/a/b",
       {{u"c", u"https://user@Example.com:8080/a/c"},
        {u"//h2:1/x", u"https://h2:1/x"},
        {u"?", u"https://user@Example.com:8080/a/b?"}}},
      {u"file:///usr/share/doc/html/library/os.html",
       {{u"../index.html", u"file:///usr/share/doc/html/index.html"},
        {u"#os.getcwd", u"file:///usr/share/doc/html/library/os.html#os.getcwd"},
        {u"stdtypes.html#str", u"file:///usr/share/doc/html/library/stdtypes.html#str"}}},
      {u"http://example.com/a/./b/../c/page.html",
       {{u"x", u"http://example.com/a/c/x"}, {u"/x/./y", u"http://example.com/x/y"}, {u"/x", u"http://example.com/x"}}},
      {u"about:blank",
       {{u"#f", u"about:blank#f"}, {u"", u"about:blank"}, {u"x.html", u"x.html"}, {u"?q", u"?q"}}},
  };
  for (const auto& b : bases) {
    ComPtr<IHTMLDocument2> doc = Parse("<html><body><a id=l href='x'>x</a></body></html>", b.base);
    ComPtr<IHTMLElement> link = ById(doc, u"l");
    for (const Case& c : b.cases) {
      SCOPED_TRACE(Utf8(std::u16string(b.base) + u" + " + c.ref));
      link->setAttribute(ComBstr(u"href"), ComVariant(c.ref), 0);
      EXPECT_EQ(Get(As<IHTMLAnchorElement>(link).Get(), &IHTMLAnchorElement::get_href), c.address);
    }
  }
}

TEST(DocumentTest, FramesetBodyActiveElementAndCreation) {
  ComPtr<IHTMLDocument2> doc = Load("frameset.html");
  ComPtr<IHTMLElement> body;
  doc->get_body(body.Out());
  EXPECT_EQ(Get(body.Get(), &IHTMLElement::get_tagName), u"FRAMESET");
  ComPtr<IHTMLElement> active;
  doc->get_activeElement(active.Out());
  EXPECT_EQ(active.Get(), body.Get());
  ComPtr<IHTMLElement> left = ById(doc, u"left");
  As<IHTMLElement2>(left.Get())->focus();
  doc->get_activeElement(active.Out());
  EXPECT_EQ(active.Get(), left.Get());
  As<IHTMLElement2>(left.Get())->blur();
  doc->get_activeElement(active.Out());
  EXPECT_EQ(active.Get(), body.Get());
  ComPtr<IHTMLElement> made;
  EXPECT_EQ(doc->createElement(ComBstr(u"<b>"), made.Out()), E_INVALIDARG);
  EXPECT_EQ(doc->createElement(ComBstr(u""), made.Out()), E_INVALIDARG);
}

TEST(DocumentTest, FramesAttachedToTheirElements) {
  ComPtr<IHTMLDocument2> top = Load("frameset.html", u"http://example.com/frames.html");
  ComPtr<IHTMLDocument2> nav = Load("nav.html", u"http://example.com/nav.html");
  ComPtr<IHTMLDocument2> main = Parse("<p>main</p>", u"http://example.com/main.html");
  ComPtr<IHTMLDocument2> ad = Parse("<p>ad</p>", u"http://example.com/ad.html");
  // A stand-in for a frame's browser object, which the element answers for.
  struct Browser : zelora::com::Implements<IServiceProvider> {
    HRESULT STDMETHODCALLTYPE QueryService(REFGUID, REFIID, void** ppv) override {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
  };
  ComPtr<Browser> browser = zelora::com::Make<Browser>();
  ComPtr<IHTMLElement> left = ById(top, u"left"), right = ById(top, u"right");
  ASSERT_EQ(AttachFrame(left, nav, browser.Get()), S_OK);
  ASSERT_EQ(AttachFrame(right, main, nullptr), S_OK);
  ASSERT_EQ(AttachFrame(ById(nav, u"inner"), ad, nullptr), S_OK);
  // A document is not a frame of itself or of its frames, and only FRAME and IFRAME take one.
  EXPECT_EQ(AttachFrame(ById(nav, u"inner"), top, nullptr), E_INVALIDARG);
  EXPECT_EQ(AttachFrame(Body(main), ad, nullptr), E_INVALIDARG);

  // From the element to the frame's document.
  ComPtr<IHTMLWindow2> window;
  ASSERT_EQ(As<IHTMLFrameBase2>(left.Get())->get_contentWindow(window.Out()), S_OK);
  ComPtr<IHTMLDocument2> reached;
  window->get_document(reached.Out());
  EXPECT_EQ(reached.Get(), nav.Get());
  EXPECT_EQ(Get(window.Get(), &IHTMLWindow2::get_name), u"nav");
  ComPtr<IServiceProvider> sp = As<IServiceProvider>(left.Get());
  EXPECT_TRUE(sp);
  EXPECT_FALSE(As<IServiceProvider>(right.Get()));
  ComPtr<IUnknown> identity = As<IUnknown>(left.Get());
  EXPECT_EQ(identity.Get(), As<IUnknown>(Node(left).Get()).Get());
  // From the frame's document to its element and the windows around it.
  ComPtr<IHTMLElement> element;
  zelora::html::GetFrameElement(nav, element.Out());
  EXPECT_EQ(element.Get(), left.Get());
  ComPtr<IHTMLWindow2> adWindow, parent, topWindow, topOwn;
  ad->get_parentWindow(adWindow.Out());
  adWindow->get_parent(parent.Out());
  adWindow->get_top(topWindow.Out());
  top->get_parentWindow(topOwn.Out());
  ComPtr<IHTMLDocument2> parentDoc;
  parent->get_document(parentDoc.Out());
  EXPECT_EQ(parentDoc.Get(), nav.Get());
  EXPECT_EQ(topWindow.Get(), topOwn.Get());
  topOwn->get_parent(parent.Out());
  EXPECT_EQ(parent.Get(), topOwn.Get());
  // The frames collection, by index and by name.
  ComPtr<IHTMLFramesCollection2> frames;
  top->get_frames(frames.Out());
  LONG n = 0;
  frames->get_length(&n);
  EXPECT_EQ(n, 2);
  ComVariant which(u"main"), found;
  ASSERT_EQ(frames->item(&which, &found), S_OK);
  ComPtr<IHTMLWindow2> mainWindow = As<IHTMLWindow2>(found.pdispVal);
  mainWindow->get_document(reached.Out());
  EXPECT_EQ(reached.Get(), main.Get());
  ComVariant index(static_cast<LONG>(0)), first;
  frames->item(&index, &first);
  ComVariant nothing(u"none"), result;
  EXPECT_EQ(frames->item(&nothing, &result), E_INVALIDARG);
  // Detaching, and a frame document that outlives its parent.
  ASSERT_EQ(zelora::html::DetachFrame(right), S_OK);
  frames->get_length(&n);
  EXPECT_EQ(n, 1);
  frames = nullptr;
  window = topWindow = topOwn = parent = mainWindow = adWindow = nullptr;
  element = left = right = nullptr;
  sp = nullptr;
  identity = nullptr;
  found.Clear();
  first.Clear();
  top = nullptr;
  nav->get_parentWindow(window.Out());
  window->get_parent(parent.Out());
  EXPECT_EQ(parent.Get(), window.Get());
}

class RecordingHost : public PageHost {
 public:
  HRESULT Click(IHTMLElement*) override {
    log.push_back(u"click");
    return S_OK;
  }
  HRESULT FireEvent(IDispatch*, BSTR name, VARIANT*, VARIANT_BOOL* cancelled) override {
    log.push_back(u"fire " + std::u16string(zelora::com::BstrView(name)));
    *cancelled = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT Submit(IHTMLFormElement*) override {
    log.push_back(u"submit");
    return S_OK;
  }
  void ScrollIntoView(IHTMLElement*, bool top) override { log.push_back(top ? u"scroll top" : u"scroll bottom"); }
  HRESULT InvokeHandler(IHTMLElement*, std::u16string_view name, std::u16string_view script) override {
    log.push_back(std::u16string(name) + u" " + std::u16string(script));
    return S_OK;
  }
  HRESULT SetInterval(BSTR, LONG msec, VARIANT*, LONG* id) override {
    log.push_back(u"interval " + std::u16string(1, static_cast<char16_t>(u'0' + msec / 1000)));
    *id = 7;
    return S_OK;
  }
  std::vector<std::u16string> log;
};

TEST(DocumentTest, CallsOfTheBrowserGoToThePageHost) {
  ComPtr<IHTMLDocument2> doc = Parse("<form id=f><input id=i onchange='changed()'></form>");
  ComPtr<IHTMLWindow2> window;
  doc->get_parentWindow(window.Out());
  LONG id = 0;
  EXPECT_EQ(window->setInterval(ComBstr(u"x"), 5000, nullptr, &id), E_NOTIMPL);
  auto host = std::make_shared<RecordingHost>();
  ASSERT_EQ(zelora::html::SetPageHost(doc, host), S_OK);
  ComPtr<IHTMLElement> input = ById(doc, u"i");
  input->click();
  VARIANT_BOOL cancelled = VARIANT_FALSE;
  As<IHTMLElement3>(input.Get())->fireEvent(ComBstr(u"onfocus"), nullptr, &cancelled);
  EXPECT_EQ(cancelled, VARIANT_TRUE);
  As<IHTMLFormElement>(ById(doc, u"f").Get())->submit();
  input->scrollIntoView(ComVariant());
  LPOLESTR names[] = {const_cast<LPOLESTR>(u"onchange")};
  DISPID dispid = 0;
  input->GetIDsOfNames(IID_NULL, names, 1, 0, &dispid);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  input->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
  window->setInterval(ComBstr(u"location = \"x\""), 5000, nullptr, &id);
  EXPECT_EQ(id, 7);
  std::vector<std::u16string> expected = {u"click",         u"fire onfocus", u"submit", u"scroll top",
                                          u"onchange changed()", u"interval 5"};
  EXPECT_EQ(host->log, expected);
}

}  // namespace
