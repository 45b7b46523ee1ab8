// Window and dialog announcements: a message box read whole down to its focused button (one with a named icon
// too), a dialog read from its focused control or whole, repeated contributions said once, a setup program's
// read-only texts skipped, a combo box's floating list, and the reading program's own windows kept quiet after
// its start.
#include "ReaderFixture.h"
#include "StandInObject.h"
#include "com/object.h"

using namespace hooktest;

namespace {

constexpr DWORD kShow = 0x8002;

// A message box's icon as toolkits give it: a graphic named after the icon, the client object of its window.
class IconObject : public StandInObject {
 public:
  explicit IconObject(HWND hwnd) : StandInObject(hwnd) {
    name = u"Question";
    role = LONG{ROLE_SYSTEM_GRAPHIC};
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    IAccessible* window = nullptr;
    const HRESULT hr = zelora::msaa::ObjectOfWindow(hwnd_, OBJID_WINDOW, &window);
    *parent = window;
    return hr;
  }
};

LRESULT CALLBACK IconProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
    auto icon = zelora::com::Make<IconObject>(hwnd);
    return LresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(icon.Get()));
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class ReaderDialogTest : public ReaderFixture {
 protected:
  void SetUp() override {
    ReaderFixture::SetUp();
    CDllInstance::The().SetModulePath(u"/usr/bin/notepad");
  }
  // Shows the top-level window: the reader of its observer is told with the window's object.
  Said Show(HWND top) {
    CReader& reader = Observe(top);
    reader.OnEvent(CAccessible(top, OBJID_WINDOW), kShow);
    return Heard();
  }
  static std::string StaticText(const char* name) { return std::string(" ") + name + "  "; }
};

TEST_F(ReaderDialogTest, AMessageBoxIsReadWholeDownToItsFocusedButton) {
  HWND box = Top(u"#32770", u"Question", WS_POPUP, RECT{0, 0, 300, 150});
  Child(box, u"Static", u"Save changes?", 0, RECT{10, 10, 290, 30});
  Child(box, u"Static", u"Save changes?", 0, RECT{10, 45, 290, 65});  // said once
  HWND yes = Child(box, u"Button", u"Yes", BS_PUSHBUTTON, RECT{10, 100, 90, 130});
  HWND no = Child(box, u"Button", u"No", BS_PUSHBUTTON, RECT{100, 100, 190, 130});
  SetFocus(yes);
  EXPECT_EQ(Show(box), (Said{"Question\n" + StaticText("Save changes?") + Describe(Client(yes)), 28}));
  CEventRouter::The().RemoveAll();
  SetFocus(no);
  EXPECT_EQ(Show(box).text,
            "Question\n" + StaticText("Save changes?") + Describe(Client(yes)) + Describe(Client(no)));
}

TEST_F(ReaderDialogTest, AMessageBoxWithANamedIconIsStillReadWhole) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = IconProc;
  wc.lpszClassName = u"Icon";
  RegisterClassW(&wc);
  HWND box = Top(u"#32770", u"Question", WS_POPUP, RECT{0, 0, 300, 150});
  Child(box, u"Icon", u"", 0, RECT{10, 10, 40, 40});
  Child(box, u"Static", u"Really quit now?", 0, RECT{50, 10, 290, 40});
  HWND no = Child(box, u"Button", u"No", BS_PUSHBUTTON, RECT{10, 100, 90, 130});
  HWND yes = Child(box, u"Button", u"Yes", BS_PUSHBUTTON, RECT{100, 100, 190, 130});
  SetFocus(yes);
  EXPECT_EQ(Show(box).text,
            "Question\n" + StaticText("Really quit now?") + Describe(Client(no)) + Describe(Client(yes)));
}

TEST_F(ReaderDialogTest, ADialogIsReadFromItsFocusedControlOrWhole) {
  HWND dialog = Top(u"#32770", u"Find", WS_POPUP, RECT{0, 0, 300, 150});
  Child(dialog, u"Static", u"Look for:", 0, RECT{10, 10, 100, 30});
  Child(dialog, u"Static", u"Find what:", 0, RECT{10, 40, 100, 60});
  HWND field = Child(dialog, u"Edit", u"cat", WS_BORDER, RECT{110, 40, 290, 60});
  HWND next = Child(dialog, u"Button", u"Find Next", BS_PUSHBUTTON, RECT{10, 100, 100, 130});
  SetFocus(field);
  EXPECT_EQ(Show(dialog), (Said{"Find\nLook for: \n" + Describe(Client(field)), 28}));

  // The focus on the dialog itself, which is no control: everything readable is said.
  CEventRouter::The().RemoveAll();
  SetFocus(dialog);
  const std::string whole = Show(dialog).text;
  const std::string tail = Describe(Client(field)) + Describe(Client(next));
  ASSERT_GE(whole.size(), tail.size());
  EXPECT_EQ(whole.substr(0, 5), "Find\n");
  EXPECT_EQ(whole.substr(whole.size() - tail.size()), tail);
}

TEST_F(ReaderDialogTest, ADialogWithoutATitleStartsWithNoEmptyLine) {
  // Read from its focused control, and read whole down to its focused button as a message box is.
  HWND dialog = Top(u"#32770", u"", WS_POPUP, RECT{0, 0, 300, 150});
  Child(dialog, u"Static", u"Find what:", 0, RECT{10, 40, 100, 60});
  HWND field = Child(dialog, u"Edit", u"cat", WS_BORDER, RECT{110, 40, 290, 60});
  SetFocus(field);
  EXPECT_EQ(Show(dialog), (Said{Describe(Client(field)), 28}));
  HWND box = Top(u"#32770", u"", WS_POPUP, RECT{0, 0, 300, 150});
  Child(box, u"Static", u"Save changes?", 0, RECT{10, 10, 290, 30});
  HWND yes = Child(box, u"Button", u"Yes", BS_PUSHBUTTON, RECT{10, 100, 90, 130});
  SetFocus(yes);
  EXPECT_EQ(Show(box), (Said{StaticText("Save changes?") + Describe(Client(yes)), 28}));
}

TEST_F(ReaderDialogTest, ASetupProgramsDialogIsReadWholeWithoutItsReadOnlyTexts) {
  CDllInstance::The().SetModulePath(u"/media/cd/setup");
  HWND dialog = Top(u"#32770", u"Install", WS_POPUP | WS_CAPTION, RECT{0, 0, 300, 200});
  Child(dialog, u"Static", u"Licence", 0, RECT{10, 10, 290, 30});
  Child(dialog, u"Edit", u"You may copy it.", ES_READONLY | ES_MULTILINE, RECT{10, 60, 290, 90});
  HWND agree = Child(dialog, u"Button", u"I agree", BS_PUSHBUTTON, RECT{10, 100, 100, 130});
  SetFocus(agree);
  EXPECT_EQ(Show(dialog), (Said{"Install\n" + StaticText("Licence") + Describe(Client(agree)), 28}));
}

TEST_F(ReaderDialogTest, OnlyTopLevelDialogsAndFloatingListsAreAnnounced) {
  HWND frame = Top(u"Static", u"Frame", WS_POPUP, RECT{0, 0, 300, 200});
  HWND page = Child(frame, u"#32770", u"Page", 0, RECT{0, 0, 300, 200});
  Child(page, u"Button", u"Apply", BS_PUSHBUTTON, RECT{10, 10, 100, 40});
  CReader& reader = Observe(frame);
  reader.OnEvent(CAccessible(page, OBJID_WINDOW), kShow);  // a child dialog
  EXPECT_EQ(Heard().text, "");

  HWND combo = Child(frame, u"ComboBox", u"", 0, RECT{10, 150, 200, 170});
  HWND inside = Child(combo, u"ComboLBox", u"", 0, RECT{0, 20, 190, 80});  // a child list: not floating
  reader.OnEvent(CAccessible(inside, OBJID_WINDOW), kShow);
  EXPECT_EQ(Heard().text, "");
  HWND dropped = Top(u"ComboLBox", u"", WS_POPUP, RECT{10, 170, 200, 230});
  ASSERT_TRUE(CAccessible(dropped, OBJID_WINDOW).GetState() & STATE_SYSTEM_FLOATING);
  EXPECT_EQ(Show(dropped), (Said{Describe(Client(dropped)), 28}));
}

TEST_F(ReaderDialogTest, TheReadingProgramsOwnDialogsAreQuietForThreeSeconds) {
  CDllInstance::The().SetModulePath(u"/opt/zelora/tov/tov");
  clock_.Set(0);
  const DWORD start = CDllInstance::The().GetElapsedTicks();  // the hook's start tick in this process
  HWND box = Top(u"#32770", u"Varnook", WS_POPUP, RECT{0, 0, 200, 100});
  HWND ok = Child(box, u"Button", u"OK", BS_PUSHBUTTON, RECT{10, 10, 90, 40});
  SetFocus(ok);
  clock_.Set(start + 2999);
  EXPECT_EQ(Show(box).text, "");
  CEventRouter::The().RemoveAll();
  clock_.Set(start + 3000);
  EXPECT_EQ(Show(box).text, "Varnook\n" + Describe(Client(ok)));
}

}  // namespace
