// The element collection walker over a real page DOM.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dax/model/DaxCollection.h"
#include "dax/model/DomException.h"
#include "html/page.h"

using namespace zelora::com;

namespace {

class DaxCollectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ComPtr<IHTMLDocument2> doc;
    ASSERT_EQ(zelora::html::CreateDocumentFromText(
                  u"<html><body><p id=a>one</p><div><p id=b>two</p></div><form><p id=c>three</p></form></body></html>",
                  u"http://example.test/", doc.Out()),
              S_OK);
    ASSERT_EQ(doc.As(&document_), S_OK);
  }

  // The ids of the elements a walk visits.
  std::vector<std::u16string> Walk(CDaxCollection& c) {
    std::vector<std::u16string> ids;
    do {
      ComPtr<IHTMLDOMNode> node = ComPtr<IHTMLDOMNode>::Adopt(c.GetItemNode());
      if (!node) break;
      ComPtr<IHTMLElement> element;
      EXPECT_EQ(node.As(&element), S_OK);
      ComBstr id;
      element->get_id(id.Out());
      ids.emplace_back(id.View());
    } while (c.MoveNext());
    return ids;
  }

  ComPtr<IHTMLDocument3> document_;
};

TEST_F(DaxCollectionTest, WalksTheElementsOfATagInDocumentOrder) {
  CDaxCollection c(document_, CDaxString(u"p"));
  EXPECT_EQ(c.GetLength(), 3);
  EXPECT_EQ(Walk(c), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  EXPECT_EQ(c.GetItem(), nullptr);  // past the end
  EXPECT_FALSE(c.MoveNext());
}

TEST_F(DaxCollectionTest, AbsentTagOpensEmpty) {
  CDaxCollection c;
  EXPECT_EQ(c.GetItem(), nullptr);  // nothing open
  ASSERT_TRUE(c.Open(document_, CDaxString(u"TABLE")));
  EXPECT_EQ(c.GetLength(), 0);
  EXPECT_EQ(c.GetItemNode(), nullptr);
  EXPECT_FALSE(c.MoveNext());
  // Reopening closes the first collection and starts at the first element again.
  ASSERT_TRUE(c.Open(document_, CDaxString(u"FORM")));
  EXPECT_EQ(c.GetLength(), 1);
  ComPtr<IHTMLDOMNode> form = ComPtr<IHTMLDOMNode>::Adopt(c.GetItemNode());
  ASSERT_TRUE(form);
  ComBstr name;
  form->get_nodeName(name.Out());
  EXPECT_EQ(name.View(), u"FORM");
  c.Close();
  EXPECT_EQ(c.GetLength(), 0);
  EXPECT_EQ(c.GetItem(), nullptr);
}

TEST_F(DaxCollectionTest, WithoutADocumentOpenFailsAndTheConstructorThrows) {
  CDaxCollection c;
  EXPECT_FALSE(c.Open(nullptr, CDaxString(u"P")));
  EXPECT_THROW(CDaxCollection(nullptr, CDaxString(u"P")), CDomException);
}

}  // namespace
