// Node proxies and their faces, node ordinals (round trips, order, percentages) and the selector's face.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "dax/com/CoDaxNode.h"
#include "dax/com/CoDaxNodeOrdinal.h"
#include "dax/com/CoDaxNodeSelector.h"
#include "dax/model/NodeOrdinal.h"

using namespace zelora::test::dax;

namespace {

TEST(NodeProxyTest, RebindsOnEveryMove) {
  Page page("<p id=p>para</p><ul><li id=li>item</li></ul>");
  CNodeProxy proxy(page.At(u"p"));
  EXPECT_EQ(proxy.GetAttributes().eltClass, ELTCLASS_DEFAULT);
  proxy.MoveTo(page.At(u"li"));
  EXPECT_EQ(proxy.GetAttributes().eltClass, ELTCLASS_LI);
  EXPECT_EQ(proxy.GetNodeSelector(), static_cast<CNodeSelector*>(&proxy));
  proxy.Unbind();
  EXPECT_EQ(proxy.GetNodeSelector(), static_cast<CNodeSelector*>(&proxy));
  EXPECT_EQ(proxy.GetAttributes().eltClass, 0);
  EXPECT_EQ(proxy.PutString(CDaxString(u"x")), -1);
  EXPECT_EQ(proxy.IsActivateable(DAXKEY_NONE), 0);
}

TEST(NodeProxyTest, IdentityAndFace) {
  Page page("<p id=p>para</p><p id=q>other</p>");
  auto* proxy = new CNodeProxy(page.Child(u"p"));
  void* found = nullptr;
  ASSERT_EQ(proxy->QueryInterface(IID_NodeProxyPrivate, &found), S_OK);
  EXPECT_EQ(found, static_cast<IUnknown*>(static_cast<CNodeSelector*>(proxy)));
  EXPECT_EQ(proxy->QueryInterface(IID_NodeSelectorPrivate, &found), E_NOINTERFACE);
  ComPtr<IDispatch> face = ComPtr<IDispatch>::Adopt(proxy->GetDispatch());
  proxy->Release();  // the query's reference; the face keeps the proxy
  ComPtr<IDispatch> again = ComPtr<IDispatch>::Adopt(proxy->GetDispatch());
  EXPECT_EQ(face.Get(), again.Get());
  ComPtr<IDaxNode> node = As<IDaxNode>(face);
  ASSERT_TRUE(node);

  EXPECT_EQ(node->Activate(static_cast<DAXKEY_COMBO>(2)), E_INVALIDARG);
  LONG count = 0;
  EXPECT_EQ(node->GetRenderableCount(static_cast<DAXCTX>(0), &count), E_INVALIDARG);
  EXPECT_EQ(node->GetRenderableCount(static_cast<DAXCTX>(7), &count), E_INVALIDARG);
  ComBstr text;
  ASSERT_EQ(node->Render(text.Out()), S_OK);
  EXPECT_EQ(text.View(), u"para");
  ComBstr verbose;
  ASSERT_EQ(node->WhereAmI(2, verbose.Out()), S_OK);
  EXPECT_EQ(verbose.View().substr(0, 4), u"<77:");

  // Another face on the same DOM node is equal; one on another node is not; a non-node is an error.
  auto* same = new CNodeProxy(page.Child(u"p"));
  ComPtr<IDispatch> sameFace = ComPtr<IDispatch>::Adopt(same->GetDispatch());
  auto* other = new CNodeProxy(page.Child(u"q"));
  ComPtr<IDispatch> otherFace = ComPtr<IDispatch>::Adopt(other->GetDispatch());
  LONG equal = -1;
  ASSERT_EQ(node->IsEqual(sameFace, &equal), S_OK);
  EXPECT_EQ(equal, 1);
  ASSERT_EQ(node->IsEqual(otherFace, &equal), S_OK);
  EXPECT_EQ(equal, 0);
  ComPtr<IDispatch> selectorFace;
  ASSERT_EQ(node->get_NodeSelector(selectorFace.Out()), S_OK);
  EXPECT_EQ(node->IsEqual(selectorFace, &equal), E_FAIL);
  ASSERT_EQ(page.core.EventsOf(DAXEVENT_Error).size(), 1u);
  EXPECT_EQ(page.core.EventsOf(DAXEVENT_Error)[0]->args[0], DAXERR_Internal_Fail);
  EXPECT_EQ(node->put_Adaptee(static_cast<CNodeSelector*>(same)), E_FAIL);

  // The selector face of the node's position.
  ComPtr<IDaxNodeSelector> selector = As<IDaxNodeSelector>(selectorFace);
  TAG_ENUM tag = DAX_INVALID;
  ASSERT_EQ(selector->get_TagEnum(&tag), S_OK);
  EXPECT_EQ(tag, DAX_TEXT);
  EXPECT_EQ(selector->IsEqual(sameFace, &equal), E_INVALIDARG);
}

TEST(NodeProxyTest, ErrorsOfTheModelReachTheCore) {
  Page page("<p id=p>para <b id=b>bold</b></p>");
  auto* proxy = new CNodeProxy(page.Child(u"b"));
  ComPtr<IDaxNode> node = As<IDaxNode>(ComPtr<IDispatch>::Adopt(proxy->GetDispatch()));
  LONG valid = 0;
  ASSERT_EQ(node->IsValid(&valid), S_OK);
  EXPECT_EQ(valid, 1);
  ComPtr<IHTMLDOMNode> removed;
  page.Node(u"b")->removeNode(VARIANT_TRUE, removed.Out());
  EXPECT_EQ(node->IsValid(&valid), E_FAIL);
  ComPtr<IDispatch> ordinal;
  EXPECT_EQ(node->CreateNodeOrdinal(ordinal.Out()), E_FAIL);
  const auto errors = page.core.EventsOf(DAXEVENT_Error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0]->args[0], DAXERR_DOMMutated);
  EXPECT_EQ(errors[1]->args[0], DAXERR_DOMMutated);
}

TEST(NodeSelectorFaceTest, MembersForwardToTheSelector) {
  Page page("<p id=p lang=de data-n=x>a</p><ruby id=r>r<rt>t</rt></ruby>");
  auto* position = new CNodeSelector(page.At(u"p"));
  ASSERT_TRUE(position->SetAttributeLong(CDaxString(u"num"), 42));
  ComPtr<IDaxNodeSelector> face = As<IDaxNodeSelector>(ComPtr<IDispatch>::Adopt(position->GetDispatch()));
  ASSERT_TRUE(face);
  ComBstr value;
  ASSERT_EQ(face->GetAttributeString(ComBstr(u"missing"), value.Out()), S_OK);
  EXPECT_EQ(value.Get(), nullptr);
  ASSERT_EQ(face->GetAttributeString(ComBstr(u"data-n"), value.Out()), S_OK);
  EXPECT_EQ(value.View(), u"x");
  LONG number = 0;
  EXPECT_EQ(face->GetAttributeLong(ComBstr(u"missing"), &number), E_FAIL);
  ASSERT_EQ(face->GetAttributeLong(ComBstr(u"num"), &number), S_OK);
  EXPECT_EQ(number, 42);
  LONG language = 0;
  ASSERT_EQ(face->get_Language(&language), S_OK);
  EXPECT_EQ(language, 1031);
  ASSERT_EQ(face->put_StyleAttribute(ComBstr(u"color"), ComBstr(u"red")), S_OK);
  ComBstr color;
  ASSERT_EQ(face->get_StyleAttribute(ComBstr(u"color"), color.Out()), S_OK);
  EXPECT_EQ(color.View(), u"red");

  auto* ruby = new CNodeSelector(page.At(u"r"));
  ComPtr<IDaxNodeSelector> rubyFace = As<IDaxNodeSelector>(ComPtr<IDispatch>::Adopt(ruby->GetDispatch()));
  TAG_ENUM tag = DAX_INVALID;
  ASSERT_EQ(rubyFace->get_TagEnum(&tag), S_OK);
  EXPECT_EQ(static_cast<long>(tag), DAX_RUBY);
  auto* offsetRuby = new CNodeSelector(page.At(u"r"));
  offsetRuby->SetOffset(1);
  ComPtr<IDispatch> offsetFace = ComPtr<IDispatch>::Adopt(offsetRuby->GetDispatch());
  LONG equal = -1;
  ASSERT_EQ(rubyFace->IsEqual(offsetFace, &equal), S_OK);
  EXPECT_EQ(equal, 0);
  ASSERT_EQ(rubyFace->IsEqual(rubyFace, &equal), S_OK);
  EXPECT_EQ(equal, 1);
  EXPECT_EQ(rubyFace->put_Adaptee(static_cast<IUnknown*>(position)), E_FAIL);
}

// ---- Ordinals -----------------------------------------------------------------------------------------------

class NodeOrdinalTest : public ::testing::Test {
 protected:
  Page page{"<h1 id=h>Title</h1><p id=p>one <b id=b>two</b></p><pre id=pre>l1\nl2\nl3</pre>"
            "<pre id=pb><b>bold</b>\nafter\nend</pre><div id=d><span id=empty></span></div><p id=last>fin</p>"};
};

TEST_F(NodeOrdinalTest, CountsStepsFromTheAnchorElement) {
  EXPECT_EQ(CNodeOrdinal(page.At(u"p")).GetCount(), 0);
  EXPECT_EQ(CNodeOrdinal(page.Child(u"p")).GetCount(), 1);
  CZelTreeWalker third(page.Child(u"pre"));
  ASSERT_TRUE(third.MoveNext() && third.MoveNext());
  const CNodeOrdinal line3(third);
  EXPECT_EQ(line3.GetCount(), 3);  // two line breaks and the step into the PRE
  ComPtr<IHTMLElement> pre = page.Element(u"pre");
  LONG index = 0;
  pre->get_sourceIndex(&index);
  EXPECT_EQ(line3.GetIndex(), index);
  EXPECT_EQ(CNodeOrdinal(page.At(u"b", true)).GetCount(), 2);
}

TEST_F(NodeOrdinalTest, EveryPositionComesBackExactly) {
  CZelTreeWalker w(page.At(u"h"));
  w.MoveToDocumentStart();
  int positions = 0;
  do {
    const CNodeOrdinal ordinal(w);
    CNodeSelector back(page.dom->BodyPosition());
    ASSERT_TRUE(ordinal.ToSelector(back)) << Describe(w);
    EXPECT_TRUE(back.IsEqual(w)) << Describe(w) << " came back as " << Describe(back);
    EXPECT_TRUE(back.GetAncestors() == w.GetAncestors()) << Describe(w);
    ++positions;
  } while (w.MoveNext());
  EXPECT_GT(positions, 20);
  CNodeSelector unchanged(page.At(u"p"));
  EXPECT_FALSE(CNodeOrdinal(false).ToSelector(unchanged));
  EXPECT_FALSE(CNodeOrdinal(true).ToSelector(unchanged));
  EXPECT_TRUE(unchanged.IsEqual(page.At(u"p")));
}

TEST_F(NodeOrdinalTest, OrderAndFaces) {
  const CNodeOrdinal before(false), after(true), start(page.At(u"p")), text(page.Child(u"p"));
  EXPECT_EQ(start.Compare(text), -1);
  EXPECT_EQ(text.Compare(start), 1);
  EXPECT_EQ(start.Compare(CNodeOrdinal(page.At(u"p"))), 0);
  EXPECT_EQ(before.Compare(CNodeOrdinal(page.dom->BodyPosition())), -1);
  EXPECT_EQ(after.Compare(text), 1);

  auto* made = new CNodeOrdinal(page.Child(u"p"));
  ComPtr<IDaxNodeOrdinal> face = As<IDaxNodeOrdinal>(ComPtr<IDispatch>::Adopt(made->GetDispatch()));
  auto* first = new CNodeOrdinal(page.At(u"p"));
  ComPtr<IDaxNodeOrdinal> firstFace = As<IDaxNodeOrdinal>(ComPtr<IDispatch>::Adopt(first->GetDispatch()));
  LONG value = 0;
  ASSERT_EQ(face->get_index(2, &value), S_OK);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(face->get_index(3, &value), E_INVALIDARG);
  LONG order = 5;
  ASSERT_EQ(face->Compare(face, &order), S_OK);
  EXPECT_EQ(order, 0);
  ASSERT_EQ(face->Compare(firstFace, &order), S_OK);
  EXPECT_EQ(order, 1);
  ASSERT_EQ(firstFace->Compare(face, &order), S_OK);
  EXPECT_EQ(order, -1);
}

TEST_F(NodeOrdinalTest, PercentagesRunFromTheFirstToTheLastRenderablePosition) {
  EXPECT_NEAR(CNodeOrdinal(page.Child(u"h")).GetPercent(page.dom.get()), 1.0, 1e-3);
  EXPECT_DOUBLE_EQ(CNodeOrdinal(page.dom->BodyPosition()).GetPercent(page.dom.get()), 1.0);
  EXPECT_NEAR(CNodeOrdinal(page.Child(u"last")).GetPercent(page.dom.get()), 100.0, 1e-3);
  const double middle = CNodeOrdinal(page.Child(u"b")).GetPercent(page.dom.get());
  EXPECT_GT(middle, 1.0);
  EXPECT_LT(middle, 100.0);
  EXPECT_EQ(CNodeOrdinal(true).GetPercent(page.dom.get()), -1);
}

}  // namespace
