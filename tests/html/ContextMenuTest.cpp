// The commands of the control's context menus, carried out by its page window (WM_COMMAND) for the active
// element: the page's, the image's, the form control's (execCommand "Cut", "Copy", "Paste") and the link's.
#include <algorithm>
#include <fstream>

#include "testsupport/BrowserTestSupport.h"
#include "win/clipboard.h"
#include "win/memory.h"
#include "win/station.h"
#include "win/text.h"

using namespace zelora::test::html;

namespace {

void SetClipboard(std::u16string_view text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
  auto* p = static_cast<char16_t*>(GlobalLock(block));
  std::copy(text.begin(), text.end(), p);
  p[text.size()] = 0;
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

std::u16string Clipboard() {
  std::u16string text;
  if (!OpenClipboard(nullptr)) return u"<not opened>";
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    text = static_cast<const char16_t*>(GlobalLock(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return text;
}

void Command(IWebBrowser2* b, UINT id) {
  SendMessageW(zelora::html::GetPageWindow(b), WM_COMMAND, static_cast<WPARAM>(id), 0);
}

void Activate(IHTMLElement* e) {
  ASSERT_TRUE(e);
  ASSERT_EQ(As<IHTMLElement3>(e)->setActive(), S_OK);
}

std::u16string ValueOf(IHTMLElement* e) {
  if (auto in = As<IHTMLInputElement>(e)) return Get(in.Get(), &IHTMLInputElement::get_value);
  if (auto area = As<IHTMLTextAreaElement>(e)) return Get(area.Get(), &IHTMLTextAreaElement::get_value);
  return u"<no value>";
}

void SetValue(IHTMLElement* e, std::u16string_view value) {
  ComBstr v(value);
  if (auto in = As<IHTMLInputElement>(e)) in->put_value(v.Get());
  if (auto area = As<IHTMLTextAreaElement>(e)) area->put_value(v.Get());
}

// Selects [start, end) of a control's value; a negative start leaves the control without a selection.
void SelectIn(IHTMLDocument2* doc, IHTMLElement* e, int start, int end) {
  ComPtr<IHTMLSelectionObject> selection;
  doc->get_selection(selection.Out());
  selection->empty();
  if (start < 0) return;
  ComPtr<IHTMLTxtRange> range;
  if (auto in = As<IHTMLInputElement>(e)) in->createTextRange(range.Out());
  if (auto area = As<IHTMLTextAreaElement>(e)) area->createTextRange(range.Out());
  ASSERT_TRUE(range);
  ComBstr unit(u"character");
  LONG moved = 0;
  range->collapse(VARIANT_TRUE);
  range->moveEnd(unit.Get(), end, &moved);
  range->moveStart(unit.Get(), start, &moved);
  range->select();
}

class ContextMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = zelora::test::TempDir("menu");
    std::ofstream(folder_ + "/second.html") << "<html><head><title>Second</title></head><body>2</body></html>";
    std::ofstream(folder_ + "/menu.html")
        << "<html><head><title>Menu</title></head><body>"
           "<p id=para>Some text.</p>"
           "<img id=pic src=none.png alt='A red house'><img id=bare src=none.png>"
           "<a id=link href='second.html'><b id=inlink>Second</b></a>"
           "<a id=script href='javascript:document.title=\"Ran\"'>Script</a>"
           "<input id=field maxlength=14><input id=pass type=password><input id=locked readonly>"
           "<input id=off disabled><textarea id=area></textarea><input id=box type=checkbox>"
           "</body></html>";
  }
  std::u16string Page(const char* name) const { return zelora::win::Utf8ToWide("file://" + folder_ + "/" + name); }

  std::string folder_;
};

TEST_F(ContextMenuTest, CutCopyAndPasteOnTheActiveControl) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  ASSERT_TRUE(Go(b.Get(), Page("menu.html")));
  ComPtr<IHTMLDocument2> doc = Doc(b.Get());
  struct Case {
    const char16_t* id;
    const char16_t* value;      // the control's value before
    int start, end;             // its selection (start < 0: none, the caret at the end)
    UINT command;               // 2021 cut, 2022 copy, 2023 paste
    const char16_t* clipboard;  // before
    const char16_t* after;      // the value after
    const char16_t* clipAfter;  // the clipboard after
  } cases[] = {
      {u"field", u"hello world", 0, 5, 2022, u"x", u"hello world", u"hello"},
      {u"field", u"hello world", 5, 11, 2021, u"x", u"hello", u" world"},
      {u"field", u"hello world", 5, 5, 2023, u"ABC\r\nDEF", u"helloABC world", u"ABC\r\nDEF"},  // first line
      {u"field", u"hello world", 0, 5, 2023, u"bye", u"bye world", u"bye"},                      // replaces
      {u"field", u"hello world", -1, 0, 2023, u"0123456789", u"hello world012", u"0123456789"},  // maxlength 14
      {u"field", u"hello world", 0, 0, 2021, u"x", u"hello world", u"x"},                        // nothing selected
      {u"pass", u"secret", 0, 6, 2022, u"x", u"secret", u"x"},  // a password is not given away
      {u"pass", u"secret", 0, 6, 2021, u"x", u"secret", u"x"},
      {u"pass", u"secret", -1, 0, 2023, u"99", u"secret99", u"99"},
      {u"locked", u"fixed", 0, 5, 2022, u"x", u"fixed", u"fixed"},  // read-only: copied, never changed
      {u"locked", u"fixed", 0, 5, 2021, u"x", u"fixed", u"x"},
      {u"locked", u"fixed", 0, 5, 2023, u"y", u"fixed", u"y"},
      {u"off", u"gone", 0, 4, 2022, u"x", u"gone", u"x"},  // disabled
      {u"area", u"lines", -1, 0, 2023, u"a\nb", u"linesa\r\nb", u"a\nb"},  // a text area takes every line
      {u"area", u"lines", 1, 3, 2021, u"x", u"les", u"in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.id) + " " + std::to_string(c.command) + " " + Narrow(c.value));
    ComPtr<IHTMLElement> e = ElementIn(b.Get(), c.id);
    SetValue(e.Get(), c.value);
    Activate(e.Get());
    SelectIn(doc.Get(), e.Get(), c.start, c.end);
    SetClipboard(c.clipboard);
    Command(b.Get(), c.command);
    EXPECT_EQ(ValueOf(e.Get()), c.after);
    EXPECT_EQ(Clipboard(), c.clipAfter);
  }

  // The caret follows pasted text; the field is then full.
  ComPtr<IHTMLElement> field = ElementIn(b.Get(), u"field");
  SetValue(field.Get(), u"ab");
  Activate(field.Get());
  SelectIn(doc.Get(), field.Get(), 1, 1);
  SetClipboard(u"XY");
  VARIANT none;
  VariantInit(&none);
  VARIANT_BOOL done = VARIANT_FALSE;
  ComBstr paste(u"paste");
  ASSERT_EQ(doc->execCommand(paste.Get(), VARIANT_FALSE, none, &done), S_OK);
  EXPECT_EQ(done, VARIANT_TRUE);
  ASSERT_EQ(doc->execCommand(paste.Get(), VARIANT_FALSE, none, &done), S_OK);
  EXPECT_EQ(ValueOf(field.Get()), u"aXYXYb");
  SetValue(field.Get(), u"0123456789abcd");
  ASSERT_EQ(doc->execCommand(paste.Get(), VARIANT_FALSE, none, &done), S_OK);
  EXPECT_EQ(done, VARIANT_FALSE);
  EXPECT_EQ(ValueOf(field.Get()), u"0123456789abcd");

  // Other elements: nothing is cut, copied or pasted.
  Activate(ElementIn(b.Get(), u"box").Get());
  SetClipboard(u"kept");
  for (UINT command : {2021u, 2022u, 2023u}) Command(b.Get(), command);
  EXPECT_EQ(Clipboard(), u"kept");
  EXPECT_EQ(Title(b.Get()), u"Menu");
}

TEST_F(ContextMenuTest, PageImageAndLinkCommands) {
  ComPtr<IWebBrowser2> b = NewBrowser(), other = NewBrowser();
  ASSERT_TRUE(Go(b.Get(), Page("menu.html")));

  // The image's text, and the link's address (absolute), to the clipboard; other elements leave it.
  struct Copy {
    const char16_t* id;
    UINT command;
    std::u16string expected;
  } copies[] = {
      {u"pic", 2011, u"A red house"}, {u"bare", 2011, u"kept"},  {u"para", 2011, u"kept"},
      {u"link", 2053, Page("second.html")}, {u"inlink", 2053, Page("second.html")}, {u"pic", 2053, u"kept"},
  };
  for (const Copy& c : copies) {
    SCOPED_TRACE(Narrow(c.id) + " " + std::to_string(c.command));
    Activate(ElementIn(b.Get(), c.id).Get());
    SetClipboard(u"kept");
    Command(b.Get(), c.command);
    EXPECT_EQ(Clipboard(), c.expected);
  }

  // Open in a new window: asked as a target "_blank" link asks; the host's answer decides.
  EventLog log(b.Get());
  bool refuse = true;
  log.cancel = [&](const Fired& f) { return refuse && f.id == DISPID_NEWWINDOW2; };
  log.newWindow = [&](const Fired&) -> IDispatch* {
    other->AddRef();
    return other.Get();
  };
  Activate(ElementIn(b.Get(), u"para").Get());
  Command(b.Get(), 2052);
  EXPECT_EQ(log.Count(DISPID_NEWWINDOW2), 0);  // no link
  Activate(ElementIn(b.Get(), u"script").Get());
  Command(b.Get(), 2052);
  EXPECT_EQ(log.Ids(), std::vector<DISPID>{DISPID_NEWWINDOW2});
  EXPECT_EQ(Title(b.Get()), u"Menu");  // the script ran nowhere
  log.Clear();
  Activate(ElementIn(b.Get(), u"link").Get());
  Command(b.Get(), 2052);
  EXPECT_EQ(log.Ids(), std::vector<DISPID>{DISPID_NEWWINDOW2});
  refuse = false;
  Command(b.Get(), 2052);
  ASSERT_TRUE(Wait(other.Get()));
  EXPECT_EQ(Title(other.Get()), u"Second");
  EXPECT_EQ(Title(b.Get()), u"Menu");

  // Select all, then the source shown as the page, then back.
  Command(b.Get(), 2004);
  ComPtr<IHTMLSelectionObject> selection;
  ASSERT_EQ(Doc(b.Get())->get_selection(selection.Out()), S_OK);
  EXPECT_EQ(Get(selection.Get(), &IHTMLSelectionObject::get_type), u"Text");
  Command(b.Get(), 2005);
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Narrow(Location(b.Get())), "file://" + zelora::station::DataDir() + "/source.txt");
  Command(b.Get(), 2001);
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Title(b.Get()), u"Menu");
  Command(b.Get(), 9999);  // not an item
  EXPECT_EQ(Title(b.Get()), u"Menu");
}

TEST_F(ContextMenuTest, TheActiveElementOfAFrame) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  ASSERT_TRUE(Go(b.Get(), FileUrl("frames.html")));
  ComPtr<IWebBrowser2> nav = FrameOf(Doc(b.Get()).Get(), u"nav");
  ASSERT_TRUE(nav);
  Activate(ElementIn(nav.Get(), u"toSecond").Get());
  // The frame element is active in the page around it.
  ComPtr<IHTMLElement> active;
  ASSERT_EQ(Doc(b.Get())->get_activeElement(active.Out()), S_OK);
  EXPECT_EQ(Get(active.Get(), &IHTMLElement::get_id), u"nav");
  SetClipboard(u"kept");
  Command(b.Get(), 2053);
  EXPECT_EQ(Clipboard(), FileUrl("second.html"));

  // The link is gone from its page: the menu finds no link.
  ComPtr<IHTMLDOMNode> link = Node(ElementIn(nav.Get(), u"toSecond").Get());
  ComPtr<IHTMLDOMNode> parent, removed;
  ASSERT_EQ(link->get_parentNode(parent.Out()), S_OK);
  ASSERT_EQ(parent->removeChild(link.Get(), removed.Out()), S_OK);
  SetClipboard(u"kept");
  Command(b.Get(), 2053);
  Command(b.Get(), 2051);
  EXPECT_EQ(Clipboard(), u"kept");
  EXPECT_EQ(Title(b.Get()), u"Frames");
}

}  // namespace
