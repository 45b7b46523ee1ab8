// Dialogs from the fixture bundle's templates: every kind of control through data exchange both ways and
// its notifications, validation that keeps the dialog open, the dialog keys, keys typed ahead of the queue (and
// into the window a dialog opens over), a modal dialog answered from the script, a hidden modal dialog ended by its
// timer, and a modeless dialog that deletes itself.
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <gmock/gmock.h>

#include "MfcFixture.h"
#include "mfc/Dialog.h"
#include "testsupport/Support.h"

using namespace fixture;
using ::testing::ElementsAre;

namespace {

std::vector<std::string> gNotes;

class EveryControl : public CDialog {
 public:
  EveryControl() : CDialog(500) {}
  CString name = "Ann", engine = "Beta", folder = "docs", notes = "one\r\ntwo";
  int number = 7, bold = 1, size = 1, colour = 2;
  CListCtrl list;

  BOOL OnInitDialog() override {
    CComboBox* c = static_cast<CComboBox*>(GetDlgItem(107));
    for (const char* s : {"Red", "Green", "Blue"}) c->AddString(s);
    CListBox* l = static_cast<CListBox*>(GetDlgItem(109));
    for (const char* s : {"src", "docs", "build"}) l->AddString(s);
    CComboBox* e = static_cast<CComboBox*>(GetDlgItem(118));
    for (const char* s : {"Gamma", "Alpha", "Beta"}) e->AddString(s);
    return CDialog::OnInitDialog();
  }
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, 101, name);
    DDX_Text(dx, 103, number);
    DDV_MinMaxInt(dx, number, 1, 99);
    DDX_Check(dx, 110, bold);
    DDX_Radio(dx, 112, size);
    DDX_CBIndex(dx, 107, colour);
    DDX_LBString(dx, 109, folder);
    DDX_CBString(dx, 118, engine);
    DDX_Text(dx, 116, notes);
    DDX_Control(dx, 114, list);
  }
  void Note(const char* what) { gNotes.push_back(what); }
  void OnNameChange() { Note("name changed"); }
  void OnNameFull() { Note("name full"); }
  void OnNameLeft() { Note("name left"); }
  void OnFolder() { Note("folder chosen"); }
  void OnColour() { Note("colour chosen"); }
  void OnEngineTyped() { Note("engine typed"); }
  void OnBold() { Note("bold clicked"); }
  void OnLarge() { Note("large clicked"); }
  void OnRow(NMHDR* hdr, LRESULT*) {
    auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
    if (nm->uNewState & LVIS_SELECTED) gNotes.push_back("row " + std::to_string(nm->iItem) + " selected");
  }
  BOOL OnHelpInfo(HELPINFO* info) {
    gNotes.push_back("help " + std::to_string(info->iCtrlId));
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(EveryControl, CDialog)
  ON_EN_CHANGE(101, OnNameChange)
  ON_EN_MAXTEXT(101, OnNameFull)
  ON_EN_KILLFOCUS(101, OnNameLeft)
  ON_LBN_SELCHANGE(109, OnFolder)
  ON_CBN_SELCHANGE(107, OnColour)
  ON_CBN_EDITCHANGE(118, OnEngineTyped)
  ON_BN_CLICKED(110, OnBold)
  ON_BN_CLICKED(113, OnLarge)
  ON_NOTIFY(LVN_ITEMCHANGED, 114, OnRow)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    StartQt();
    ASSERT_TRUE(Resources()) << zelora::res::LastBundleError();
    AfxSetResourceHandle(Resources());
    gNotes.clear();
  }
};

CString Text(HWND h) {
  char buf[256] = {};
  GetWindowTextA(h, buf, sizeof buf);
  return buf;
}

QWidget* Control(HWND dialog, int id) { return zelora::mfc::ControlWidget(GetDlgItem(dialog, id)); }

std::string ClassOf(HWND h) {
  char buf[64] = {};
  GetClassNameA(h, buf, sizeof buf);
  return buf;
}

void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, mods);
  QKeyEvent release(QEvent::KeyRelease, key, mods);
  QCoreApplication::sendEvent(w, &press);
  Pump();
  QCoreApplication::sendEvent(w, &release);
  Pump();
}

TEST_F(Dialogs, EveryKindGoesThroughDataExchangeBothWaysAndNotifies) {
  EveryControl dlg;
  ASSERT_TRUE(dlg.Create(500));
  HWND d = dlg.m_hWnd;
  EXPECT_EQ(ClassOf(d), "#32770");
  EXPECT_EQ(Text(d), "Every Control");
  const std::pair<int, const char*> classes[] = {{100, "Static"},     {101, "Edit"},      {107, "ComboBox"},
                                                 {109, "ListBox"},    {110, "Button"},    {111, "Button"},
                                                 {114, "SysListView32"}, {115, "RichEdit20A"}, {117, "SysAnimate32"}};
  for (auto [id, cls] : classes) EXPECT_EQ(ClassOf(GetDlgItem(d, id)), cls) << id;
  EXPECT_EQ(Text(GetDlgItem(d, 100)), "&Name:");  // the window text keeps the access-key mark

  // Into the controls.
  EXPECT_EQ(Text(GetDlgItem(d, 101)), "Ann");
  EXPECT_EQ(Text(GetDlgItem(d, 103)), "7");
  EXPECT_EQ(SendDlgItemMessageA(d, 110, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendDlgItemMessageA(d, 112, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendDlgItemMessageA(d, 113, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendDlgItemMessageA(d, 107, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendDlgItemMessageA(d, 109, LB_GETCURSEL, 0, 0), 1);  // sorted: build, docs, src
  EXPECT_EQ(Text(GetDlgItem(d, 118)), "Beta");
  EXPECT_EQ(Text(GetDlgItem(d, 116)), "one\r\ntwo");
  EXPECT_EQ(dlg.list.m_hWnd, GetDlgItem(d, 114));
  EXPECT_EQ(CWnd::FromHandlePermanent(GetDlgItem(d, 114)), &dlg.list);
  // Template order is the tab order; the animation placed by `at` keeps its place.
  RECT at{};
  GetWindowRect(GetDlgItem(d, 117), &at);
  EXPECT_GT(at.left, 0);
  // The layout placed the controls, and the layer's rectangles follow it.
  RECT name{}, number{};
  GetWindowRect(GetDlgItem(d, 101), &name);
  GetWindowRect(GetDlgItem(d, 103), &number);
  EXPECT_GT(number.top, name.top);
  EXPECT_GT(name.right - name.left, 60);

  // Changes made as a person would, each with its notification.
  gNotes.clear();
  SetDlgItemTextA(d, 101, "Bob");
  SendDlgItemMessageA(d, 101, EM_SETSEL, 3, 3);
  SendDlgItemMessageA(d, 101, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("by the sea"));  // past the limit of 8
  auto* folders = qobject_cast<QListWidget*>(Control(d, 109));
  folders->setCurrentRow(2);
  qobject_cast<QComboBox*>(Control(d, 107))->setCurrentIndex(0);
  SendDlgItemMessageA(d, 110, BM_CLICK, 0, 0);
  SendDlgItemMessageA(d, 113, BM_CLICK, 0, 0);
  SendDlgItemMessageA(d, 112, BM_CLICK, 0, 0);
  qobject_cast<QComboBox*>(Control(d, 118))->lineEdit()->setText("Delta");
  emit qobject_cast<QComboBox*>(Control(d, 118))->lineEdit()->textEdited("Delta");
  dlg.list.InsertColumn(0, "Name", LVCFMT_LEFT, 80);
  dlg.list.InsertItem(0, "first");
  dlg.list.InsertItem(1, "second");
  dlg.list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_THAT(gNotes, ElementsAre("name changed", "name full", "name changed", "folder chosen",
                                  "colour chosen", "bold clicked", "large clicked", "engine typed", "row 1 selected"));
  EXPECT_EQ(Text(GetDlgItem(d, 101)), "Bobby th");
  EXPECT_EQ(SendDlgItemMessageA(d, 113, BM_GETCHECK, 0, 0), BST_UNCHECKED);  // the group's radio buttons exclude

  // Out of the controls.
  SetDlgItemTextA(d, 103, "42");
  SetDlgItemTextA(d, 116, "three\r\nfour");
  ASSERT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(dlg.name, "Bobby th");
  EXPECT_EQ(dlg.number, 42);
  EXPECT_EQ(dlg.bold, 0);
  EXPECT_EQ(dlg.size, 0);
  EXPECT_EQ(dlg.colour, 0);
  EXPECT_EQ(dlg.folder, "src");
  EXPECT_EQ(dlg.engine, "Delta");
  EXPECT_EQ(dlg.notes, "three\r\nfour");

  // A number out of range fails: the members keep their values and the focus goes to the control.
  SetDlgItemTextA(d, 103, "500");
  dlg.number = 42;
  EXPECT_FALSE(dlg.UpdateData(TRUE));
  EXPECT_EQ(dlg.number, 500);  // exchanged, then refused by its validation
  EXPECT_EQ(GetFocus(), GetDlgItem(d, 103));
  SetDlgItemTextA(d, 103, "seven");
  EXPECT_FALSE(dlg.UpdateData(TRUE));

  // Tab moves through the template order, skipping the labels; F1 asks for help on the focused control.
  SetFocus(GetDlgItem(d, 101));
  gNotes.clear();
  Key(Control(d, 101), Qt::Key_Tab);
  EXPECT_EQ(GetFocus(), GetDlgItem(d, 103));
  {
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::sendEvent(Control(d, 103), &shift);
    Key(Control(d, 103), Qt::Key_Tab, Qt::ShiftModifier);
    QCoreApplication::sendEvent(Control(d, 101), &shiftUp);
    Pump();
  }
  EXPECT_EQ(GetFocus(), GetDlgItem(d, 101));
  Key(Control(d, 101), Qt::Key_F1);
  EXPECT_THAT(gNotes, ElementsAre("name left", "help 101"));
  // An entry chosen with the arrow keys is the user's choice, notified as a click's is.
  SetFocus(GetDlgItem(d, 107));
  gNotes.clear();
  Key(Control(d, 107), Qt::Key_Down);
  EXPECT_EQ(SendDlgItemMessageA(d, 107, CB_GETCURSEL, 0, 0), 1);
  SetFocus(GetDlgItem(d, 109));
  Key(Control(d, 109), Qt::Key_Up);
  EXPECT_EQ(SendDlgItemMessageA(d, 109, LB_GETCURSEL, 0, 0), 1);
  EXPECT_THAT(gNotes, ElementsAre("colour chosen", "folder chosen"));
  // Typing the last character that fits changes the text; typing into the full edit is refused and the
  // owner hears of the limit.
  SetDlgItemTextA(d, 101, "Bobby t");
  SendDlgItemMessageA(d, 101, EM_SETSEL, 7, 7);
  gNotes.clear();
  for (int i = 0; i < 2; ++i) {
    QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QCoreApplication::sendEvent(Control(d, 101), &x);
    Pump();
  }
  EXPECT_THAT(gNotes, ElementsAre("name changed", "name full"));
  EXPECT_EQ(Text(GetDlgItem(d, 101)), "Bobby tx");

  dlg.ShowWindow(SW_SHOW);
  Pump();
  EXPECT_FALSE(zelora::mfc::Screenshot(&dlg, "dialog").empty() && getenv("ZELORA_SCREENSHOT_DIR"));
  dlg.DestroyWindow();
}

// A person types faster than the queue is read: every key of a word, Shift before a capital among them,
// reaches the edit before the first key message comes back. Each message must give the edit its own key, once.
TEST_F(Dialogs, KeysTypedAheadOfTheQueueGoInOnceEachInOrder) {
  EveryControl dlg;
  ASSERT_TRUE(dlg.Create(500));
  HWND d = dlg.m_hWnd;
  const struct {
    int edit;
    const char* typed;
  } cases[] = {{101, "Alice"}, {101, "dan Eve"}, {101, "abc"}, {116, "Ann Lee"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    SetDlgItemTextA(d, c.edit, "");
    SetFocus(GetDlgItem(d, c.edit));
    QWidget* w = Control(d, c.edit);
    std::vector<std::unique_ptr<QKeyEvent>> keys;
    for (const char* p = c.typed; *p; ++p) {
      const bool capital = *p >= 'A' && *p <= 'Z';
      const int key = *p == ' ' ? Qt::Key_Space : Qt::Key_A + (std::tolower(*p) - 'a');
      const Qt::KeyboardModifiers mods = capital ? Qt::ShiftModifier : Qt::NoModifier;
      if (capital) keys.push_back(std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier));
      keys.push_back(std::make_unique<QKeyEvent>(QEvent::KeyPress, key, mods, QString(QChar(*p))));
      keys.push_back(std::make_unique<QKeyEvent>(QEvent::KeyRelease, key, mods, QString(QChar(*p))));
      if (capital) keys.push_back(std::make_unique<QKeyEvent>(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier));
    }
    for (const auto& k : keys) QCoreApplication::sendEvent(w, k.get());
    Pump();
    EXPECT_EQ(Text(GetDlgItem(d, c.edit)), c.typed);
    // A key message that a program posts, not made from a key of the edit, types nothing.
    PostMessageA(GetDlgItem(d, c.edit), WM_KEYDOWN, 'Q', 1);
    Pump();
    EXPECT_EQ(Text(GetDlgItem(d, c.edit)), c.typed);
  }
  dlg.DestroyWindow();
}

// Keys typed into a window just as a key there opens a dialog over it: the desktop gives the first ones to the
// window's control, before the dialog has the focus, and more while the window is disabled under the dialog, as
// long as the desktop has not yet moved its focus. The dialog's field has the focus when the queue is read: every
// key goes in there, in order, and none into the window under it.
TEST_F(Dialogs, KeysTypedIntoTheWindowAsADialogOpensOverItGoIntoTheDialog) {
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), "Under", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                              nullptr, nullptr));
  HWND under = CreateWindowExA(0, "RichEdit20A", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 300, 200,
                               window.m_hWnd, reinterpret_cast<HMENU>(7), nullptr, nullptr);
  ASSERT_TRUE(under);
  SetFocus(under);
  Pump();
  QWidget* keysAt = zelora::mfc::ControlWidget(under);
  ASSERT_TRUE(keysAt);
  auto type = [&](const char* text) {
    for (const char* p = text; *p; ++p) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (*p - 'a'), Qt::NoModifier, QString(QChar(*p)));
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (*p - 'a'), Qt::NoModifier, QString(QChar(*p)));
      QCoreApplication::sendEvent(keysAt, &press);
      QCoreApplication::sendEvent(keysAt, &release);
    }
  };
  type("ab");
  EveryControl dlg;
  ASSERT_TRUE(dlg.Create(500));
  HWND d = dlg.m_hWnd;
  SetDlgItemTextA(d, 101, "");
  window.EnableWindow(FALSE);
  SetFocus(GetDlgItem(d, 101));
  type("cd");
  Pump();
  EXPECT_EQ(Text(GetDlgItem(d, 101)), "abcd");
  EXPECT_EQ(Text(under), "");
  dlg.DestroyWindow();
  window.DestroyWindow();
}

namespace {
bool gKeepKeys = false;
LRESULT CALLBACK KeepKeysWhileAsked(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && gKeepKeys) return 1;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
}  // namespace

// A key that a hook keeps (a reader's command, Shift+A) never comes back to its widget; a later A typed without
// Shift must type its own small letter, not take the kept capital's event.
TEST_F(Dialogs, AKeptKeyIsNotTakenForALaterKeyOfTheSameKey) {
  EveryControl dlg;
  ASSERT_TRUE(dlg.Create(500));
  HWND d = dlg.m_hWnd;
  SetDlgItemTextA(d, 101, "");
  SetFocus(GetDlgItem(d, 101));
  Pump();
  QWidget* w = Control(d, 101);
  HHOOK hook = SetWindowsHookExA(WH_KEYBOARD, KeepKeysWhileAsked, nullptr, GetWindowThreadProcessId(d, nullptr));
  ASSERT_TRUE(hook);
  auto send = [&](QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
    QKeyEvent e(type, key, mods, text);
    QCoreApplication::sendEvent(w, &e);
  };
  gKeepKeys = true;
  send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  send(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, "A");
  send(QEvent::KeyRelease, Qt::Key_A, Qt::ShiftModifier, "A");
  send(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
  Pump();
  gKeepKeys = false;
  send(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  send(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
  Pump();
  EXPECT_EQ(Text(GetDlgItem(d, 101)), "a");
  UnhookWindowsHookEx(hook);
  dlg.DestroyWindow();
}

class KeyedDialog : public CDialog {
 public:
  explicit KeyedDialog(int key) : CDialog(500), key_(key) {}
  CString name;
  void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, 101, name); }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    if (key_) {
      SetDlgItemText(101, "typed");
      // The key as the user's: through the layer's input, to the focused control.
      GotoDlgCtrl(GetDlgItem(101));
      QKeyEvent press(QEvent::KeyPress, key_, Qt::NoModifier);
      QCoreApplication::sendEvent(zelora::mfc::ControlWidget(GetDlgItem(101)->m_hWnd), &press);
    }
    return FALSE;
  }

 private:
  int key_;
};

TEST_F(Dialogs, ModalDialogAnswersFromTheScriptAndFromItsKeys) {
  zelora::mfc::PushScriptedAnswer(IDOK);
  KeyedDialog scripted(0);
  EXPECT_EQ(scripted.DoModal(), IDOK);
  EXPECT_EQ(scripted.name, "");
  EXPECT_FALSE(IsWindow(scripted.m_hWnd));

  const struct {
    int key;
    INT_PTR result;
    const char* name;
  } cases[] = {{Qt::Key_Return, IDOK, "typed"}, {Qt::Key_Escape, IDCANCEL, ""}};
  for (const auto& c : cases) {
    KeyedDialog dlg(c.key);
    EXPECT_EQ(dlg.DoModal(), c.result) << c.key;
    EXPECT_EQ(dlg.name, c.name);
  }
}

class HiddenWaiter : public CDialog {
 public:
  HiddenWaiter() : CDialog(501) {}
  bool everVisible = false;
  BOOL OnInitDialog() override {
    SetTimer(5, 20);
    return CDialog::OnInitDialog();
  }
  void OnTimer(UINT_PTR id) {
    everVisible = everVisible || IsWindowVisible();
    if (id == 5) EndDialog(77);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(HiddenWaiter, CDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()

TEST_F(Dialogs, HiddenModalDialogEndsByItsTimerAndModelessOneDeletesItself) {
  HiddenWaiter waiter;
  EXPECT_EQ(waiter.DoModal(), 77);
  EXPECT_FALSE(waiter.everVisible);

  struct SelfDeleting : CDialog {
    explicit SelfDeleting(bool* gone) : CDialog(501), gone_(gone) {}
    void OnCancel() override { DestroyWindow(); }
    void PostNcDestroy() override {
      *gone_ = true;
      delete this;
    }
    bool* gone_;
  };
  bool gone = false;
  auto* modeless = new SelfDeleting(&gone);
  ASSERT_TRUE(modeless->Create(501));
  EXPECT_FALSE(modeless->IsWindowVisible());  // its template keeps it hidden
  HWND h = modeless->m_hWnd;
  // Its placed controls are where the template says, in dialog units.
  RECT r{};
  GetWindowRect(GetDlgItem(h, 2), &r);
  EXPECT_GT(r.left, r.top);
  PostMessageA(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, IDCANCEL)));
  Pump();
  EXPECT_TRUE(gone);
  EXPECT_FALSE(IsWindow(h));
}

}  // namespace
