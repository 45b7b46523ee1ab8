// Tree jumper moves that the unit table on the navigation fixture does not reach: nested tables, ten items,
// blocks, the first link, and option moves inside a multiple SELECT; the document face.
#include <functional>

#include "PacketListing.h"
#include "dax/com/CoDaxDocument.h"
#include "dax/model/ZelTreeJumper.h"

namespace zelora::test::dax {
namespace {

std::string TextAt(const CNodeSelector& p) {
  if (p.GetTagEnum() != DAX_TEXT) return Describe(p);
  CNodeProxy proxy(p);
  return U8(proxy.GetText());
}

long CodeOf(const std::function<void()>& move) {
  try {
    move();
  } catch (const CDomException& e) {
    return e.GetCode();
  }
  return 0;
}

TEST(Jumper, PreviousTableStopsAtTheNestedTableWithTextOfItsOwn) {
  const char* withText =
      "<body><table id=outer><tr><td><table id=inner><tr><td>inner cell</td></tr></table></td></tr></table>"
      "<p id=after>after</p></body>";
  const char* outerText =
      "<body><table id=outer><tr><td>outer cell<table id=inner><tr><td></td></tr></table></td></tr></table>"
      "<p id=after>after</p></body>";
  for (const char* html : {withText, outerText}) {
    Page page(html);
    CZelTreeJumper jumper(page.Child(u"after"));
    jumper.JumpPrevTable();
    EXPECT_EQ(TextAt(jumper), html == withText ? "inner cell" : "outer cell");
  }
}

TEST(Jumper, TenItemsStopQuietlyAtTheLastAndBlocksNeedLinks) {
  Page page("<body><p id=a>one</p><p>two</p><p>three</p><p>four</p><p id=e>five</p></body>");
  CZelTreeJumper jumper(page.Child(u"a"));
  jumper.JumpNext10Items();
  EXPECT_EQ(TextAt(jumper), "five");
  EXPECT_EQ(CodeOf([&] { jumper.JumpNext10Items(); }), DAXERR_NAV_EndOfPage);
  EXPECT_EQ(TextAt(jumper), "five");
  Page text("<body><p id=p>a long run of text without any link in it at all</p></body>");
  CZelTreeJumper block(text.Child(u"p"));
  EXPECT_EQ(CodeOf([&] { block.JumpNextBlock(10); }), DAXERR_NAV_NoNext);
  EXPECT_TRUE(block.IsEqual(text.Child(u"p")));
}

// The next block is the long text itself, not the position just before it: from a list box, B lands on the text
// after its form, not on the end of the form ("end of form 1").
TEST(Jumper, NextBlockLandsOnItsLongText) {
  Page page(
      "<body><form><select id=s><option>a</option></select></form>This text after the form is long enough"
      "<p><a href=y>next</a></p></body>");
  CZelTreeJumper jumper(page.At(u"s"));
  jumper.JumpNextBlock(10);
  EXPECT_EQ(TextAt(jumper), "This text after the form is long enough");
}

TEST(Jumper, FirstLinkStaysOnALinkWithoutATabOrder) {
  Page page("<body><a id=a href=x>one</a> <a id=b href=y>two</a></body>");
  CZelTreeJumper jumper(page.At(u"b"));
  jumper.JumpFirstLink();
  EXPECT_TRUE(jumper.IsEqual(page.At(u"b")));
  CZelTreeJumper fromText(page.Child(u"b"));
  fromText.JumpFirstLink();
  EXPECT_EQ(TextAt(fromText), "one");
}

TEST(SelectOptions, NextAndPreviousSelectedOption) {
  Page page(
      "<body><select id=s multiple><option id=o1>1</option><option id=o2 selected>2</option><option id=o3>3"
      "</option><option id=o4 selected>4</option></select></body>");
  page.dom->SetPOR(page.At(u"o2"));
  page.dom->JumpSelectOption(DAXNAV_NEXT);
  EXPECT_TRUE(page.dom->GetPOR().IsEqual(page.At(u"o4")));
  page.dom->JumpSelectOption(DAXNAV_NEXT);
  EXPECT_TRUE(page.dom->GetPOR().IsEqual(page.At(u"s", true)));
  page.dom->SetPOR(page.At(u"o4"));
  page.dom->JumpSelectOption(DAXNAV_PREVIOUS);
  EXPECT_TRUE(page.dom->GetPOR().IsEqual(page.At(u"o2")));
  page.dom->SetPOR(page.At(u"s"));
  EXPECT_EQ(CodeOf([&] { page.dom->JumpSelectOption(DAXNAV_PREVIOUS); }), DAXERR_NAV_NoPrev);
  EXPECT_THROW(page.dom->JumpSelectOption(DAXNAV_FIRST), CDomException);
  page.dom->SetPOR(page.Child(u"o1"));
  page.dom->JumpSelectOption(DAXNAV_NEXT);
  EXPECT_TRUE(page.dom->GetPOR().IsEqual(page.At(u"o2")));
}

// Down through a list box that shows its options: the options, the end of the list, then the words after the list
// on its line (not the item after them), then the next paragraph; Right from there reads on.
TEST(SelectOptions, TheItemAfterAnOpenListsEndIsTheRestOfItsLine) {
  Page page("<body><p id=a>before</p><p><select id=s><option>one</option><option>two</option></select> after it</p>"
            "<p>closing</p></body>");
  CNodeProxy list(page.At(u"s"));
  list.EnableShowChildren(true);
  page.dom->SetPOR(page.At(u"s"));
  std::vector<std::string> heard;
  for (int i = 0; i < 4; ++i) {
    std::string text;
    for (const PacketRecord& r : Records(Adopt(page.dom->RenderJump(DAXNAV_NEXT, DAXUNIT_ITEM)))) text += r.text;
    heard.push_back(text);
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"one<55>", "two<56>", "<61>", " after it"}));
  EXPECT_EQ(CodeOf([&] { Adopt(page.dom->RenderJump(DAXNAV_NEXT, DAXUNIT_ITEM)); }), 0);
  EXPECT_EQ(Describe(page.dom->GetPOR()), "#text");
}

TEST(DocumentFace, ReachesTheModelOnce) {
  Page page("<body style=\"color: red\"><p>text</p></body>");
  auto face = As<IDaxDocument>(page.dom->GetDocumentObject());
  ASSERT_TRUE(face);
  ComPtr<IUnknown> adaptee;
  EXPECT_EQ(face->get_Adaptee(adaptee.Out()), S_OK);
  EXPECT_EQ(adaptee.Get(), static_cast<IUnknown*>(page.dom.get()));
  EXPECT_EQ(face->put_Adaptee(page.dom.get()), E_FAIL);
  ComPtr<IDispatch> html;
  EXPECT_EQ(face->get_HTMLDocument2(html.Out()), S_OK);
  EXPECT_TRUE(html.IsSameObject(page.doc.Get()));
  ComBstr color;
  EXPECT_EQ(face->get_BodyStyleAttribute(ComBstr(u"color"), color.Out()), S_OK);
  EXPECT_EQ(CDaxString(color.View()).ToUtf8(), "red");
  EXPECT_EQ(face->put_BodyStyleAttribute(ComBstr(u"color"), ComBstr(u"blue")), S_OK);
  face->get_BodyStyleAttribute(ComBstr(u"color"), color.Out());
  EXPECT_EQ(CDaxString(color.View()).ToUtf8(), "blue");
}

}  // namespace
}  // namespace zelora::test::dax
