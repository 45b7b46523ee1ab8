// Common dialogs answered from the script (file path, font with a fixed size range, colour, print target,
// and cancel), the help control's text pop-up: plain text at its point, closed by the next key; and the file
// chooser driven by its keys.
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "MfcFixture.h"
#include "mfc/CommonDialogs.h"
#include "mfc/Controls.h"
#include "mfc/FileChooser.h"
#include "testsupport/Support.h"

using namespace fixture;
using zelora::mfc::PushScriptedAnswer;
using zelora::mfc::PushScriptedText;

namespace {

TEST(CommonDialogs, AnswerFromTheScript) {
  StartQt();
  CFileDialog save(FALSE, "rtf", "Page", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                   "Text Files (*.txt)|*.txt|Rich Text Files (*.rtf)|*.rtf||");
  PushScriptedText("/tmp/saved/Page.TXT");
  ASSERT_EQ(save.DoModal(), IDOK);
  EXPECT_EQ(save.GetPathName(), "/tmp/saved/Page.TXT");
  EXPECT_EQ(save.GetFileName(), "Page.TXT");
  EXPECT_EQ(save.GetFileExt(), "TXT");
  PushScriptedAnswer(IDCANCEL);
  EXPECT_EQ(save.DoModal(), IDCANCEL);
  EXPECT_EQ(CFileDialog(TRUE).DoModal(), IDCANCEL);  // offscreen, nobody to answer

  // The font dialog with its minimum and maximum both the current size changes face and effects only.
  CHARFORMAT2 cf{};
  cf.cbSize = sizeof cf;
  std::strcpy(cf.szFaceName, "DejaVu Sans");
  cf.yHeight = 12 * 20;
  CFontDialog font(cf, CF_SCREENFONTS | CF_EFFECTS);
  font.m_cf.Flags |= CF_LIMITSIZE;
  font.m_cf.nSizeMin = font.m_cf.nSizeMax = 12;
  PushScriptedText("DejaVu Serif;20;bold;underline;#102030");
  ASSERT_EQ(font.DoModal(), IDOK);
  EXPECT_EQ(font.GetFaceName(), "DejaVu Serif");
  EXPECT_EQ(font.GetSize(), 120);
  EXPECT_TRUE(font.IsBold());
  EXPECT_TRUE(font.IsUnderline());
  EXPECT_FALSE(font.IsItalic());
  CHARFORMAT2 back{};
  font.GetCharFormat(back);
  EXPECT_EQ(back.yHeight, 240);
  EXPECT_EQ(back.crTextColor, RGB(0x10, 0x20, 0x30));
  EXPECT_TRUE(back.dwEffects & CFE_BOLD);

  CColorDialog color(RGB(1, 2, 3));
  PushScriptedText("#ff8000");
  ASSERT_EQ(color.DoModal(), IDOK);
  EXPECT_EQ(color.GetColor(), RGB(255, 128, 0));
  PushScriptedText("not a colour");
  EXPECT_EQ(color.DoModal(), IDCANCEL);

  CPrintDialog print(FALSE);
  PushScriptedText("/tmp/out.pdf");
  ASSERT_EQ(print.DoModal(), IDOK);
  EXPECT_EQ(print.GetDeviceName(), "/tmp/out.pdf");
}

TEST(HelpPopup, ShowsPlainTextAtThePointAndClosesOnTheNextKey) {
  StartQt();
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  HH_POPUP popup{};
  popup.cbStruct = 52;  // as the system's callers give it
  popup.pszText = "Type the <b>address</b> & press Enter.";
  popup.pt = POINT{40, 60};
  popup.clrForeground = popup.clrBackground = static_cast<COLORREF>(-1);
  popup.rcMargins = RECT{-1, -1, -1, -1};
  HWND h = HtmlHelp(owner.m_hWnd, nullptr, HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&popup));
  ASSERT_TRUE(h);
  char cls[32] = {}, text[128] = {};
  GetClassNameA(h, cls, sizeof cls);
  GetWindowTextA(h, text, sizeof text);
  EXPECT_STREQ(cls, "hh_popup");
  EXPECT_STREQ(text, popup.pszText);
  EXPECT_TRUE(IsWindowVisible(h));
  RECT r{};
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.top, 60);
  QLabel* label = CWnd::FromHandlePermanent(h)->GetWidget()->findChild<QLabel*>();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(HtmlHelp(owner.m_hWnd, nullptr, 0x000F, reinterpret_cast<DWORD_PTR>(&popup)), nullptr);

  QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(owner.GetWidget(), &key);
  Pump();
  EXPECT_FALSE(IsWindow(h));
  owner.DestroyWindow();
}

// The file chooser, driven as a person drives it: the list shows the folder for the kind chosen, a folder's name
// opens it in the list, an entry reached with the arrows is the name, and OK on a file ends it with its path.
TEST(FileChooser, FoldersOpenInTheListAndAFileEndsIt) {
  using zelora::mfc::FileChooserFolder;
  StartQt();
  const std::string root = zelora::test::TempDir("chooser");
  ASSERT_EQ(mkdir((root + "/sub").c_str(), 0700), 0);
  for (const char* name : {"/a.html", "/b.txt", "/.hidden.html", "/sub/c.html"}) std::ofstream(root + name) << "x";
  auto texts = [](const std::vector<FileChooserFolder::Entry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.Text());
    return out;
  };
  EXPECT_EQ(texts(FileChooserFolder::List(root, "*.htm;*.HTML")), (std::vector<std::string>{"../", "sub/", "a.html"}));
  EXPECT_EQ(texts(FileChooserFolder::List(root, "*.*")),
            (std::vector<std::string>{"../", "sub/", "a.html", "b.txt"}));
  EXPECT_NE(texts(FileChooserFolder::List("/", "")).front(), "../");
  EXPECT_EQ(FileChooserFolder::Resolve("~/notes/", root, "/home/ann"), "/home/ann/notes");
  EXPECT_EQ(FileChooserFolder::Resolve("sub/../a.html", root, "/home/ann"), root + "/a.html");
  EXPECT_EQ(FileChooserFolder::Resolve("/tmp/x.html", root, "/home/ann"), "/tmp/x.html");

  zelora::mfc::FileChoice choice;
  choice.folder = root;
  choice.filters = {{"Web pages", "*.htm;*.html"}, {"All files", "*.*"}};
  choice.fileMustExist = true;
  std::vector<std::string> steps;
  QTimer::singleShot(0, [&] {
    HWND dialog = FindWindowA("#32770", "Open File");
    HWND edit = GetDlgItem(dialog, 1152), list = GetDlgItem(dialog, 1120);
    auto text = [](HWND w) {
      char buffer[512] = {};
      GetWindowTextA(w, buffer, sizeof buffer);
      return std::string(buffer);
    };
    steps.push_back(std::string(GetFocus() == edit ? "name" : "elsewhere") + " " +
                    std::to_string(SendMessageA(list, LB_GETCOUNT, 0, 0)));
    SetWindowTextA(edit, "sub");
    SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    steps.push_back(text(GetDlgItem(dialog, 1089)) + " " + std::to_string(SendMessageA(list, LB_GETCOUNT, 0, 0)) +
                    (GetFocus() == list ? " list" : " elsewhere"));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(zelora::mfc::ControlWidget(list), &down);
    Pump();
    steps.push_back(text(edit));
    SendMessageA(dialog, WM_COMMAND, IDOK, 0);
  });
  ASSERT_TRUE(zelora::mfc::ChooseFile(nullptr, &choice));
  EXPECT_EQ(steps, (std::vector<std::string>{"name 3", "&Files in " + root + "/sub: 2 list", "c.html"}));
  EXPECT_EQ(choice.path, root + "/sub/c.html");
  EXPECT_EQ(choice.filter, 0);
}

}  // namespace
