// Form controls: the INPUT types, captions, BUTTON, TEXTAREA, LABEL, LEGEND and FIELDSET phrases, selection
// lists and forms (their texts with bounds, activation, change handlers and where-am-I pieces).
#include <gtest/gtest.h>

#include <functional>

#include "ModelTestSupport.h"
#include "dax/document/ZelDomEventCallback.h"
#include "dax/model/DomException.h"
#include "dax/model/nodes/NodeFORM.h"
#include "dax/model/nodes/NodeINPUT.h"

using namespace zelora::test::dax;

namespace {

// The message formats of the form controls, shown with their arguments.
void ShowArguments(CDaxSettings& settings) {
  for (long m = 21; m <= 32; ++m) settings.PutMessage(m, CDaxString(Page::Tag(m, u":%1|%2|%3")));
  for (long m = 33; m <= 39; ++m) settings.PutMessage(m, CDaxString(Page::Tag(m, u":%1")));
  for (long m : {6L, 7L, 8L, 9L, 10L, 11L, 63L, 78L, 108L, 137L, 20L})
    settings.PutMessage(m, CDaxString(Page::Tag(m, m == 78 || m == 108 || m == 137 || m == 20 ? u":%s" : u":%1")));
  for (long m : {64L, 118L, 119L}) settings.PutMessage(m, CDaxString(Page::Tag(m, u":%1,%2")));
  for (long m : {12L, 13L, 57L, 58L}) settings.PutMessage(m, CDaxString(Page::Tag(m, u":%d")));
  for (long m = 90; m <= 107; ++m) settings.PutMessage(m, CDaxString(Page::Tag(m, u":%1")));
  for (long m : {135L, 136L}) settings.PutMessage(m, CDaxString(Page::Tag(m, u":%1")));
  for (long m : {87L, 88L}) settings.PutMessage(m, CDaxString(Page::Tag(m, u":%1,%2,%3")));
}

struct Form : Page {
  explicit Form(std::string_view html) : Page(html) {
    ShowArguments(settings);
    settings.PutBool(ALT_NULL_ANNOUNCEMENT, 0);
    settings.PutBool(ALT_EMPTY_ANNOUNCEMENT, 0);
  }
  std::string Phrase(const char16_t* id, DAXCTX context = DAXCTX_DEFAULT, bool atEnd = false) {
    CNodeProxy proxy(At(id, atEnd));
    return U8(proxy.RenderPhrase(context, 0));
  }
  std::string Where(const char16_t* id, long terse, long first, bool atEnd = false) {
    CNodeProxy proxy(At(id, atEnd));
    return U8(proxy.WhereAmIPart(terse, first));
  }
};

struct InputCase {
  const char* html;  // one INPUT with id i
  Spoken spoken;
};

TEST(InputNodeTest, PhrasesOfEveryType) {
  const InputCase cases[] = {
      {"<input id=i value=abc>", {"<30:abc||> ", 0, 10}},
      {"<input id=i type=TEXT>", {"<39:> ", 5, 5}},
      {"<input id=i type=password value=secret12345>", {"<26:***********||> ", 0, 18}},
      {"<input id=i type=checkbox value=''>", {"<31:||> ", 0, 7}},
      {"<input id=i type=checkbox checked>", {"<22:on||> ", 0, 9}},
      {"<input id=i type=radio checked>", {"<27:on||> ", 0, 9}},
      {"<input id=i type=radio>", {"<32:on||> ", 0, 9}},
      {"<input id=i type=image alt=Search src=go.gif>", {"<25:|Search|> ", 0, 13}},
      {"<input id=i type=image alt=' ' src=go.gif>", {"<35:> ", 5, 5}},
      {"<input id=i type=submit value=Go disabled>", {"<29:Go||<144>> ", 5, 14}},
      {"<input id=i type=button value=Press>", {"<21:Press||> ", 0, 12}},
      {"<input id=i type=reset value=Clear>", {"<28:Clear||> ", 0, 12}},
      {"<input id=i type=file>", {"<34:> ", 5, 5}},
      {"<input id=i value=x readonly>", {"<30:x||<151>> ", 5, 13}},
      {"<input id=i type=weird value=x>", {"<30:x||> ", 0, 8}},  // an unknown type reads as text
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.html);
    Form page(c.html);
    EXPECT_EQ(Say(page.At(u"i")), c.spoken);
  }
  Form hidden("<input id=i type=hidden value=secret>");
  CNodeProxy proxy(hidden.At(u"i"));
  EXPECT_FALSE(proxy.IsRenderable());
  EXPECT_EQ(proxy.IsActivateable(DAXKEY_NONE), 0);
  EXPECT_EQ(proxy.GetAttributes().eltClass, ELTCLASS_DEFAULT);
}

TEST(InputNodeTest, AlternativeTextPrefixesAndKeys) {
  Form page(
      "<input id=img type=image src=/pics/go.gif><input id=titled type=image title=Find alt=''>"
      "<label for=s>Go</label><input id=s type=submit value=Go><label for=t>Name</label><input id=t value=x>"
      "<input id=ev value=v onclick='f()'><input id=key value=k accesskey=q>");
  EXPECT_EQ(page.Phrase(u"img"), "<25:|pics/go.gif|> ");  // the source's name stands for a missing alt
  page.settings.PutBool(ALT_NULL_ANNOUNCEMENT, 1);
  EXPECT_EQ(page.Phrase(u"img"), "<25:|<20:pics/go.gif>|> ");
  page.settings.PutBool(ALT_EMPTY_ANNOUNCEMENT, 1);
  EXPECT_EQ(page.Phrase(u"titled"), "<25:|<137:Find>|> ");
  page.settings.PutBool(ALT_NULL_ANNOUNCEMENT, 0);
  page.settings.PutBool(ALT_EMPTY_ANNOUNCEMENT, 0);
  // In the link context the caption is the prefix, unless it only repeats the value of a button.
  EXPECT_EQ(page.Phrase(u"s", DAXCTX_LINK), "<29:Go||> ");
  EXPECT_EQ(page.Phrase(u"t", DAXCTX_LINK), "<30:x||Name> ");
  page.settings.PutInt(EVENT_ANNOUNCEMENT, 1);
  EXPECT_EQ(Say(page.At(u"ev")), (Spoken{"<30:v||><148> ", 0, 8}));
  page.settings.PutInt(EVENT_ANNOUNCEMENT, 2);
  EXPECT_EQ(Say(page.At(u"ev")), (Spoken{"<30:v||<148>> ", 5, 13}));
  page.settings.PutBool(ACCESSKEY_ANNOUNCEMENT, 1);
  EXPECT_EQ(Say(page.At(u"key")), (Spoken{"<30:k||><155:q> ", 0, 8}));
}

TEST(InputNodeTest, TextAndChangeHandler) {
  Form page("<input id=t value=a onchange='changed()'><input id=p type=password value=pw>"
            "<input id=c type=checkbox onchange='no()'>");
  CNodeProxy text(page.At(u"t"));
  text.PutText(CDaxString(u"b"));
  text.PutText(CDaxString(u"b"));  // the same text again: written, but no change
  EXPECT_EQ(U8(text.GetText()), "b");
  EXPECT_EQ(page.host->log, (std::vector<std::u16string>{u"onchange changed() t"}));
  CNodeProxy password(page.At(u"p"));
  EXPECT_EQ(U8(password.GetText()), "pw");  // only the rendering masks it
  CNodeProxy box(page.At(u"c"));
  box.PutText(CDaxString(u"x"));
  EXPECT_EQ(U8(box.GetText()), "");
  EXPECT_EQ(page.host->log.size(), 1u);
}

TEST(InputNodeTest, HighlightInsideTheField) {
  Form page("<p>x</p><input id=t value='hello world'>");
  page.core.highlighting = true;
  page.core.highlightStyle = HIGHLIGHT_CHARACTER;
  CNodeProxy field(page.At(u"t"));
  const std::string spoken = U8(field.Render());  // "<30:hello world||> ": the value starts at 4
  ASSERT_EQ(spoken.find("hello"), 4u);
  // Before the value: nothing is highlighted, but the point of regard moves to the field.
  field.Highlight(1);
  EXPECT_EQ(page.dom->GetHighlightRange(), nullptr);
  EXPECT_TRUE(page.dom->GetPOR().IsEqual(page.At(u"t")));
  page.dom->SetPOR(page.dom->BodyPosition());
  field.Highlight(4 + 6);
  ASSERT_NE(page.dom->GetHighlightRange(), nullptr);
  ComBstr selected;
  page.dom->GetHighlightRange()->get_text(selected.Out());
  EXPECT_EQ(Page::ToUtf8(selected.View()), "w");
  EXPECT_TRUE(page.dom->GetPOR().IsEqual(page.At(u"t")));
}

TEST(CaptionTest, LabelsLegendsAndGuesses) {
  Form page(
      "<label id=l1>Name <input id=name> (required)</label>"
      "<label for=q>Search</label><p>x</p><label for=q>the site</label><input id=q>"
      "<p>E-mail: <input id=mail></p>"
      "<p><input id=opt> optional</p>"
      "<p>Before <input id=box type=checkbox> Remember me</p>"
      "<fieldset id=fs><legend>Address</legend><input id=street title=Street><input id=town title=Town></fieldset>"
      "<button id=b title=Ignored>Send</button>"
      "<table><tr><td>City</td><td>Other</td></tr><tr><td><input id=city></td><td>x <input id=late></td></tr>"
      "</table><table><tr><td><input id=top></td></tr></table>");
  auto caption = [&](const char16_t* id, bool first = true) {
    return U8(CNodeINPUT::ControlCaption(page.At(id), first));
  };
  EXPECT_EQ(caption(u"name"), "Name; (required)");
  EXPECT_EQ(caption(u"q"), "Search; the site");
  EXPECT_EQ(caption(u"mail"), "E-mail: ");  // guesses are spoken text as it stands
  EXPECT_EQ(caption(u"opt"), " optional");
  EXPECT_EQ(caption(u"box"), " Remember me");
  EXPECT_EQ(caption(u"street"), "Address: Street");
  EXPECT_EQ(caption(u"town"), "Town");  // the legend goes to the first control only
  EXPECT_EQ(caption(u"town", false), "Address: Town");
  EXPECT_EQ(caption(u"b"), "");  // a BUTTON takes no title
  EXPECT_EQ(caption(u"city"), "City");
  EXPECT_EQ(caption(u"late"), "x ");  // not first in its cell: its own text, not the cell above
  EXPECT_EQ(caption(u"top"), "");     // the first row has no cell above, and no error
}

TEST(ButtonNodeTest, PhrasesAtBothEnds) {
  Form page("<button id=send accesskey=s>Send</button><button id=r type=reset><p>Clear all</p></button>"
            "<button id=d type=BUTTON disabled>Off</button><form><button id=f type=reset>x</button></form>");
  page.settings.PutBool(ACCESSKEY_ANNOUNCEMENT, 1);
  CNodeProxy send(page.At(u"send"));
  EXPECT_FALSE(send.IsRenderable());
  EXPECT_EQ(Say(page.At(u"send", true)), (Spoken{"<38:><155:s>", 0, 5}));
  EXPECT_EQ(page.Phrase(u"r"), "<7:>");
  EXPECT_EQ(page.Phrase(u"r", DAXCTX_DEFAULT, true), "<10:>");
  EXPECT_EQ(page.Phrase(u"d"), "<144>");
  EXPECT_EQ(send.GetRenderableCount(DAXCTX_DEFAULT), 0);
  CNodeProxy disabled(page.At(u"d"));
  EXPECT_EQ(disabled.GetRenderableCount(DAXCTX_PLAY), 1);
  EXPECT_EQ(page.Where(u"f", 0, 1), "<105:1>");
  EXPECT_EQ(page.Where(u"r", 0, 1), "<96:%1>");  // without a form the terse message as it stands
}

TEST(TextAreaNodeTest, PhrasesTextAndHighlight) {
  Form page("<textarea id=e></textarea><textarea id=t accesskey=k>Dear Sir</textarea>"
            "<textarea id=dr disabled readonly>x</textarea><label for=c>Note</label><textarea id=c>ab\ncd</textarea>");
  page.settings.PutBool(ACCESSKEY_ANNOUNCEMENT, 1);
  EXPECT_EQ(page.Phrase(u"e"), "<63:>");
  EXPECT_EQ(Say(page.At(u"t")), (Spoken{"<64:Dear Sir,><155:k>", 0, 14}));
  EXPECT_EQ(page.Phrase(u"dr"), "<64:x,<151>>");
  EXPECT_EQ(page.Phrase(u"dr", DAXCTX_LINK), "<64:x,>");
  EXPECT_EQ(page.Where(u"c", 1, 1), "<135:%1>\n<78:Note>");  // outside a form: no number

  CNodeProxy area(page.At(u"t"));
  area.PutText(CDaxString(u"Dear Sir"));
  area.PutText(CDaxString(u"Hello"));
  EXPECT_EQ(U8(area.GetText()), "Hello");

  page.core.highlighting = true;
  page.core.highlightStyle = HIGHLIGHT_CHARACTER;
  CNodeProxy field(page.At(u"c"));
  const std::string spoken = U8(field.Render());  // "<64:ab\r\ncd,>": the text starts at 4
  ASSERT_EQ(spoken.find("ab"), 4u);
  field.Highlight(4 + 4);  // the 'c': the fourth unit of the field's range
  ComBstr selected;
  ASSERT_NE(page.dom->GetHighlightRange(), nullptr);
  page.dom->GetHighlightRange()->get_text(selected.Out());
  EXPECT_EQ(Page::ToUtf8(selected.View()), "c");
  field.Highlight(4 + 20);  // past the text: no character, the point of regard on the field
  EXPECT_EQ(page.dom->GetHighlightRange(), nullptr);
  EXPECT_TRUE(page.dom->GetPOR().IsEqual(page.At(u"c")));
}

TEST(LabelNodeTest, PhrasesAndWhereAmI) {
  Form page("<fieldset><legend>Address</legend>"
            "<label accesskey=k>Name <input id=n></label><label id=for for=q>Query</label><input id=q></fieldset>"
            "<fieldset><legend id=lg accesskey=a><b>Bold</b> rest</legend></fieldset>"
            "<label id=bad for=nosuch>x</label><label id=a1 for=a2>A</label><label id=a2 for=a1>B</label>");
  CZelTreeWalker wrapping(page.At(u"n"));
  ASSERT_TRUE(wrapping.MoveParent(false));
  CNodeProxy wrap(wrapping);
  page.settings.PutBool(ACCESSKEY_ANNOUNCEMENT, 1);
  const CDaxString phrase = wrap.RenderPhrase(DAXCTX_DEFAULT, 0);
  EXPECT_EQ(U8(phrase), "Address: Name<155:k>");  // the legend, then the LABEL's own text
  EXPECT_EQ(phrase.renderEnd, 13);
  CNodeProxy forLabel(page.At(u"for"));
  EXPECT_FALSE(forLabel.IsRenderable());
  EXPECT_TRUE(forLabel.IsAllowShowChildren());
  EXPECT_FALSE(wrap.IsAllowShowChildren());
  // A LABEL with an id takes no text from its content: its caption is the legend alone.
  EXPECT_EQ(page.Where(u"for", 1, 1), "<108:Address:><98:%1>");
  EXPECT_EQ(page.Where(u"lg", 1, 1), "<108:>\n<154><155:a>");  // the LEGEND's first position is the B
  try {
    page.Where(u"bad", 1, 1);
    ADD_FAILURE() << "no error for an unknown id";
  } catch (const CDomException& e) {
    EXPECT_EQ(e.GetCode(), DAXERR_HTMLIDNotFound);
  }
  // Two LABELs that name each other: each describes the other once, without recursing.
  EXPECT_EQ(page.Where(u"a1", 1, 1), "<108:B><108:A>");
}

TEST(FieldSetNodeTest, LabelIsTheFirstLegendChild) {
  Form page("<fieldset id=second><p>x</p><legend> Contact </legend><legend>Other</legend></fieldset>"
            "<fieldset id=nested><div><legend>Deep</legend></div></fieldset><fieldset id=none><p>y</p></fieldset>");
  EXPECT_EQ(U8(CNodeProxy(page.At(u"second")).GetLabel()), "Contact");
  EXPECT_EQ(U8(CNodeProxy(page.At(u"nested")).GetLabel()), "");
  EXPECT_EQ(U8(CNodeProxy(page.At(u"none")).GetLabel()), "");
}

TEST(SelectNodeTest, CountsSwitchAndPhrases) {
  Form page("<label for=s>Pick</label><select id=s multiple><option>one<option selected>two<option>three"
            "<option selected>four</select>");
  page.dom->SetPOR(page.dom->BodyPosition());
  CNodeProxy select(page.At(u"s"));
  bool shown = true;
  EXPECT_TRUE(page.At(u"s").GetAttributeBool(CDaxString(u"OrvZelSelectMenu"), shown));  // made with the node
  EXPECT_FALSE(shown);
  EXPECT_EQ(Say(page.At(u"s")), (Spoken{"<58:4>", 0, 6}));
  EXPECT_EQ(page.Phrase(u"s", DAXCTX_JUMPF), "<60><157>");
  EXPECT_EQ(page.Phrase(u"s", DAXCTX_LINK), "Pick<58:4><157>");
  EXPECT_EQ(page.Phrase(u"s", DAXCTX_PLAY), "<58:4><157> two<55> four<55>");
  EXPECT_EQ(page.Phrase(u"s", DAXCTX_DEFAULT, true), "<61>");
  select.Activate(DAXKEY_NONE);
  EXPECT_EQ(page.Phrase(u"s", DAXCTX_PLAY), "<58:4><156>");
  select.Activate(DAXKEY_NONE);
  EXPECT_FALSE(select.IsAllowShowChildren());
  EXPECT_EQ(page.Where(u"s", 1, 1), "<126>\n<78:Pick>");
}

TEST(SelectNodeTest, OptionsActivationAndChangeOnce) {
  Form page("<select id=s multiple onchange='picked()'><optgroup label=G id=g>"
            "<option id=o1 label=L>a<option id=o2 label=M>b</optgroup><option id=o3>c</select>"
            "<select><optgroup disabled><option id=off>x</optgroup></select>");
  CNodeProxy select(page.At(u"s"));
  select.EnableShowChildren(true);
  EXPECT_EQ(page.Phrase(u"o1"), " G: L ");
  EXPECT_EQ(page.Phrase(u"o2"), " M ");
  CNodeProxy third(page.At(u"o3"));
  EXPECT_TRUE(third.IsAllowShowChildren());
  EXPECT_EQ(page.Phrase(u"o1", DAXCTX_PLAY), "");
  CNodeProxy first(page.At(u"o1"));
  first.Activate(DAXKEY_CONTROL);
  third.Activate(DAXKEY_CONTROL);
  EXPECT_EQ(page.Phrase(u"o1", DAXCTX_DEFAULT, true), "<55>");
  EXPECT_EQ(page.Phrase(u"o3", DAXCTX_DEFAULT, true), "<55>");
  CNodeProxy second(page.At(u"o2"));
  second.Activate(DAXKEY_NONE);  // only the second is selected now
  EXPECT_EQ(page.Phrase(u"o1", DAXCTX_DEFAULT, true), "<56>");
  EXPECT_EQ(page.Phrase(u"o3", DAXCTX_DEFAULT, true), "<56>");
  EXPECT_EQ(page.host->log.size(), 3u);
  second.Activate(DAXKEY_NONE);  // no change, no handler
  EXPECT_EQ(page.host->log.size(), 3u);
  EXPECT_EQ(page.host->log.front(), u"onchange picked() s");
  CNodeProxy off(page.At(u"off"));
  EXPECT_EQ(off.IsActivateable(DAXKEY_NONE), 0);
  EXPECT_FALSE(off.GetAttributes().Has(CNodeAttributes::kLink));
  EXPECT_EQ(page.Where(u"o2", 1, 1), "<118:2,3>\n<78:G: M>");
}

// Every option of a disabled group is said to be disabled, as one disabled itself is.
TEST(SelectNodeTest, OptionsOfADisabledGroupAreSaidDisabled) {
  Form page("<select id=s><optgroup label=Shut disabled><option id=first>x<option id=second>y</optgroup>"
            "<optgroup label=Open><option id=open>z</optgroup><option id=own disabled>w<option id=plain>v</select>");
  CNodeProxy(page.At(u"s")).EnableShowChildren(true);
  const std::pair<const char16_t*, const char*> cases[] = {
      {u"first", "<144>"}, {u"second", "<144>"}, {u"open", " Open: "}, {u"own", "<144>"}, {u"plain", ""}};
  for (const auto& [id, phrase] : cases) EXPECT_EQ(page.Phrase(id), phrase) << U8(CDaxString(id));
}

TEST(SelectNodeTest, ChangeCallbackOutlivesItsModel) {
  Form page("<select id=s><option>a<option>b</select>");
  CNodeProxy select(page.At(u"s"));
  ComPtr<IHTMLSelectElement> element = As<IHTMLSelectElement>(page.Element(u"s"));
  ComVariant handler;
  ASSERT_EQ(element->get_onchange(&handler), S_OK);
  ASSERT_EQ(handler.vt, VT_DISPATCH);
  ComPtr<IDispatch> callback(handler.pdispVal);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(callback->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(page.core.events.size(), 1u);
  EXPECT_EQ(page.core.events.back().id, DAXEVENT_SelectChange);
  // The model goes; the page still holds the callback, whose calls now do nothing.
  page.dom.reset();
  EXPECT_EQ(callback->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), E_FAIL);
  EXPECT_EQ(page.core.events.size(), 1u);
}

TEST(FormNodeTest, PhrasesPositionsAndSubmission) {
  Form page("<form id=f1 onsubmit='check()'><input id=t1></form>"
            "<form id=f2 onclick='x()'><input type=hidden><input id=a><input id=b><select id=s></select>"
            "<input type=submit></form><form id=f3></form><input id=outside>");
  EXPECT_EQ(Say(page.At(u"f2")), (Spoken{" <13:2>", 0, 7}));
  EXPECT_EQ(Say(page.At(u"f2", true)), (Spoken{" <12:2>", 0, 7}));
  page.settings.PutInt(EVENT_ANNOUNCEMENT, 2);
  EXPECT_EQ(Say(page.At(u"f2")), (Spoken{"<148> <13:2>", 5, 12}));
  long position = 0, count = 0;
  CNodeFORM::ControlPosition(page.At(u"f2"), page.At(u"b"), position, count);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(count, 4);  // a, b, the SELECT and the submit button; the hidden field is not counted
  EXPECT_EQ(page.Where(u"f2", 1, 0), "<87:2,3,4>\n<149>");
  EXPECT_FALSE(CNodeFORM::ContainsControl(page.At(u"f2"), page.At(u"outside")));
  EXPECT_THROW(CNodeFORM::GetFormOf(page.At(u"outside")), CDomException);

  CNodeProxy withSubmit(page.At(u"f2"));
  EXPECT_EQ(withSubmit.IsActivateable(DAXKEY_NONE), 0);
  EXPECT_FALSE(withSubmit.GetAttributes().Has(CNodeAttributes::kLink));
  EXPECT_EQ(withSubmit.GetRenderableCount(DAXCTX_LINK), 0);
  // Activating a form without a submit button runs its check at the FORM, then submits it.
  CNodeProxy first(page.At(u"f1"));
  EXPECT_EQ(first.IsActivateable(DAXKEY_NONE), 1);
  page.host->log.clear();
  page.dom->SetPOR(page.At(u"t1"));
  EXPECT_TRUE(page.dom->RunImpliedSubmission());
  ASSERT_FALSE(page.host->log.empty());
  EXPECT_EQ(page.host->log.front(), u"onsubmit(event) f1");
  page.dom->SetPOR(page.At(u"outside"));
  EXPECT_FALSE(page.dom->RunImpliedSubmission());
}

TEST(FormNodeTest, AnswersFollowThePageAfterScriptChanges) {
  Form page("<form id=f1><input id=t1></form><form id=f2><input id=t2><input id=s type=submit></form>");
  auto setAttribute = [&page](const char16_t* id, const char16_t* name, const char16_t* value) {
    ASSERT_EQ(page.Element(id)->setAttribute(ComBstr(name), ComVariant(value), 0), S_OK);
  };
  auto insertHtml = [&page](const char16_t* id, const char16_t* where, const char16_t* html) {
    ASSERT_EQ(page.Element(id)->insertAdjacentHTML(ComBstr(where), ComBstr(html)), S_OK);
  };
  struct Step {
    const char* change;
    std::function<void()> apply;
    long firstActivateable, secondActivateable;
    const char* secondSpoken;
  };
  const Step steps[] = {
      {"as loaded", [] {}, 1, 0, " <13:2>"},
      {"the submit button becomes a text field", [&] { setAttribute(u"s", u"type", u"text"); }, 1, 1, " <13:2>"},
      {"and a submit button again", [&] { setAttribute(u"s", u"type", u"SUBMIT"); }, 1, 0, " <13:2>"},
      {"its form attribute gives it to the first form", [&] { setAttribute(u"s", u"form", u"f1"); }, 0, 1, " <13:2>"},
      {"it goes back without the attribute",
       [&] {
         VARIANT_BOOL removed = VARIANT_FALSE;
         ASSERT_EQ(page.Element(u"s")->removeAttribute(ComBstr(u"form"), 0, &removed), S_OK);
       },
       1, 0, " <13:2>"},
      {"it moves into the first form",
       [&] {
         ComPtr<IHTMLDOMNode> moved;
         ASSERT_EQ(page.Node(u"f1")->appendChild(page.Node(u"s"), moved.Out()), S_OK);
       },
       0, 1, " <13:2>"},
      {"a form goes in before both", [&] { insertHtml(u"f1", u"beforeBegin", u"<form id=f0></form>"); }, 0, 1,
       " <13:3>"},
      {"a BUTTON without a type goes into the second form",
       [&] { insertHtml(u"t2", u"afterEnd", u"<button>Go</button>"); }, 0, 0, " <13:3>"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    step.apply();
    CNodeProxy first(page.At(u"f1"));
    CNodeProxy second(page.At(u"f2"));
    EXPECT_EQ(first.IsActivateable(DAXKEY_NONE), step.firstActivateable);
    EXPECT_EQ(second.IsActivateable(DAXKEY_NONE), step.secondActivateable);
    EXPECT_EQ(Say(page.At(u"f2")).text, step.secondSpoken);
  }
}

// Many more forms than the page keeps unheld node objects for: each form's answers stay its own while the
// objects of the others end and their room serves new ones.
TEST(FormNodeTest, AnswersStayEachFormsOnAPageOfManyForms) {
  constexpr int kForms = 600;
  std::string html;
  for (int i = 0; i < kForms; ++i)
    html += "<form id=f" + std::to_string(i) + "><input>" + (i % 3 == 0 ? "<input type=submit>" : "") + "</form>";
  Form page(html);
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kForms; ++i) {
      SCOPED_TRACE(i);
      const std::u16string id = u"f" + Page::ToU16(std::to_string(i));
      CNodeProxy form(page.At(id.c_str()));
      EXPECT_EQ(form.IsActivateable(DAXKEY_NONE), i % 3 == 0 ? 0 : 1);
      EXPECT_EQ(Say(page.At(id.c_str())).text, " <13:" + std::to_string(i + 1) + ">");
    }
  }
}

TEST(FormNodeTest, WhereAmIOfControls) {
  Form page("<form><p><input id=a><input id=t type=text title=Town></p></form><input id=lone>"
            "<input id=remote form=far><form id=far></form>");
  EXPECT_EQ(page.Where(u"t", 1, 1), "<98:2>\n<78:Town>");
  EXPECT_EQ(page.Where(u"t", 0, 0), "<107:2>");
  EXPECT_EQ(page.Where(u"lone", 0, 0), "<98:%1>");
  // A control whose form lies elsewhere in the tree: the form's piece follows it; without a form, message 75.
  CNodeProxy remote(page.At(u"remote"));
  const std::string where = U8(remote.WhereAmI(1));
  EXPECT_NE(where.find("<98:1>\n<87:2,2,1>\n"), std::string::npos) << where;
  CNodeProxy lone(page.At(u"lone"));
  EXPECT_NE(U8(lone.WhereAmI(1)).find("<98:%1>\n<75>\n"), std::string::npos);
}

}  // namespace
