// A button whose script changes the page, activated by the reader through the real browser control and
// component: the button is read again in its new state and what its script put in after it is the next item;
// once its script has taken the button itself out of the page, the next move says the page has changed, and
// the reading starts again from the top. A script that takes out all the lines the reader holds does not leave
// the reader stuck on them: after the page has changed, the next move reads on from where the reader came. Nor
// does a chosen option whose list's script fills the list anew.
#include <string>

#include "testsupport/RealPageTest.h"

namespace {

using zelora::com::ComPtr;
using zelora::test::RecordingOutput;

class ScriptChangesTest : public RealPageTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RealPageTest::SetUp());
    settings.SetInt(IntSetting::kReadingMode, 0);
    cursor.AddObserver(&lines);
    announcer.AddStatusOutput(&status);
  }
  // Moves to the page's button and activates it, as Enter does on its line.
  void ActivateButton() {
    ASSERT_EQ(reader->Jump(DAXNAV_FIRST, DAXUNIT_FORMCONTROL), 0);
    ComPtr<IDaxNode> button;
    if (IDispatch* at = cursor.GetPosition().GetNode()) {  // with a reference for the caller
      at->QueryInterface(IID_IDaxNode, button.OutVoid());
      at->Release();
    }
    ASSERT_TRUE(button);
    EXPECT_EQ(reader->EditFormField(button.Get(), /*withCtrl=*/false), 0);
  }
  // The text of the lines last set.
  std::string Read() const {
    for (auto it = lines.calls.rbegin(); it != lines.calls.rend(); ++it)
      if (it->rfind("set ", 0) == 0) return *it;
    return "";
  }
  // Takes the elements of these ids out of the page, as its script does.
  void TakeOut(std::initializer_list<const char16_t*> ids) {
    ComPtr<IDispatch> disp;
    ASSERT_EQ(control->get_Document(disp.Out()), S_OK);
    ComPtr<IHTMLDocument3> doc;
    ASSERT_EQ(disp->QueryInterface(IID_IHTMLDocument3, doc.OutVoid()), S_OK);
    for (const char16_t* id : ids) {
      ComPtr<IHTMLElement> element;
      ASSERT_EQ(doc->getElementById(zelora::com::ComBstr(id), element.Out()), S_OK);
      ComPtr<IHTMLDOMNode> node, parent, removed;
      ASSERT_EQ(element->QueryInterface(IID_IHTMLDOMNode, node.OutVoid()), S_OK);
      ASSERT_EQ(node->get_parentNode(parent.Out()), S_OK);
      ASSERT_EQ(parent->removeChild(node.Get(), removed.Out()), S_OK);
    }
  }
  RecordingOutput lines, status;
};

TEST_F(ScriptChangesTest, AButtonsScriptChangesThePage) {
  ASSERT_NO_FATAL_FAILURE(Load("html/browser/trial/clicked.html"));
  ASSERT_NO_FATAL_FAILURE(ActivateButton());
  EXPECT_NE(Read().find("Fill the page"), std::string::npos) << Read();
  EXPECT_EQ(reader->Jump(DAXNAV_NEXT, DAXUNIT_ITEM), 0);
  EXPECT_NE(Read().find("Filled in heading"), std::string::npos) << Read();

  ASSERT_NO_FATAL_FAILURE(Load("html/browser/trial/replaced.html"));
  ASSERT_NO_FATAL_FAILURE(ActivateButton());
  status.calls.clear();
  EXPECT_EQ(reader->Jump(DAXNAV_NEXT, DAXUNIT_ITEM), DAXERR_DOMMutated);
  ASSERT_FALSE(status.calls.empty());
  EXPECT_NE(status.calls.back().find("The page has changed."), std::string::npos) << status.calls.back();
  EXPECT_EQ(reader->Jump(DAXNAV_FIRST, DAXUNIT_ITEM), 0);
  EXPECT_EQ(reader->Jump(DAXNAV_NEXT, DAXUNIT_ITEM), 0);
  EXPECT_NE(Read().find("The button made way for this text."), std::string::npos) << Read();
}

TEST_F(ScriptChangesTest, TheLinesReadAreAllTakenOut) {
  struct Case {
    const char* read;  // the last line read before the change
    std::initializer_list<const char16_t*> gone;
    const char* next;  // what the move after the change reads
  };
  const Case cases[] = {
      {"First words in the box.", {u"box"}, "Words after the box."},
      // Both lines of the box were read: the reading goes on from before the box all the same.
      {"Last words in the box.", {u"box"}, "Words after the box."},
      // The place the reader came from is gone too: the reading goes on from the top.
      {"First words in the box.", {u"box", u"before"}, "Words after the box."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read);
    ASSERT_NO_FATAL_FAILURE(Load("html/browser/trial/takenout.html"));
    ASSERT_EQ(reader->Jump(DAXNAV_FIRST, DAXUNIT_ITEM), 0);
    for (int moves = 0; Read().find(c.read) == std::string::npos && moves < 3; ++moves)
      ASSERT_EQ(reader->Jump(DAXNAV_NEXT, DAXUNIT_ITEM), 0);
    ASSERT_NE(Read().find(c.read), std::string::npos) << Read();
    ASSERT_NO_FATAL_FAILURE(TakeOut(c.gone));
    // The moves on meet the change (once the lines left in the reader are read), and say so.
    int moves = 0;
    while (reader->Jump(DAXNAV_NEXT, DAXUNIT_ITEM) != DAXERR_DOMMutated && ++moves < 3) {
    }
    ASSERT_LT(moves, 3);
    ASSERT_FALSE(status.calls.empty());
    EXPECT_NE(status.calls.back().find("The page has changed."), std::string::npos) << status.calls.back();
    EXPECT_EQ(reader->Jump(DAXNAV_NEXT, DAXUNIT_ITEM), 0);
    EXPECT_NE(Read().find(c.next), std::string::npos) << Read();
  }
}

TEST_F(ScriptChangesTest, AChosenOptionsScriptFillsItsListAnew) {
  ASSERT_NO_FATAL_FAILURE(Load("html/browser/trial/changing.html"));
  auto current = [this] {
    ComPtr<IDaxNode> node;
    if (IDispatch* at = cursor.GetPosition().GetNode()) {  // with a reference for the caller
      at->QueryInterface(IID_IDaxNode, node.OutVoid());
      at->Release();
    }
    return node;
  };
  // The list opened, its next option chosen: the list's onchange takes out the options, the reader's among them.
  ASSERT_EQ(reader->Jump(DAXNAV_FIRST, DAXUNIT_FORMCONTROL), 0);
  EXPECT_EQ(reader->EditFormField(current().Get(), /*withCtrl=*/false), 0);
  ASSERT_EQ(reader->Jump(DAXNAV_NEXT, DAXUNIT_ITEM), 0);
  ASSERT_NE(Read().find("banana"), std::string::npos) << Read();
  EXPECT_EQ(reader->EditFormField(current().Get(), /*withCtrl=*/false), DAXERR_DOMMutated);
  ASSERT_FALSE(status.calls.empty());
  EXPECT_NE(status.calls.back().find("The page has changed."), std::string::npos) << status.calls.back();
  // The moves on read the page again, the list's new options among it, instead of saying the change at each key.
  std::string read;
  for (int moves = 0; moves < 4; ++moves) {
    EXPECT_EQ(reader->Jump(DAXNAV_NEXT, DAXUNIT_ITEM), 0);
    read += Read();
  }
  EXPECT_NE(read.find("pear"), std::string::npos) << read;
}

}  // namespace
