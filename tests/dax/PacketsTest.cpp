// Packets, their attributes and collections; packet building over a page; the golden listings of the
// fixtures in tests/fixtures/dax/packets (ZELORA_UPDATE_GOLDEN=1 rewrites the expected files).
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "PacketListing.h"
#include "com/connection.h"
#include "dax/com/CoDaxPacketAttributes.h"
#include "dax/model/WalkCache.h"
#include "html/view.h"

namespace zelora::test::dax {
namespace {

struct PacketFaces : ::testing::Test {
  Page page{"<body><p id=p>abc</p></body>"};
  ComPtr<IDispatch> NodeFace() {
    auto* proxy = new CNodeProxy(page.Child(u"p"));
    return Adopt(proxy->GetDispatch());
  }
};

TEST_F(PacketFaces, FactoryKeepsTextBoundsAndAttributes) {
  CDaxString text(u"abc");
  text.renderStart = 1;
  text.renderEnd = 2;
  auto packet = As<IDaxPacket>(Adopt(CoDaxPacket::Create(NodeFace(), text, 1031)));
  ASSERT_TRUE(packet);
  LONG v = 0;
  packet->get_Length(&v); EXPECT_EQ(v, 3);
  packet->get_Start(&v); EXPECT_EQ(v, 0);
  packet->get_Lang(&v); EXPECT_EQ(v, 1031);
  packet->get_StartRenderableTxt(&v); EXPECT_EQ(v, 1);
  packet->get_EndRenderableTxt(&v); EXPECT_EQ(v, 2);
  ComPtr<IDispatch> attributes;
  EXPECT_EQ(packet->get_Attributes(attributes.Out()), S_OK);
  EXPECT_TRUE(As<IDaxPacketAttributes>(attributes));
  ComPtr<IUnknown> proxy;
  EXPECT_EQ(packet->GetNodeProxy(proxy.Out()), S_OK);
  EXPECT_TRUE(proxy);

  packet->put_Text(ComBstr(u"wxyz"));
  packet->get_StartRenderableTxt(&v); EXPECT_EQ(v, 0);
  packet->get_EndRenderableTxt(&v); EXPECT_EQ(v, 0);
  packet->get_Length(&v); EXPECT_EQ(v, 4);
  packet->put_StartRenderableTxt(70000);
  packet->get_StartRenderableTxt(&v); EXPECT_EQ(v, 4464);
  // Without a node face there is no packet.
  EXPECT_EQ(CoDaxPacket::Create(nullptr, text, 0), nullptr);
}

// However a packet keeps a text (a long one all below U+0100 a byte a character), every way of reading it gives
// the text it was given: whole through COM and in the component, its length, its ends cut as CDaxString cuts
// them, and a text the host puts.
TEST_F(PacketFaces, EveryTextReadsBackAsGiven) {
  auto longText = [](char16_t mark) {
    std::u16string t;
    for (size_t i = 0; t.size() < CoDaxPacket::kNarrowFrom + 7; ++i) t += static_cast<char16_t>(1 + i % 0xFF);
    t[CoDaxPacket::kNarrowFrom / 2] = mark;
    return t;
  };
  const std::u16string texts[] = {longText(u'\u00FF'), longText(u'\u0100'), longText(u'\uFFFD'), u"short \u00E9"};
  for (const std::u16string& t : texts) {
    CDaxString given(t);
    given.renderStart = 3;
    given.renderEnd = 9;
    ComPtr<CoDaxPacket> packet;
    packet.Attach(static_cast<CoDaxPacket*>(static_cast<IDaxPacket*>(CoDaxPacket::Create(NodeFace(), given, 0))));
    ASSERT_TRUE(packet);
    ComBstr read;
    ASSERT_EQ(packet->get_Text(read.Out()), S_OK);
    EXPECT_EQ(read.View(), std::u16string_view(t));
    const CDaxString value = packet->TextValue();
    EXPECT_EQ(value.View(), std::u16string_view(t));
    EXPECT_EQ(value.renderStart, 3);
    EXPECT_EQ(value.renderEnd, 9);
    LONG v = 0;
    packet->get_StartRenderableTxt(&v); EXPECT_EQ(v, 3);
    packet->get_EndRenderableTxt(&v); EXPECT_EQ(v, 9);
    EXPECT_EQ(packet->TextLength(), given.GetLength());
    const long length = given.GetLength();
    for (long count : {-1L, 0L, 1L, length / 2, length - 1, length, length + 5}) {
      EXPECT_EQ(packet->TextLeft(count).View(), given.Left(count).View()) << count;
      EXPECT_EQ(packet->TextRight(count).View(), given.Right(count).View()) << count;
    }
    packet->put_Text(ComBstr(std::u16string_view(t).substr(1)));
    ASSERT_EQ(packet->get_Text(read.Out()), S_OK);
    EXPECT_EQ(read.View(), std::u16string_view(t).substr(1));
    packet->get_Length(&v); EXPECT_EQ(v, length - 1);
  }
}

// A packet's attributes outlive the packet while the host holds them; a put replaces them (null included),
// and putting the packet's own back again holds no cycle (the leak checker sees one).
TEST_F(PacketFaces, AttributesLiveWhileHeldAndFollowPuts) {
  ComPtr<IDispatch> own;
  {
    auto packet = As<IDaxPacket>(Adopt(CoDaxPacket::Create(NodeFace(), CDaxString(u"abc"), 0)));
    ASSERT_TRUE(packet);
    ASSERT_EQ(packet->get_Attributes(own.Out()), S_OK);
    ComPtr<IDispatch> again;
    packet->get_Attributes(again.Out());
    EXPECT_EQ(again.Get(), own.Get());
    auto other = Adopt(CoDaxPacketAttributes::FromRecord(CNodeAttributes()));
    const struct {
      const char* name;
      IDispatch* put;
    } cases[] = {{"other", other.Get()}, {"none", nullptr}, {"own again", own.Get()}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(packet->put_Attributes(c.put), S_OK);
      ComPtr<IDispatch> read;
      EXPECT_EQ(packet->get_Attributes(read.Out()), S_OK);
      EXPECT_EQ(read.Get(), c.put);
    }
  }
  auto attributes = As<IDaxPacketAttributes>(own);
  ASSERT_TRUE(attributes);
  EXPECT_EQ(attributes->put_Item(1), S_OK);
  LONG item = 0;
  EXPECT_EQ(attributes->get_Item(&item), S_OK);
  EXPECT_EQ(item, 1);
}

TEST_F(PacketFaces, AttributesCompareWithoutTheAddress) {
  CNodeAttributes record;
  record.Set(CNodeAttributes::kLink, true);
  record.linkHref = CDaxString(u"http://a/");
  auto a = As<IDaxPacketAttributes>(Adopt(CoDaxPacketAttributes::FromRecord(record)));
  record.linkHref = CDaxString(u"http://b/");
  auto b = As<IDaxPacketAttributes>(Adopt(CoDaxPacketAttributes::FromRecord(record)));
  LONG equal = 0;
  EXPECT_EQ(a->IsEqual(b, &equal), S_OK);
  EXPECT_EQ(equal, 1);
  b->put_Item(1);
  a->IsEqual(b, &equal);
  EXPECT_EQ(equal, 0);
  EXPECT_EQ(a->IsEqual(NodeFace(), &equal), E_FAIL);
}

// The host tells no address (null) from an empty one, whether the record or a put gave it.
TEST_F(PacketFaces, AttributesKeepNoAddressApartFromAnEmptyOne) {
  const struct {
    const char* name;
    const WCHAR* fromRecord;  // null: the record names none
    bool put;                 // then put this address over it
    const WCHAR* putValue;
  } cases[] = {
      {"none", nullptr, false, nullptr},
      {"empty", u"", false, nullptr},
      {"text", u"http://a/", false, nullptr},
      {"put none", u"http://a/", true, nullptr},
      {"put empty", nullptr, true, u""},
      {"put text", nullptr, true, u"http://b/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CNodeAttributes record;
    record.linkHref = CDaxString(c.fromRecord);
    auto attributes = As<IDaxPacketAttributes>(Adopt(CoDaxPacketAttributes::FromRecord(record)));
    ASSERT_TRUE(attributes);
    const WCHAR* expected = c.fromRecord;
    if (c.put) {
      ComBstr value(c.putValue ? ComBstr(std::u16string_view(c.putValue)) : ComBstr());
      EXPECT_EQ(attributes->put_LinkHref(value.Get()), S_OK);
      expected = c.putValue;
    }
    ComBstr read;
    EXPECT_EQ(attributes->get_LinkHref(read.Out()), S_OK);
    EXPECT_EQ(read.Get() == nullptr, expected == nullptr);
    EXPECT_EQ(read.View(), std::u16string_view(expected ? expected : u""));
  }
}

TEST_F(PacketFaces, CollectionIndexingJoinAndFind) {
  ComPtr<CoDaxPacketCollection> a, b;
  a.Attach(CoDaxPacketCollection::CreateEmpty());
  b.Attach(CoDaxPacketCollection::CreateEmpty());
  LONG index = 7;
  EXPECT_EQ(a->FindNode(NodeFace(), 0, &index), E_INVALIDARG);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(a->RemoveAll(), S_OK);
  EXPECT_EQ(a->Add(nullptr), E_INVALIDARG);
  auto node = NodeFace();
  b->Add(Adopt(CoDaxPacket::Create(node, CDaxString(u"one"), 0)));
  b->Add(Adopt(CoDaxPacket::Create(node, CDaxString(u"two"), 0)));
  const ULONG before = b->RefCount();
  EXPECT_EQ(a->Join(static_cast<IDaxPacketCollection*>(b.Get())), S_OK);
  EXPECT_EQ(b->RefCount(), before);  // the caller keeps its reference
  EXPECT_EQ(a->Size(), 2);
  EXPECT_EQ(b->Size(), 2);  // the argument keeps its packets
  VARIANT i;
  i.vt = VT_I4;
  i.lVal = 2;
  ComVariant item;
  EXPECT_EQ(a->Item(i, &item), E_INVALIDARG);
  ComVariant name(u"0");
  EXPECT_EQ(a->Item(name, &item), E_INVALIDARG);
  i.lVal = 1;
  EXPECT_EQ(a->Item(i, &item), S_OK);
  EXPECT_EQ(item.vt, VT_DISPATCH);
  EXPECT_EQ(a->FindNode(node, 1, &index), S_OK);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(a->Join(node), E_FAIL);
}

// ---- Packet building -----------------------------------------------------------------------------------------

TEST(PacketBuilding, RangeMarksItemsAndKeepsToItsLimits) {
  Page page(
      "<body><div id=d><span id=s></span>first <b>bold</b> text</div><p id=p2>second</p><p id=p3>third</p></body>");
  CNodeSelector body = page.dom->GetBodyNode();
  CNodeSelector bodyEnd = body;
  bodyEnd.SetAtEnd(true);
  // A start that is not renderable: the first packet comes from after it and is an item all the same.
  auto all = Records(Adopt(page.dom->CollectRange(page.At(u"s"), bodyEnd, DAXCTX_DEFAULT, -1)));
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front().item, 1);
  EXPECT_EQ(all.back().text, "third");
  // One item only: the walk ends where the second would begin.
  auto one = Records(Adopt(page.dom->CollectRange(page.At(u"d"), bodyEnd, DAXCTX_DEFAULT, 1)));
  ASSERT_FALSE(one.empty());
  for (const auto& r : one) EXPECT_NE(r.text, "second");
  // Start equal to end and renderable: one packet, an item.
  auto single = Records(Adopt(page.dom->CollectRange(page.Child(u"p2"), page.Child(u"p2"), DAXCTX_DEFAULT, -1)));
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].item, 1);
}

// The packets of the whole body in one walk, each followed by "!" when it is a link.
std::string WalkBody(Page& page) {
  CNodeSelector body = page.dom->GetBodyNode();
  CNodeSelector bodyEnd = body;
  bodyEnd.SetAtEnd(true);
  std::string walked;
  for (const auto& r : Records(Adopt(page.dom->CollectRange(body, bodyEnd, DAXCTX_DEFAULT, -1))))
    walked += r.Read() + ((r.flags & 0x02) ? "!" : "") + " ";
  return walked;
}

// A walk learns each element's visibility and handlers once for all the positions below it: what it
// answers must be what each position answers alone.
TEST(PacketBuilding, OneWalkAnswersAsEachPositionAlone) {
  Page page(
      "<body><div style='visibility:hidden'><p>a</p><p style='visibility:visible'>b</p><span>c</span></div>"
      "<div style='display:none'><p style='visibility:visible'>d</p></div><p>e</p>"
      "<div style='visibility:hidden'><div style='visibility:visible'><p>f</p></div><p>g</p></div>"
      "<div onclick='go()'><p>h</p><div><div><div><div><p>i</p></div></div></div></div></div><p>j</p>"
      "<div disabled><p><a href=k.html>k</a></p><a href=l.html>l</a></div><div><a href=m.html>m</a></div>"
      "<div onclick='go()'><div><div><div><p>n</p><div><p>o</p></div></div></div></div></div>"
      "<div onclick='go()'><div><div><div><p>p<b>q</b></p></div></div></div></div><p>r<b>s</b></p></body>");
  const std::string walked = WalkBody(page);
  CNodeSelector body = page.dom->GetBodyNode();
  CNodeSelector bodyEnd = body;
  bodyEnd.SetAtEnd(true);
  // Hidden by an ancestor's visibility unless a nearer one shows it; display none hides all below; handlers
  // count up to five levels above the text, for a text beside another that reaches them too; a link inside a
  // disabled element is none.
  EXPECT_EQ(walked, "b e f h! i j k l m! n! o p! q r s ");
  std::string alone;
  CZelTreeWalker walker(body);
  while (walker.MoveNext() && !walker.IsEqual(bodyEnd)) {
    if (walker.GetTagEnum() != DAX_TEXT) continue;
    CNodeProxy proxy(walker);
    if (!proxy.IsRenderable()) continue;
    alone += proxy.GetText().ToUtf8() + (proxy.GetAttributes().Has(CNodeAttributes::kLink) ? "!" : "") + " ";
  }
  EXPECT_EQ(alone, walked);
}

// A closed DETAILS is read as its summary alone, a button (reached as a link is, and activateable); once it is
// open, what it holds is read after the summary.
TEST(PacketBuilding, AClosedDetailsIsReadAsItsSummaryButton) {
  Page page("<body><details id=d><summary id=s>More</summary><p>folded</p>loose</details><p>after</p></body>");
  EXPECT_EQ(WalkBody(page), "More! <33>! after ");
  CNodeProxy summary(page.At(u"s"));
  EXPECT_EQ(summary.GetTagEnum(), DAX_BUTTON);
  EXPECT_EQ(summary.IsActivateable(DAXKEY_NONE), 1);
  page.Element(u"d")->setAttribute(ComBstr(u"open"), ComVariant(u""), 0);
  EXPECT_EQ(WalkBody(page), "More! <33>! folded loose after ");
}

// A text's link is the nearest interactive element above it, and inside a link only one that names an
// address makes the text a link; a position taken before the page moved its text reads the page as it is now.
TEST(PacketBuilding, TextTakesTheNearestLinkAboveIt) {
  const struct {
    const char* html;
    bool link;
    const char* href;  // the end of the packet's address; null when it has none
  } cases[] = {
      {"<p><a href='a.html'><b><i id=t>x</i></b></a></p>", true, "/a.html"},
      {"<p><a href=' '><span id=t>x</span></a></p>", false, "/page.html"},
      {"<p><a href='&#160;'><span id=t>x</span></a></p>", true, "/\xa0"},  // a no-break space is a word here
      {"<p><a HREF='a.html' href=' '><span id=t>x</span></a></p>", true, "/a.html"},
      {"<p><a><span id=t>x</span></a></p>", false, nullptr},
      {"<p><a href='a.html'><button id=t>x</button></a></p>", true, nullptr},
      {"<p><span id=t>x</span></p>", false, nullptr},
  };
  for (const auto& c : cases) {
    Page page(std::string("<body>") + c.html + "</body>");
    CNodeProxy proxy(page.Child(u"t"));
    const CNodeAttributes record = proxy.GetAttributes();
    EXPECT_EQ(record.Has(CNodeAttributes::kLink), c.link) << c.html;
    const std::string href = U8(record.linkHref);
    if (c.href)
      EXPECT_TRUE(href.ends_with(c.href)) << c.html << ": " << href;
    else
      EXPECT_TRUE(href.empty()) << c.html << ": " << href;
  }
  // The text leaves the link after its position was taken.
  Page page("<body><p><a href='a.html'><span id=t>x</span></a></p><p id=plain></p></body>");
  const CNodeSelector text = page.Child(u"t");
  ComPtr<IHTMLDOMNode> moved;
  ASSERT_EQ(page.Node(u"plain")->appendChild(text.GetNode(), moved.Out()), S_OK);
  CNodeProxy proxy(text);
  EXPECT_FALSE(proxy.GetAttributes().Has(CNodeAttributes::kLink));
  EXPECT_EQ(U8(proxy.GetAttributes().linkHref), "");
}

// Puts a handler object on the element, as a script or the host does: a sink of its own, not the element, for an
// element holding itself would never be freed.
void PutHandlerObject(IHTMLElement* element, const char16_t* name) {
  auto handler =
      zelora::com::Make<zelora::com::DispatchSink>(IID_IDispatch, [](DISPID, DISPPARAMS*, VARIANT*) { return S_OK; });
  ComVariant hook;
  hook.vt = VT_DISPATCH;
  hook.pdispVal = handler.Get();
  handler->AddRef();
  ASSERT_EQ(element->setAttribute(ComBstr(name), hook, 0), S_OK);
}

void PutInlineStyle(IHTMLElement* element, const char16_t* name, const char16_t* value) {
  ComPtr<IHTMLStyle> style;
  ASSERT_EQ(element->get_style(style.Out()), S_OK);
  ASSERT_EQ(style->setAttribute(ComBstr(name), ComVariant(value), 0), S_OK);
}

// What a walk learns of the elements is kept for the next walk of the same page, the batches of one
// collection: a change between two walks (the page's script, the host) must be heard by the second.
TEST(PacketBuilding, AWalkAfterTheIdleTurnReadsTheChangedPage) {
  using Change = void (*)(IHTMLElement*);
  const struct {
    const char* name;
    const char* html;
    Change change;
    const char* before;
    const char* after;
  } cases[] = {
      {"display set", "<body><div id=x><p>a</p></div><p>b</p></body>",
       [](IHTMLElement* x) { PutInlineStyle(x, u"display", u"none"); }, "a b ", "b "},
      {"visibility attribute", "<body><div id=x style='visibility:hidden'><p>a</p></div><p>b</p></body>",
       [](IHTMLElement* x) { x->removeAttribute(ComBstr(u"style"), 0, nullptr); }, "b ", "a b "},
      // An expando of the inline style, which no style sheet sees, decides the medium.
      {"screen medium", "<body><div id=x style='display:none'><p>a</p></div><p>b</p></body>",
       [](IHTMLElement* x) { PutInlineStyle(x, u"media", u"screen"); }, "b ", "a b "},
      {"class a rule hides", "<style>.h{display:none}</style><body><div id=x><p>a</p></div><p>b</p></body>",
       [](IHTMLElement* x) { x->put_className(ComBstr(u"h")); }, "a b ", "b "},
      // Visibility is inherited: an element below that sets its own is shown inside a hidden one.
      {"class hides all but one",
       "<style>.v{visibility:hidden}</style><body><div id=x><p>a</p><p style='visibility:visible'>c</p></div>"
       "<p>b</p></body>",
       [](IHTMLElement* x) { x->put_className(ComBstr(u"v")); }, "a c b ", "c b "},
      {"hidden attribute", "<body><div id=x><p>a</p></div><p>b</p></body>",
       [](IHTMLElement* x) { x->setAttribute(ComBstr(u"hidden"), ComVariant(u""), 0); }, "a b ", "b "},
      {"handler put in", "<body><div id=x><p>a</p></div><p>b</p></body>",
       [](IHTMLElement* x) { x->setAttribute(ComBstr(u"onclick"), ComVariant(u"go()"), 0); }, "a b ", "a! b "},
      {"handler object put in", "<body><div id=x><p>a</p></div><p>b</p></body>",
       [](IHTMLElement* x) { PutHandlerObject(x, u"onclick"); }, "a b ", "a! b "},
  };
  for (const auto& c : cases) {
    Page page(c.html);
    EXPECT_EQ(WalkBody(page), c.before) << c.name;
    EXPECT_EQ(WalkBody(page), c.before) << c.name << ", again";
    c.change(page.Element(u"x").Get());
    EXPECT_EQ(WalkBody(page), c.after) << c.name << ", changed";
  }
}

// A walk learns once that the page holds no handler at all, and the next walks keep that answer over the break
// elements the model puts in, which carry no attribute, but not over any other change made beside one.
TEST(PacketBuilding, NoHandlerAnswerLastsOverBreakElementsAlone) {
  Page page("<body><div id=x><p>a</p></div><p>b</p></body>");
  auto putBreak = [&] {
    const uint64_t before = zelora::html::ReaderGeneration(page.dom->GetHTMLDocument());
    ComPtr<IHTMLElement> made;
    ComPtr<IHTMLDOMNode> inserted;
    ASSERT_EQ(page.dom->GetHTMLDocument()->createElement(ComBstr(u"ORVZELBR"), made.Out()), S_OK);
    ASSERT_EQ(page.Node(u"x")->appendChild(As<IHTMLDOMNode>(made.Get()), inserted.Out()), S_OK);
    page.dom->AttributelessElementInserted(before);
  };
  EXPECT_EQ(WalkBody(page), "a b ");
  putBreak();
  EXPECT_EQ(WalkBody(page), "a b ");
  PutHandlerObject(page.Element(u"x").Get(), u"onclick");
  putBreak();
  EXPECT_EQ(WalkBody(page), "a! b ");
}

// While a walk reads the page through its cache, the page may change only by the answers the walk keeps on
// its elements: any other change stops the process before an answer that no longer holds is used.
TEST(PacketBuildingDeathTest, APageChangedWhileAWalkReadsItStopsTheProcess) {
  using Change = void (*)(IHTMLElement*);
  const struct {
    const char* name;
    Change change;
    bool stops;
  } cases[] = {
      {"inline style", [](IHTMLElement* x) { PutInlineStyle(x, u"display", u"none"); }, true},
      {"attribute the page knows", [](IHTMLElement* x) { x->removeAttribute(ComBstr(u"style"), 0, nullptr); }, true},
      {"text",
       [](IHTMLElement* x) {
         ComPtr<IHTMLDOMNode> text;
         ASSERT_EQ(As<IHTMLDOMNode>(x)->get_firstChild(text.Out()), S_OK);
         ASSERT_EQ(As<IHTMLDOMTextNode>(text.Get())->put_data(ComBstr(u"b")), S_OK);
       },
       true},
      {"element put in", [](IHTMLElement* x) { x->insertAdjacentHTML(ComBstr(u"beforeEnd"), ComBstr(u"<b>c</b>")); },
       true},
      // Neither is an attribute the layer knows, yet the walk reads both.
      {"inline style's expando", [](IHTMLElement* x) { PutInlineStyle(x, u"media", u"screen"); }, true},
      {"handler", [](IHTMLElement* x) { x->setAttribute(ComBstr(u"onmouseover"), ComVariant(u"go()"), 0); }, true},
      {"the walk's own answer", [](IHTMLElement* x) { x->setAttribute(ComBstr(u"OrvZelNumber"), ComVariant(u"3"), 0); },
       false},
      {"the walk's own handler object", [](IHTMLElement* x) { PutHandlerObject(x, u"onchange"); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto changeWhileReading = [&c] {
      Page page("<body><p id=x style='color:red'>a</p></body>");
      CWalkCache::Scope reading(page.dom.get());
      c.change(page.Element(u"x").Get());
    };
    if (c.stops) {
      EXPECT_DEATH(changeWhileReading(), "WalkCache\\.cpp:[0-9]+: check failed");
    } else {
      changeWhileReading();
    }
  }
}

TEST(PacketBuilding, LongItemIsCutWithOneBreakElement) {
  std::string html = "<body><p id=p>";
  for (int i = 0; i < 60; ++i) html += "<b>w" + std::to_string(i) + "</b> ";
  html += "</p></body>";
  Page page(html);
  CNodeSelector end = page.At(u"p", true);
  auto first = Records(Adopt(page.dom->CollectRange(page.At(u"p"), end, DAXCTX_DEFAULT, -1)));
  ASSERT_EQ(first.size(), 50u);
  ComPtr<IHTMLElementCollection> breaks;
  page.dom->GetHTMLDocument3()->getElementsByTagName(ComBstr(u"ORVZELBR"), breaks.Out());
  LONG count = 0;
  ASSERT_TRUE(breaks);
  breaks->get_length(&count);
  EXPECT_EQ(count, 1);
  // The next walk begins a new item at the break; a walk that ends on the break inserts no other.
  CZelTreeWalker next(first.back().position);
  next.MoveNext();
  auto second = Records(Adopt(page.dom->CollectRange(next, end, DAXCTX_DEFAULT, -1)));
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second.front().item, 1);
  Records(Adopt(page.dom->CollectRange(page.At(u"p"), end, DAXCTX_DEFAULT, -1)));
  breaks->get_length(&count);
  EXPECT_EQ(count, 1);
}

TEST(PacketBuilding, TrimCutsToTheRangeAndClampsOffsets) {
  Page page("<body><p id=p>hello <b id=b>bold</b> world</p></body>");
  CNodeSelector hello = page.Child(u"p", 0), bold = page.Child(u"b"), world = page.Child(u"p", 2);
  struct Case {
    CNodeSelector start;
    long startOffset;
    CNodeSelector end;
    long endOffset;
    std::vector<std::string> read;
  } cases[] = {
      {hello, 2, world, 2, {"llo ", "bold", " wo"}},
      {bold, 1, bold, -1, {"", "old", ""}},
      {bold, 99, bold, -1, {"", "", ""}},       // an offset past the text gives nothing, never a negative length
      {hello, 0, page.At(u"b"), -1, {"hello ", "bold", " world"}},  // no packet at the end: on to the last
  };
  for (const Case& c : cases) {
    auto collection = Adopt(page.dom->CollectRange(page.At(u"p"), page.At(u"p", true), DAXCTX_DEFAULT, -1));
    TrimPacketRange(collection, c.start, c.startOffset, c.end, c.endOffset);
    std::vector<std::string> read;
    for (const auto& r : Records(collection)) {
      EXPECT_GE(r.length, 0);
      read.push_back(r.Read());
    }
    EXPECT_EQ(read, c.read);
  }
  auto one = Adopt(page.dom->CollectRange(bold, bold, DAXCTX_DEFAULT, -1));
  TrimPacketRange(one, bold, 3, page.At(u"p"), -1);
  auto r = Records(one);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].start, 3);
  EXPECT_EQ(r[0].length, 1);
  EXPECT_THROW(TrimPacketRange(one, hello, 0, hello, -1), CDomException);
}

TEST(PacketBuilding, CurrentItemAndPhrases) {
  Page page("<body><p id=a>one</p><p id=b>two <i>three</i></p><p>four</p></body>");
  page.dom->SetPOR(page.Child(u"b"));
  std::vector<std::string> texts;
  for (const auto& r : Records(Adopt(page.dom->RenderCurrentItem()))) texts.push_back(r.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"two ", "three"}));
  EXPECT_TRUE(page.dom->HasRenderable(page.Child(u"a"), DAXCTX_DEFAULT));
  auto phrases = Records(Adopt(page.dom->RenderAllPhrases(page.Child(u"a"), DAXCTX_DEFAULT)));
  ASSERT_EQ(phrases.size(), 1u);
  EXPECT_EQ(phrases[0].item, 0);
  auto made = As<IDaxPacket>(Adopt(page.dom->MakeTextPacket(page.Child(u"a"), CDaxString(u"said"))));
  ASSERT_TRUE(made);
  LONG length = 0;
  made->get_Length(&length);
  EXPECT_EQ(length, 4);
}

// ---- Golden listings -----------------------------------------------------------------------------------------

class GoldenListing : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenListing, EqualsTheExpectedFile) {
  const std::string name = GetParam();
  Page page(ReadFixture("packets/" + name + ".html"));
  std::string listing;
  try {
    listing = Listing(AllPackets(*page.dom));
  } catch (const CDomException& e) {
    FAIL() << "exception " << e.GetCode() << " at " << U8(e.GetSourceFile()) << ":" << e.GetLine();
  }
  const std::string expectedPath = Fixture("dax/packets/" + name + ".packets");
  if (std::getenv("ZELORA_UPDATE_GOLDEN")) {
    std::ofstream(expectedPath, std::ios::binary) << listing;
    GTEST_SKIP() << "rewrote " << expectedPath;
  }
  std::ifstream in(expectedPath, std::ios::binary);
  ASSERT_TRUE(in) << expectedPath;
  std::ostringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(listing, expected.str()) << name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenListing, ::testing::Values("structure", "tables", "forms", "pre-iframe"));

}  // namespace
}  // namespace zelora::test::dax
