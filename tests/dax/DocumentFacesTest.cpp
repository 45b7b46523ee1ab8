// The document, document summary and form-submission faces; faces that outlive their document model; the
// node ordinal's reference count; every member of the faces through IDispatch by name.
#include <string>

#include "DispatchByName.h"
#include "ModelTestSupport.h"
#include "dax/com/CoDaxDocumentSummary.h"
#include "dax/com/CoDaxFormSubmission.h"
#include "dax/com/CoDaxPacket.h"
#include "dax/com/CoDaxPacketCollection.h"
#include "dax/document/FormSubmission.h"
#include "dax/model/NodeOrdinal.h"

namespace zelora::test::dax {
namespace {

template <class T>
ComPtr<T> Adopt(T* p) {
  ComPtr<T> q;
  q.Attach(p);
  return q;
}

ComPtr<IDaxDocumentSummary> NewSummary() {
  ComPtr<IDaxDocumentSummary> summary;
  EXPECT_EQ(com::CreateInstanceOf<CoDaxDocumentSummary>(nullptr, IID_IDaxDocumentSummary, summary.OutVoid()), S_OK);
  return summary;
}

struct Counts {
  LONG controls, forms, frames, headers, links, tables, items, parentFrame;
  friend bool operator==(const Counts&, const Counts&) = default;
};
std::ostream& operator<<(std::ostream& o, const Counts& c) {
  return o << "controls " << c.controls << " forms " << c.forms << " frames " << c.frames << " headers "
           << c.headers << " links " << c.links << " tables " << c.tables << " items " << c.items << " parent "
           << c.parentFrame;
}
Counts Read(IDaxDocumentSummary* s) {
  Counts c{};
  s->get_Controls(&c.controls);
  s->get_Forms(&c.forms);
  s->get_Frames(&c.frames);
  s->get_Headers(&c.headers);
  s->get_Links(&c.links);
  s->get_Tables(&c.tables);
  s->get_Items(&c.items);
  s->get_ParentFrame(&c.parentFrame);
  return c;
}

// A page of exactly n elements (HTML, HEAD and BODY among them).
std::string PageOfElements(int n) {
  std::string html = "<html><head></head><body>";
  for (int i = 3; i < n; ++i) html += "<i></i>";
  return html + "</body></html>";
}

struct SummaryCase {
  const char* name;
  std::string html;
  Counts expected;
};

TEST(DocumentSummary, MakeSummaryCountsThePage) {
  const SummaryCase cases[] = {
      {"two forms with a field and a button each",
       "<title>T</title><form><input name=a><input type=submit></form>"
       "<form><input name=b><input type=submit></form>",
       {4, 2, 0, 0, 4, 0, 8, 0}},
      {"headings, a table, a link, an anchor without an address (no link), a list's options",
       "<h1>one</h1><h3>two</h3><table><tr><td>cell</td></tr></table><a href='x.html'>go</a><a name=n>anchor</a>"
       "<select name=s><option>o</option></select>",
       {1, 0, 0, 2, 2, 1, 7, 0}},
      {"paragraphs count as items, an empty block does not", "<p>one</p><p>two</p><div></div>",
       {0, 0, 0, 0, 0, 0, 2, 0}},
      {"1000 elements: a quarter, not walked", PageOfElements(1000), {0, 0, 0, 0, 0, 0, 250, 0}},
      {"4000 elements", PageOfElements(4000), {0, 0, 0, 0, 0, 0, 1000, 0}},
      {"5000 elements: two leading digits", PageOfElements(5000), {0, 0, 0, 0, 0, 0, 1200, 0}},
  };
  for (const SummaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    Page page(c.html);
    auto summary = NewSummary();
    summary->put_Items(77);  // starts from zero each time
    ASSERT_EQ(summary->MakeSummary(page.dom->GetDocumentObject()), S_OK);
    EXPECT_EQ(Read(summary), c.expected);
  }
}

TEST(DocumentSummary, CombineAndWrongArguments) {
  Page page("<title>Frames</title><form><input name=a></form><h2>x</h2><p>y</p>");
  auto summary = NewSummary();
  ASSERT_EQ(summary->MakeSummary(page.dom->GetDocumentObject()), S_OK);
  summary->put_ParentFrame(3);
  const Counts once = Read(summary);
  ASSERT_EQ(summary->Combine(summary), S_OK);
  const Counts twice = Read(summary);
  EXPECT_EQ(twice, (Counts{2 * once.controls, 2 * once.forms, 2 * once.frames, 2 * once.headers, 2 * once.links,
                           2 * once.tables, 2 * once.items, 3}));
  ComBstr title;
  summary->get_Title(title.Out());
  EXPECT_EQ(title.View(), u"Frames");

  // Another interface: Combine fails, MakeSummary fails and leaves the summary as it was.
  auto packet = Adopt(static_cast<IDispatch*>(static_cast<IDaxPacket*>(com::Make<CoDaxPacket>().Detach())));
  EXPECT_EQ(summary->Combine(packet), E_FAIL);
  EXPECT_TRUE(FAILED(summary->MakeSummary(packet)));
  EXPECT_EQ(Read(summary), twice);
  EXPECT_EQ(summary->Combine(nullptr), E_FAIL);
}

TEST(DocumentFace, SummariesDocumentAndBodyStyle) {
  Page page("<title>Quick</title><h1>a</h1><a href=x>b</a>");
  auto face = As<IDaxDocument>(page.dom->GetDocumentObject());
  ASSERT_TRUE(face);
  ComPtr<IDispatch> made;
  ASSERT_EQ(face->get_DocumentSummary(made.Out()), S_OK);
  EXPECT_EQ(Read(As<IDaxDocumentSummary>(made)).headers, 1);
  CQuickSummary quick;
  quick.title = CDaxString(u"Quick one");
  quick.values[CQuickSummary::kLinks] = 5;
  quick.values[CQuickSummary::kTables] = 2;
  page.dom->SetQuickSummary(quick);
  ASSERT_EQ(face->get_QuickSummary(made.Out()), S_OK);
  auto q = As<IDaxDocumentSummary>(made);
  EXPECT_EQ(Read(q), (Counts{0, 0, 0, 0, 5, 2, 0, -1}));
  ComBstr title;
  q->get_Title(title.Out());
  EXPECT_EQ(title.View(), u"Quick one");

  ComPtr<IDispatch> html;
  EXPECT_EQ(face->get_HTMLDocument2(html.Out()), S_OK);
  EXPECT_TRUE(As<IHTMLDocument2>(html));
  EXPECT_EQ(face->put_BodyStyleAttribute(ComBstr(u"color"), ComBstr(u"red")), S_OK);
  ComBstr color;
  EXPECT_EQ(face->get_BodyStyleAttribute(ComBstr(u"color"), color.Out()), S_OK);
  EXPECT_EQ(color.View(), u"red");
  ComPtr<IUnknown> adaptee;
  EXPECT_EQ(face->put_Adaptee(adaptee), E_FAIL);  // set once
}

// The host keeps node, selector and document faces while every rebuild deletes the document models.
TEST(FacesOutlivingTheirModel, AnswerFailureAndReportNoDocumentWhileTheCoreLives) {
  auto core = std::make_unique<CFakeCollector>();
  Page page("<p id=p>text</p>", u"http://example.com/page.html", core.get());
  auto node = Adopt(static_cast<IDispatch*>((new CNodeProxy(page.Child(u"p")))->GetDispatch()));
  auto nodeFace = As<IDaxNode>(node);
  ComPtr<IDispatch> selector;
  ASSERT_EQ(nodeFace->get_NodeSelector(selector.Out()), S_OK);
  auto selectorFace = As<IDaxNodeSelector>(selector);
  ComPtr<IDispatch> document;
  ASSERT_EQ(selectorFace->GetDaxDocument(document.Out()), S_OK);
  EXPECT_EQ(document.Get(), page.dom->GetDocumentObject());
  auto documentFace = As<IDaxDocument>(document);
  ComBstr text;
  ASSERT_EQ(nodeFace->Render(text.Out()), S_OK);

  page.dom.reset();
  const auto calls = [&] {
    std::vector<HRESULT> results;
    BSTR out = reinterpret_cast<BSTR>(1);
    results.push_back(nodeFace->Render(&out));
    EXPECT_EQ(out, nullptr);
    LONG n = 9;
    results.push_back(nodeFace->IsRenderable(&n));
    EXPECT_EQ(n, 0);
    ComPtr<IDispatch> d;
    results.push_back(nodeFace->CreateNodeOrdinal(d.Out()));
    results.push_back(nodeFace->get_NodeSelector(d.Out()));
    ComPtr<IUnknown> u;
    results.push_back(nodeFace->get_Adaptee(u.Out()));
    EXPECT_FALSE(u);
    out = reinterpret_cast<BSTR>(1);
    results.push_back(selectorFace->get_TagName(&out));
    EXPECT_EQ(out, nullptr);
    results.push_back(selectorFace->GetDaxDocument(d.Out()));
    EXPECT_FALSE(d);
    results.push_back(documentFace->get_QuickSummary(d.Out()));
    results.push_back(documentFace->get_DocumentSummary(d.Out()));
    results.push_back(documentFace->get_HTMLDocument2(d.Out()));
    results.push_back(NewSummary()->MakeSummary(document));
    return results;
  };
  for (HRESULT hr : calls()) EXPECT_EQ(hr, E_FAIL);
  const auto errors = core->EventsOf(DAXEVENT_Error);
  ASSERT_FALSE(errors.empty());
  for (const auto* e : errors) EXPECT_EQ(e->args, std::vector<long>{DAXERR_NoDocument});

  core.reset();  // the browser object is gone too: still E_FAIL, and nobody to tell
  for (HRESULT hr : calls()) EXPECT_EQ(hr, E_FAIL);
}

// The speech of a line moves the highlight to its node; a node the page's script has taken out since is not
// highlighted, and no error stops the reading.
TEST(NodeFace, HighlightOfTextThePageTookOutFailsWithoutAnError) {
  Page page("<p id=p>ten past nine</p>");
  auto text = As<IDaxNode>(Adopt(static_cast<IDispatch*>((new CNodeProxy(page.Child(u"p")))->GetDispatch())));
  EXPECT_EQ(text->Highlight(0), S_OK);
  ASSERT_EQ(page.Element(u"p")->put_innerHTML(ComBstr(u"eleven past nine")), S_OK);
  EXPECT_EQ(text->Highlight(0), E_FAIL);
  EXPECT_TRUE(page.core.EventsOf(DAXEVENT_Error).empty());
}

TEST(NodeOrdinalFace, HoldsOneReferenceAndNeverDeletesAHeldOrdinal) {
  Page page("<p id=a>one</p><p id=b>two</p>");
  auto a = As<IDaxNode>(Adopt(static_cast<IDispatch*>((new CNodeProxy(page.Child(u"a")))->GetDispatch())));
  auto b = As<IDaxNode>(Adopt(static_cast<IDispatch*>((new CNodeProxy(page.Child(u"b")))->GetDispatch())));
  ComPtr<IDispatch> first, second;
  ASSERT_EQ(a->CreateNodeOrdinal(first.Out()), S_OK);
  ASSERT_EQ(b->CreateNodeOrdinal(second.Out()), S_OK);
  auto firstFace = As<IDaxNodeOrdinal>(first);
  LONG order = 7;
  EXPECT_EQ(firstFace->Compare(first, &order), S_OK);
  EXPECT_EQ(order, 0);
  EXPECT_EQ(firstFace->Compare(second, &order), S_OK);
  EXPECT_EQ(order, -1);
  EXPECT_EQ(As<IDaxNodeOrdinal>(second)->Compare(first, &order), S_OK);
  EXPECT_EQ(order, 1);
  EXPECT_EQ(firstFace->Compare(a, &order), E_INVALIDARG);
  LONG value = 5;
  EXPECT_EQ(firstFace->get_index(3, &value), E_INVALIDARG);

  // Whoever holds the ordinal keeps it after the face goes.
  ComPtr<IUnknown> held;
  ASSERT_EQ(firstFace->get_Adaptee(held.Out()), S_OK);
  LONG index = 0;
  firstFace->get_index(1, &index);
  firstFace = nullptr;
  first = nullptr;
  CNodeOrdinal* ordinal = com::ImplementationOf<CNodeOrdinal>(held, IID_NodeOrdinalPrivate);
  ASSERT_NE(ordinal, nullptr);
  EXPECT_EQ(ordinal->GetIndex(), index);
  // A new face over it shares it.
  ComPtr<IDispatch> again;
  again.Attach(ordinal->GetDispatch());
  EXPECT_EQ(As<IDaxNodeOrdinal>(again)->Compare(second, &order), S_OK);
  EXPECT_EQ(order, -1);
}

TEST(FormSubmissionFace, OwnsItsBuilderAndCopiesStartAtTheirOwnCount) {
  ComPtr<IDaxFormSubmission> form;
  ASSERT_EQ(com::CreateInstanceOf<CoDaxFormSubmission>(nullptr, IID_IDaxFormSubmission, form.OutVoid()), S_OK);
  const std::u16string definition = u"Search\nhttp://s/\nget\nenc\n<b>\n</b>\n<INPUT name='x'>";
  ASSERT_EQ(form->put_StringRepresentation(ComBstr(definition)), S_OK);
  ComBstr text, title;
  form->get_StringRepresentation(text.Out());
  form->get_Title(title.Out());
  EXPECT_EQ(text.View(), definition);
  EXPECT_EQ(title.View(), u"Search");
  ComPtr<IUnknown> builder;
  ASSERT_EQ(form->get_Adaptee(builder.Out()), S_OK);
  EXPECT_EQ(form->put_Adaptee(builder), E_FAIL);
  CFormSubmission* record = com::ImplementationOf<CFormSubmission>(builder, IID_FormSubmissionPrivate);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetRefCount(), 2);  // the face's and ours

  auto* copy = new CFormSubmission(*record);
  EXPECT_EQ(copy->GetRefCount(), 0);
  copy->AddRef();
  EXPECT_EQ(copy->GetStringRepresentation().View(), definition);
  copy->Release();  // deleted here, whatever the original's count
}

// Every member of every face answers through IDispatch by name.
TEST(FacesThroughDispatch, EveryMemberAnswersByName) {
  Page page("<title>T</title><p id=p lang=de>text</p><input id=i name=q tabindex=3>");
  auto node = Adopt(static_cast<IDispatch*>((new CNodeProxy(page.Child(u"p")))->GetDispatch()));
  auto input = Adopt(static_cast<IDispatch*>((new CNodeProxy(page.At(u"i")))->GetDispatch()));
  ComPtr<IDispatch> selector, ordinal, attributes, event;
  ASSERT_EQ(As<IDaxNode>(node)->get_NodeSelector(selector.Out()), S_OK);
  ComPtr<IDispatch> element;  // a selector on an element, for its style and attributes
  ASSERT_EQ(As<IDaxNode>(input)->get_NodeSelector(element.Out()), S_OK);
  ASSERT_EQ(As<IDaxNode>(node)->CreateNodeOrdinal(ordinal.Out()), S_OK);
  auto packet = Adopt(CoDaxPacket::Create(node, CDaxString(u"text"), 1033));
  ASSERT_TRUE(packet);
  ASSERT_EQ(As<IDaxPacket>(packet)->get_Attributes(attributes.Out()), S_OK);
  ComPtr<IDispatch> collection;
  collection.Attach(static_cast<IDaxPacketCollection*>(CoDaxPacketCollection::CreateEmpty()));
  ComPtr<IDispatch> other;
  other.Attach(static_cast<IDaxPacketCollection*>(CoDaxPacketCollection::CreateEmpty()));
  ComPtr<IDispatch> document(page.dom->GetDocumentObject());
  auto summary = As<IDispatch>(NewSummary());
  ComPtr<IDaxFormSubmission> formFace;
  ASSERT_EQ(com::CreateInstanceOf<CoDaxFormSubmission>(nullptr, IID_IDaxFormSubmission, formFace.OutVoid()), S_OK);
  auto form = As<IDispatch>(formFace);
  ASSERT_EQ(As<IDaxNode>(input)->CreateEventObj(event.Out()), S_OK);

  const WORD M = DISPATCH_METHOD, G = DISPATCH_PROPERTYGET, P = DISPATCH_PROPERTYPUT;
  LONG number = 0;  // for the members whose result is a plain [out] parameter
  const auto ByRef = [](LONG* out) {
    ComVariant v;
    v.vt = VT_BYREF | VT_I4;
    v.plVal = out;
    return v;
  };
  const ComVariant none;
  struct Call {
    IDispatch* face;
    const char16_t* name;
    WORD flags;
    std::vector<ComVariant> args;
  };
  const std::vector<Call> calls = {
      // IDaxPacket
      {packet, u"Lang", G, {}}, {packet, u"Lang", P, {ComVariant(LONG{1031})}},
      {packet, u"Start", G, {}}, {packet, u"Start", P, {ComVariant(LONG{0})}},
      {packet, u"Length", G, {}}, {packet, u"Length", P, {ComVariant(LONG{4})}},
      {packet, u"Text", G, {}}, {packet, u"Text", P, {ComVariant(u"text")}},
      {packet, u"Attributes", G, {}}, {packet, u"Attributes", P, {ComVariant(attributes.Get())}},
      {packet, u"Node", G, {}}, {packet, u"Node", P, {ComVariant(node.Get())}},
      {packet, u"GetNodeProxy", M, {}},
      {packet, u"StartRenderableTxt", G, {}}, {packet, u"StartRenderableTxt", P, {ComVariant(LONG{0})}},
      {packet, u"EndRenderableTxt", G, {}}, {packet, u"EndRenderableTxt", P, {ComVariant(LONG{4})}},
      // IDaxPacketAttributes
      {attributes, u"VisitedLink", G, {}}, {attributes, u"VisitedLink", P, {ComVariant(LONG{0})}},
      {attributes, u"Link", G, {}}, {attributes, u"Link", P, {ComVariant(LONG{0})}},
      {attributes, u"ListItem", G, {}}, {attributes, u"ListItem", P, {ComVariant(LONG{0})}},
      {attributes, u"MetaText", G, {}}, {attributes, u"MetaText", P, {ComVariant(LONG{0})}},
      {attributes, u"Header", G, {}}, {attributes, u"Header", P, {ComVariant(LONG{0})}},
      {attributes, u"Item", G, {}}, {attributes, u"Item", P, {ComVariant(LONG{1})}},
      {attributes, u"SearchResult", G, {}}, {attributes, u"SearchResult", P, {ComVariant(LONG{0})}},
      {attributes, u"ELTCLASS", G, {}}, {attributes, u"ELTCLASS", P, {ComVariant(LONG{0})}},
      {attributes, u"IsEqual", M, {ComVariant(attributes.Get())}},
      {attributes, u"LinkHref", G, {}}, {attributes, u"LinkHref", P, {ComVariant(u"http://x/")}},
      {attributes, u"ActivateableEvents", G, {}}, {attributes, u"ActivateableEvents", P, {ComVariant(LONG{0})}},
      {attributes, u"BlankBefore", G, {}}, {attributes, u"BlankBefore", P, {ComVariant(LONG{0})}},
      // IDaxPacketCollection
      {collection, u"Add", M, {ComVariant(packet.Get())}},
      {collection, u"Count", G, {}},
      {collection, u"Item", M, {ComVariant(LONG{0})}},
      {collection, u"FindNode", M, {ComVariant(node.Get()), ComVariant(LONG{0})}},
      {collection, u"GetPacket", M, {ComVariant(LONG{0})}},
      {collection, u"_NewEnum", G, {}},
      {other, u"Add", M, {ComVariant(packet.Get())}},
      {collection, u"Join", M, {ComVariant(other.Get())}},
      {collection, u"Remove", M, {ComVariant(LONG{1})}},
      {collection, u"RemoveAll", M, {}},
      // IDaxNode
      {node, u"Text", G, {}},
      {node, u"GetAttributes", M, {}},
      {node, u"GetRenderableCount", M, {ComVariant(LONG{DAXCTX_DEFAULT})}},
      {node, u"Highlight", M, {ComVariant(LONG{0})}},
      {node, u"IsActivateable", M, {ComVariant(LONG{DAXKEY_NONE})}},
      {node, u"RenderPhrase", M, {ComVariant(LONG{DAXCTX_DEFAULT}), ComVariant(LONG{0})}},
      {node, u"WhereAmI", M, {ComVariant(LONG{1})}},
      {node, u"IsEqual", M, {ComVariant(node.Get())}},
      {node, u"IsValid", M, {}},
      {node, u"NodeSelector", G, {}},
      {node, u"IsRenderable", M, {}},
      {node, u"Adaptee", G, {}},
      {node, u"Render", M, {}},
      {node, u"CreateNodeOrdinal", M, {}},
      {node, u"Label", G, {}},
      {node, u"NodeOffset", G, {}}, {node, u"NodeOffset", P, {ComVariant(LONG{0})}},
      {node, u"IsAllowShowChildren", M, {ByRef(&number)}},
      {node, u"EnableShowChildren", M, {ComVariant(LONG{1})}},
      {node, u"IsDisabled", M, {}},
      {node, u"IsReadOnly", M, {}},
      {input, u"CreateEventObj", M, {}},
      {input, u"FireEvent", M, {ComVariant(LONG{1}), ComVariant(event.Get())}},
      {input, u"Text", P, {ComVariant(u"typed")}},
      {input, u"Activate", M, {ComVariant(LONG{DAXKEY_NONE})}},
      // IDaxNodeSelector
      {element, u"GetAttributeString", M, {ComVariant(u"name")}},
      {selector, u"GetIHTMLDOMNode", M, {}},
      {selector, u"GetDaxDocument", M, {}},
      {selector, u"GetIHTMLElement", M, {}},
      {selector, u"Language", G, {}},
      {selector, u"TagEnum", G, {}},
      {selector, u"TagName", G, {}},
      {selector, u"IsRenderable", M, {}},
      {selector, u"IsVisible", M, {}},
      {selector, u"IsEqual", M, {ComVariant(selector.Get())}},
      {selector, u"IsAncestorTag", M, {ComVariant(LONG{DAX_BODY})}},
      {selector, u"Adaptee", G, {}},
      {element, u"put_StyleAttribute", M, {ComVariant(u"color"), ComVariant(u"red")}},
      {element, u"get_StyleAttribute", M, {ComVariant(u"color")}},
      {element, u"GetAttributeLong", M, {ComVariant(u"tabindex"), ByRef(&number)}},
      // IDaxNodeOrdinal
      {ordinal, u"index", G, {ComVariant(LONG{1})}},
      {ordinal, u"Compare", M, {ComVariant(ordinal.Get())}},
      {ordinal, u"Adaptee", G, {}},
      // IDaxDocument
      {document, u"Adaptee", G, {}},
      {document, u"DocumentSummary", G, {}},
      {document, u"QuickSummary", G, {}},
      {document, u"HTMLDocument2", G, {}},
      {document, u"put_BodyStyleAttribute", M, {ComVariant(u"color"), ComVariant(u"blue")}},
      {document, u"get_BodyStyleAttribute", M, {ComVariant(u"color")}},
      // IDaxDocumentSummary
      {summary, u"MakeSummary", M, {ComVariant(document.Get())}},
      {summary, u"Combine", M, {ComVariant(summary.Get())}},
      {summary, u"ParentFrame", G, {}}, {summary, u"ParentFrame", P, {ComVariant(LONG{1})}},
      {summary, u"Controls", G, {}}, {summary, u"Controls", P, {ComVariant(LONG{1})}},
      {summary, u"Items", G, {}}, {summary, u"Items", P, {ComVariant(LONG{1})}},
      {summary, u"Forms", G, {}}, {summary, u"Forms", P, {ComVariant(LONG{1})}},
      {summary, u"Frames", G, {}}, {summary, u"Frames", P, {ComVariant(LONG{1})}},
      {summary, u"Headers", G, {}}, {summary, u"Headers", P, {ComVariant(LONG{1})}},
      {summary, u"Links", G, {}}, {summary, u"Links", P, {ComVariant(LONG{1})}},
      {summary, u"Tables", G, {}}, {summary, u"Tables", P, {ComVariant(LONG{1})}},
      {summary, u"Title", G, {}}, {summary, u"Title", P, {ComVariant(u"t")}},
      // IDaxFormSubmission
      {form, u"StringRepresentation", P, {ComVariant(u"a\nb\nc\nd\ne\nf\ng")}},
      {form, u"StringRepresentation", G, {}},
      {form, u"Title", G, {}},
      {form, u"Adaptee", G, {}},
  };
  for (const Call& c : calls) {
    ComVariant result;
    EXPECT_EQ(CallByName(c.face, c.name, c.flags, c.args, &result), S_OK) << Page::ToUtf8(c.name);
  }
  // The attribute read gives the value, and a missing one a null string.
  ComVariant lang;
  ASSERT_EQ(CallByName(element, u"GetAttributeString", M, {ComVariant(u"name")}, &lang), S_OK);
  EXPECT_EQ(com::BstrView(lang.bstrVal), u"q");
  ComVariant missing;
  ASSERT_EQ(CallByName(element, u"GetAttributeString", M, {ComVariant(u"nothing")}, &missing), S_OK);
  EXPECT_EQ(com::BstrView(missing.bstrVal), u"");
  EXPECT_EQ(CallByName(element, u"GetAttributeLong", M, {ComVariant(u"nothing"), ByRef(&number)}), E_FAIL);
  // The put of the form's Adaptee always fails.
  EXPECT_EQ(CallByName(form, u"Adaptee", P, {ComVariant(static_cast<IUnknown*>(nullptr))}), E_FAIL);
}

}  // namespace
}  // namespace zelora::test::dax
