// Text ranges over the page's rendered text, and the document's selection.
#include <algorithm>
#include <string>

#include "testsupport/HtmlTestSupport.h"

namespace {

using namespace zelora::test::html;

ComPtr<IHTMLTxtRange> BodyRange(IHTMLDocument2* doc) {
  ComPtr<IHTMLTxtRange> r;
  EXPECT_EQ(As<IHTMLBodyElement>(Body(doc).Get())->createTextRange(r.Out()), S_OK);
  return r;
}

std::u16string Text(IHTMLTxtRange* r) { return Get(r, &IHTMLTxtRange::get_text); }

LONG MoveStart(IHTMLTxtRange* r, LONG n, const char16_t* unit = u"character") {
  LONG actual = -99;
  EXPECT_EQ(r->moveStart(ComBstr(unit), n, &actual), S_OK);
  return actual;
}

LONG MoveEnd(IHTMLTxtRange* r, LONG n, const char16_t* unit = u"character") {
  LONG actual = -99;
  EXPECT_EQ(r->moveEnd(ComBstr(unit), n, &actual), S_OK);
  return actual;
}

ComPtr<IHTMLDOMNode> FirstText(IHTMLElement* e) {
  ComPtr<IHTMLDOMNode> c;
  Node(e)->get_firstChild(c.Out());
  return c;
}

TEST(TextRangeTest, BodyTextIsInnerTextAcrossBlocksBreaksAndHiddenContent) {
  struct Case {
    const char* html;
    const char16_t* text;
  } cases[] = {
      {"<p>a</p><p>b</p>", u"a\r\nb"},
      {"a<br>b", u"a\r\nb"},
      {"a<br><br>b", u"a\r\n\r\nb"},
      {"<br>a<br>", u"a"},
      {"<div><p>a<br></p></div><div>b</div>", u"a\r\nb"},
      {"<pre>x\ny</pre>z", u"x\r\ny\r\nz"},
      {"<table><tr><td>1</td><td>2</td></tr></table>after", u"1\r\n2\r\nafter"},
      {"a<span style='display:none'>x</span>b<script>s()</script><style>p{}</style>c", u"abc"},
      {"<style>.h{display:none}</style>a<div class=h>gone</div>b", u"ab"},
      {"a<input value=v>b<textarea>t\nu</textarea>c<select><option>o</select>d<img>e", u"abt\r\nucde"},
      {"<button>press</button>x", u"x"},
  };
  for (const Case& c : cases) {
    ComPtr<IHTMLDocument2> doc = Parse(c.html);
    EXPECT_EQ(Text(BodyRange(doc)), c.text) << c.html;
    EXPECT_EQ(Get(Body(doc).Get(), &IHTMLElement::get_innerText), c.text) << c.html;
  }
}

TEST(TextRangeTest, CharacterMovesCountCrLfAndObjectsAsOneUnitAndClamp) {
  ComPtr<IHTMLDocument2> doc = Parse("a<br>b<img>c<textarea>t</textarea>d");
  ComPtr<IHTMLTxtRange> r = BodyRange(doc);
  EXPECT_EQ(Text(r), u"a\r\nbctd");
  EXPECT_EQ(MoveStart(r, 2), 2);  // "a" and the CR LF
  EXPECT_EQ(Text(r), u"bctd");
  EXPECT_EQ(MoveStart(r, 2, u"Character"), 2);  // "b" and the image
  EXPECT_EQ(Text(r), u"ctd");
  EXPECT_EQ(MoveStart(r, 3, u"CHARACTER"), 3);  // "c", "t" and the unit after the TEXTAREA
  EXPECT_EQ(Text(r), u"d");
  EXPECT_EQ(MoveStart(r, 10), 1);
  EXPECT_EQ(Text(r), u"");
  EXPECT_EQ(MoveStart(r, -100), -8);
  EXPECT_EQ(MoveEnd(r, -2), -2);
  EXPECT_EQ(Text(r), u"a\r\nbct");
  EXPECT_EQ(MoveEnd(r, -100), -6);  // the end takes the start along
  EXPECT_EQ(MoveStart(r, 0), 0);
  LONG actual = 0;
  EXPECT_EQ(r->moveStart(ComBstr(u"word"), 1, &actual), E_NOTIMPL);
}

// A long page's text is built only as far as a range from its start is moved and read: what such a range gives
// (its text and the units it moved) must be what it gives once the whole text is built, for every length and
// whatever piece (text, break, object, the unit after a TEXTAREA, hidden content) the move ends in or next to,
// and inside a long text, which is taken a part at a time (a paragraph of one endless text; a PRE's, whose line
// ends are CR LF pairs).
TEST(TextRangeTest, TheStartOfALongPageReadsAsInTheWholeText) {
  std::string html;
  for (int i = 0; i < 40; ++i)
    html += "<p>para " + std::to_string(i) + " with <b>bold</b> text</p>a<br>b<img>c<textarea>t\nu</textarea>d" +
            "<span style='display:none'>gone</span><pre>x\ny</pre><div><div>" + std::string(i % 7, 'z') +
            "</div></div>";
  std::string endless = "<p>";
  for (int i = 0; i < 700; ++i) endless += "word" + std::to_string(i) + " ";
  endless += "</p><pre>";
  for (int i = 0; i < 1500; ++i) endless += i % 5 ? "ab\n" : "\n";
  endless += "</pre><p>after <b>bold</b></p>";
  const struct {
    std::string html;
    LONG stride;  // moves of every length up to `ends` from either end, one in `stride` between
    LONG ends;
  } pages[] = {{html, 37, 40}, {endless, 151, 3}};
  for (const auto& page : pages) {
    ComPtr<IHTMLDocument2> whole = Parse(page.html);
    const std::u16string all = Text(BodyRange(whole));
    const LONG units = static_cast<LONG>(all.size() - std::count(all.begin(), all.end(), u'\n'));
    ASSERT_GT(units, 1500);  // several steps of the build
    for (LONG n = 0; n <= units + 3; n += (n > page.ends && n < units - page.ends) ? page.stride : 1) {
      ComPtr<IHTMLTxtRange> reference = BodyRange(whole);
      ASSERT_EQ(reference->collapse(VARIANT_TRUE), S_OK);
      const LONG expectedMoved = MoveEnd(reference, n);
      ComPtr<IHTMLDocument2> doc = Parse(page.html);  // nothing of its text built yet
      ComPtr<IHTMLTxtRange> r = BodyRange(doc);
      ASSERT_EQ(r->collapse(VARIANT_TRUE), S_OK);
      EXPECT_EQ(MoveEnd(r, n), expectedMoved) << n;
      EXPECT_EQ(Text(r), Text(reference)) << n;
      // A second move on from there, and a move of the start, read as well.
      EXPECT_EQ(MoveEnd(r, 5), MoveEnd(reference, 5)) << n;
      EXPECT_EQ(MoveStart(r, 3), MoveStart(reference, 3)) << n;
      EXPECT_EQ(Text(r), Text(reference)) << n;
      // The element the range lies in needs the whole text, and is the same.
      ComPtr<IHTMLElement> parent, expectedParent;
      ASSERT_EQ(r->parentElement(parent.Out()), S_OK);
      ASSERT_EQ(reference->parentElement(expectedParent.Out()), S_OK);
      EXPECT_EQ(NodeName(Node(parent.Get())), NodeName(Node(expectedParent.Get()))) << n;
    }
  }
  // A change of the page after a part was read gives the changed text.
  ComPtr<IHTMLDocument2> doc = Parse(html);
  ComPtr<IHTMLTxtRange> r = BodyRange(doc);
  r->collapse(VARIANT_TRUE);
  MoveEnd(r, 6);
  EXPECT_EQ(Text(r), u"para 0");
  Item(ByTag(doc, u"P"), 0)->put_innerText(ComBstr(u"changed"));
  ComPtr<IHTMLTxtRange> again = BodyRange(doc);
  again->collapse(VARIANT_TRUE);
  MoveEnd(again, 10);
  EXPECT_EQ(Text(again), u"changed\r\na\r\n");
  EXPECT_EQ(Get(Body(doc).Get(), &IHTMLElement::get_innerText).substr(0, 7), u"changed");
  // A range that ends far into a long text reads to its end once the page has changed after it, though the text
  // is then built again from the start, a part of the long text at a time.
  ComPtr<IHTMLDocument2> longDoc = Parse(endless);
  ComPtr<IHTMLTxtRange> far = BodyRange(longDoc);
  far->collapse(VARIANT_TRUE);
  ASSERT_EQ(MoveEnd(far, 5000), 5000);
  const std::u16string before = Text(far);
  ASSERT_EQ(before.size(), 5000u);
  Item(ByTag(longDoc, u"B"), 0)->put_innerText(ComBstr(u"strong"));
  EXPECT_EQ(Text(far), before);
}

// The place of a text node's range as the component builds it: from after its previous sibling (or its
// parent's start) to before its next sibling (or its parent's end), one more character after a TEXTAREA.
std::u16string NodeRangeText(IHTMLDocument2* doc, IHTMLDOMNode* text) {
  ComPtr<IHTMLTxtRange> range = BodyRange(doc);
  ComPtr<IHTMLTxtRange> t;
  range->duplicate(t.Out());
  ComPtr<IHTMLDOMNode> prev, next, parent;
  text->get_previousSibling(prev.Out());
  text->get_nextSibling(next.Out());
  text->get_parentNode(parent.Out());
  EXPECT_EQ(t->moveToElementText(As<IHTMLElement>(prev ? prev.Get() : parent.Get())), S_OK);
  EXPECT_EQ(range->setEndPoint(ComBstr(prev ? u"StartToEnd" : u"StartToStart"), t), S_OK);
  if (prev && NodeName(prev) == u"TEXTAREA") MoveStart(range, 1);
  EXPECT_EQ(t->moveToElementText(As<IHTMLElement>(next ? next.Get() : parent.Get())), S_OK);
  EXPECT_EQ(range->setEndPoint(ComBstr(next ? u"EndToStart" : u"EndToEnd"), t), S_OK);
  return Text(range);
}

TEST(TextRangeTest, TextNodeRangesOfTheComponentCoverExactlyTheNode) {
  ComPtr<IHTMLDocument2> doc =
      Parse("<p id=only>hello</p><p id=ta><textarea>ab</textarea>tail<b>x</b></p><p id=bb><b>1</b>mid<b>2</b></p>");
  EXPECT_EQ(NodeRangeText(doc, FirstText(ById(doc, u"only"))), u"hello");
  ComPtr<IHTMLDOMNode> tail, mid;
  FirstText(ById(doc, u"ta"))->get_nextSibling(tail.Out());
  FirstText(ById(doc, u"bb"))->get_nextSibling(mid.Out());
  EXPECT_EQ(NodeRangeText(doc, tail), u"tail");
  EXPECT_EQ(NodeRangeText(doc, mid), u"mid");

  // A text node covers its own text; a control's own range covers its value.
  ComPtr<IHTMLTxtRange> r = BodyRange(doc);
  EXPECT_EQ(r->moveToElementText(reinterpret_cast<IHTMLElement*>(mid.Get())), S_OK);
  EXPECT_EQ(Text(r), u"mid");
  ComPtr<IHTMLDocument2> form = Parse("<input id=i value='typed text'>");
  ComPtr<IHTMLTxtRange> field;
  As<IHTMLInputElement>(ById(form, u"i").Get())->createTextRange(field.Out());
  field->collapse(VARIANT_TRUE);
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(field->expand(ComBstr(u"textedit"), &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_EQ(Text(field), u"typed text");
  // Ends in two containers do not meet.
  ComPtr<IHTMLTxtRange> body = BodyRange(form);
  EXPECT_EQ(body->setEndPoint(ComBstr(u"StartToEnd"), field), E_INVALIDARG);
  LONG cmp = 0;
  EXPECT_EQ(body->compareEndPoints(ComBstr(u"StartToEnd"), field, &cmp), E_INVALIDARG);
  EXPECT_EQ(body->moveToElementText(ById(form, u"i")), S_OK);  // the INPUT's unit inside the BODY
}

TEST(TextRangeTest, KeptRangesFollowTheirNodesAcrossChanges) {
  ComPtr<IHTMLDocument2> doc = Parse("<p id=a>first</p><p id=b>bcd <i>e</i></p>");
  ComPtr<IHTMLTxtRange> r = BodyRange(doc);
  r->moveToElementText(ById(doc, u"b"));
  MoveStart(r, 1);
  EXPECT_EQ(Text(r), u"cd e");
  // The component's break element and new text before the range move nothing of it.
  ComPtr<IHTMLElement> br;
  doc->createElement(ComBstr(u"ORVZELBR"), br.Out());
  ComPtr<IHTMLDOMNode> added;
  ASSERT_EQ(Node(ById(doc, u"b"))->insertBefore(Node(br), ComVariant(FirstText(ById(doc, u"b"))), added.Out()), S_OK);
  ById(doc, u"a")->put_innerText(ComBstr(u"longer first"));
  EXPECT_EQ(Text(r), u"cd e");
  EXPECT_EQ(Get(Body(doc).Get(), &IHTMLElement::get_innerText), u"longer first\r\nbcd e");
  LONG cmp = 5;
  ComPtr<IHTMLTxtRange> whole = BodyRange(doc);
  // An end whose node left the document goes to the BODY's start.
  ComPtr<IHTMLDOMNode> removed;
  Node(ById(doc, u"b"))->removeNode(VARIANT_TRUE, removed.Out());
  EXPECT_EQ(Text(r), u"");
  EXPECT_EQ(r->compareEndPoints(ComBstr(u"EndToStart"), whole, &cmp), S_OK);
  EXPECT_EQ(cmp, 0);
}

TEST(TextRangeTest, ParentElementAndEndPointComparison) {
  ComPtr<IHTMLDocument2> doc = Parse("<p id=p>x <b id=b>bold</b> y</p>");
  ComPtr<IHTMLTxtRange> r = BodyRange(doc), b = BodyRange(doc);
  b->moveToElementText(ById(doc, u"b"));
  ComPtr<IHTMLElement> parent;
  b->parentElement(parent.Out());
  EXPECT_EQ(parent.Get(), ById(doc, u"b").Get());
  struct {
    const char16_t* how;
    LONG expected;
  } cmps[] = {{u"StartToStart", -1}, {u"EndToEnd", 1}, {u"starttoend", -1}, {u"EndToStart", 1}};
  for (auto& c : cmps) {
    LONG v = 9;
    EXPECT_EQ(r->compareEndPoints(ComBstr(c.how), b, &v), S_OK);
    EXPECT_EQ(v, c.expected) << Utf8(c.how);
  }
  r->setEndPoint(ComBstr(u"EndToStart"), b);
  EXPECT_EQ(Text(r), u"x ");
  r->parentElement(parent.Out());
  EXPECT_EQ(parent.Get(), ById(doc, u"p").Get());
  // Setting the start past the end takes the end along.
  r->setEndPoint(ComBstr(u"StartToEnd"), b);
  EXPECT_EQ(Text(r), u"");
  LONG v = 9;
  r->compareEndPoints(ComBstr(u"EndToEnd"), b, &v);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(r->setEndPoint(ComBstr(u"Sideways"), b), E_INVALIDARG);
}

TEST(TextRangeTest, SelectionFollowsSelectedRanges) {
  ComPtr<IHTMLDocument2> doc = Parse("<p id=p>hello  world</p><p>next</p>");
  ComPtr<IHTMLSelectionObject> sel;
  ASSERT_EQ(doc->get_selection(sel.Out()), S_OK);
  EXPECT_EQ(Get(sel.Get(), &IHTMLSelectionObject::get_type), u"None");
  // The highlighter's sequence: the word at offset 6 with the blank before the next word.
  ComPtr<IHTMLTxtRange> r = BodyRange(doc);
  r->moveToElementText(ById(doc, u"p"));
  MoveStart(r, 6);
  r->collapse(VARIANT_TRUE);
  MoveEnd(r, 5);
  EXPECT_EQ(r->select(), S_OK);
  EXPECT_EQ(Get(sel.Get(), &IHTMLSelectionObject::get_type), u"Text");
  ComPtr<IDispatch> d;
  ASSERT_EQ(sel->createRange(d.Out()), S_OK);
  EXPECT_EQ(Text(As<IHTMLTxtRange>(d.Get())), u"world");
  zelora::html::SelectionRecord rec;
  zelora::html::GetSelectionRecord(doc, &rec);
  EXPECT_EQ(rec.element.Get(), ById(doc, u"p").Get());
  EXPECT_EQ(rec.start, 6);
  EXPECT_EQ(rec.end, 11);
  // A collapsed range leaves nothing selected; empty clears.
  r->collapse(VARIANT_TRUE);
  r->select();
  EXPECT_EQ(Get(sel.Get(), &IHTMLSelectionObject::get_type), u"None");
  MoveEnd(r, 2);
  r->select();
  EXPECT_EQ(sel->empty(), S_OK);
  EXPECT_EQ(Get(sel.Get(), &IHTMLSelectionObject::get_type), u"None");
  ASSERT_EQ(sel->createRange(d.Out()), S_OK);
  EXPECT_EQ(Text(As<IHTMLTxtRange>(d.Get())), u"");
}

}  // namespace
