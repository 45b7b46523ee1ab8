// Nodes: names, types and links, identity of node objects, the old DOM's text rules, and the structure
// changes of IHTMLDOMNode.
#include <algorithm>

#include "testsupport/HtmlTestSupport.h"

using namespace zelora::test::html;

namespace {

class NodeTest : public ::testing::Test {
 protected:
  void SetUp() override { doc = Load("text.html"); }
  ComPtr<IHTMLDOMNode> N(const char16_t* id) { return Node(ById(doc, id)); }
  ComPtr<IHTMLDocument2> doc;
};

TEST_F(NodeTest, TextRulesOfTheOldDom) {
  struct Case {
    const char16_t* id;
    std::vector<std::u16string> children;
  } cases[] = {
      // White space between blocks makes no node; runs collapse; blanks next to block boundaries go.
      {u"blocks", {u"P", u"P"}},
      {u"p1", {u"#text:Hello world"}},
      // Between inline elements one blank stays.
      {u"p2", {u"B", u"#text: ", u"I"}},
      {u"inline", {u"#text:Start ", u"SPAN", u"#text: end"}},
      {u"list", {u"LI", u"LI"}},
      // Preformatted text keeps its white space, with CR LF line breaks.
      {u"pre", {u"#text:line one\r\n  line two\r\nlast"}},
      {u"ta", {u"#text:ab\r\ncd"}},
      // After a line break the leading white space goes.
      {u"br", {u"#text:a", u"BR", u"#text:b"}},
      {u"nbsp", {u"#text:x\u00A0y"}},
      // Script text is kept as written.
      {u"script", {u"#text:if (a < b) {\n  go();\n}"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Children(N(c.id)), c.children) << Utf8(c.id);
  ComPtr<IHTMLDOMNode> span;
  N(u"inline")->get_firstChild(span.Out());
  ComPtr<IHTMLDOMNode> next;
  span->get_nextSibling(next.Out());
  EXPECT_EQ(Children(next), std::vector<std::u16string>{u"#text: middle "});
}

TEST(NodeTextRules, WhiteSpaceBetweenTags) {
  struct Case {
    const char* markup;
    std::vector<std::u16string> children;  // of the element with id x
  } cases[] = {
      {"<ul id=x>\n <li>a</li>\n <li>b</li>\n</ul>", {u"LI", u"LI"}},
      {"<p id=x><b>a</b> <i>b</i></p>", {u"B", u"#text: ", u"I"}},
      {"<div id=x><span>a</span>\n<br>\n<span>b</span></div>", {u"SPAN", u"BR", u"SPAN"}},
      {"<pre id=x><div>a</div>\n<div>b</div></pre>", {u"DIV", u"#text:\r\n", u"DIV"}},
      {"<table><tr>\n<td id=x> a </td>\n</tr></table>", {u"#text:a"}},
      {"<div id=x><textarea>\n\n x \n</textarea>\n</div>", {u"TEXTAREA"}},
      {"<div id=x><script>\n</script>\n<p>p</p></div>", {u"SCRIPT", u"P"}},
      {"<div id=x><!-- c -->\n<p>p</p></div>", {u"#comment", u"P"}},
  };
  for (const Case& c : cases) {
    ComPtr<IHTMLDocument2> doc = Parse(c.markup);
    EXPECT_EQ(Children(Node(ById(doc, u"x"))), c.children) << c.markup;
  }
  ComPtr<IHTMLDocument2> doc = Parse("<textarea id=t>\n\n x \n</textarea><script id=s>\n</script>");
  EXPECT_EQ(Children(Node(ById(doc, u"t"))), std::vector<std::u16string>{u"#text:\r\n x \r\n"});
  EXPECT_EQ(Children(Node(ById(doc, u"s"))), std::vector<std::u16string>{u"#text:\n"});
}

TEST_F(NodeTest, NamesTypesAndValues) {
  ComPtr<IHTMLDOMNode> p = N(u"p1"), text;
  p->get_firstChild(text.Out());
  LONG type = 0;
  p->get_nodeType(&type);
  EXPECT_EQ(type, 1);
  text->get_nodeType(&type);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(NodeName(p), u"P");
  EXPECT_EQ(NodeName(text), u"#text");
  ComVariant v;
  p->get_nodeValue(&v);
  EXPECT_EQ(v.vt, VT_NULL);
  // The comment in the body.
  ComPtr<IHTMLDOMNode> body = Node(Body(doc)), c;
  body->get_lastChild(c.Out());
  while (c && NodeName(c) != u"#comment") {
    ComPtr<IHTMLDOMNode> prev;
    c->get_previousSibling(prev.Out());
    c = prev;
  }
  ASSERT_TRUE(c);
  c->get_nodeType(&type);
  EXPECT_EQ(type, 8);
  EXPECT_FALSE(As<IHTMLDOMTextNode>(c));
  // The root has no parent node.
  ComPtr<IHTMLElement> root;
  As<IHTMLDocument3>(doc)->get_documentElement(root.Out());
  ComPtr<IHTMLDOMNode> parent;
  EXPECT_EQ(Node(root)->get_parentNode(parent.Out()), S_OK);
  EXPECT_FALSE(parent);
}

TEST_F(NodeTest, OneObjectPerNodeForItsLife) {
  ComPtr<IHTMLDOMNode> a = N(u"p2"), b, viaParent, back;
  a->get_firstChild(b.Out());
  b->get_parentNode(viaParent.Out());
  EXPECT_EQ(viaParent.Get(), a.Get());
  EXPECT_TRUE(a.IsSameObject(ById(doc, u"p2").Get()));
  // The same node through a collection and through navigation is the same IUnknown.
  ComPtr<IHTMLElementCollection> ps = ByTag(doc, u"p");
  ComPtr<IUnknown> u1 = As<IUnknown>(Item(ps, 1).Get()), u2 = As<IUnknown>(a.Get());
  EXPECT_EQ(u1.Get(), u2.Get());
  // A removed node keeps its object and can be used after every other reference is gone.
  ComPtr<IHTMLDOMNode> removed;
  a->removeNode(VARIANT_TRUE, removed.Out());
  ComPtr<IUnknown> keep = As<IUnknown>(removed.Get());
  a = nullptr;
  removed = nullptr;
  u1 = u2 = nullptr;
  doc = nullptr;  // the node keeps its document
  ComPtr<IHTMLDOMNode> again = As<IHTMLDOMNode>(keep.Get());
  EXPECT_EQ(NodeName(again), u"P");
  EXPECT_EQ(Children(again).size(), 3u);
}

// Objects made in turns for two long pages, enough of them to fill many of a document's blocks: each object
// stays the one object of its node and answers for its own document and its own node.
TEST(NodeObjects, ManyObjectsOfTwoPagesKeepTheirNodeAndDocument) {
  std::string markup = "<table>";
  for (int i = 0; i < 1500; ++i) markup += "<tr><td><a href=#>x</a> y<td><input><td>z";
  markup += "</table>";
  ComPtr<IHTMLDocument2> docs[2] = {Parse(markup), Parse(markup)};
  ComPtr<IHTMLElementCollection> all[2] = {nullptr, nullptr};
  for (int d = 0; d < 2; ++d) ASSERT_TRUE(SUCCEEDED(docs[d]->get_all(all[d].Out())));
  const LONG count = Length(all[0]);
  ASSERT_GT(count, 9000);
  for (LONG i = 0; i < count; ++i) {
    for (int d = 0; d < 2; ++d) {
      ComPtr<IHTMLElement> e = Item(all[d], i);
      ASSERT_TRUE(e) << i;
      ComPtr<IDispatch> owner;
      e->get_document(owner.Out());
      ASSERT_TRUE(owner.IsSameObject(docs[d].Get())) << "element " << i << " of page " << d;
      LONG index = -1;
      e->get_sourceIndex(&index);
      ASSERT_EQ(index, i);
      ComPtr<IHTMLDOMNode> node = Node(e.Get()), first, parent;
      node->get_firstChild(first.Out());
      if (!first) continue;
      first->get_parentNode(parent.Out());
      ASSERT_EQ(parent.Get(), node.Get()) << "element " << i << " of page " << d;
    }
  }
  // Every object asked for again is the one made first.
  for (LONG i = 0; i < count; i += 97) EXPECT_TRUE(Item(all[1], i).IsSameObject(Item(all[1], i).Get())) << i;
  // A node of one page is not a node of the other.
  ComPtr<IHTMLDOMNode> body0 = Node(Body(docs[0]).Get()), foreign = Node(Item(all[1], count - 1).Get()), added;
  EXPECT_EQ(body0->appendChild(foreign.Get(), added.Out()), E_INVALIDARG);
}

// Every node a walk is handed, and every interface asked of it, carries one reference of its own and leads
// back to the node's one identity; each kind of node answers the interfaces of its kind only.
TEST(NodeObjects, HandedOutWithAReferenceAndOneIdentity) {
  ComPtr<IHTMLDocument2> doc = Parse(
      "<div id=d>text<!--c--><a href=#>x</a><b>y</b><input><ul><li>z</ul><table><tr><td>w</table>"
      "<iframe></iframe></div>");
  ComPtr<IHTMLDOMNode> div = Node(ById(doc, u"d"));
  // The references held on a node object (all its interfaces count on the one object).
  const auto count = [](IUnknown* p) {
    p->AddRef();
    return p->Release();
  };
  struct Case {
    const char16_t* name;
    std::vector<IID> answered;  // beside IUnknown, IDispatch and IHTMLDOMNode
  } cases[] = {
      {u"#text", {IID_IHTMLDOMTextNode}},
      {u"#comment", {}},
      {u"A", {IID_IHTMLElement, IID_IHTMLElement2, IID_IHTMLElement3, IID_IHTMLAnchorElement}},
      {u"B", {IID_IHTMLElement, IID_IHTMLElement2, IID_IHTMLElement3}},
      {u"INPUT", {IID_IHTMLElement, IID_IHTMLElement2, IID_IHTMLElement3, IID_IHTMLInputElement}},
      {u"UL", {IID_IHTMLElement, IID_IHTMLElement2, IID_IHTMLElement3}},
      {u"TABLE", {IID_IHTMLElement, IID_IHTMLElement2, IID_IHTMLElement3, IID_IHTMLTable}},
      {u"IFRAME", {IID_IHTMLElement, IID_IHTMLElement2, IID_IHTMLElement3, IID_IHTMLFrameBase, IID_IHTMLFrameBase2}},
  };
  const IID asked[] = {IID_IUnknown,          IID_IDispatch,    IID_IHTMLDOMNode,     IID_IHTMLElement,
                       IID_IHTMLElement2,     IID_IHTMLElement3, IID_IHTMLDOMTextNode, IID_IHTMLAnchorElement,
                       IID_IHTMLInputElement, IID_IHTMLTable,    IID_IHTMLFrameBase,   IID_IHTMLFrameBase2,
                       IID_IHTMLLIElement};
  ComPtr<IHTMLDOMNode> node;
  ASSERT_EQ(div->get_firstChild(node.Out()), S_OK);
  EXPECT_EQ(count(node.Get()), 1u);
  ULONG before = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(node) << Utf8(c.name);
    EXPECT_EQ(NodeName(node), c.name);
    ComPtr<IUnknown> identity = As<IUnknown>(node.Get());
    for (const IID& iid : asked) {
      const bool expected = iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLDOMNode ||
                            std::find(c.answered.begin(), c.answered.end(), iid) != c.answered.end();
      void* raw = nullptr;
      before = count(node.Get());
      const HRESULT hr = node->QueryInterface(iid, &raw);
      ASSERT_EQ(SUCCEEDED(hr), expected) << Utf8(c.name) << " " << zelora::com::GuidToString(iid);
      if (!expected) {
        EXPECT_EQ(raw, nullptr);
        EXPECT_EQ(count(node.Get()), before);
        continue;
      }
      ComPtr<IUnknown> answer;
      answer.Attach(static_cast<IUnknown*>(raw));
      EXPECT_EQ(count(node.Get()), before + 1) << Utf8(c.name) << " " << zelora::com::GuidToString(iid);
      EXPECT_EQ(As<IUnknown>(answer.Get()).Get(), identity.Get()) << Utf8(c.name);
      EXPECT_EQ(As<IHTMLDOMNode>(answer.Get()).Get(), node.Get()) << Utf8(c.name);
    }
    // The page layer's own reads of a node take no reference and leave none behind.
    before = count(node.Get());
    std::u16string_view name;
    EXPECT_EQ(zelora::html::NodeNameView(node.Get(), &name), S_OK);
    EXPECT_EQ(name, c.name);
    bool shows = false;
    zelora::html::ShowsFromHereUp(node.Get(), &shows);
    EXPECT_EQ(count(node.Get()), before) << Utf8(c.name);
    // The parent handed back is the div itself; each hand-out takes a reference.
    ComPtr<IHTMLDOMNode> parent, next;
    before = count(div.Get());
    ASSERT_EQ(node->get_parentNode(parent.Out()), S_OK);
    EXPECT_EQ(parent.Get(), div.Get());
    EXPECT_EQ(count(div.Get()), before + 1);
    ASSERT_EQ(node->get_nextSibling(next.Out()), S_OK);
    if (next) {
      EXPECT_EQ(count(next.Get()), 1u);
    }
    node = next;
  }
  EXPECT_FALSE(node);
}

// A held node object stays the one object of its node however many others a walk takes and lets go of (those
// are ended and their room made into others), also when it is held more often than an object's own count
// holds; the objects made again lead to their own nodes, and every reference given back leaves the page free.
TEST(NodeObjects, HeldObjectsOutliveWalksThatLetGoOfThousands) {
  std::string markup = "<div id=d>";
  for (int i = 0; i < 3000; ++i) markup += "<b>" + std::to_string(i) + "</b>";
  ComPtr<IHTMLDocument2> doc = Parse(markup + "</div>");
  const auto count = [](IUnknown* p) {
    p->AddRef();
    return p->Release();
  };
  const ULONG pageBefore = count(doc.Get());
  for (ULONG extra : {0u, 70000u}) {
    ComPtr<IHTMLDOMNode> div = Node(ById(doc.Get(), u"d")), firstHeld;
    for (ULONG i = 0; i < extra; ++i) div->AddRef();
    ASSERT_EQ(div->get_firstChild(firstHeld.Out()), S_OK);
    for (int pass = 0; pass < 2; ++pass) {
      int i = 0;
      ComPtr<IHTMLDOMNode> b;
      for (div->get_firstChild(b.Out()); b; ++i) {
        ComPtr<IHTMLDOMNode> text, next;
        ASSERT_EQ(b->get_firstChild(text.Out()), S_OK);
        VARIANT v;
        VariantInit(&v);
        ASSERT_EQ(text->get_nodeValue(&v), S_OK);
        ASSERT_EQ(v.vt, VT_BSTR);
        const std::string number = std::to_string(i);
        ASSERT_EQ(Str(v.bstrVal), std::u16string(number.begin(), number.end())) << "pass " << pass;
        VariantClear(&v);
        b->get_nextSibling(next.Out());
        b = next;
      }
      EXPECT_EQ(i, 3000);
    }
    EXPECT_TRUE(Node(ById(doc.Get(), u"d")).IsSameObject(div.Get())) << extra;
    ComPtr<IHTMLDOMNode> first;
    div->get_firstChild(first.Out());
    EXPECT_TRUE(first.IsSameObject(firstHeld.Get())) << extra;
    EXPECT_EQ(count(div.Get()), extra + 1) << extra;
    for (ULONG i = 0; i < extra; ++i) div->Release();
    EXPECT_EQ(count(div.Get()), 1u);
  }
  EXPECT_EQ(count(doc.Get()), pageBefore);
}

// A node's name comes with a number that every document gives the same name; a tag only one document knows has
// none.
TEST(NodeObjects, NamesNumberedAlikeInEveryDocument) {
  const char* markup = "<div id=d>text<!--c--><a>x</a><b>y</b><orvzelfoo>z</orvzelfoo><orvzelbar></orvzelbar></div>";
  ComPtr<IHTMLDocument2> docs[2] = {Parse(markup), Parse(std::string("<orvzelbar></orvzelbar>") + markup)};
  std::vector<std::pair<std::u16string, uint16_t>> named[2];
  for (int d = 0; d < 2; ++d) {
    ComPtr<IHTMLDOMNode> node;
    Node(ById(docs[d], u"d"))->get_firstChild(node.Out());
    for (; node; node = [&] {
           ComPtr<IHTMLDOMNode> next;
           node->get_nextSibling(next.Out());
           return next;
         }()) {
      std::u16string_view name;
      uint16_t number = 0;
      ASSERT_EQ(zelora::html::NodeNameView(node.Get(), &name, &number), S_OK);
      EXPECT_EQ(name, NodeName(node));
      uint16_t alone = 0;  // the number without the name
      ASSERT_EQ(zelora::html::NodeNameView(node.Get(), nullptr, &alone), S_OK);
      EXPECT_EQ(alone, number);
      named[d].emplace_back(name, number);
    }
  }
  EXPECT_EQ(named[0], named[1]);
  ASSERT_EQ(named[0].size(), 6u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_LT(named[0][i].second, zelora::html::kNodeNameNumbers) << Utf8(named[0][i].first);
    for (size_t j = 0; j < i; ++j) EXPECT_NE(named[0][i].second, named[0][j].second);
  }
  EXPECT_EQ(named[0][4].second, zelora::html::kNodeNameNumbers);
  EXPECT_EQ(named[0][5].second, zelora::html::kNodeNameNumbers);
  // What is no node of a page has no name to give.
  std::u16string_view name;
  uint16_t number = 0;
  EXPECT_EQ(zelora::html::NodeNameView(nullptr, &name, &number), E_INVALIDARG);
  EXPECT_EQ(zelora::html::NodeNameView(Node(Body(docs[0])).Get(), nullptr, nullptr), E_POINTER);
}

// An element's language read as a view says what get_lang says, whether markup or a script wrote it (a number
// written by setAttribute is kept as its text).
TEST(NodeObjects, LangViewAgreesWithGetLang) {
  ComPtr<IHTMLDocument2> doc = Parse("<p id=marked lang=EN-gb>a</p><p id=none>b</p><p id=blank lang=\"\">c</p>"
                                     "<p id=put>d</p><p id=numeric>e</p>");
  ComPtr<IHTMLElement> put = ById(doc, u"put"), numeric = ById(doc, u"numeric");
  ASSERT_EQ(put->put_lang(ComBstr(u"fr")), S_OK);
  ASSERT_EQ(numeric->setAttribute(ComBstr(u"LANG"), ComVariant(7), 0), S_OK);
  const struct {
    const char16_t* id;
    std::u16string_view view;
  } kCases[] = {{u"marked", u"EN-gb"}, {u"none", u""}, {u"blank", u""}, {u"put", u"fr"}, {u"numeric", u"7"}};
  for (const auto& c : kCases) {
    ComPtr<IHTMLElement> element = ById(doc, c.id);
    std::u16string_view view = u"stale";
    EXPECT_EQ(zelora::html::LangView(element.Get(), &view), S_OK) << Utf8(c.id);
    EXPECT_EQ(view, c.view) << Utf8(c.id);
    ComBstr lang;
    ASSERT_EQ(element->get_lang(lang.Out()), S_OK);
    EXPECT_EQ(lang.View(), view) << Utf8(c.id);
  }
  ComPtr<IHTMLDOMNode> text;
  Node(ById(doc, u"none"))->get_firstChild(text.Out());
  std::u16string_view view;
  EXPECT_EQ(zelora::html::LangView(text.Get(), &view), E_INVALIDARG);
  EXPECT_EQ(zelora::html::LangView(nullptr, &view), E_INVALIDARG);
  EXPECT_EQ(zelora::html::LangView(Node(ById(doc, u"none")).Get(), nullptr), E_POINTER);
}

// A text node's text read as a view is what its toString gives, also after a script changed it; other nodes
// have none.
TEST(NodeObjects, TextViewAgreesWithToString) {
  ComPtr<IHTMLDocument2> doc = Parse("<pre id=p>one\ntwo&nbsp;</pre><p id=c><!--note-->x</p>");
  ComPtr<IHTMLDOMNode> pre = Node(ById(doc, u"p")), text, comment;
  ASSERT_EQ(pre->get_firstChild(text.Out()), S_OK);
  ASSERT_EQ(Node(ById(doc, u"c"))->get_firstChild(comment.Out()), S_OK);
  for (const char16_t* written : {static_cast<const char16_t*>(nullptr), u"changed\r\nby a script"}) {
    if (written) {
      ASSERT_EQ(As<IHTMLDOMTextNode>(text.Get())->put_data(ComBstr(written)), S_OK);
    }
    std::u16string_view view = u"stale";
    ASSERT_EQ(zelora::html::TextView(text.Get(), &view), S_OK);
    ComBstr whole;
    ASSERT_EQ(As<IHTMLDOMTextNode>(text.Get())->toString(whole.Out()), S_OK);
    EXPECT_EQ(view, whole.View());
  }
  std::u16string_view view = u"stale";
  for (IHTMLDOMNode* other : {pre.Get(), comment.Get(), static_cast<IHTMLDOMNode*>(nullptr)}) {
    EXPECT_EQ(zelora::html::TextView(other, &view), E_INVALIDARG);
    EXPECT_TRUE(view.empty());
  }
  EXPECT_EQ(zelora::html::TextView(text.Get(), nullptr), E_POINTER);
}

TEST_F(NodeTest, StructureChanges) {
  ComPtr<IHTMLDOMNode> list = N(u"list"), first, second;
  list->get_firstChild(first.Out());
  second = nullptr;
  first->get_nextSibling(second.Out());
  // Moving the second item before the first.
  ComPtr<IHTMLDOMNode> out;
  ASSERT_EQ(list->insertBefore(second, ComVariant(static_cast<IUnknown*>(first.Get())), out.Out()), S_OK);
  EXPECT_EQ(out.Get(), second.Get());
  ComPtr<IHTMLDOMNode> now;
  list->get_firstChild(now.Out());
  EXPECT_EQ(now.Get(), second.Get());
  // appendChild of a node already in the tree moves it; insertBefore with an empty reference appends.
  ComPtr<IHTMLDOMNode> p1 = N(u"p1");
  ASSERT_EQ(list->appendChild(p1, out.Out()), S_OK);
  EXPECT_EQ(Children(list), (std::vector<std::u16string>{u"LI", u"LI", u"P"}));
  EXPECT_EQ(Children(N(u"blocks")), std::vector<std::u16string>{u"P"});
  // A node cannot go into itself or its descendants; a node of another document is refused.
  ComPtr<IHTMLDOMNode> body = Node(Body(doc));
  EXPECT_EQ(list->appendChild(body, out.Out()), E_INVALIDARG);
  EXPECT_EQ(list->appendChild(list, out.Out()), E_INVALIDARG);
  ComPtr<IHTMLDocument2> other = Parse("<p id=x>x</p>");
  EXPECT_EQ(list->appendChild(Node(ById(other, u"x")), out.Out()), E_INVALIDARG);
  // removeChild only takes a child.
  EXPECT_EQ(list->removeChild(body, out.Out()), E_INVALIDARG);
  ASSERT_EQ(list->removeChild(p1, out.Out()), S_OK);
  ComPtr<IHTMLDOMNode> parent;
  p1->get_parentNode(parent.Out());
  EXPECT_FALSE(parent);
  // replaceChild.
  ASSERT_EQ(list->replaceChild(p1, second, out.Out()), S_OK);
  EXPECT_EQ(out.Get(), second.Get());
  EXPECT_EQ(Children(list), (std::vector<std::u16string>{u"P", u"LI"}));
}

TEST_F(NodeTest, RemoveNodeDeepOrShallow) {
  ComPtr<IHTMLDOMNode> p2 = N(u"p2"), removed;
  ASSERT_EQ(p2->removeNode(VARIANT_FALSE, removed.Out()), S_OK);
  // The children take the node's place.
  EXPECT_EQ(Children(N(u"blocks")), (std::vector<std::u16string>{u"P", u"B", u"#text: ", u"I"}));
  EXPECT_TRUE(Children(p2).empty());
  ComPtr<IHTMLDOMNode> list = N(u"list");
  ASSERT_EQ(list->removeNode(VARIANT_TRUE, removed.Out()), S_OK);
  EXPECT_EQ(Children(list).size(), 2u);
  ComPtr<IHTMLElementCollection> lis = ByTag(doc, u"LI");
  EXPECT_EQ(Length(lis), 0);
}

TEST_F(NodeTest, TextNodes) {
  ComPtr<IHTMLDOMNode> p = N(u"p1"), t;
  p->get_firstChild(t.Out());
  ComPtr<IHTMLDOMTextNode> text = As<IHTMLDOMTextNode>(t.Get());
  ASSERT_TRUE(text);
  LONG length = 0;
  text->get_length(&length);
  EXPECT_EQ(length, 11);
  EXPECT_EQ(Get(text.Get(), &IHTMLDOMTextNode::toString), u"Hello world");
  ComPtr<IHTMLDOMNode> rest;
  ASSERT_EQ(text->splitText(5, rest.Out()), S_OK);
  EXPECT_EQ(Children(p), (std::vector<std::u16string>{u"#text:Hello", u"#text: world"}));
  EXPECT_EQ(text->splitText(99, rest.Out()), E_INVALIDARG);
  text->put_data(ComBstr(u"Hi"));
  EXPECT_EQ(Get(text.Get(), &IHTMLDOMTextNode::get_data), u"Hi");
  // Cloning keeps attributes; deep cloning copies the subtree.
  ComPtr<IHTMLDOMNode> list = N(u"list"), shallow, deep;
  list->cloneNode(VARIANT_FALSE, shallow.Out());
  list->cloneNode(VARIANT_TRUE, deep.Out());
  EXPECT_TRUE(Children(shallow).empty());
  EXPECT_EQ(Children(deep).size(), 2u);
  EXPECT_EQ(Get(As<IHTMLElement>(deep.Get()).Get(), &IHTMLElement::get_id), u"list");
  EXPECT_NE(deep.Get(), list.Get());
}

TEST_F(NodeTest, ChildNodesIsLive) {
  ComPtr<IDispatch> d;
  N(u"p2")->get_childNodes(d.Out());
  ComPtr<IHTMLDOMChildrenCollection> kids = As<IHTMLDOMChildrenCollection>(d.Get());
  ASSERT_TRUE(kids);
  LONG n = 0;
  kids->get_length(&n);
  EXPECT_EQ(n, 3);
  ComPtr<IDispatch> item;
  EXPECT_EQ(kids->item(3, item.Out()), E_INVALIDARG);
  ComPtr<IHTMLDOMNode> removed;
  N(u"p2")->removeChild(Node(ById(doc, u"p1")), removed.Out());  // not a child: refused, nothing changes
  ComPtr<IHTMLDOMNode> first;
  N(u"p2")->get_firstChild(first.Out());
  N(u"p2")->removeChild(first, removed.Out());
  kids->get_length(&n);
  EXPECT_EQ(n, 2);
}

}  // namespace
