// Focus announcements: the window title right after a window switch, a dialog control's group box, labels and
// property page, a list's name, the task-bar prefix, the tab of a notebook's page the focus moves into; state, name
// and value changes of focused controls; a dialog's status text changing; the echoes of a combo box's list; the
// edit fields that defer to the reader; a setup program's first button.
#include "MsaaEvent.h"
#include "MsaaWalker.h"
#include "ReaderFixture.h"
#include "StandInObject.h"
#include "TestWindows.h"
#include "TovException.h"
#include "msaa/objectbase.h"
#include "win/registry.h"

using namespace hooktest;

namespace {

constexpr DWORD kFocus = 0x8005;

// A button window whose check state is its user data (the layer's system buttons keep none).
LRESULT CALLBACK CheckableProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == BM_GETCHECK) return GetWindowLongPtrW(hwnd, GWLP_USERDATA);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void SetCheck(HWND hwnd, bool checked) {
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CheckableProc));
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, checked ? BST_CHECKED : BST_UNCHECKED);
}

// A list with simple elements: child 0 is the list (role 33) named "Languages", children 1 to 3 its items,
// focused, of role `itemRole`; its parent may be given (to stand inside a combo box).
class ListObject : public zelora::msaa::AccessibleBase {
 public:
  explicit ListObject(HWND hwnd) : AccessibleBase(hwnd) {}
  zelora::com::ComPtr<IAccessible> parent;
  LONG itemRole = ROLE_SYSTEM_LISTITEM;

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
    static const char16_t* const names[] = {u"Languages", u"English", u"French", u"German"};
    LONG id = 0;
    zelora::msaa::ReadChild(child, &id);
    return zelora::msaa::ReturnText(names[id >= 0 && id <= 3 ? id : 0], out);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
    LONG id = 0;
    zelora::msaa::ReadChild(child, &id);
    VariantInit(out);
    out->vt = VT_I4;
    out->lVal = id ? itemRole : ROLE_SYSTEM_LIST;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
    LONG id = 0;
    zelora::msaa::ReadChild(child, &id);
    VariantInit(out);
    out->vt = VT_I4;
    out->lVal = id ? STATE_SYSTEM_FOCUSED | STATE_SYSTEM_SELECTABLE : 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    *count = 3;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override {
    *out = parent.Get();
    if (!parent) return S_FALSE;
    parent->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT) override {
    *x = 20, *y = 20, *w = 50, *h = 10;
    return S_OK;
  }

 protected:
  LONG Role() override { return ROLE_SYSTEM_LIST; }
};

// An object whose parent is given: a control in a notebook's page, whose parent is the page's tab.
class ChildObject : public StandInObject {
 public:
  using StandInObject::StandInObject;
  zelora::com::ComPtr<IAccessible> parent;
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override {
    *out = parent.Get();
    if (!parent) return S_FALSE;
    parent->AddRef();
    return S_OK;
  }
};

class ReaderFocusTest : public ReaderFixture {
 protected:
  void SetUp() override {
    ReaderFixture::SetUp();
    CDllInstance::The().SetModulePath(u"/usr/bin/notepad");
  }
  // The dialog: two groups ("Options" with two check boxes, "Speed" with two radio buttons), two labels before
  // an edit field, and an OK button.
  void MakeDialog() {
    dialog_ = Top(u"#32770", u"Voice Options", WS_POPUP | WS_CAPTION, RECT{50, 50, 450, 350});
    Child(dialog_, u"Button", u"Options", BS_GROUPBOX, RECT{10, 10, 200, 120});
    remember_ = Child(dialog_, u"Button", u"Remember me", BS_AUTOCHECKBOX | WS_TABSTOP, RECT{20, 30, 190, 50});
    hints_ = Child(dialog_, u"Button", u"Show hints", BS_AUTOCHECKBOX | WS_TABSTOP, RECT{20, 60, 190, 80});
    Child(dialog_, u"Static", u"User name:", 0, RECT{210, 10, 390, 28});
    Child(dialog_, u"Static", u"Required", 0, RECT{210, 30, 390, 48});
    edit_ = Child(dialog_, u"Edit", u"", WS_TABSTOP | WS_BORDER, RECT{210, 50, 390, 72});
    Child(dialog_, u"Button", u"Speed", BS_GROUPBOX, RECT{10, 130, 200, 220});
    fast_ = Child(dialog_, u"Button", u"Fast", BS_AUTORADIOBUTTON, RECT{20, 150, 100, 170});
    slow_ = Child(dialog_, u"Button", u"Slow", BS_AUTORADIOBUTTON, RECT{100, 150, 190, 170});
    ok_ = Child(dialog_, u"Button", u"OK", BS_PUSHBUTTON, RECT{300, 200, 390, 230});
    SetCheck(fast_, false);
    SetCheck(slow_, true);
    reader_ = &Observe(dialog_);
  }
  Said Focus(HWND hwnd) {
    SetFocus(hwnd);
    reader_->OnEvent(Client(hwnd), kFocus);
    return Heard();
  }

  HWND dialog_ = nullptr, remember_ = nullptr, hints_ = nullptr, edit_ = nullptr, fast_ = nullptr,
       slow_ = nullptr, ok_ = nullptr;
  CReader* reader_ = nullptr;
};

TEST_F(ReaderFocusTest, AControlInADialogIsSaidWithTitleGroupAndLabels) {
  MakeDialog();
  reader_->OnEvent(CAccessible(dialog_), 3);  // the window came to the front
  clock_.Advance(999);
  // Two labels before the field: the one that names the field is its own name and is left out.
  EXPECT_EQ(Focus(edit_), (Said{"Voice Options\nUser name: \n" + Describe(Client(edit_)), 28}));
  clock_.Advance(1);
  struct Case {
    HWND* control;
    bool checked;  // for the radio button
    std::string context;
  } cases[] = {
      {&remember_, false, "Options\n"},  // the group's first control
      {&hints_, false, ""},              // not the first: the group was said
      {&slow_, true, "Speed\n"},         // a checked radio button after another one
      {&slow_, false, ""},               // an unchecked one
  };
  for (const Case& c : cases) {
    SetCheck(slow_, c.checked);
    EXPECT_EQ(Focus(*c.control), (Said{c.context + Describe(Client(*c.control)), 28})) << c.context;
  }
}

TEST_F(ReaderFocusTest, AWindowWithoutATitleAddsNoEmptyLineBeforeItsControl) {
  HWND top = Top(u"#32770", u"", WS_POPUP, RECT{50, 50, 450, 350});
  HWND ok = Child(top, u"Button", u"OK", BS_PUSHBUTTON, RECT{300, 200, 390, 230});
  CReader& reader = Observe(top);
  reader.OnEvent(CAccessible(top), 3);  // the window came to the front
  SetFocus(ok);
  reader.OnEvent(Client(ok), kFocus);
  EXPECT_EQ(Heard(), (Said{Describe(Client(ok)), 28}));
}

TEST_F(ReaderFocusTest, APropertyPageIsNamedInItsFirstSecondAndAHalf) {
  HWND sheet = Top(u"#32770", u"Settings", WS_POPUP, RECT{0, 0, 400, 300});
  Child(sheet, u"SysTabControl32", u"", 0, RECT{0, 0, 400, 30});
  HWND page = Child(sheet, u"#32770", u"Keys", 0, RECT{0, 30, 400, 300});
  HWND repeat = Child(page, u"Button", u"Repeat keys", BS_AUTOCHECKBOX, RECT{10, 10, 200, 30});
  HWND sticky = Child(page, u"Button", u"Sticky keys", BS_AUTOCHECKBOX, RECT{10, 40, 200, 60});
  reader_ = &Observe(sheet);
  ASSERT_EQ(Client(page).GetRole(), ROLE_SYSTEM_PROPERTYPAGE);
  const std::string named = Describe(Client(page)) + "\n";
  struct Step {
    DWORD after;
    HWND control;
    bool pageNamed;
  } steps[] = {{0, repeat, true}, {1499, sticky, true}, {1, repeat, false}, {5000, sticky, false}};
  for (const Step& s : steps) {
    clock_.Advance(s.after);
    EXPECT_EQ(Focus(s.control), (Said{(s.pageNamed ? named : "") + Describe(Client(s.control)), 28})) << s.after;
  }
}

// Ctrl+PageDown in a notebook, or a new document of an editor, moves the focus into another page: its tab is said
// before the control; not for a move within the page, into it from its own tab or from outside any page.
TEST_F(ReaderFocusTest, TheTabOfAnotherPageIsSaidBeforeItsControl) {
  HWND top = Top(u"Static", u"Editor", WS_POPUP, RECT{0, 0, 400, 300});
  HWND book = Child(top, u"Static", u"", 0, RECT{0, 0, 400, 250});
  HWND outside = Child(top, u"Button", u"Close", BS_PUSHBUTTON, RECT{0, 260, 100, 290});
  reader_ = &Observe(top);
  auto tab = [&](const char16_t* name) {
    auto page = zelora::com::Make<ChildObject>(book);
    page->role = LONG{ROLE_SYSTEM_PAGETAB};
    page->name = name;
    return page;
  };
  auto notes = tab(u"Notes"), plans = tab(u"Plans");
  auto control = [&](const zelora::com::ComPtr<ChildObject>& page, const char16_t* name) {
    auto text = zelora::com::Make<ChildObject>(book);
    text->name = name;
    text->parent = zelora::com::ComPtr<IAccessible>(page.Get());
    return text;
  };
  auto first = control(notes, u"First"), second = control(notes, u"Second"), third = control(plans, u"Third");
  struct Step {
    CAccessible object;  // empty: the button outside the notebook
    std::string before;
  } steps[] = {
      {CAccessible(first.Get(), CHILDID_SELF), ""},  // nothing was focused before
      {CAccessible(second.Get(), CHILDID_SELF), ""},
      {CAccessible(third.Get(), CHILDID_SELF), Describe(CAccessible(plans.Get(), CHILDID_SELF)) + "\n"},
      {CAccessible(notes.Get(), CHILDID_SELF), ""},  // the tab itself
      {CAccessible(first.Get(), CHILDID_SELF), ""},
      {CAccessible(), ""},
      {CAccessible(third.Get(), CHILDID_SELF), ""},
      {CAccessible(second.Get(), CHILDID_SELF), Describe(CAccessible(notes.Get(), CHILDID_SELF)) + "\n"},
  };
  int at = 0;
  for (const Step& s : steps) {
    const CAccessible object = s.object.IsEmpty() ? Client(outside) : s.object;
    if (s.object.IsEmpty()) SetFocus(outside);
    reader_->OnEvent(object, kFocus);
    EXPECT_EQ(Heard(), (Said{s.before + Describe(object), 28})) << "step " << at;
    ++at;
  }
}

// Its items may be check boxes, the user checking them (read as such): the list is named all the same.
TEST_F(ReaderFocusTest, AListIsNamedWhenTheFocusEntersItOrFindsTheSameItemAgain) {
  HWND top = Top(u"Static", u"Panel", WS_POPUP, RECT{0, 0, 200, 200});
  HWND box = Child(top, u"Static", u"", 0, RECT{10, 10, 100, 100});
  HWND other = Child(top, u"Button", u"Other", BS_PUSHBUTTON, RECT{10, 110, 100, 130});
  reader_ = &Observe(top);
  for (LONG role : {ROLE_SYSTEM_LISTITEM, ROLE_SYSTEM_CHECKBUTTON}) {
    auto list = zelora::com::Make<ListObject>(box);
    list->itemRole = role;
    auto item = [&](LONG id) { return CAccessible(list.Get(), id); };
    Focus(other);
    struct Step {
      LONG child;
      bool named;
    } steps[] = {{1, true}, {2, false}, {2, true}, {3, false}};
    for (const Step& s : steps) {
      reader_->OnEvent(item(s.child), kFocus);
      EXPECT_EQ(Heard(), (Said{(s.named ? "Languages " : "") + Describe(item(s.child)), 28})) << role << s.child;
    }
    Focus(other);
    reader_->OnEvent(item(3), kFocus);
    EXPECT_EQ(Heard(), (Said{"Languages " + Describe(item(3)), 28})) << role;
  }
}

TEST_F(ReaderFocusTest, TheTaskBarIsNamedWhenTheFocusEntersIt) {
  CDllInstance::The().SetModulePath(u"/usr/bin/explorer");
  RegisterClasses({u"Shell_TrayWnd"});
  HWND tray = Top(u"Shell_TrayWnd", u"", WS_POPUP, RECT{0, 560, 800, 600});
  HWND start = Child(tray, u"Button", u"Start", BS_PUSHBUTTON, RECT{0, 0, 60, 40}, 304);
  HWND first = Child(tray, u"Button", u"Mail", BS_PUSHBUTTON, RECT{70, 0, 130, 40});
  HWND second = Child(tray, u"Button", u"Notes", BS_PUSHBUTTON, RECT{140, 0, 200, 40});
  reader_ = &Observe(tray);
  const std::string prefix = Str(177) + " ";
  struct Step {
    HWND control;
    bool prefixed;
  } steps[] = {{first, true}, {second, false}, {start, false}, {second, true}};
  for (const Step& s : steps) {
    EXPECT_EQ(Focus(s.control), (Said{(s.prefixed ? prefix : "") + Describe(Client(s.control)), 28}));
  }
}

TEST_F(ReaderFocusTest, ChangesOfControlsAreSaidByRoleAndFocus) {
  MakeDialog();
  HWND slider = Child(dialog_, u"msctls_trackbar32", u"", 0, RECT{210, 100, 390, 130});
  HWND combo = Child(dialog_, u"ComboBox", u"", 0, RECT{210, 240, 390, 260});
  SetFocus(ok_);
  struct Case {
    DWORD event;
    HWND hwnd;
    bool focused;
    bool said;
  } cases[] = {
      {0x800A, remember_, true, true},  {0x800A, remember_, false, false}, {0x800A, slow_, true, true},
      {0x800A, ok_, true, false},       {0x800C, remember_, false, true},  {0x800C, fast_, true, false},
      {0x800E, slider, false, true},    {0x800E, combo, false, false},     {0x800E, combo, true, true},
      {0x800E, edit_, true, false},
  };
  for (const Case& c : cases) {
    SetFocus(c.focused ? c.hwnd : ok_);
    CAccessible object = Client(c.hwnd);
    reader_->OnEvent(object, c.event);
    std::string expected;
    if (c.said) expected = c.event == 0x800E ? Ansi(object.GetSpokenValue()) : Describe(object);
    EXPECT_EQ(Heard().text, expected) << std::hex << c.event << ' ' << Ansi(object.GetName());
  }
}

// A dialog's status text (a search's count of what it found) is said when it changes, after what is being said;
// not again unchanged, nor while hidden, nor a text of a window that is not a dialog.
TEST_F(ReaderFocusTest, ADialogsStatusTextIsSaidWhenItChanges) {
  MakeDialog();
  HWND status = Child(dialog_, u"Static", u"", 0, RECT{210, 80, 390, 98});
  HWND plain = Top(u"Static", u"Editor", WS_POPUP, RECT{0, 0, 200, 200});
  HWND elsewhere = Child(plain, u"Static", u"", 0, RECT{10, 10, 190, 30});
  CReader& other = Observe(plain);
  SetFocus(edit_);
  struct Case {
    HWND label;
    const char16_t* text;
    bool shown;
    std::string said;
  } cases[] = {
      {status, u"2 occurrences", true, "2 occurrences"}, {status, u"2 occurrences", true, ""},
      {status, u"1 occurrence", true, "1 occurrence"},   {status, u"No occurrences", false, ""},
      {status, u"", true, ""},                           {elsewhere, u"3 occurrences", true, ""},
  };
  for (const Case& c : cases) {
    SetWindowTextW(c.label, c.text);
    ShowWindow(c.label, c.shown ? SW_SHOWNA : SW_HIDE);
    (c.label == status ? reader_ : &other)->OnEvent(Client(c.label), 0x800C);
    EXPECT_EQ(Heard().text, c.said) << Ansi(CWideString(std::u16string_view(c.text)));
    if (!c.said.empty()) {
      EXPECT_EQ(Record().bInterrupt, 0);
    }
  }
}

TEST_F(ReaderFocusTest, SlidersSharingOneValueSayItsChangeOnce) {
  MakeDialog();
  HWND box = Child(dialog_, u"Static", u"", 0, RECT{210, 100, 390, 170});
  auto focused = zelora::com::Make<hooktest::StandInObject>(box);
  auto other = zelora::com::Make<hooktest::StandInObject>(box);
  for (auto* slider : {focused.Get(), other.Get()}) slider->role = LONG{ROLE_SYSTEM_SLIDER};
  focused->state = STATE_SYSTEM_FOCUSED;
  // Each step moves both, and each tells its change: the value is said once; the next step's value is said.
  for (const char16_t* value : {u"51", u"52"}) {
    focused->value = other->value = value;
    reader_->OnEvent(CAccessible(other.Get(), CHILDID_SELF), 0x800E);
    EXPECT_EQ(Heard().text, hooktest::Ansi(value));
    reader_->OnEvent(CAccessible(focused.Get(), CHILDID_SELF), 0x800E);
    EXPECT_EQ(Heard().text, "");
    clock_.Advance(100);
  }
  // The same value told again later is a change of its own.
  clock_.Advance(1000);
  reader_->OnEvent(CAccessible(other.Get(), CHILDID_SELF), 0x800E);
  EXPECT_EQ(Heard().text, "52");
}

TEST_F(ReaderFocusTest, ListItemsOfTheOldVolumeControlAreSaidOnTheirStateOnly) {
  HWND top = Top(u"Static", u"Volume", WS_POPUP, RECT{0, 0, 200, 200});
  HWND box = Child(top, u"Static", u"", 0, RECT{10, 10, 100, 100});
  reader_ = &Observe(top);
  auto list = zelora::com::Make<ListObject>(box);
  CAccessible item(list.Get(), 2);
  for (bool old : {false, true}) {
    CControlReader::ForceOldVolumeControl(old);
    reader_->OnEvent(item, 0x8006);
    EXPECT_EQ(Heard().text, old ? "" : "French") << old;
    reader_->OnEvent(item, 0x800A);
    EXPECT_EQ(Heard().text, old ? Describe(item) : "") << old;
  }
}

TEST_F(ReaderFocusTest, AComboListSelectionKeepsItsEditFieldsEchoesForASecond) {
  MakeDialog();
  HWND combo = Child(dialog_, u"ComboBox", u"", 0, RECT{210, 240, 390, 260});
  HWND field = Child(combo, u"Edit", u"Normal", 0, RECT{0, 0, 160, 20});
  auto list = zelora::com::Make<ListObject>(combo);
  list->parent = zelora::com::ComPtr<IAccessible>(Client(combo).GetIAccessible());
  const CAccessible edit = Client(field);

  // Before any selection the field's changes are its own.
  EXPECT_FALSE(reader_->OnMessage(edit, 0x800E, nullptr));
  EXPECT_FALSE(reader_->OnMessage(edit, 0x800B, nullptr));
  reader_->OnEvent(CAccessible(list.Get(), 3), 0x8006);
  EXPECT_EQ(Heard().text, "German");
  clock_.Advance(999);
  EXPECT_TRUE(reader_->OnMessage(edit, 0x800E, nullptr));
  EXPECT_EQ(Heard().text, Ansi(Client(combo).GetSpokenValue()));
  EXPECT_TRUE(reader_->OnMessage(edit, 0x800B, nullptr));
  clock_.Advance(1);
  EXPECT_FALSE(reader_->OnMessage(edit, 0x800E, nullptr));
  EXPECT_FALSE(reader_->OnMessage(edit, 0x800B, nullptr));
  EXPECT_EQ(Heard().text, "");

  // The focus entering the field names the combo box once; then the field itself.
  SetFocus(field);
  EXPECT_TRUE(reader_->OnMessage(edit, kFocus, nullptr));
  EXPECT_EQ(Heard().text, Describe(Client(combo)));
  EXPECT_TRUE(reader_->OnMessage(edit, kFocus, nullptr));
  EXPECT_EQ(Heard().text, Describe(edit));
  // New text in a focused field announces it again, as after a window switch.
  EXPECT_FALSE(reader_->OnMessage(edit, 1291, nullptr));
  EXPECT_EQ(Heard().text, "Voice Options\n" + Describe(edit));
}

TEST_F(ReaderFocusTest, ASetupProgramsFirstButtonReadsTheWholeDialog) {
  CDllInstance::The().SetModulePath(u"C:\\install\\setup.exe");
  HWND dialog = Top(u"#32770", u"Install", WS_POPUP, RECT{0, 0, 300, 200});
  Child(dialog, u"Static", u"Ready to install", 0, RECT{10, 10, 290, 30});
  HWND next = Child(dialog, u"Button", u"Next", BS_PUSHBUTTON, RECT{10, 100, 100, 130});
  HWND cancel = Child(dialog, u"Button", u"Cancel", BS_PUSHBUTTON, RECT{110, 100, 200, 130});
  reader_ = &Observe(dialog);
  const std::string whole = "Install\n Ready to install  " + Describe(Client(next));
  EXPECT_EQ(Focus(next).text, whole);
  EXPECT_EQ(Focus(cancel).text, Describe(Client(cancel)));
  // Location changes within a second of the dialog's reading are its own echoes.
  const CAccessible edit = Client(next);
  clock_.Advance(999);
  EXPECT_TRUE(reader_->OnMessage(edit, 0x800B, nullptr));
  clock_.Advance(1);
  EXPECT_FALSE(reader_->OnMessage(edit, 0x800B, nullptr));
  // In a setup program new text does not announce the field again.
  SetFocus(next);
  EXPECT_FALSE(reader_->OnMessage(edit, 1291, nullptr));
  EXPECT_EQ(Heard().text, "");
}

TEST_F(ReaderFocusTest, FocusEventsMovingBetweenAnEditAndOtherControlsAreEachSaid) {
  // Other programs' windows are reported.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orv\\Zelora 3.04\\Settings\\INT", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD level = 2;
  RegSetValueExW(key, u"6", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&level), sizeof(level));
  RegCloseKey(key);
  CHook::The().SetExcluded(false);
  MakeDialog();
  // The focus events go the whole way: the router, the edit field's own observer, the dialog's reader.
  auto focus = [&](HWND hwnd) {
    SetFocus(hwnd);
    CMsaaEvent(nullptr, EVENT_OBJECT_FOCUS, hwnd, OBJID_CLIENT, CHILDID_SELF, 0, 0).Process();
    return Heard().text;
  };
  for (int round = 0; round < 2; ++round) {
    for (HWND control : {edit_, remember_, edit_, hints_, ok_}) {
      const std::string said = focus(control);
      const std::string description = Describe(Client(control));
      ASSERT_FALSE(description.empty());
      EXPECT_NE(said.find(description), std::string::npos) << round << ": \"" << said << "\"";
    }
  }
}

TEST_F(ReaderFocusTest, FocusWithoutAnObserverOfTheTopWindowRaises) {
  HWND top = Top(u"Static", u"Lone", WS_POPUP, RECT{0, 0, 100, 100});
  CReader reader;
  try {
    reader.OnEvent(Client(top), kFocus);
    ADD_FAILURE() << "no exception";
  } catch (const CTovException& e) {
    EXPECT_EQ(e.GetLine(), 312);
  }
  EXPECT_EQ(Heard().text, "");
}

}  // namespace
