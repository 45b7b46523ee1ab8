// Keys and clicks of the page through the real browser control and component: what the user types into the
// page window reaches the text view with its own key data; what a page's script raises reaches nothing; a click
// after a drag over text collects the selection into the text view.
#include <string>

#include "testsupport/RealPageTest.h"
#include "html/events.h"
#include "win/controls.h"
#include "win/keys.h"

namespace {

using zelora::com::ComPtr;
using zelora::com::ComVariant;
using zelora::test::Calls;

class PageKeysTest : public RealPageTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RealPageTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(Load("reader/keys.html"));
    page = zelora::html::GetPageWindow(control.Get());
    ASSERT_TRUE(page);
    textView.calls.clear();
  }
  HWND page = nullptr;

  // Runs the component's queued work as the graphics view's run timer would.
  void RunAll() {
    for (int i = 0; i < 200 && !view.calls.empty(); ++i) {
      view.calls.clear();
      reader->Run();
    }
  }
  // A point inside an element of the page, in the page window's client coordinates.
  LPARAM PointIn(const char16_t* id) {
    ComPtr<IDispatch> disp;
    control->get_Document(disp.Out());
    ComPtr<IHTMLDocument3> doc;
    disp->QueryInterface(IID_IHTMLDocument3, doc.OutVoid());
    ComPtr<IHTMLElement> element;
    BSTR name = SysAllocString(id);
    doc->getElementById(name, element.Out());
    SysFreeString(name);
    ComPtr<IHTMLElement2> element2;
    element->QueryInterface(IID_IHTMLElement2, element2.OutVoid());
    ComPtr<IHTMLRect> box;
    element2->getBoundingClientRect(box.Out());
    LONG x = 0, y = 0;
    box->get_left(&x);
    box->get_top(&y);
    return MAKELPARAM(x + 2, y + 2);
  }
};

std::string Key(UINT message, WPARAM key, LPARAM data) {
  return "key " + std::to_string(message) + " " + std::to_string(key) + " " + std::to_string(data);
}

TEST_F(PageKeysTest, TypedKeysReachTheTextViewWithTheirOwnKeyData) {
  const LPARAM keypadDown = 0x00500001, mainDown = 0x01500001, mainUp = static_cast<LPARAM>(0xC1500001u);
  SendMessageW(page, WM_KEYDOWN, VK_DOWN, keypadDown);
  SendMessageW(page, WM_KEYDOWN, VK_DOWN, mainDown);
  SendMessageW(page, WM_KEYUP, VK_DOWN, mainUp);
  EXPECT_EQ(textView.calls, (Calls{Key(WM_KEYDOWN, VK_DOWN, keypadDown), Key(WM_KEYDOWN, VK_DOWN, mainDown),
                                   Key(WM_KEYUP, VK_DOWN, mainUp)}));
}

TEST_F(PageKeysTest, KeysAPagesScriptRaisesPostNothing) {
  ComPtr<IDispatch> disp;
  ASSERT_EQ(control->get_Document(disp.Out()), S_OK);
  ComPtr<IHTMLDocument2> doc;
  ASSERT_EQ(disp->QueryInterface(IID_IHTMLDocument2, doc.OutVoid()), S_OK);
  ComPtr<IHTMLDocument4> doc4;
  ASSERT_EQ(disp->QueryInterface(IID_IHTMLDocument4, doc4.OutVoid()), S_OK);
  ComPtr<IHTMLElement> body;
  ASSERT_EQ(doc->get_body(body.Out()), S_OK);
  ComPtr<IHTMLElement3> target;
  ASSERT_EQ(body->QueryInterface(IID_IHTMLElement3, target.OutVoid()), S_OK);
  for (LONG key : {VK_MULTIPLY, VK_ADD, VK_SUBTRACT}) {
    ComPtr<IHTMLEventObj> made;
    ASSERT_EQ(doc4->createEventObject(nullptr, made.Out()), S_OK);
    made->put_keyCode(key);
    ComVariant from(static_cast<IDispatch*>(made.Get()));
    VARIANT_BOOL cancelled = VARIANT_TRUE;
    BSTR name = SysAllocString(u"onkeydown");
    EXPECT_EQ(target->fireEvent(name, &from, &cancelled), S_OK);
    SysFreeString(name);
    EXPECT_EQ(cancelled, VARIANT_FALSE) << key;  // the reader leaves the key to the page
  }
  EXPECT_TRUE(textView.calls.empty());
  EXPECT_TRUE(frame.calls.empty());
}

TEST_F(PageKeysTest, AClickAfterADragCollectsTheSelectionIntoTheTextView) {
  settings.SetBool(BoolSetting::kSpeakMouseSelection, 1);  // speak the selection
  const LPARAM from = PointIn(u"para");
  const LPARAM to = MAKELPARAM(LOWORD(from) + 60, HIWORD(from));
  SendMessageW(page, WM_LBUTTONDOWN, 1, from);
  SendMessageW(page, WM_MOUSEMOVE, 1, to);
  SendMessageW(page, WM_LBUTTONUP, 0, to);
  RunAll();
  ASSERT_FALSE(textView.calls.empty());
  EXPECT_EQ(textView.calls.front(), "clear");
  EXPECT_EQ(textView.calls.back(), "select all");
  EXPECT_EQ(frame.calls, (Calls{"post 273 933 0"}));
}

// A page's script that moves and sizes its window reaches the browser's handler, through the control's report
// and the component's MoveWindow: the frame goes where the script placed it, each time.
TEST_F(RealPageTest, APageScriptMovingItsWindowMovesTheFrame) {
  ASSERT_NO_FATAL_FAILURE(Load("reader/moves.html"));
  std::vector<std::string> moves;
  for (const std::string& call : frame.calls)
    if (call.rfind("move ", 0) == 0) moves.push_back(call);
  EXPECT_EQ(moves, (std::vector<std::string>{"move 120 80", "move 130 85"}));  // the size changes no place
}

}  // namespace
