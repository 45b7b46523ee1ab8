// Form controls: the INPUT type rule, values and check states, lists and their selection, buttons, text
// areas, labels and forms.
#include "testsupport/HtmlTestSupport.h"

using namespace zelora::test::html;

namespace {

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override { doc = Load("forms.html"); }
  ComPtr<IHTMLInputElement> In(const char16_t* id) { return As<IHTMLInputElement>(ById(doc, id).Get()); }
  ComPtr<IHTMLSelectElement> Sel(const char16_t* id) { return As<IHTMLSelectElement>(ById(doc, id).Get()); }
  bool Checked(const char16_t* id) {
    VARIANT_BOOL b = VARIANT_FALSE;
    In(id)->get_checked(&b);
    return b == VARIANT_TRUE;
  }
  bool Selected(const char16_t* id) {
    VARIANT_BOOL b = VARIANT_FALSE;
    As<IHTMLOptionElement>(ById(doc, id).Get())->get_selected(&b);
    return b == VARIANT_TRUE;
  }
  ComPtr<IHTMLDocument2> doc;
};

TEST_F(FormTest, InputTypeIsOneOfTheTenHtml4Types) {
  struct Case {
    const char16_t* id;
    const char16_t* type;
  } cases[] = {{u"q", u"text"},     {u"pw", u"password"}, {u"c1", u"checkbox"}, {u"r1", u"radio"},
               {u"odd", u"text"},   {u"hid", u"hidden"},  {u"img", u"image"},   {u"outside", u"submit"}};
  for (const Case& c : cases) EXPECT_EQ(Get(In(c.id).Get(), &IHTMLInputElement::get_type), c.type) << Utf8(c.id);
  ComPtr<IHTMLElement> made;
  doc->createElement(ComBstr(u"input"), made.Out());
  EXPECT_EQ(Get(As<IHTMLInputElement>(made.Get()).Get(), &IHTMLInputElement::get_type), u"text");
}

TEST_F(FormTest, ValuesAndCheckStates) {
  ComPtr<IHTMLInputElement> q = In(u"q");
  EXPECT_EQ(Get(q.Get(), &IHTMLInputElement::get_value), u"abc");
  q->put_value(ComBstr(u"typed"));
  EXPECT_EQ(Get(q.Get(), &IHTMLInputElement::get_value), u"typed");
  // The value attribute stays as written.
  ComVariant attr;
  ById(doc, u"q")->getAttribute(ComBstr(u"value"), 0, &attr);
  EXPECT_EQ(Str(attr.bstrVal), u"abc");
  EXPECT_EQ(Get(In(u"c1").Get(), &IHTMLInputElement::get_value), u"on");
  EXPECT_EQ(Get(In(u"alone").Get(), &IHTMLInputElement::get_value), u"");
  LONG size = 0, max = 0;
  q->get_size(&size);
  q->get_maxLength(&max);
  EXPECT_EQ(size, 30);
  EXPECT_EQ(max, 50);
  In(u"alone")->get_size(&size);
  In(u"alone")->get_maxLength(&max);
  EXPECT_EQ(size, 20);
  EXPECT_EQ(max, 2147483647);
  VARIANT_BOOL ro = VARIANT_FALSE;
  In(u"pw")->get_readOnly(&ro);
  EXPECT_EQ(ro, VARIANT_TRUE);
  EXPECT_EQ(Get(In(u"img").Get(), &IHTMLInputElement::get_src), u"http://example.com/dir/go.gif");
  EXPECT_EQ(Get(In(u"img").Get(), &IHTMLInputElement::get_alt), u"Go");
  // Checking a radio button unchecks the rest of its group.
  EXPECT_TRUE(Checked(u"c1"));
  EXPECT_TRUE(Checked(u"r1"));
  In(u"r2")->put_checked(VARIANT_TRUE);
  EXPECT_TRUE(Checked(u"r2"));
  EXPECT_FALSE(Checked(u"r1"));
  In(u"c1")->put_checked(VARIANT_FALSE);
  EXPECT_FALSE(Checked(u"c1"));
}

TEST_F(FormTest, SelectionLists) {
  ComPtr<IHTMLSelectElement> s1 = Sel(u"s1");
  LONG n = 0, index = 0;
  s1->get_length(&n);
  EXPECT_EQ(n, 3);
  s1->get_selectedIndex(&index);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(Get(s1.Get(), &IHTMLSelectElement::get_type), u"select-one");
  // Selecting another option of a single list deselects the first; selectedIndex selects one alone.
  As<IHTMLOptionElement>(ById(doc, u"o1").Get())->put_selected(VARIANT_TRUE);
  EXPECT_TRUE(Selected(u"o1"));
  EXPECT_FALSE(Selected(u"o3"));
  s1->put_selectedIndex(1);
  s1->get_selectedIndex(&index);
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(Selected(u"o1"));
  // Options through options and item.
  ComPtr<IDispatch> d;
  s1->item(ComVariant(static_cast<LONG>(1)), ComVariant(), d.Out());
  EXPECT_EQ(As<IHTMLElement>(d.Get()).Get(), ById(doc, u"o2").Get());
  ComPtr<IHTMLOptionElement> o1 = As<IHTMLOptionElement>(ById(doc, u"o1").Get());
  EXPECT_EQ(Get(o1.Get(), &IHTMLOptionElement::get_text), u"One");
  EXPECT_EQ(Get(o1.Get(), &IHTMLOptionElement::get_value), u"v1");
  EXPECT_EQ(Get(As<IHTMLOptionElement>(ById(doc, u"o2").Get()).Get(), &IHTMLOptionElement::get_value), u"Two");
  LONG oi = -1;
  As<IHTMLOptionElement>(ById(doc, u"o3").Get())->get_index(&oi);
  EXPECT_EQ(oi, 2);
  // Taking the chosen option out changes the list's length, numbering and choice at once.
  ComPtr<IHTMLDOMNode> two = As<IHTMLDOMNode>(ById(doc, u"o2").Get()), group, gone;
  two->get_parentNode(group.Out());
  ASSERT_EQ(group->removeChild(two.Get(), gone.Out()), S_OK);
  s1->get_length(&n);
  EXPECT_EQ(n, 2);
  ComPtr<IDispatch> second;
  s1->item(ComVariant(static_cast<LONG>(1)), ComVariant(), second.Out());
  EXPECT_EQ(As<IHTMLElement>(second.Get()).Get(), ById(doc, u"o3").Get());
  s1->get_selectedIndex(&index);
  EXPECT_EQ(index, 0);
  // A multiple list keeps every selected option; a single one without a selection takes its first enabled.
  ComPtr<IHTMLSelectElement> s2 = Sel(u"s2");
  VARIANT_BOOL multiple = VARIANT_FALSE;
  s2->get_multiple(&multiple);
  EXPECT_EQ(multiple, VARIANT_TRUE);
  s2->get_selectedIndex(&index);
  EXPECT_EQ(index, 1);
  Sel(u"s3")->get_selectedIndex(&index);
  EXPECT_EQ(index, 1);
  // onchange keeps an object written to it.
  ComVariant none;
  s1->get_onchange(&none);
  EXPECT_EQ(none.vt, VT_NULL);
  ComPtr<IHTMLDocument2> other = Parse("<p>handler</p>");  // any object; not this page, which would hold itself
  s1->put_onchange(ComVariant(static_cast<IDispatch*>(other.Get())));
  ComVariant handler;
  s1->get_onchange(&handler);
  EXPECT_EQ(handler.vt, VT_DISPATCH);
}

TEST_F(FormTest, ButtonsTextAreasLabelsAndForms) {
  EXPECT_EQ(Get(As<IHTMLButtonElement>(ById(doc, u"b1").Get()).Get(), &IHTMLButtonElement::get_type), u"submit");
  EXPECT_EQ(Get(As<IHTMLButtonElement>(ById(doc, u"b2").Get()).Get(), &IHTMLButtonElement::get_type), u"reset");
  ComPtr<IHTMLTextAreaElement> ta = As<IHTMLTextAreaElement>(ById(doc, u"ta").Get());
  EXPECT_EQ(Get(ta.Get(), &IHTMLTextAreaElement::get_value), u"line 1\r\nline 2");
  ta->put_value(ComBstr(u"a\nb\rc"));
  EXPECT_EQ(Get(ta.Get(), &IHTMLTextAreaElement::get_value), u"a\r\nb\r\nc");
  EXPECT_EQ(Get(As<IHTMLLabelElement>(ById(doc, u"lq").Get()).Get(), &IHTMLLabelElement::get_htmlFor), u"q");
  ComBstr none;
  As<IHTMLLabelElement>(ById(doc, u"wrap").Get())->get_htmlFor(none.Out());
  EXPECT_EQ(none.Get(), nullptr);
  ComPtr<IHTMLFormElement> form = As<IHTMLFormElement>(ById(doc, u"f1").Get());
  EXPECT_EQ(Get(form.Get(), &IHTMLFormElement::get_action), u"/cgi/find");
  EXPECT_EQ(Get(form.Get(), &IHTMLFormElement::get_method), u"post");
  EXPECT_EQ(Get(form.Get(), &IHTMLFormElement::get_encoding), u"text/plain");
  EXPECT_EQ(Get(form.Get(), &IHTMLFormElement::get_target), u"results");
  EXPECT_EQ(Get(form.Get(), &IHTMLFormElement::get_name), u"search");
  // The controls of the form: those inside it and the one that names it with its form attribute.
  ComPtr<IDispatch> d;
  form->get_elements(d.Out());
  ComPtr<IHTMLElementCollection> elements = As<IHTMLElementCollection>(d.Get());
  EXPECT_EQ(Length(elements), 16);
  LONG length = 0;
  form->get_length(&length);
  EXPECT_EQ(length, 16);
  ComPtr<IHTMLFormElement> owner;
  In(u"outside")->get_form(owner.Out());
  EXPECT_EQ(owner.Get(), form.Get());
  In(u"alone")->get_form(owner.Out());
  EXPECT_FALSE(owner);
  As<IHTMLTextAreaElement>(ById(doc, u"ta").Get())->get_form(owner.Out());
  EXPECT_EQ(owner.Get(), form.Get());
}

TEST_F(FormTest, TextRangesOfControls) {
  ComPtr<IHTMLTxtRange> range;
  ASSERT_EQ(In(u"q")->createTextRange(range.Out()), S_OK);
  EXPECT_EQ(Get(range.Get(), &IHTMLTxtRange::get_text), u"abc");
  ComPtr<IHTMLTxtRange> copy;
  range->duplicate(copy.Out());
  range->collapse(VARIANT_TRUE);
  EXPECT_EQ(Get(range.Get(), &IHTMLTxtRange::get_text), u"");
  EXPECT_EQ(Get(copy.Get(), &IHTMLTxtRange::get_text), u"abc");
  range->select();
  zelora::html::SelectionRecord sel;
  zelora::html::GetSelectionRecord(doc, &sel);
  EXPECT_EQ(sel.element.Get(), ById(doc, u"q").Get());
  EXPECT_EQ(sel.start, 0);
  EXPECT_EQ(sel.end, 0);
  ComPtr<IHTMLElement> parent;
  copy->parentElement(parent.Out());
  EXPECT_EQ(parent.Get(), ById(doc, u"q").Get());
  ASSERT_EQ(As<IHTMLButtonElement>(ById(doc, u"b1").Get())->createTextRange(range.Out()), S_OK);
  EXPECT_EQ(Get(range.Get(), &IHTMLTxtRange::get_text), u"Send");
}

}  // namespace
