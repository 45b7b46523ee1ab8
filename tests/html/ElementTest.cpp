// Elements: typed attributes, null alt and title, source indexes and collections, a table's cells, markup in
// and out, insertion, and the common element members.
#include <algorithm>
#include <functional>

#include "testsupport/HtmlTestSupport.h"

using namespace zelora::test::html;

namespace {

class ElementTest : public ::testing::Test {
 protected:
  void SetUp() override { doc = Load("elements.html"); }
  ComVariant Attr(IHTMLElement* e, const char16_t* name, LONG flags = 0) {
    ComVariant v;
    EXPECT_EQ(e->getAttribute(ComBstr(name), flags, &v), S_OK);
    return v;
  }
  ComPtr<IHTMLDocument2> doc;
};

TEST_F(ElementTest, AttributesKeepTheirTypes) {
  ComPtr<IHTMLElement> link = ById(doc, u"link");
  struct Case {
    const char16_t* name;
    VARTYPE vt;
  } reads[] = {
      {u"href", VT_BSTR},      {u"HREF", VT_BSTR},     {u"accesskey", VT_BSTR}, {u"onclick", VT_BSTR},
      {u"onmouseover", VT_NULL}, {u"missing", VT_NULL}, {u"tabIndex", VT_I2},    {u"className", VT_NULL},
  };
  for (const Case& c : reads) EXPECT_EQ(Attr(link, c.name).vt, c.vt) << Utf8(c.name);
  EXPECT_EQ(Attr(link, u"tabIndex").iVal, 3);
  // Expandos keep the VARIANT type they were written with; numbers read back as numbers.
  ComVariant number;
  number.vt = VT_INT;
  number.intVal = 7;
  ASSERT_EQ(link->setAttribute(ComBstr(u"OrvZelNumber"), number, 0), S_OK);
  ComVariant back = Attr(link, u"orvzelnumber");
  EXPECT_EQ(back.vt, VT_INT);
  EXPECT_EQ(back.intVal, 7);
  EXPECT_EQ(Attr(link, u"OrvZelNumber", 1).vt, VT_INT);
  EXPECT_EQ(Attr(link, u"orvzelnumber", 1).vt, VT_NULL);  // case-sensitive read
  ComVariant flag(true);
  link->setAttribute(ComBstr(u"highlight"), flag, 0);
  EXPECT_EQ(Attr(link, u"highlight").vt, VT_BOOL);
  // An HTML attribute written with a number is kept as text.
  link->setAttribute(ComBstr(u"title"), ComVariant(static_cast<LONG>(5)), 0);
  ComVariant title = Attr(link, u"title");
  ASSERT_EQ(title.vt, VT_BSTR);
  EXPECT_EQ(Str(title.bstrVal), u"5");
  // The markup's attributes read the same after a write, and removal reports what it did.
  EXPECT_EQ(Str(Attr(link, u"href").bstrVal), u"page.htm#top");
  VARIANT_BOOL removed = VARIANT_FALSE;
  link->removeAttribute(ComBstr(u"ACCESSKEY"), 0, &removed);
  EXPECT_EQ(removed, VARIANT_TRUE);
  EXPECT_EQ(Attr(link, u"accesskey").vt, VT_NULL);
  link->removeAttribute(ComBstr(u"accesskey"), 0, &removed);
  EXPECT_EQ(removed, VARIANT_FALSE);
  // className and htmlFor name the class and for attributes.
  ComPtr<IHTMLElement> main = ById(doc, u"main");
  EXPECT_EQ(Str(Attr(main, u"className").bstrVal), u"box wide");
  EXPECT_EQ(Get(main.Get(), &IHTMLElement::get_className), u"box wide");
}

// The spelling an attribute was written with belongs to the element it was written on: other elements that
// carry the same name in other spellings keep theirs, for case-sensitive reads, removals and the listing.
TEST_F(ElementTest, EachElementKeepsTheSpellingItsAttributeWasWrittenWith) {
  ComPtr<IHTMLElement> link = ById(doc, u"link");
  ComPtr<IHTMLElement> main = ById(doc, u"main");
  ASSERT_EQ(link->setAttribute(ComBstr(u"OrvZelMark"), ComVariant(static_cast<LONG>(1)), 0), S_OK);
  ASSERT_EQ(main->setAttribute(ComBstr(u"orvzelmark"), ComVariant(static_cast<LONG>(2)), 0), S_OK);
  struct Case {
    IHTMLElement* element;
    const char16_t* spelling;
    VARTYPE exact;  // a case-sensitive read
  } cases[] = {{link.Get(), u"OrvZelMark", VT_I4}, {link.Get(), u"orvzelmark", VT_NULL},
               {main.Get(), u"orvzelmark", VT_I4}, {main.Get(), u"OrvZelMark", VT_NULL}};
  for (const Case& c : cases) {
    EXPECT_EQ(Attr(c.element, c.spelling, 1).vt, c.exact) << Utf8(c.spelling);
    EXPECT_EQ(Attr(c.element, c.spelling).vt, VT_I4) << Utf8(c.spelling);
  }
  std::vector<std::u16string> mainNames;
  zelora::html::ForEachAttribute(main.Get(), [&](const zelora::html::AttributeView& a) {
    mainNames.emplace_back(a.name);
  });
  ASSERT_FALSE(mainNames.empty());
  EXPECT_EQ(mainNames.back(), u"orvzelmark");
  // A case-sensitive removal takes only the spelling written on that element.
  VARIANT_BOOL removed = VARIANT_TRUE;
  link->removeAttribute(ComBstr(u"orvzelmark"), 1, &removed);
  EXPECT_EQ(removed, VARIANT_FALSE);
  link->removeAttribute(ComBstr(u"OrvZelMark"), 1, &removed);
  EXPECT_EQ(removed, VARIANT_TRUE);
  EXPECT_EQ(Attr(link, u"orvzelmark").vt, VT_NULL);
  EXPECT_EQ(Attr(main, u"OrvZelMark").vt, VT_I4);
}

// The one-pass listing gives every attribute, in order, as getAttribute reads it: from the markup as parsed
// and after writes (typed values, removals), and answers E_INVALIDARG for no element.
TEST_F(ElementTest, AttributesListedInOnePassAsTheyRead) {
  ComPtr<IHTMLElement> link = ById(doc, u"link");
  auto listed = [&](IHTMLElement* e) {
    std::vector<std::pair<std::u16string, ComVariant>> all;
    EXPECT_EQ(zelora::html::ForEachAttribute(e, [&](const zelora::html::AttributeView& a) {
                ComVariant value;
                if (a.typed)
                  VariantCopy(&value, a.typed);
                else
                  value = ComVariant(a.text);
                all.emplace_back(std::u16string(a.name), std::move(value));
              }),
              S_OK);
    return all;
  };
  auto names = [](const auto& all) {
    std::vector<std::u16string> out;
    for (const auto& [name, value] : all) out.push_back(name);
    return out;
  };
  auto readsAsListed = [&](IHTMLElement* e, const auto& all) {
    for (const auto& [name, value] : all) {
      if (name == u"tabindex") continue;  // read as the tabIndex property
      ComVariant read = Attr(e, name.c_str());
      ASSERT_EQ(read.vt, value.vt) << Utf8(name);
      if (read.vt == VT_BSTR) {
        EXPECT_EQ(Str(read.bstrVal), Str(value.bstrVal)) << Utf8(name);
      } else if (read.vt == VT_INT) {
        EXPECT_EQ(read.intVal, value.intVal) << Utf8(name);
      }
    }
  };
  const auto parsed = listed(link);
  EXPECT_EQ(names(parsed), (std::vector<std::u16string>{u"id", u"href", u"target", u"onclick", u"tabindex",
                                                         u"accesskey"}));
  readsAsListed(link, parsed);
  // Names the markup did not have go after its attributes, which stay as they were.
  ComVariant number;
  number.vt = VT_INT;
  number.intVal = 1;
  link->setAttribute(ComBstr(u"OrvZelRenderable"), number, 0);
  link->setAttribute(ComBstr(u"highlight"), ComVariant(true), 0);
  link->removeAttribute(ComBstr(u"Highlight"), 0, nullptr);
  const auto added = listed(link);
  EXPECT_EQ(names(added), (std::vector<std::u16string>{u"id", u"href", u"target", u"onclick", u"tabindex",
                                                        u"accesskey", u"OrvZelRenderable"}));
  readsAsListed(link, added);
  // Changing the markup's keeps the order.
  link->removeAttribute(ComBstr(u"TARGET"), 0, nullptr);
  link->setAttribute(ComBstr(u"href"), ComVariant(u"other.htm"), 0);
  const auto written = listed(link);
  EXPECT_EQ(names(written), (std::vector<std::u16string>{u"id", u"href", u"onclick", u"tabindex", u"accesskey",
                                                          u"OrvZelRenderable"}));
  readsAsListed(link, written);
  EXPECT_EQ(Str(written[1].second.bstrVal), u"other.htm");
  EXPECT_EQ(written.back().second.vt, VT_INT);
  EXPECT_EQ(zelora::html::ForEachAttribute(nullptr, [](const zelora::html::AttributeView&) { ADD_FAILURE(); }),
            E_INVALIDARG);
}

// The elements that carry an attribute are found in page order, with what script wrote and without what it
// removed, each once however many of its attributes answer; E_INVALIDARG for no document.
TEST_F(ElementTest, ElementsFoundByTheirAttributes) {
  auto found = [&](std::initializer_list<std::u16string_view> wanted) {
    std::vector<std::u16string> ids;
    EXPECT_EQ(zelora::html::ForEachElementWithAttribute(
                  doc.Get(),
                  [&](const zelora::html::AttributeView& a) {
                    return std::find(wanted.begin(), wanted.end(), a.name) != wanted.end();
                  },
                  [&](IHTMLElement* e) { ids.push_back(Get(e, &IHTMLElement::get_id)); }),
              S_OK);
    return ids;
  };
  EXPECT_EQ(found({u"accesskey"}), std::vector<std::u16string>{u"link"});
  EXPECT_EQ(found({u"accesskey", u"tabindex", u"onclick"}), std::vector<std::u16string>{u"link"});
  EXPECT_EQ(found({u"usemap", u"disabled"}), (std::vector<std::u16string>{u"emptyalt", u"off"}));
  EXPECT_TRUE(found({u"nothing"}).empty());
  ById(doc, u"plain")->setAttribute(ComBstr(u"accesskey"), ComVariant(u"p"), 0);
  ById(doc, u"main")->setAttribute(ComBstr(u"accesskey"), ComVariant(static_cast<LONG>(7)), 0);
  ById(doc, u"link")->removeAttribute(ComBstr(u"accesskey"), 0, nullptr);
  EXPECT_EQ(found({u"accesskey"}), (std::vector<std::u16string>{u"main", u"plain"}));
  EXPECT_EQ(zelora::html::ForEachElementWithAttribute(
                nullptr, [](const zelora::html::AttributeView&) { return true; }, [](IHTMLElement*) { ADD_FAILURE(); }),
            E_INVALIDARG);
}

// A table's cells are handed over as its rows and cells collections list them (head, bodies and foot rows in
// page order, no row of a table inside a cell), each with what its own object reads: spans clamped as
// IHTMLTableCell clamps them, TH, and a scope or headers attribute that reads as text (also ones a script wrote,
// in any case).
TEST(TableCellsTest, CellsHandedOverAsTheirObjectsReadThem) {
  ComPtr<IHTMLDocument2> doc = Parse(
      "<table id=t><thead><tr><th scope=col>A<th colspan=0>B</thead>"
      "<tr><td rowspan=70000 colspan=2000>1<td headers=h>2<td id=typed>3</tr>"
      "<tr><td id=written class=v>4</tr><tfoot><tr><td rowspan=x><table><tr><td>inner</table></tfoot></table>");
  ById(doc, u"typed")->setAttribute(ComBstr(u"scope"), ComVariant(static_cast<LONG>(3)), 0);
  ById(doc, u"written")->setAttribute(ComBstr(u"ColSpan"), ComVariant(u"3"), 0);
  ComPtr<IHTMLTable> table = As<IHTMLTable>(ById(doc, u"t").Get());
  ASSERT_TRUE(table);
  // What the objects read, cell by cell.
  std::vector<std::vector<LONG>> expected;
  ComPtr<IHTMLElementCollection> rows;
  ASSERT_EQ(table->get_rows(rows.Out()), S_OK);
  LONG rowCount = 0;
  rows->get_length(&rowCount);
  for (LONG r = 0; r < rowCount; ++r) {
    ComPtr<IDispatch> item;
    rows->item(ComVariant(r), ComVariant(), item.Out());
    ComPtr<IHTMLElementCollection> cells;
    As<IHTMLTableRow>(item.Get())->get_cells(cells.Out());
    LONG cellCount = 0;
    cells->get_length(&cellCount);
    for (LONG c = 0; c < cellCount; ++c) {
      ComPtr<IDispatch> cellItem;
      cells->item(ComVariant(c), ComVariant(), cellItem.Out());
      ComPtr<IHTMLTableCell> cell = As<IHTMLTableCell>(cellItem.Get());
      ComPtr<IHTMLElement> element = As<IHTMLElement>(cellItem.Get());
      LONG rowSpan = 0, colSpan = 0;
      cell->get_rowSpan(&rowSpan);
      cell->get_colSpan(&colSpan);
      bool labelled = false;
      for (const char16_t* name : {u"scope", u"headers"}) {
        ComVariant v;
        element->getAttribute(ComBstr(name), 0, v.Out());
        labelled = labelled || (v.vt == VT_BSTR && v.bstrVal);
      }
      expected.push_back({r, c, rowSpan, colSpan, Get(element.Get(), &IHTMLElement::get_tagName) == u"TH", labelled});
    }
  }
  std::vector<std::vector<LONG>> handed;
  EXPECT_EQ(zelora::html::ForEachTableCell(table.Get(), [&](const zelora::html::TableCellFacts& cell) {
              handed.push_back({cell.row, cell.cell, cell.rowSpan, cell.colSpan, cell.th, cell.labelled});
              return true;
            }),
            S_OK);
  EXPECT_EQ(handed, expected);
  EXPECT_EQ(handed, (std::vector<std::vector<LONG>>{{0, 0, 1, 1, 1, 1}, {0, 1, 1, 1, 1, 0},
                                                    {1, 0, 65534, 1000, 0, 0}, {1, 1, 1, 1, 0, 1},
                                                    {1, 2, 1, 1, 0, 1}, {2, 0, 1, 3, 0, 0}, {3, 0, 1, 1, 0, 0}}));
  // Stopped by its visitor; refused for what is no table.
  size_t seen = 0;
  EXPECT_EQ(zelora::html::ForEachTableCell(table.Get(), [&](const zelora::html::TableCellFacts&) { return ++seen < 2; }),
            S_OK);
  EXPECT_EQ(seen, 2u);
  EXPECT_EQ(zelora::html::ForEachTableCell(Body(doc).Get(), [](const zelora::html::TableCellFacts&) { return true; }),
            E_INVALIDARG);
  EXPECT_EQ(zelora::html::ForEachTableCell(nullptr, [](const zelora::html::TableCellFacts&) { return true; }),
            E_INVALIDARG);
}

// A table's rows by their node numbers, in the order of the rows collection (a row put in first has the highest);
// a number names the same object again, within its own document only.
TEST(TableCellsTest, RowsNumberedInTheOrderOfTheRowsCollection) {
  ComPtr<IHTMLDocument2> doc =
      Parse("<table id=t><tbody id=body><tr><td>B<table><tr><td>inner</table><tr><td>C</table>");
  ASSERT_EQ(ById(doc, u"body")->insertAdjacentHTML(ComBstr(u"afterBegin"), ComBstr(u"<tr><td>A</tr>")), S_OK);
  ComPtr<IHTMLElement> table = ById(doc, u"t");
  std::vector<uint32_t> numbers;
  ASSERT_EQ(zelora::html::TableRowNumbers(table.Get(), &numbers), S_OK);
  ComPtr<IHTMLElementCollection> rows;
  ASSERT_EQ(As<IHTMLTable>(table.Get())->get_rows(rows.Out()), S_OK);
  LONG rowCount = 0;
  rows->get_length(&rowCount);
  ASSERT_EQ(numbers.size(), 3u);
  ASSERT_EQ(static_cast<LONG>(numbers.size()), rowCount);
  for (LONG r = 0; r < rowCount; ++r) {
    ComPtr<IDispatch> item;
    rows->item(ComVariant(r), ComVariant(), item.Out());
    uint32_t number = 0;
    EXPECT_TRUE(zelora::html::PageNodeNumber(item.Get(), table.Get(), &number));
    EXPECT_EQ(number, numbers[static_cast<size_t>(r)]);
    ComPtr<IHTMLDOMNode> named;
    ASSERT_EQ(zelora::html::PageNodeOfNumber(table.Get(), number, named.Out()), S_OK);
    EXPECT_EQ(As<IUnknown>(named.Get()).Get(), As<IUnknown>(item.Get()).Get());
  }
  EXPECT_GT(numbers[0], numbers[2]);
  // Another document's node has no number in this one; a number past the page's nodes names none.
  ComPtr<IHTMLDocument2> other = Parse("<p id=t>x</p>");
  uint32_t number = 0;
  EXPECT_FALSE(zelora::html::PageNodeNumber(ById(other, u"t").Get(), table.Get(), &number));
  EXPECT_FALSE(zelora::html::PageNodeNumber(nullptr, table.Get(), &number));
  ComPtr<IHTMLDOMNode> none;
  EXPECT_EQ(zelora::html::PageNodeOfNumber(table.Get(), 0xFFFFFFF0u, none.Out()), E_INVALIDARG);
  EXPECT_EQ(zelora::html::TableRowNumbers(Body(doc).Get(), &numbers), E_INVALIDARG);
  EXPECT_TRUE(numbers.empty());
}

TEST_F(ElementTest, AltAndTitleReadNullWhenAbsent) {
  ComBstr b;
  ASSERT_EQ(As<IHTMLImgElement>(ById(doc, u"noalt").Get())->get_alt(b.Out()), S_OK);
  EXPECT_EQ(b.Get(), nullptr);
  ASSERT_EQ(As<IHTMLImgElement>(ById(doc, u"emptyalt").Get())->get_alt(b.Out()), S_OK);
  EXPECT_NE(b.Get(), nullptr);
  EXPECT_EQ(b.Length(), 0u);
  ASSERT_EQ(ById(doc, u"plain")->get_title(b.Out()), S_OK);
  EXPECT_EQ(b.Get(), nullptr);
  EXPECT_EQ(Get(ById(doc, u"main").Get(), &IHTMLElement::get_title), u"Main part");
  ASSERT_EQ(As<IHTMLAreaElement>(ById(doc, u"a2").Get())->get_alt(b.Out()), S_OK);
  EXPECT_EQ(b.Get(), nullptr);
}

TEST_F(ElementTest, SourceIndexIsTheIndexOfAll) {
  ComPtr<IHTMLElementCollection> all;
  ASSERT_EQ(doc->get_all(all.Out()), S_OK);
  LONG n = Length(all);
  ASSERT_GT(n, 15);
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IHTMLElement> e = Item(all, i);
    LONG index = -2;
    e->get_sourceIndex(&index);
    EXPECT_EQ(index, i);
  }
  EXPECT_EQ(Get(Item(all, 0).Get(), &IHTMLElement::get_tagName), u"HTML");
  // After a change the indexes follow the tree.
  ComPtr<IHTMLElement> img = ById(doc, u"noalt");
  LONG before = 0, after = 0;
  img->get_sourceIndex(&before);
  ComPtr<IHTMLDOMNode> out;
  ComPtr<IHTMLElement> span = ById(doc, u"plain");
  Node(ById(doc, u"main"))->insertBefore(Node(span), ComVariant(static_cast<IUnknown*>(Node(img).Get())), out.Out());
  img->get_sourceIndex(&after);
  EXPECT_EQ(after, before + 1);
  EXPECT_EQ(Item(all, after).Get(), img.Get());
  // A detached element has no index.
  ComPtr<IHTMLElement> fresh;
  doc->createElement(ComBstr(u"div"), fresh.Out());
  fresh->get_sourceIndex(&after);
  EXPECT_EQ(after, -1);
}

// Childless elements put in one after another, with the indexes asked for between them (as a page reader
// inserting its own elements does), leave every element's index its place in document order.
TEST_F(ElementTest, SourceIndexesFollowChildlessInserts) {
  // The document's elements in document order, walked through the DOM itself.
  std::function<void(IHTMLDOMNode*, std::vector<ComPtr<IHTMLElement>>*)> walk =
      [&](IHTMLDOMNode* n, std::vector<ComPtr<IHTMLElement>>* out) {
        if (ComPtr<IHTMLElement> e = As<IHTMLElement>(n)) out->push_back(e);
        ComPtr<IHTMLDOMNode> child;
        n->get_firstChild(child.Out());
        while (child) {
          walk(child.Get(), out);
          ComPtr<IHTMLDOMNode> next;
          child->get_nextSibling(next.Out());
          child = next;
        }
      };
  ComPtr<IHTMLElement> root;
  ASSERT_EQ(As<IHTMLDocument3>(doc)->get_documentElement(root.Out()), S_OK);
  auto expectIndexesInOrder = [&](const char* place) {
    std::vector<ComPtr<IHTMLElement>> order;
    walk(Node(root).Get(), &order);
    ComPtr<IHTMLElementCollection> all;
    ASSERT_EQ(doc->get_all(all.Out()), S_OK);
    ASSERT_EQ(Length(all), static_cast<LONG>(order.size())) << place;
    for (size_t i = 0; i < order.size(); ++i) {
      LONG index = -2;
      order[i]->get_sourceIndex(&index);
      ASSERT_EQ(index, static_cast<LONG>(i)) << place;
      ASSERT_EQ(Item(all, static_cast<LONG>(i)).Get(), order[i].Get()) << place;
    }
  };
  expectIndexesInOrder("before any insert");
  ComPtr<IHTMLElement> detached;
  doc->createElement(ComBstr(u"div"), detached.Out());
  struct Place {
    const char* name;
    const char16_t* parent;  // by id; null: the detached DIV
    const char16_t* before;  // by id; null: at the end
    bool text;               // a text node rather than an element
  } places[] = {
      {"first in a parent", u"main", u"noalt", false},
      {"between siblings", u"main", u"plain", false},
      {"after a subtree, at the end", u"main", nullptr, false},
      {"after a text, inside the last child", u"plain", nullptr, false},
      {"a text node", u"main", u"link", true},
      {"inside an element out of the document", nullptr, nullptr, false},
      {"at the end of an element holding an element and a text", u"obj", nullptr, false},
  };
  for (const Place& p : places) {
    ComPtr<IHTMLDOMNode> parent = p.parent ? Node(ById(doc, p.parent)) : Node(detached);
    ComPtr<IHTMLDOMNode> made, out;
    if (p.text) {
      ComPtr<IHTMLDOMNode> text;
      ASSERT_EQ(Node(ById(doc, u"plain"))->get_firstChild(text.Out()), S_OK);
      ASSERT_EQ(text->cloneNode(VARIANT_FALSE, made.Out()), S_OK);
    } else {
      ComPtr<IHTMLElement> e;
      ASSERT_EQ(doc->createElement(ComBstr(u"orvzelbr"), e.Out()), S_OK);
      made = Node(e);
    }
    ComVariant before;
    if (p.before) before = ComVariant(static_cast<IUnknown*>(Node(ById(doc, p.before)).Get()));
    ASSERT_EQ(parent->insertBefore(made, before, out.Out()), S_OK) << p.name;
    expectIndexesInOrder(p.name);
  }
  LONG index = 0;
  As<IHTMLElement>(detached)->get_sourceIndex(&index);
  EXPECT_EQ(index, -1);
}

TEST_F(ElementTest, CollectionsByIndexNameAndTag) {
  ComPtr<IHTMLElementCollection> all;
  doc->get_all(all.Out());
  ComPtr<IDispatch> d;
  // One element by id, several as a collection, the index-th of several, none as null.
  ASSERT_EQ(all->item(ComVariant(u"link"), ComVariant(), d.Out()), S_OK);
  EXPECT_EQ(As<IHTMLElement>(d.Get()).Get(), ById(doc, u"link").Get());
  ASSERT_EQ(all->item(ComVariant(u"twin"), ComVariant(), d.Out()), S_OK);
  ComPtr<IHTMLElementCollection> twins = As<IHTMLElementCollection>(d.Get());
  ASSERT_TRUE(twins);
  EXPECT_EQ(Length(twins), 2);
  ASSERT_EQ(all->item(ComVariant(u"twin"), ComVariant(static_cast<LONG>(1)), d.Out()), S_OK);
  EXPECT_EQ(Get(As<IHTMLElement>(d.Get()).Get(), &IHTMLElement::get_innerText), u"second");
  ASSERT_EQ(all->item(ComVariant(u"anchor"), ComVariant(), d.Out()), S_OK);  // by name
  EXPECT_EQ(As<IHTMLElement>(d.Get()).Get(), ById(doc, u"named").Get());
  ASSERT_EQ(all->item(ComVariant(u"nothing"), ComVariant(), d.Out()), S_OK);
  EXPECT_FALSE(d);
  ASSERT_EQ(all->item(ComVariant(static_cast<LONG>(100000)), ComVariant(), d.Out()), S_OK);
  EXPECT_FALSE(d);
  // tags() and getElementsByTagName take any case; "*" is every element.
  ASSERT_EQ(all->tags(ComVariant(u"img"), d.Out()), S_OK);
  EXPECT_EQ(Length(As<IHTMLElementCollection>(d.Get())), 2);
  EXPECT_EQ(Length(ByTag(doc, u"Area")), 2);
  EXPECT_EQ(Length(ByTag(doc, u"blink")), 0);
  EXPECT_EQ(Length(ByTag(doc, u"*")), Length(all));
  // An element's all and children; the collections are live.
  ComPtr<IHTMLElement> main = ById(doc, u"main");
  main->get_children(d.Out());
  ComPtr<IHTMLElementCollection> children = As<IHTMLElementCollection>(d.Get());
  EXPECT_EQ(Length(children), 6);
  ComPtr<IHTMLDOMNode> out;
  Node(main)->appendChild(Node(ById(doc, u"emb")), out.Out());
  EXPECT_EQ(Length(children), 7);
  ComPtr<IHTMLElementCollection> lis;
  As<IHTMLElement2>(main.Get())->getElementsByTagName(ComBstr(u"A"), lis.Out());
  EXPECT_EQ(Length(lis), 2);
  // getElementById finds a MAP by its name.
  EXPECT_EQ(Get(ById(doc, u"m").Get(), &IHTMLElement::get_tagName), u"MAP");
}

// The document's elements of a tag are kept between asks: a change of the page's structure must show in new
// and in live collections alike, in document order.
TEST(ElementCollectionTest, TagCollectionsFollowStructureChangesInDocumentOrder) {
  ComPtr<IHTMLDocument2> doc = Parse("<p id=a>1</p><div id=d><p id=b>2</p></div>");
  auto ids = [](IHTMLElementCollection* c) {
    std::u16string out;
    for (LONG i = 0; i < Length(c); ++i) out += Get(Item(c, i).Get(), &IHTMLElement::get_id) + u" ";
    return out;
  };
  ComPtr<IHTMLElementCollection> live = ByTag(doc, u"P");
  EXPECT_EQ(ids(live), u"a b ");
  EXPECT_EQ(Length(ByTag(doc, u"DIV")), 1);
  ASSERT_EQ(ById(doc, u"b")->insertAdjacentHTML(ComBstr(u"beforeBegin"), ComBstr(u"<p id=c>3</p>")), S_OK);
  ASSERT_EQ(ById(doc, u"a")->insertAdjacentHTML(ComBstr(u"beforeBegin"), ComBstr(u"<div><p id=e>0</p></div>")), S_OK);
  EXPECT_EQ(ids(ByTag(doc, u"p")), u"e a c b ");
  EXPECT_EQ(ids(live), u"e a c b ");
  EXPECT_EQ(Length(ByTag(doc, u"DIV")), 2);
  ComPtr<IHTMLDOMNode> removed;
  ASSERT_EQ(Node(ById(doc, u"d"))->removeNode(VARIANT_TRUE, removed.Out()), S_OK);
  EXPECT_EQ(ids(ByTag(doc, u"P")), u"e a ");
  EXPECT_EQ(ids(live), u"e a ");
  EXPECT_EQ(Length(ByTag(doc, u"DIV")), 1);
}

TEST_F(ElementTest, MarkupOutAsTheOldDomWroteIt) {
  ComPtr<IHTMLElement> map = ById(doc, u"m");
  EXPECT_EQ(Get(map.Get(), &IHTMLElement::get_outerHTML),
            u"<MAP name=m><AREA id=a1 href=one.htm alt=One><AREA id=a2 href=\"javascript:two()\"></MAP>");
  map->setAttribute(ComBstr(u"mosquila"), ComVariant(u"Beta_Pi_182"), 0);
  std::u16string html = Get(map.Get(), &IHTMLElement::get_outerHTML);
  EXPECT_NE(html.find(u"name=m"), std::u16string::npos);
  EXPECT_NE(html.find(u"mosquila=Beta_Pi_182"), std::u16string::npos);
  ComPtr<IHTMLElement> obj = ById(doc, u"obj");
  EXPECT_EQ(InnerHTML(obj), u"<B>Movie</B> clip");
  EXPECT_EQ(Get(obj.Get(), &IHTMLElement::get_innerText), u"Movie clip");
  ComPtr<IHTMLElement> p;
  doc->createElement(ComBstr(u"p"), p.Out());
  p->put_innerHTML(ComBstr(u"a &amp; b <i>c</i>"));
  EXPECT_EQ(InnerHTML(p), u"a &amp; b <I>c</I>");
}

TEST_F(ElementTest, InsertAdjacentHtmlAndElement) {
  ComPtr<IHTMLElement> span = ById(doc, u"plain");
  ASSERT_EQ(span->insertAdjacentHTML(ComBstr(u"beforeBegin"), ComBstr(u"<i>1</i>")), S_OK);
  ASSERT_EQ(span->insertAdjacentHTML(ComBstr(u"AFTERBEGIN"), ComBstr(u"<i>2</i>")), S_OK);
  ASSERT_EQ(span->insertAdjacentHTML(ComBstr(u"beforeEnd"), ComBstr(u"<i>3</i>")), S_OK);
  ASSERT_EQ(span->insertAdjacentHTML(ComBstr(u"afterEnd"), ComBstr(u"<A href=\"d.html\">more</A>")), S_OK);
  EXPECT_EQ(span->insertAdjacentHTML(ComBstr(u"inside"), ComBstr(u"x")), E_INVALIDARG);
  EXPECT_EQ(InnerHTML(span), u"<I>2</I>plain<I>3</I>");
  ComPtr<IHTMLDOMNode> prev, next;
  Node(span)->get_previousSibling(prev.Out());
  Node(span)->get_nextSibling(next.Out());
  EXPECT_EQ(InnerHTML(As<IHTMLElement>(prev.Get())), u"1");
  EXPECT_EQ(Get(As<IHTMLAnchorElement>(next.Get()).Get(), &IHTMLAnchorElement::get_href),
            u"http://example.com/base/d.html");
  // insertAdjacentElement moves an element (here the MAP, to right after the image).
  ComPtr<IHTMLElement> img = ById(doc, u"emptyalt"), map = ById(doc, u"m"), moved;
  ASSERT_EQ(As<IHTMLElement2>(img.Get())->insertAdjacentElement(ComBstr(u"afterEnd"), map, moved.Out()), S_OK);
  EXPECT_EQ(moved.Get(), map.Get());
  Node(img)->get_nextSibling(next.Out());
  EXPECT_EQ(As<IHTMLElement>(next.Get()).Get(), map.Get());
  ComPtr<IHTMLElement> main = ById(doc, u"main");
  EXPECT_EQ(As<IHTMLElement2>(img.Get())->insertAdjacentElement(ComBstr(u"afterBegin"), main, moved.Out()),
            E_INVALIDARG);
  VARIANT_BOOL inside = VARIANT_FALSE;
  main->contains(map, &inside);
  EXPECT_EQ(inside, VARIANT_TRUE);
  map->contains(main, &inside);
  EXPECT_EQ(inside, VARIANT_FALSE);
  // An unknown tag from createElement keeps its name.
  ComPtr<IHTMLElement> br;
  ASSERT_EQ(doc->createElement(ComBstr(u"ORVZELBR"), br.Out()), S_OK);
  EXPECT_EQ(Get(br.Get(), &IHTMLElement::get_tagName), u"ORVZELBR");
  EXPECT_EQ(NodeName(Node(br)), u"ORVZELBR");
}

TEST_F(ElementTest, CommonMembers) {
  ComPtr<IHTMLElement> link = ById(doc, u"link");
  short tab = 0;
  As<IHTMLElement2>(link.Get())->get_tabIndex(&tab);
  EXPECT_EQ(tab, 3);
  As<IHTMLElement2>(ById(doc, u"plain").Get())->get_tabIndex(&tab);
  EXPECT_EQ(tab, 0);
  VARIANT_BOOL off = VARIANT_FALSE;
  As<IHTMLElement3>(ById(doc, u"off").Get())->get_disabled(&off);
  EXPECT_EQ(off, VARIANT_TRUE);
  As<IHTMLElement3>(link.Get())->get_disabled(&off);
  EXPECT_EQ(off, VARIANT_FALSE);
  EXPECT_EQ(Get(ById(doc, u"main").Get(), &IHTMLElement::get_lang), u"en-GB");
  ComPtr<IHTMLElement> parent;
  link->get_parentElement(parent.Out());
  EXPECT_EQ(parent.Get(), ById(doc, u"main").Get());
  // scrollIntoView is recorded for the view.
  ComVariant top(false);
  link->scrollIntoView(top);
  zelora::html::ScrollRecord r;
  ASSERT_EQ(zelora::html::GetScrollRecord(doc, &r), S_OK);
  EXPECT_EQ(r.element.Get(), link.Get());
  EXPECT_FALSE(r.alignToTop);
  EXPECT_EQ(r.count, 1u);
}

TEST_F(ElementTest, DispatchReachesAttributesAndHandlers) {
  // A handler object written as onchange is called by name through IDispatch, as the component calls it.
  struct Handler : zelora::com::Implements<IDispatch> {
    int calls = 0;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
      if (id == DISPID_VALUE && (flags & DISPATCH_METHOD)) ++calls;
      return S_OK;
    }
  };
  ComPtr<Handler> handler = zelora::com::Make<Handler>();
  ComPtr<IHTMLElement> span = ById(doc, u"plain");
  span->setAttribute(ComBstr(u"onchange"), ComVariant(static_cast<IDispatch*>(handler.Get())), 0);
  EXPECT_EQ(Attr(span, u"onchange").vt, VT_DISPATCH);
  LPOLESTR names[] = {const_cast<LPOLESTR>(u"onchange")};
  DISPID id = 0;
  ASSERT_EQ(span->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  ASSERT_EQ(span->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(handler->calls, 1);
  // A property get through IDispatch reads the attribute.
  LPOLESTR title[] = {const_cast<LPOLESTR>(u"title")};
  ASSERT_EQ(ById(doc, u"main")->GetIDsOfNames(IID_NULL, title, 1, LOCALE_USER_DEFAULT, &id), S_OK);
  ComVariant v;
  ById(doc, u"main")->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr);
  EXPECT_EQ(Str(v.bstrVal), u"Main part");
}

}  // namespace
