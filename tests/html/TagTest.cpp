// The per-tag interfaces: links and addresses, images, lists, tables, META, EMBED, OBJECT and frames.
#include "testsupport/HtmlTestSupport.h"

using namespace zelora::test::html;

namespace {

class TagTest : public ::testing::Test {
 protected:
  void SetUp() override { doc = Load("tags.html", u"http://example.com/dir/page.html?x=1"); }
  template <class I>
  ComPtr<I> Tag(const char16_t* id) {
    ComPtr<I> p = As<I>(ById(doc, id).Get());
    EXPECT_TRUE(p) << Utf8(id);
    return p;
  }
  ComPtr<IHTMLDocument2> doc;
};

TEST_F(TagTest, AnchorsGiveAbsoluteAddressesAndFragments) {
  struct Case {
    const char16_t* id;
    const char16_t* href;
    const char16_t* hash;
  } cases[] = {
      {u"a1", u"http://example.com/dir/x.htm", u""},
      {u"a2", u"http://example.com/dir/page.html?x=1#top", u"#top"},
      {u"a3", u"http://other.org/p?q=1#frag", u"#frag"},
      {u"a4", u"", u""},
  };
  for (const Case& c : cases) {
    ComPtr<IHTMLAnchorElement> a = Tag<IHTMLAnchorElement>(c.id);
    EXPECT_EQ(Get(a.Get(), &IHTMLAnchorElement::get_href), c.href) << Utf8(c.id);
    EXPECT_EQ(Get(a.Get(), &IHTMLAnchorElement::get_hash), c.hash) << Utf8(c.id);
  }
  EXPECT_EQ(Get(Tag<IHTMLAnchorElement>(u"a3").Get(), &IHTMLAnchorElement::get_target), u"main");
  EXPECT_EQ(Get(Tag<IHTMLAnchorElement>(u"a4").Get(), &IHTMLAnchorElement::get_name), u"nohref");
  // Only an A answers the anchor interface.
  EXPECT_FALSE(As<IHTMLAnchorElement>(ById(doc, u"i1").Get()));
  ComPtr<IHTMLImgElement> img = Tag<IHTMLImgElement>(u"i1");
  EXPECT_EQ(Get(img.Get(), &IHTMLImgElement::get_src), u"http://example.com/img/logo.png");
  EXPECT_EQ(Get(img.Get(), &IHTMLImgElement::get_useMap), u"#nav");
  VARIANT_BOOL isMap = VARIANT_FALSE;
  img->get_isMap(&isMap);
  EXPECT_EQ(isMap, VARIANT_TRUE);
}

TEST_F(TagTest, ListsAndItems) {
  ComPtr<IHTMLOListElement> ol = Tag<IHTMLOListElement>(u"ol1");
  LONG start = 0, value = -1;
  ol->get_start(&start);
  EXPECT_EQ(start, 5);
  EXPECT_EQ(Get(ol.Get(), &IHTMLOListElement::get_type), u"a");
  Tag<IHTMLOListElement>(u"ol2")->get_start(&start);
  EXPECT_EQ(start, 1);
  Tag<IHTMLLIElement>(u"li1")->get_value(&value);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(Get(Tag<IHTMLLIElement>(u"li1").Get(), &IHTMLLIElement::get_type), u"");
  Tag<IHTMLLIElement>(u"li2")->get_value(&value);
  EXPECT_EQ(value, 10);
  // The OL's all with tags("LI"), as the component numbers lists.
  ComPtr<IDispatch> all, lis;
  ById(doc, u"ol1")->get_all(all.Out());
  As<IHTMLElementCollection>(all.Get())->tags(ComVariant(u"LI"), lis.Out());
  EXPECT_EQ(Length(As<IHTMLElementCollection>(lis.Get())), 2);
}

TEST_F(TagTest, TablesRowsAndCells) {
  ComPtr<IHTMLTable> t = Tag<IHTMLTable>(u"t");
  ComPtr<IHTMLElementCollection> rows, bodies;
  t->get_rows(rows.Out());
  t->get_tBodies(bodies.Out());
  ASSERT_EQ(Length(rows), 4);  // the nested table's row is not one of them
  EXPECT_EQ(Length(bodies), 1);
  const char16_t* order[] = {u"r0", u"r1", u"r2", u"r3"};
  for (LONG i = 0; i < 4; ++i) {
    EXPECT_EQ(Item(rows, i).Get(), ById(doc, order[i]).Get());
    LONG index = -1;
    As<IHTMLTableRow>(ById(doc, order[i]).Get())->get_rowIndex(&index);
    EXPECT_EQ(index, i);
  }
  LONG index = -1;
  Tag<IHTMLTableRow>(u"r2")->get_sectionRowIndex(&index);
  EXPECT_EQ(index, 1);
  ComPtr<IHTMLTableCaption> caption;
  t->get_caption(caption.Out());
  ASSERT_TRUE(caption);
  EXPECT_EQ(Get(As<IHTMLElement>(caption.Get()).Get(), &IHTMLElement::get_innerText), u"Cap");
  Tag<IHTMLTable>(u"bare")->get_caption(caption.Out());
  EXPECT_FALSE(caption);
  EXPECT_EQ(Get(t.Get(), &IHTMLTable::get_summary), u"Sum");
  // Rows of a table written without TBODY.
  Tag<IHTMLTable>(u"bare")->get_rows(rows.Out());
  EXPECT_EQ(Length(rows), 1);
  ComPtr<IHTMLElementCollection> cells;
  Tag<IHTMLTableRow>(u"r1")->get_cells(cells.Out());
  EXPECT_EQ(Length(cells), 2);
  struct Span {
    const char16_t* id;
    LONG rows, cols;
  } spans[] = {{u"c1", 2, 1}, {u"c2", 1, 1}, {u"c3", 65534, 1000}};
  for (const Span& s : spans) {
    LONG r = 0, c = 0;
    Tag<IHTMLTableCell>(s.id)->get_rowSpan(&r);
    Tag<IHTMLTableCell>(s.id)->get_colSpan(&c);
    EXPECT_EQ(r, s.rows) << Utf8(s.id);
    EXPECT_EQ(c, s.cols) << Utf8(s.id);
  }
  ComPtr<IHTMLTableCell> c2 = Tag<IHTMLTableCell>(u"c2");
  EXPECT_EQ(Get(c2.Get(), &IHTMLTableCell::get_headers), u"h1 h2");
  EXPECT_EQ(Get(c2.Get(), &IHTMLTableCell::get_abbr), u"Ab");
  EXPECT_EQ(Get(c2.Get(), &IHTMLTableCell::get_scope), u"col");
  LONG cellIndex = -1;
  c2->get_cellIndex(&cellIndex);
  EXPECT_EQ(cellIndex, 1);
}

TEST_F(TagTest, MetaEmbedObjectAndFrames) {
  ComPtr<IHTMLElementCollection> metas = ByTag(doc, u"META");
  ASSERT_EQ(Length(metas), 2);
  ComPtr<IHTMLMetaElement> refresh = As<IHTMLMetaElement>(Item(metas, 0).Get());
  EXPECT_EQ(Get(refresh.Get(), &IHTMLMetaElement::get_httpEquiv), u"Refresh");
  EXPECT_EQ(Get(refresh.Get(), &IHTMLMetaElement::get_content), u"5; URL=next.html");
  // EMBED src, OBJECT data and FRAME src are the attributes as written.
  EXPECT_EQ(Get(Tag<IHTMLEmbedElement>(u"e1").Get(), &IHTMLEmbedElement::get_src), u" clips/intro.swf ");
  EXPECT_EQ(Get(Tag<IHTMLEmbedElement>(u"e1").Get(), &IHTMLEmbedElement::get_type), u"application/x-shockwave-flash");
  ComPtr<IHTMLObjectElement> ob = Tag<IHTMLObjectElement>(u"ob");
  EXPECT_EQ(Get(ob.Get(), &IHTMLObjectElement::get_data), u"movie.mpg");
  EXPECT_EQ(Get(ob.Get(), &IHTMLObjectElement::get_type), u"video/mpeg");
  ComPtr<IHTMLFrameBase> frame = Tag<IHTMLFrameBase>(u"if1");
  EXPECT_EQ(Get(frame.Get(), &IHTMLFrameBase::get_src), u"frame.html");
  EXPECT_EQ(Get(frame.Get(), &IHTMLFrameBase::get_name), u"side");
  EXPECT_EQ(Get(frame.Get(), &IHTMLFrameBase::get_longDesc), u"about.html");
  EXPECT_EQ(Get(ById(doc, u"if1").Get(), &IHTMLElement::get_title), u"Side");
  ComPtr<IHTMLWindow2> none;
  Tag<IHTMLFrameBase2>(u"if1")->get_contentWindow(none.Out());
  EXPECT_FALSE(none);
}

}  // namespace
