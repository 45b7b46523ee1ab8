// Captions of form controls where the installed browser control names its controls itself (version 6 and later,
// as the browser's set-up records ours): the accessible name comes after the LABEL search and before the title
// and the guesses. The version is read once per process, so this program records it before any caption is asked.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "dax/model/nodes/NodeINPUT.h"
#include "html/browser.h"

using namespace zelora::test::dax;

namespace {

TEST(AccessibleCaptionTest, TheControlsNameComesAfterItsLabelsAndBeforeTheGuesses) {
  ASSERT_TRUE(zelora::html::RegisterBrowserControl());
  ASSERT_EQ(CNodeINPUT::BrowserMajorVersion(), 6);
  ComPtr<IWebBrowser2> control;
  ASSERT_EQ(zelora::html::CreateWebBrowser(nullptr, control.Out()), S_OK);
  const std::string path = zelora::test::Fixture("html/browser/names.html");
  ComVariant url(u"file://" + std::u16string(path.begin(), path.end()));
  ASSERT_EQ(control->Navigate2(&url, nullptr, nullptr, nullptr, nullptr), S_OK);
  ASSERT_TRUE(zelora::html::WaitForBrowser(control, 30000));
  ComPtr<IDispatch> document;
  ASSERT_EQ(control->get_Document(document.Out()), S_OK);
  CFakeCollector core;
  CDaxSettings settings;
  CFrameRecord record;
  record.document = As<IHTMLDocument2>(document.Get());
  CZelDom dom(record, 0, &core, &settings);
  struct Case {
    const char16_t* id;
    const char* caption;
  } cases[] = {
      {u"aria", "Full name"},           // below version 6: none
      {u"by", "Given family name"},
      {u"gone", "Hint"},
      {u"town", "Town; or city"},       // an INPUT's LABELs first
      {u"inside", "Comment here"},      // a TEXTAREA's through its name
      {u"size", "Size; please"},
      {u"mail", "E-mail: "},            // no name: the guess
      {u"agree", "Agree"},              // below version 6: " I agree"
  };
  ComPtr<IHTMLDocument3> elements = As<IHTMLDocument3>(document.Get());
  for (const Case& c : cases) {
    ComPtr<IHTMLElement> element;
    ASSERT_EQ(elements->getElementById(ComBstr(c.id), element.Out()), S_OK);
    ASSERT_TRUE(element) << U8(CDaxString(c.id));
    const CNodeSelector position(&dom, As<IHTMLDOMNode>(element.Get()));
    EXPECT_EQ(U8(CNodeINPUT::ControlCaption(position, /*first=*/true)), c.caption) << U8(CDaxString(c.id));
  }
}

}  // namespace
