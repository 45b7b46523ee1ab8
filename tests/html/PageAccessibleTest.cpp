// The accessible objects of the shown documents: a pane per document (role pane, the title as name, the address
// as value, in the page window) with the document as its one child, reached from the page's objects through
// IServiceProvider and from the page window by the pane's object id; the pane of a page that goes is destroyed
// while it is still shown, the pane of the next one created once it is the control's document. A form control
// has an object of its own, named as a browser names it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/BrowserTestSupport.h"
#include "msaa/accessible.h"
#include "testsupport/Support.h"

namespace zelora::test::html {
namespace {

std::u16string CoreUrl(const std::string& name) {
  const std::string path = Fixture("dax/core/" + name);
  return u"file://" + std::u16string(path.begin(), path.end());
}

ComPtr<IAccessible> DocumentObjectOf(IUnknown* pageObject) {
  ComPtr<IServiceProvider> services;
  ComPtr<IAccessible> object;
  if (pageObject && SUCCEEDED(pageObject->QueryInterface(IID_IServiceProvider, services.OutVoid())))
    services->QueryService(IID_IAccessible, IID_IAccessible, object.OutVoid());
  return object;
}

ComPtr<IAccessible> ParentOf(IAccessible* object) {
  ComPtr<IDispatch> parent;
  ComPtr<IAccessible> up;
  if (object && SUCCEEDED(object->get_accParent(parent.Out())) && parent)
    parent->QueryInterface(IID_IAccessible, up.OutVoid());
  return up;
}

LONG RoleOf(IAccessible* object) {
  ComVariant role;
  if (!object || FAILED(object->get_accRole(ComVariant(static_cast<LONG>(CHILDID_SELF)), role.Out()))) return -1;
  return role.vt == VT_I4 ? role.lVal : -1;
}

std::u16string Text(IAccessible* object, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) {
  ComBstr text;
  if (!object || FAILED((object->*get)(ComVariant(static_cast<LONG>(CHILDID_SELF)), text.Out()))) return u"(failed)";
  return std::u16string(text.View());
}

struct PaneEvent {
  DWORD event;
  LONG id;
};
std::vector<PaneEvent> gPaneEvents;
HWND gPageWindow = nullptr;

void CALLBACK RecordPaneEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG idObject, LONG, DWORD, DWORD) {
  if (hwnd == gPageWindow && idObject > 0 && (event == EVENT_OBJECT_CREATE || event == EVENT_OBJECT_DESTROY))
    gPaneEvents.push_back({event, idObject});
}

TEST(PageAccessibleTest, EachShownDocumentHasAPaneInThePageWindow) {
  ComPtr<IWebBrowser2> browser = NewBrowser();
  gPageWindow = zelora::html::GetPageWindow(browser);
  ASSERT_TRUE(gPageWindow);
  ASSERT_TRUE(Go(browser, CoreUrl("two.html")));

  // The page's document and its elements lead to the document object, whose parent is the pane.
  ComPtr<IHTMLDocument2> doc = Doc(browser);
  ComPtr<IHTMLElement> body;
  ASSERT_EQ(doc->get_body(body.Out()), S_OK);
  ComPtr<IAccessible> object = DocumentObjectOf(doc.Get());
  ASSERT_TRUE(object);
  EXPECT_EQ(RoleOf(object.Get()), ROLE_SYSTEM_DOCUMENT);
  EXPECT_EQ(RoleOf(DocumentObjectOf(body.Get()).Get()), ROLE_SYSTEM_DOCUMENT);
  ComPtr<IAccessible> pane = ParentOf(object.Get());
  EXPECT_EQ(RoleOf(pane.Get()), ROLE_SYSTEM_PANE);
  EXPECT_EQ(Text(pane.Get(), &IAccessible::get_accName), u"Two");
  EXPECT_EQ(Text(pane.Get(), &IAccessible::get_accValue), CoreUrl("two.html"));
  long children = 0;
  EXPECT_EQ(pane->get_accChildCount(&children), S_OK);
  EXPECT_EQ(children, 1);
  HWND window = nullptr;
  EXPECT_EQ(WindowFromAccessibleObject(pane.Get(), &window), S_OK);
  EXPECT_EQ(window, gPageWindow);
  EXPECT_EQ(RoleOf(ParentOf(pane.Get()).Get()), ROLE_SYSTEM_WINDOW);  // the top page's pane: the window's
  // The pane gives the BODY.
  ComPtr<IServiceProvider> paneServices;
  ComPtr<IHTMLElement> paneBody;
  ASSERT_EQ(pane->QueryInterface(IID_IServiceProvider, paneServices.OutVoid()), S_OK);
  ASSERT_EQ(paneServices->QueryService(IID_IHTMLElement, IID_IHTMLElement, paneBody.OutVoid()), S_OK);
  EXPECT_TRUE(paneBody.IsSameObject(body.Get()));

  // An inline frame's pane hangs under the document object of the page that holds it.
  ComPtr<IWebBrowser2> frame = FrameOf(doc.Get(), u"inner");
  ASSERT_TRUE(frame);
  ComPtr<IAccessible> inner = DocumentObjectOf(Doc(frame).Get());
  ComPtr<IAccessible> innerPane = ParentOf(inner.Get());
  EXPECT_EQ(Text(innerPane.Get(), &IAccessible::get_accName), u"Inner");
  EXPECT_EQ(RoleOf(ParentOf(innerPane.Get()).Get()), ROLE_SYSTEM_DOCUMENT);
  EXPECT_EQ(RoleOf(ParentOf(ParentOf(innerPane.Get()).Get()).Get()), ROLE_SYSTEM_PANE);

  // The next page: the panes that go are destroyed (inner first) while still shown, then the new one is made
  // and the page window gives it by its id.
  HWINEVENTHOOK hook =
      SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_DESTROY, nullptr, RecordPaneEvent, 0, 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_TRUE(hook);
  gPaneEvents.clear();
  ASSERT_TRUE(Go(browser, CoreUrl("one.html")));
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  ASSERT_EQ(gPaneEvents.size(), 3u);
  EXPECT_EQ(gPaneEvents[0].event, static_cast<DWORD>(EVENT_OBJECT_DESTROY));
  EXPECT_EQ(gPaneEvents[1].event, static_cast<DWORD>(EVENT_OBJECT_DESTROY));
  EXPECT_EQ(gPaneEvents[2].event, static_cast<DWORD>(EVENT_OBJECT_CREATE));
  EXPECT_EQ(RoleOf(pane.Get()), -1);  // the old pane stands for nothing now
  ComPtr<IAccessible> made;
  ASSERT_EQ(AccessibleObjectFromWindow(gPageWindow, static_cast<DWORD>(gPaneEvents[2].id), IID_IAccessible,
                                       made.OutVoid()),
            S_OK);
  EXPECT_EQ(Text(made.Get(), &IAccessible::get_accName), u"One");
  ComPtr<IAccessible> gone;
  EXPECT_NE(AccessibleObjectFromWindow(gPageWindow, static_cast<DWORD>(gPaneEvents[0].id), IID_IAccessible,
                                       gone.OutVoid()),
            S_OK);
  UnhookWinEvent(hook);
}

// The objects of the form controls: their roles, and their names from "aria-labelledby", "aria-label", their LABELs
// and their title, in that order; a hidden input leads to the document object, like any other element.
TEST(PageAccessibleTest, FormControlsAreNamedAsABrowserNamesThem) {
  ComPtr<IWebBrowser2> browser = NewBrowser();
  ASSERT_TRUE(Go(browser, FileUrl("names.html")));
  ComPtr<IHTMLDocument2> doc = Doc(browser);
  struct Case {
    const char16_t* id;
    LONG role;
    const char16_t* name;
  } cases[] = {
      {u"aria", ROLE_SYSTEM_TEXT, u"Full name"},            // white space collapsed and trimmed
      {u"by", ROLE_SYSTEM_TEXT, u"Given family name"},      // each named element's own name, else its text
      {u"gone", ROLE_SYSTEM_TEXT, u"Hint"},                 // names no element: the title
      {u"town", ROLE_SYSTEM_TEXT, u"Other"},                // aria-label before the LABELs
      {u"inside", ROLE_SYSTEM_TEXT, u"Comment here"},       // the LABEL it stands in, without its own text
      {u"size", ROLE_SYSTEM_COMBOBOX, u"Size please"},      // ... nor its options
      {u"colour", ROLE_SYSTEM_LIST, u"Colour"},
      {u"mail", ROLE_SYSTEM_TEXT, u""},                     // no name: the text before it is not one
      {u"agree", ROLE_SYSTEM_CHECKBUTTON, u"Agree"},
      {u"send", ROLE_SYSTEM_PUSHBUTTON, u"Send it"},
      {u"hidden", ROLE_SYSTEM_DOCUMENT, u"(failed)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.id));
    ComPtr<IAccessible> object = DocumentObjectOf(ById(doc.Get(), c.id).Get());
    ASSERT_TRUE(object);
    EXPECT_EQ(RoleOf(object.Get()), c.role);
    if (c.role == ROLE_SYSTEM_DOCUMENT) continue;
    EXPECT_EQ(Text(object.Get(), &IAccessible::get_accName), c.name);
    EXPECT_EQ(RoleOf(ParentOf(object.Get()).Get()), ROLE_SYSTEM_DOCUMENT);
    HWND window = nullptr;
    EXPECT_EQ(WindowFromAccessibleObject(object.Get(), &window), S_OK);
    EXPECT_EQ(window, zelora::html::GetPageWindow(browser));
  }
  // A name follows the page; the object of a page that went fails.
  ComPtr<IAccessible> town = DocumentObjectOf(ById(doc.Get(), u"town").Get());
  ASSERT_EQ(ById(doc.Get(), u"town")->setAttribute(ComBstr(u"aria-label"), ComVariant(u"Village"), 0), S_OK);
  EXPECT_EQ(Text(town.Get(), &IAccessible::get_accName), u"Village");
  ASSERT_TRUE(Go(browser, CoreUrl("one.html")));
  EXPECT_EQ(RoleOf(town.Get()), -1);
}

}  // namespace
}  // namespace zelora::test::html
