// Style: the cascade that currentStyle reports (user-agent display, STYLE elements, linked sheets through
// the loader, selectors, specificity, importance, inheritance of visibility) and the inline style object.
#include "testsupport/HtmlTestSupport.h"

#include <functional>
#include <map>
#include <tuple>

using namespace zelora::test::html;

namespace {

class StyleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    html = ReadFixture("style.html");
    doc = Parse(html, u"http://example.com/site/style.html", "", [this](const std::u16string& url) {
      requests.push_back(url);
      std::u16string prefix = u"http://example.com/site/";
      if (url.rfind(prefix, 0) != 0) return std::optional<zelora::html::StyleSheetBytes>();
      std::string path;
      for (char16_t c : url.substr(prefix.size())) path.push_back(static_cast<char>(c));
      return std::optional<zelora::html::StyleSheetBytes>({ReadFixture(path), ""});
    });
  }
  std::u16string Current(const char16_t* id, HRESULT (STDMETHODCALLTYPE IHTMLCurrentStyle::*getter)(BSTR*)) {
    ComPtr<IHTMLCurrentStyle> cs;
    EXPECT_EQ(As<IHTMLElement2>(ById(doc, id).Get())->get_currentStyle(cs.Out()), S_OK);
    return Get(cs.Get(), getter);
  }
  std::u16string Display(const char16_t* id) { return Current(id, &IHTMLCurrentStyle::get_display); }
  std::u16string Visibility(const char16_t* id) { return Current(id, &IHTMLCurrentStyle::get_visibility); }
  std::string html;
  std::vector<std::u16string> requests;
  ComPtr<IHTMLDocument2> doc;
};

TEST_F(StyleTest, DisplayAndVisibilityFromTheSheets) {
  struct Case {
    const char16_t* id;
    const char16_t* display;
    const char16_t* visibility;
  } cases[] = {
      {u"p1", u"block", u"hidden"},         // descendant selector
      {u"p2", u"block", u"visible"},        // the child selector is more specific
      {u"p3", u"block", u"collapse"},
      {u"s1", u"inline", u"hidden"},        // from the linked sheet
      {u"b1", u"inline", u"hidden"},        // visibility is inherited
      {u"h1", u"none", u"visible"},         // class selector
      {u"spaced", u"none", u"visible"},     // one class of a list spaced by tabs and lines
      {u"inhidden", u"inline", u"visible"}, // display is not inherited
      {u"imp", u"block", u"visible"},       // !important beats the inline style
      {u"li1", u"none", u"visible"},        // :first-child
      {u"li2", u"list-item", u"visible"},
      {u"printonly", u"block", u"visible"}, // @media print does not apply
      {u"link", u"inline", u"visible"},     // :hover never matches
      {u"linked", u"block", u"hidden"},
      {u"imported", u"none", u"visible"},   // @import of a linked sheet
      {u"hid", u"none", u"visible"},        // [hidden]
      {u"plain", u"block", u"visible"},     // print and alternate sheets are not used
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Display(c.id), c.display) << Utf8(c.id);
    EXPECT_EQ(Visibility(c.id), c.visibility) << Utf8(c.id);
  }
  // The user-agent sheet hides the head's elements.
  const char16_t* hiddenTags[] = {u"HEAD", u"TITLE", u"STYLE", u"LINK"};
  for (const char16_t* tag : hiddenTags) {
    ComPtr<IHTMLCurrentStyle> cs;
    As<IHTMLElement2>(Item(ByTag(doc, tag), 0).Get())->get_currentStyle(cs.Out());
    EXPECT_EQ(Get(cs.Get(), &IHTMLCurrentStyle::get_display), u"none") << Utf8(tag);
  }
  // Each linked sheet was asked for once, by its absolute address; the print one not at all.
  std::vector<std::u16string> expected = {u"http://example.com/site/css/site.css",
                                          u"http://example.com/site/css/more.css"};
  EXPECT_EQ(requests, expected);
}

TEST_F(StyleTest, BorderPropertiesAndColours) {
  ComPtr<IHTMLCurrentStyle> cs;
  As<IHTMLElement2>(ById(doc, u"attr").Get())->get_currentStyle(cs.Out());
  EXPECT_EQ(Get(cs.Get(), &IHTMLCurrentStyle::get_borderLeftStyle), u"solid");
  EXPECT_EQ(Get(cs.Get(), &IHTMLCurrentStyle::get_borderTopStyle), u"none");
  EXPECT_EQ(Get(cs.Get(), &IHTMLCurrentStyle::get_borderStyle), u"none none none solid");
  ComVariant v;
  cs->get_borderLeftWidth(v.Out());
  EXPECT_EQ(Str(v.bstrVal), u"2px");
  cs->get_borderLeftColor(v.Out());
  EXPECT_EQ(Str(v.bstrVal), u"red");
  cs->get_borderTopWidth(v.Out());
  EXPECT_EQ(Str(v.bstrVal), u"medium");
  cs->get_borderTopColor(v.Out());  // the element's colour
  EXPECT_EQ(Str(v.bstrVal), u"#000000");
  As<IHTMLElement2>(ById(doc, u"inline").Get())->get_currentStyle(cs.Out());
  EXPECT_EQ(Get(cs.Get(), &IHTMLCurrentStyle::get_borderWidth), u"1px 2px 1px 2px");
  EXPECT_EQ(Get(cs.Get(), &IHTMLCurrentStyle::get_borderTopStyle), u"dotted");
  cs->get_color(v.Out());
  EXPECT_EQ(Str(v.bstrVal), u"green");
  cs->get_borderBottomColor(v.Out());
  EXPECT_EQ(Str(v.bstrVal), u"green");
  cs->get_backgroundColor(v.Out());
  EXPECT_EQ(Str(v.bstrVal), u"transparent");
}

TEST_F(StyleTest, InlineStyleTakesAnyPropertyAndFeedsTheCascade) {
  ComPtr<IHTMLElement> p = ById(doc, u"plain");
  ComPtr<IHTMLStyle> style;
  ASSERT_EQ(p->get_style(style.Out()), S_OK);
  // Before any write through it, the style object reads what the style attribute says at the time.
  p->setAttribute(ComBstr(u"style"), ComVariant(u"display: inline"), 0);
  EXPECT_EQ(Get(style.Get(), &IHTMLStyle::get_display), u"inline");
  p->setAttribute(ComBstr(u"style"), ComVariant(u"display: list-item"), 0);
  EXPECT_EQ(Get(style.Get(), &IHTMLStyle::get_display), u"list-item");
  p->removeAttribute(ComBstr(u"style"), 0, nullptr);
  EXPECT_EQ(Get(style.Get(), &IHTMLStyle::get_display), u"");
  // A name that is not CSS is kept on the style object, not in the markup.
  ASSERT_EQ(style->setAttribute(ComBstr(u"media"), ComVariant(u"screen"), 0), S_OK);
  ComVariant media;
  style->getAttribute(ComBstr(u"MEDIA"), 0, &media);
  EXPECT_EQ(Str(media.bstrVal), u"screen");
  ComVariant missing;
  style->getAttribute(ComBstr(u"nothing"), 0, &missing);
  EXPECT_EQ(missing.vt, VT_NULL);
  ComVariant unset;
  style->getAttribute(ComBstr(u"borderLeftStyle"), 0, &unset);
  EXPECT_EQ(unset.vt, VT_BSTR);
  EXPECT_EQ(Str(unset.bstrVal), u"");
  // The highlight: save the computed sides, draw, then restore.
  style->put_borderWidth(ComBstr(u"2px"));
  style->put_borderStyle(ComBstr(u"dashed"));
  style->put_borderColor(ComBstr(u"midnightblue"));
  EXPECT_EQ(Current(u"plain", &IHTMLCurrentStyle::get_borderStyle), u"dashed");
  EXPECT_EQ(Current(u"plain", &IHTMLCurrentStyle::get_borderColor), u"midnightblue");
  ComVariant attr;
  p->getAttribute(ComBstr(u"style"), 0, &attr);
  EXPECT_NE(Str(attr.bstrVal).find(u"border-left-style: dashed"), std::u16string::npos);
  EXPECT_EQ(Str(attr.bstrVal).find(u"media"), std::u16string::npos);
  style->put_borderColor(ComBstr(u"buttonhighlight"));
  style->put_borderWidth(ComBstr(u"medium"));
  style->put_borderStyle(ComBstr(u"none"));
  style->put_borderLeftStyle(ComBstr(u"solid"));
  style->put_borderLeftWidth(ComVariant(u"3px"));
  EXPECT_EQ(Current(u"plain", &IHTMLCurrentStyle::get_borderStyle), u"none none none solid");
  EXPECT_EQ(Get(style.Get(), &IHTMLStyle::get_borderWidth), u"medium medium medium 3px");
  // A new style object of the same element sees the same declarations.
  ComPtr<IHTMLStyle> again;
  p->get_style(again.Out());
  EXPECT_EQ(Get(again.Get(), &IHTMLStyle::get_borderLeftStyle), u"solid");
  ComVariant stillThere;
  again->getAttribute(ComBstr(u"media"), 0, &stillThere);
  EXPECT_EQ(Str(stillThere.bstrVal), u"screen");
  // Display and visibility through the style object.
  again->put_display(ComBstr(u"none"));
  EXPECT_EQ(Display(u"plain"), u"none");
  again->put_display(ComBstr(u""));
  EXPECT_EQ(Display(u"plain"), u"block");
  // Writing the style attribute replaces the declarations.
  p->setAttribute(ComBstr(u"style"), ComVariant(u"visibility: hidden"), 0);
  EXPECT_EQ(Visibility(u"plain"), u"hidden");
  EXPECT_EQ(Get(again.Get(), &IHTMLStyle::get_borderLeftStyle), u"");
}

TEST_F(StyleTest, ChangesOfThePageAreSeen) {
  // A class change, and a STYLE element added later.
  ComPtr<IHTMLElement> p = ById(doc, u"plain");
  p->put_className(ComBstr(u"hidden"));
  EXPECT_EQ(Display(u"plain"), u"none");
  ComPtr<IHTMLElement> body = Body(doc);
  body->insertAdjacentHTML(ComBstr(u"beforeEnd"), ComBstr(u"<style>#li2 { display: inline }</style>"));
  EXPECT_EQ(Display(u"li2"), u"inline");
  // Attributes the layer does not know: their writes change nothing until a sheet selects on one.
  body->insertAdjacentHTML(ComBstr(u"beforeEnd"), ComBstr(u"<p id=late>late</p>"));
  ComPtr<IHTMLElement> late = ById(doc, u"late");
  EXPECT_EQ(Display(u"late"), u"block");
  late->setAttribute(ComBstr(u"zelGone"), ComVariant(u"1"), 0);
  EXPECT_EQ(Display(u"late"), u"block");
  body->insertAdjacentHTML(ComBstr(u"beforeEnd"), ComBstr(u"<style>[zelgone=yes] { display: none }</style>"));
  EXPECT_EQ(Display(u"late"), u"block");
  late->setAttribute(ComBstr(u"zelGone"), ComVariant(u"yes"), 0);
  EXPECT_EQ(Display(u"late"), u"none");
  VARIANT_BOOL removed = VARIANT_FALSE;
  late->removeAttribute(ComBstr(u"zelGone"), 0, &removed);
  EXPECT_EQ(Display(u"late"), u"block");
}

// What readers ask of every element above a position (ShowingOf: display "none", visibility "hidden") is what
// currentStyle says of it on the same page read afresh, asked first and element by element down the page,
// before and after the page's script changes classes, style attributes, inline styles and sheets.
TEST(StyleShowing, ReadersAnswersAreCurrentStyles) {
  const char* pages[] = {
      // Rules that hide by class, id and tag, show again, inherit from a sheet or a style attribute, and
      // elements whose own default is none (the head's, the hidden attribute) with and without a rule.
      "<style>.x { display: none } .v { visibility: hidden } .s { visibility: visible } #i { display: block }"
      " div.w > p { display: inherit } .blk { display: block } h3 { display: initial } .o .deep { display: none }"
      " .c { visibility: collapse } .hv b { visibility: inherit } #hid { visibility: hidden }</style>"
      "<p class=x id=i>a</p><p class='y x'>b</p><span class=v><b>c</b><em class=s>d</em><i class=c>e</i></span>"
      "<div class=w style='display: none'><p>f</p></div><div class=w><p>g</p></div>"
      "<div hidden><p>h</p></div><div hidden class=blk><p>i</p></div><h3 hidden>j</h3><h3>k</h3>"
      "<div class=o><div><p class=deep>l</p></div></div><div style='visibility: hidden' class=hv><b>m</b>"
      "<u style='visibility: visible'>n</u></div><ul><li class=x><a href=#>o</a></li></ul>"
      "<span id=hid><i>p</i></span><span class=' y\n\tx '><i>q</i></span>",
      // No sheet at all: only style attributes and defaults.
      "<div style='visibility:hidden'><p>a<b>b</b></p></div><p style='display:none'><i>c</i></p><p hidden>d</p>"
      "<section><span>e</span></section>",
      // Rules any element may match.
      "<style>* { visibility: inherit } [hidden] { display: block } :first-child { display: none }</style>"
      "<div><p>a</p><p hidden>b</p></div><span style='visibility: hidden'><b>c</b></span>",
  };
  // Changes a page's script makes, applied alike to both copies of the page.
  using Change = std::function<void(IHTMLDocument2*)>;
  auto append = [](IHTMLDocument2* doc, IHTMLDOMNode* parent, const char16_t* tag,
                   std::vector<std::pair<const char16_t*, const char16_t*>> attributes) {
    ComPtr<IHTMLElement> made;
    ComPtr<IHTMLDOMNode> added;
    doc->createElement(ComBstr(tag), made.Out());
    for (const auto& [name, value] : attributes) made->setAttribute(ComBstr(name), ComVariant(value), 0);
    parent->appendChild(Node(made.Get()).Get(), added.Out());
  };
  // The linked sheet: any address gives it.
  auto parse = [](const char* page) {
    return Parse(page, u"http://example.com/dir/page.html", "utf-8", [](const std::u16string&) {
      return std::optional<zelora::html::StyleSheetBytes>({"em, b { display: none }", ""});
    });
  };
  auto byTag = [](IHTMLDocument2* doc, const char16_t* tag, LONG i) { return Item(ByTag(doc, tag).Get(), i); };
  const Change changes[] = {
      [&](IHTMLDocument2* doc) { byTag(doc, u"p", 0)->put_className(ComBstr(u"s v")); },
      [&](IHTMLDocument2* doc) {
        byTag(doc, u"div", 0)->setAttribute(ComBstr(u"style"), ComVariant(u"visibility: hidden"), 0);
      },
      [&](IHTMLDocument2* doc) {
        ComPtr<IHTMLStyle> style;
        byTag(doc, u"p", 1)->get_style(style.Out());
        style->put_display(ComBstr(u"none"));
      },
      [&](IHTMLDocument2* doc) {
        Body(doc)->insertAdjacentHTML(ComBstr(u"beforeEnd"),
                                      ComBstr(u"<style>b { display: none } p { visibility: hidden }</style>"));
      },
      [&](IHTMLDocument2* doc) { byTag(doc, u"div", 0)->removeAttribute(ComBstr(u"style"), 0, nullptr); },
      // Nodes put in one at a time: an element of the page's own, a linked sheet, an empty STYLE element, then
      // its text.
      [&](IHTMLDocument2* doc) { append(doc, Node(Body(doc).Get()).Get(), u"p", {}); },
      [&](IHTMLDocument2* doc) {
        append(doc, Node(Body(doc).Get()).Get(), u"link", {{u"rel", u"stylesheet"}, {u"href", u"hide.css"}});
      },
      [&](IHTMLDocument2* doc) { append(doc, Node(Body(doc).Get()).Get(), u"style", {}); },
      [&](IHTMLDocument2* doc) {
        ComPtr<IHTMLElementCollection> styles = ByTag(doc, u"style");
        Item(styles.Get(), Length(styles.Get()) - 1)
            ->put_innerText(ComBstr(u"i, u { display: none } section { visibility: hidden }"));
      },
  };
  // Each element's display "none", visibility "hidden", and whether it shows from it up. The last is asked from
  // the end of the page back, so that elements are asked both before and after those above them.
  using Answers = std::vector<std::tuple<bool, bool, bool>>;
  auto showings = [](IHTMLDocument2* doc) {
    ComPtr<IHTMLElementCollection> all = ByTag(doc, u"*");
    Answers out(static_cast<size_t>(Length(all.Get())));
    for (LONG i = 0; i < Length(all.Get()); ++i) {
      zelora::html::ElementShowing showing;
      EXPECT_EQ(zelora::html::ShowingOf(Item(all.Get(), i).Get(), &showing), S_OK);
      std::get<0>(out[i]) = showing.displayNone;
      std::get<1>(out[i]) = showing.visibilityHidden;
    }
    for (LONG i = Length(all.Get()); i-- > 0;) {
      EXPECT_EQ(zelora::html::ShowsFromHereUp(Item(all.Get(), i).Get(), &std::get<2>(out[i])), S_OK);
      // A text is answered as the element it is in.
      ComPtr<IHTMLDOMNode> text;
      LONG type = 0;
      Node(Item(all.Get(), i).Get())->get_firstChild(text.Out());
      bool textShows = false;
      if (text && SUCCEEDED(text->get_nodeType(&type)) && type == 3) {
        EXPECT_EQ(zelora::html::ShowsFromHereUp(text.Get(), &textShows), S_OK);
        EXPECT_EQ(textShows, std::get<2>(out[i]));
      }
    }
    return out;
  };
  auto currentStyles = [](IHTMLDocument2* doc) {
    auto current = [](IHTMLElement* e, HRESULT (STDMETHODCALLTYPE IHTMLCurrentStyle::*getter)(BSTR*)) {
      ComPtr<IHTMLCurrentStyle> cs;
      As<IHTMLElement2>(e)->get_currentStyle(cs.Out());
      return Get(cs.Get(), getter);
    };
    Answers out;
    ComPtr<IHTMLElementCollection> all = ByTag(doc, u"*");
    for (LONG i = 0; i < Length(all.Get()); ++i) {
      ComPtr<IHTMLElement> e = Item(all.Get(), i);
      const bool hidden = current(e.Get(), &IHTMLCurrentStyle::get_visibility) == u"hidden";
      bool noneUp = false;
      for (ComPtr<IHTMLElement> up = e; up && !noneUp;) {
        noneUp = current(up.Get(), &IHTMLCurrentStyle::get_display) == u"none";
        ComPtr<IHTMLElement> parent;
        up->get_parentElement(parent.Out());
        up = parent;
      }
      out.emplace_back(current(e.Get(), &IHTMLCurrentStyle::get_display) == u"none", hidden, !hidden && !noneUp);
    }
    return out;
  };
  for (const char* page : pages) {
    ComPtr<IHTMLDocument2> read = parse(page);
    EXPECT_EQ(showings(read.Get()), currentStyles(parse(page).Get())) << page;
    // The same page changed step by step, its answers asked after each step; the other copy is read afresh.
    for (size_t n = 1; n <= std::size(changes); ++n) {
      changes[n - 1](read.Get());
      ComPtr<IHTMLDocument2> fresh = parse(page);
      for (size_t k = 0; k < n; ++k) changes[k](fresh.Get());
      EXPECT_EQ(showings(read.Get()), currentStyles(fresh.Get())) << page << " after change " << n;
    }
  }
}

// Rules that name the subject's ancestors: only compounds joined by a descendant or child combinator are
// ancestors (a sibling, or a sibling of an ancestor, is not), and a change to an ancestor's class or to where
// an element stands is seen by its descendants, whichever elements were styled before.
TEST(StyleAncestors, RulesThroughAncestorsAndSiblings) {
  ComPtr<IHTMLDocument2> doc = Parse(
      "<style>.outer .deep { display: none } #top > section span.x { display: block }"
      " h2 + div > p { display: inline } h3 ~ div em { display: block } aside ~ div > q i { display: none }"
      " .a.b i { display: block }</style>"
      "<div class=outer><div><div><p id=d1 class=deep>a</p></div></div></div>"
      "<div id=other><p id=d2 class=deep>b</p><p id=d3 class=deep>b</p><p id=d4 class=deep>b</p></div>"
      "<div id=top><section><span id=s class=x>c</span></section></div>"
      "<h2>h</h2><div><p id=sib>d</p></div>"
      "<h3>h</h3><div><b><em id=em>e</em></b></div>"
      "<div><aside></aside><div><q><i id=far>f</i></q></div></div>"
      "<div class='b a'><i id=ab>g</i></div><div class=a><i id=aonly>h</i></div>");
  auto display = [&](const char16_t* id) {
    ComPtr<IHTMLCurrentStyle> cs;
    EXPECT_EQ(As<IHTMLElement2>(ById(doc, id).Get())->get_currentStyle(cs.Out()), S_OK);
    return Get(cs.Get(), &IHTMLCurrentStyle::get_display);
  };
  const struct {
    const char16_t* id;
    const char16_t* display;
  } cases[] = {{u"d1", u"none"},   {u"d2", u"block"},  {u"s", u"block"},   {u"sib", u"inline"},
               {u"em", u"block"},  {u"far", u"none"},  {u"ab", u"block"},  {u"aonly", u"inline"}};
  for (const auto& c : cases) EXPECT_EQ(display(c.id), c.display) << Utf8(c.id);

  EXPECT_EQ(display(u"d3"), u"block");
  ById(doc, u"other")->put_className(ComBstr(u"outer"));
  EXPECT_EQ(display(u"d4"), u"none");
  EXPECT_EQ(display(u"d3"), u"none");
  EXPECT_EQ(display(u"d1"), u"none");
  ComPtr<IHTMLElement> d1 = ById(doc, u"d1");
  ComPtr<IHTMLElement> body = Body(doc);
  ComPtr<IHTMLDOMNode> moved, bodyNode = Node(body.Get());
  ASSERT_EQ(bodyNode->appendChild(Node(d1.Get()).Get(), moved.Out()), S_OK);
  EXPECT_EQ(display(u"d1"), u"block");
}

// An element put in without children changes its own style and, through selectors on earlier siblings, those
// of the elements after it and below them, whichever were styled before; the page then styles as the same
// page parsed afresh. Every element is styled first (the new one too, while it stands outside the page).
TEST(StyleAncestors, ElementsPutInWithoutChildren) {
  const std::string sheet =
      "<style>h2 + p { display: none } h3 ~ p em { visibility: hidden } li:first-child { display: inline }"
      " b + i + u { display: block } div.v { visibility: hidden } p > * { display: block }</style>";
  const struct {
    const char* before;
    const char* after;  // the same page written with the new element (id "new") in place
    const char16_t* parent;
    const char16_t* ref;  // null: at the end
    const char16_t* tag;
    std::vector<const char16_t*> ids;
  } cases[] = {
      {"<div id=d><h2 id=a>h</h2><p id=b>x</p><p id=c>y</p></div>",
       "<div id=d><h2 id=a>h</h2><span id=new></span><p id=b>x</p><p id=c>y</p></div>", u"d", u"b", u"span",
       {u"a", u"b", u"c", u"new"}},
      {"<div id=d><p id=p1><em id=e1>x</em></p><p id=p2><em id=e2>y</em></p></div>",
       "<div id=d><h3 id=new></h3><p id=p1><em id=e1>x</em></p><p id=p2><em id=e2>y</em></p></div>", u"d", u"p1",
       u"h3", {u"p1", u"e1", u"e2", u"new"}},
      {"<ul id=l><li id=l1>a</li><li id=l2>b</li></ul>", "<ul id=l><s id=new></s><li id=l1>a</li><li id=l2>b</li></ul>",
       u"l", u"l1", u"s", {u"l1", u"l2", u"new"}},
      {"<div id=d><b id=b1>1</b><i id=i1>2</i><u id=u1>3</u></div>",
       "<div id=d><b id=b1>1</b><q id=new></q><i id=i1>2</i><u id=u1>3</u></div>", u"d", u"i1", u"q",
       {u"b1", u"i1", u"u1", u"new"}},
      {"<div id=d class=v><span id=s1>a</span></div>", "<div id=d class=v><span id=s1>a</span><span id=new></span></div>",
       u"d", nullptr, u"span", {u"s1", u"new"}},
      {"<p id=d><a id=a1>a</a></p>", "<p id=d><zelbr id=new></zelbr><a id=a1>a</a></p>", u"d", u"a1", u"zelbr",
       {u"a1", u"new"}},
  };
  auto style = [](IHTMLElement* e) {
    ComPtr<IHTMLCurrentStyle> cs;
    EXPECT_EQ(As<IHTMLElement2>(e)->get_currentStyle(cs.Out()), S_OK);
    return Get(cs.Get(), &IHTMLCurrentStyle::get_display) + u"/" + Get(cs.Get(), &IHTMLCurrentStyle::get_visibility);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    ComPtr<IHTMLDocument2> doc = Parse(sheet + c.before);
    ComPtr<IHTMLElement> made;
    ASSERT_EQ(doc->createElement(ComBstr(c.tag), made.Out()), S_OK);
    made->put_id(ComBstr(u"new"));
    style(made.Get());
    for (const char16_t* id : c.ids)
      if (std::u16string_view(id) != u"new") style(ById(doc, id).Get());
    ComPtr<IHTMLDOMNode> inserted;
    ComVariant ref;
    if (c.ref) ref = ComVariant(static_cast<IDispatch*>(Node(ById(doc, c.ref).Get()).Get()));
    ASSERT_EQ(Node(ById(doc, c.parent).Get())->insertBefore(Node(made.Get()).Get(), ref, inserted.Out()), S_OK);

    ComPtr<IHTMLDocument2> fresh = Parse(sheet + c.after);
    for (const char16_t* id : c.ids) EXPECT_EQ(style(ById(doc, id).Get()), style(ById(fresh, id).Get())) << Utf8(id);
  }

  // More elements put in at once than the page keeps track of, as a script may.
  ComPtr<IHTMLDocument2> doc = Parse(sheet + "<div id=d><h2>h</h2><p id=b>x</p></div>");
  EXPECT_EQ(style(ById(doc, u"b").Get()), u"none/visible");
  ComPtr<IHTMLDOMNode> parent = Node(ById(doc, u"d").Get());
  for (int i = 0; i < 100; ++i) {
    ComPtr<IHTMLElement> made;
    ComPtr<IHTMLDOMNode> inserted;
    ASSERT_EQ(doc->createElement(ComBstr(u"span"), made.Out()), S_OK);
    ASSERT_EQ(parent->insertBefore(Node(made.Get()).Get(), ComVariant(static_cast<IDispatch*>(Node(ById(doc, u"b").Get()).Get())),
                                   inserted.Out()),
              S_OK);
  }
  EXPECT_EQ(style(ById(doc, u"b").Get()), u"block/visible");
}

TEST(StyleSheetParsing, HostileSheetsDoNotHang) {
  std::string css = "<style>";
  for (int i = 0; i < 30; ++i) css += "div ";
  css += "x { display: none } ";
  css += std::string(20000, '{') + "</style>";
  std::string page = css;
  for (int i = 0; i < 400; ++i) page += "<div>";
  page += "<x id=deep>deep</x>";
  ComPtr<IHTMLDocument2> doc = Parse(page);
  ComPtr<IHTMLCurrentStyle> cs;
  As<IHTMLElement2>(ById(doc, u"deep").Get())->get_currentStyle(cs.Out());
  EXPECT_EQ(Get(cs.Get(), &IHTMLCurrentStyle::get_display), u"none");
}

}  // namespace
