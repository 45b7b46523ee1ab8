// zeltestsettings: a stand-in for a settings dialog built from the class library's controls: a group box,
// check and radio buttons, labels placed before the fields they name, an edit, a password field, a list view,
// a drop-down combo box (its list a "ComboLBox" window of its own), a list box, a track bar, a tree view (id
// 100; its selected item has image 3), two lines of text above the user name's label, a disabled button, a default button, and a tab control over two
// property pages: "Speech" with a pitch field stepped by an up-down beside it, "Keys" (hidden) with a check box.
// The window is a modeless dialog ("#32770"): Tab and Shift+Tab move through its tab order; closing it ends the
// program.
//   zeltestsettings [--dump]   (--dump prints the window's tree, read in this process, and ends)
//   zeltestsettings --move-focus FILE   (each time FILE.go appears: removes it, moves the focus between the user
//                                        name and the password, and writes the time just before the move,
//                                        CLOCK_MONOTONIC "<seconds>.<nanoseconds>", into FILE; for benchmarks)
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AccDump.h"
#include "com/ptr.h"
#include "mfc/Dialog.h"
#include "winqt/QtMessagePump.h"

namespace {

class SettingsWnd : public CDialog {
 public:
  void PostNcDestroy() override { PostQuitMessage(0); }
  // Enter, Esc and closing end the program (a modeless dialog would only hide).
  void OnOK() override { DestroyWindow(); }
  void OnCancel() override { DestroyWindow(); }
  // The tab control shows the page of its current tab.
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->code == TCN_SELCHANGE && pages) {
      const LRESULT current = ::SendMessageA(hdr->hwndFrom, TCM_GETCURSEL, 0, 0);
      for (int i = 0; i < 2; ++i) pages[i].ShowWindow(i == current ? SW_SHOW : SW_HIDE);
      return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
  }
  CWnd* pages = nullptr;
};

// The controls live as long as the window; the library deletes none of them.
struct Settings {
  SettingsWnd frame;
  CButton group, remember, hints, fast, slow, apply, ok;
  CStatic accountHeading, accountNote, userLabel, passwordLabel, voicesLabel, speedLabel, languagesLabel, volumeLabel, topicsLabel;
  CWnd volume, topics, tabs, pages[2], pitchSteps;
  CStatic pitchLabel;
  CEdit pitch;
  CButton repeatKeys;
  CEdit user, password;
  CListCtrl voices;
  CComboBox speed;
  CListBox languages;

  bool Create() {
    // The dialog class of this program, so the frame's messages reach its object (as the library's dialogs do).
    WNDCLASSA dialogClass{};
    dialogClass.style = CS_DBLCLKS;
    dialogClass.lpfnWndProc = &AfxWndProc;
    dialogClass.lpszClassName = WC_DIALOG;
    RegisterClassA(&dialogClass);
    if (!frame.CreateEx(0, WC_DIALOG, "Starting", WS_OVERLAPPEDWINDOW, 0, 0, 420, 640, nullptr, nullptr))
      return false;
    const DWORD child = WS_CHILD | WS_VISIBLE;
    group.Create("Options", child | BS_GROUPBOX, CRect(4, 4, 200, 110), &frame, 1000);
    remember.Create("&Remember me", child | WS_TABSTOP | BS_AUTOCHECKBOX, CRect(12, 24, 190, 44), &frame, 1001);
    hints.Create("Show &hints", child | WS_TABSTOP | BS_AUTOCHECKBOX, CRect(12, 46, 190, 66), &frame, 1002);
    fast.Create("&Fast", child | WS_TABSTOP | BS_AUTORADIOBUTTON, CRect(12, 68, 100, 88), &frame, 1003);
    slow.Create("&Slow", child | BS_AUTORADIOBUTTON, CRect(100, 68, 190, 88), &frame, 1004);
    // Two lines of text above the user name's own label, read before the field in dialog order.
    accountHeading.Create("Account", child, CRect(210, 380, 400, 398), &frame, 1026);
    accountNote.Create("Sign in to keep your settings.", child, CRect(210, 400, 400, 418), &frame, 1027);
    userLabel.Create("&User name:", child, CRect(210, 4, 400, 22), &frame, 1005);
    user.Create(child | WS_TABSTOP | WS_BORDER, CRect(210, 24, 400, 46), &frame, 1006);
    passwordLabel.Create("&Password:", child, CRect(210, 50, 400, 68), &frame, 1007);
    password.Create(child | WS_TABSTOP | WS_BORDER | ES_PASSWORD, CRect(210, 70, 400, 92), &frame, 1008);
    voicesLabel.Create("&Voices:", child, CRect(4, 116, 200, 134), &frame, 1009);
    voices.Create(child | WS_TABSTOP | LVS_REPORT, CRect(4, 136, 200, 230), &frame, 1010);
    speedLabel.Create("Spee&d:", child, CRect(210, 116, 400, 134), &frame, 1011);
    speed.Create(child | WS_TABSTOP | CBS_DROPDOWNLIST, CRect(210, 136, 400, 240), &frame, 1012);
    languagesLabel.Create("&Languages:", child, CRect(4, 240, 200, 258), &frame, 1013);
    languages.Create(child | WS_TABSTOP | LBS_NOTIFY, CRect(4, 260, 200, 340), &frame, 1014);
    volumeLabel.Create("V&olume:", child, CRect(210, 250, 400, 268), &frame, 1016);
    volume.Create(TRACKBAR_CLASS, "", child | WS_TABSTOP, CRect(210, 270, 400, 300), &frame, 1017);
    topicsLabel.Create("&Topics:", child, CRect(4, 344, 200, 362), &frame, 1018);
    topics.Create(WC_TREEVIEW, "", child | WS_TABSTOP | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(4, 364, 200, 470),
                  &frame, 100);
    apply.Create("&Apply", child | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, CRect(210, 350, 300, 376), &frame, 1015);
    ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(310, 350, 400, 376), &frame, IDOK);
    tabs.Create(WC_TABCONTROL, "", child | WS_TABSTOP, CRect(4, 476, 400, 600), &frame, 1019);
    // The pages lend their controls to the dialog's tab order.
    pages[0].CreateEx(WS_EX_CONTROLPARENT, WC_DIALOG, "Speech", child, CRect(8, 504, 396, 596), &frame, 1020);
    pages[1].CreateEx(WS_EX_CONTROLPARENT, WC_DIALOG, "Keys", WS_CHILD, CRect(8, 504, 396, 596), &frame, 1021);
    frame.pages = pages;
    pitchLabel.Create("P&itch:", child, CRect(8, 8, 200, 26), &pages[0], 1022);
    pitch.Create(child | WS_TABSTOP | WS_BORDER, CRect(8, 28, 120, 50), &pages[0], 1023);
    pitchSteps.Create(UPDOWN_CLASS, "", child | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_AUTOBUDDY,
                      CRect(0, 0, 18, 22), &pages[0], 1024);
    repeatKeys.Create("&Repeat keys", child | WS_TABSTOP | BS_AUTOCHECKBOX, CRect(8, 8, 200, 28), &pages[1], 1025);

    remember.SetCheck(BST_CHECKED);
    fast.SetCheck(BST_CHECKED);
    user.SetWindowText("ada");
    password.SetWindowText("Fixture-Secret-7");
    voices.SetExtendedStyle(LVS_EX_CHECKBOXES);
    voices.InsertColumn(0, "Voice", LVCFMT_LEFT, 150);
    voices.InsertItem(0, "Anna");
    voices.InsertItem(1, "Bert");
    voices.SetItemState(0, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);
    voices.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    for (const char* s : {"Slow", "Normal", "Fast"}) speed.AddString(s);
    speed.SetCurSel(1);
    for (const char* s : {"English", "French", "German"}) languages.AddString(s);
    languages.SetCurSel(0);
    volume.SendMessage(TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    volume.SendMessage(TBM_SETPOS, TRUE, 7);
    HTREEITEM general = AddTopic(nullptr, u"General", 0);
    HTREEITEM voice = AddTopic(general, u"Voice", 3);
    AddTopic(general, u"Keys", 1);
    AddTopic(nullptr, u"Advanced", 2);
    topics.SendMessage(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(general));
    topics.SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(voice));
    for (const char16_t* name : {u"Speech", u"Keys"}) {
      TCITEMW tab{};
      tab.mask = TCIF_TEXT;
      tab.pszText = const_cast<LPWSTR>(name);
      SendMessageW(tabs.m_hWnd, TCM_INSERTITEMW, static_cast<WPARAM>(tabs.SendMessage(TCM_GETITEMCOUNT)),
                   reinterpret_cast<LPARAM>(&tab));
    }
    pitchSteps.SendMessage(UDM_SETRANGE32, 0, 20);
    pitchSteps.SendMessage(UDM_SETPOS32, 0, 5);
    frame.SetWindowText("Test Settings");  // the title readers look for, once everything is there
    frame.ShowWindow(SW_SHOW);
    user.SetFocus();
    return true;
  }

  HTREEITEM AddTopic(HTREEITEM parent, const char16_t* text, int image) {
    TVINSERTSTRUCTW in{};
    in.hParent = parent ? parent : TVI_ROOT;
    in.hInsertAfter = TVI_LAST;
    in.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    in.item.pszText = const_cast<LPWSTR>(text);
    in.item.iImage = in.item.iSelectedImage = image;
    return reinterpret_cast<HTREEITEM>(SendMessageW(topics.m_hWnd, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
  }
};

// Lives until the process ends; volatile keeps the pointer stored, so the leak checker sees the object reachable.
Settings* volatile gSettings = nullptr;

}  // namespace

int main(int argc, char** argv) {
  const bool dump = argc > 1 && !std::strcmp(argv[1], "--dump");
  QApplication qt(argc, argv);
  CWinApp app("zeltestsettings");
  gSettings = new Settings;
  if (!gSettings->Create()) return 2;
  if (dump) {
    zelora::com::ComPtr<IAccessible> root;
    AccessibleObjectFromWindow(gSettings->frame.m_hWnd, static_cast<DWORD>(OBJID_WINDOW), IID_IAccessible,
                               reinterpret_cast<void**>(root.Out()));
    for (const std::string& line : zelora::desktop::DumpTree(root)) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    std::_Exit(0);
  }
  QTimer mover;
  if (argc > 2 && !std::strcmp(argv[1], "--move-focus")) {
    const std::string stamp = argv[2];
    QObject::connect(&mover, &QTimer::timeout, [stamp] {
      if (std::remove((stamp + ".go").c_str()) != 0) return;
      CEdit& next = ::GetFocus() == gSettings->user.m_hWnd ? gSettings->password : gSettings->user;
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);  // the time just before the focus moves, written after it
      next.SetFocus();
      if (FILE* f = std::fopen(stamp.c_str(), "w")) {
        std::fprintf(f, "%lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
        std::fclose(f);
      }
    });
    mover.start(5);
  }
  zelora::winqt::QtMessagePump pump;
  return QApplication::exec();
}
