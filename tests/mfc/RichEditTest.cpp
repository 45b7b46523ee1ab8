// A rich edit view with three lines in three styles: the line, position and character-from-point messages
// agree with each other and with what its screenshot shows; text and rich text stream out (the rich text
// escaped, a failing callback stopping the stream); printing to PDF; and the plain-text stream in.
#include <QImage>
#include <QKeyEvent>
#include <QTextEdit>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "MfcFixture.h"
#include "mfc/Controls.h"
#include "testsupport/Support.h"
#include "win/sync.h"

using namespace fixture;

namespace {

struct Sink {
  std::string bytes;
  DWORD failWith = 0;
};

DWORD CALLBACK Collect(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* done) {
  auto* s = reinterpret_cast<Sink*>(cookie);
  if (s->failWith) return s->failWith;
  s->bytes.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(cb));
  *done = cb;
  return 0;
}

struct Source {
  std::string text;
  size_t at = 0;
};

DWORD CALLBACK Feed(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* done) {
  auto* s = reinterpret_cast<Source*>(cookie);
  const size_t n = std::min<size_t>(static_cast<size_t>(cb), s->text.size() - s->at);
  std::memcpy(buffer, s->text.data() + s->at, n);
  s->at += n;
  *done = static_cast<LONG>(n);
  return 0;
}

CHARFORMAT2 Format(const char* face, int points, COLORREF color, DWORD effects) {
  CHARFORMAT2 cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_FACE | CFM_SIZE | CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
  std::strncpy(cf.szFaceName, face, sizeof cf.szFaceName - 1);
  cf.yHeight = points * 20;
  cf.crTextColor = color;
  cf.dwEffects = effects;
  return cf;
}

// Appends text at the end in a format, as the text view does: caret to the end, the format there, the text
// streamed in as plain text replacing the selection.
void Append(CRichEditCtrl& edit, const std::string& text, CHARFORMAT2 cf) {
  const long end = edit.GetTextLength();
  edit.SetSel(end, end);
  edit.SetSelectionCharFormat(cf);
  Source src{text};
  EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&src), 0, Feed};
  edit.StreamIn(SF_TEXT | SFF_SELECTION, es);
  EXPECT_EQ(es.dwError, 0u);
}

TEST(RichEdit, LinesPositionsAndStreamsAgreeWithTheScreen) {
  StartQt();
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Text", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 420, 260, nullptr, nullptr));
  auto* view = new CRichEditView;
  ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 240), &host, AFX_IDW_PANE_FIRST));
  char cls[32] = {};
  GetClassNameA(view->m_hWnd, cls, sizeof cls);
  EXPECT_STREQ(cls, "RichEdit20A");
  CRichEditCtrl& edit = view->GetRichEditCtrl();
  CHARFORMAT2 base = Format("DejaVu Sans", 11, RGB(0, 0, 0), 0);
  edit.SetDefaultCharFormat(base);
  edit.SetBackgroundColor(FALSE, RGB(255, 255, 255));
  Append(edit, "Heading line\r\n", Format("DejaVu Sans", 16, RGB(0, 0, 160), CFE_BOLD));
  Append(edit, "Red link {x} \\ caf\xE9\r\n", Format("DejaVu Sans", 11, RGB(255, 0, 0), CFE_UNDERLINE));
  Append(edit, "Plain text", Format("DejaVu Serif", 11, RGB(0, 0, 0), CFE_ITALIC | CFE_STRIKEOUT));
  edit.SetReadOnly(TRUE);
  Pump();

  // Positions: a paragraph break counts one; the window text gives CR LF.
  ASSERT_EQ(edit.GetLineCount(), 3);
  EXPECT_EQ(edit.LineIndex(1), 13);
  EXPECT_EQ(edit.LineIndex(2), 33);
  EXPECT_EQ(edit.LineLength(14), 19);
  EXPECT_EQ(edit.LineFromChar(40), 2);
  EXPECT_EQ(edit.GetTextLength(), 43 + 2);  // each break as CR LF
  CString all;
  view->GetWindowText(all);
  EXPECT_EQ(all, "Heading line\r\nRed link {x} \\ caf\xE9\r\nPlain text");
  CHARRANGE r{14, 17};
  edit.SetSel(r);
  CHARRANGE got{};
  edit.GetSel(got);
  EXPECT_EQ(got.cpMin, 14);
  EXPECT_EQ(got.cpMax, 17);
  EXPECT_EQ(edit.GetSelText(), "ed ");
  CHARFORMAT2 cf{};
  cf.cbSize = sizeof cf;
  edit.SetSel(2, 2);
  edit.GetSelectionCharFormat(cf);
  EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
  EXPECT_EQ(cf.yHeight, 16 * 20);
  EXPECT_EQ(cf.crTextColor, RGB(0, 0, 160));

  // Each line's first character is where the line is drawn; the character under a point is the one there.
  int tops[4];
  for (int line = 0; line < 3; ++line) {
    const CPoint p = edit.PosFromChar(static_cast<UINT>(edit.LineIndex(line)));
    tops[line] = p.y;
    EXPECT_EQ(edit.CharFromPos(CPoint(p.x + 1, p.y + 2)), edit.LineIndex(line)) << line;
    if (line) {
      EXPECT_GT(tops[line], tops[line - 1]);
    }
  }
  tops[3] = tops[2] + (tops[2] - tops[1]);
  const CPoint at20 = edit.PosFromChar(20);
  EXPECT_EQ(edit.CharFromPos(CPoint(at20.x + 1, at20.y + 2)), 20);
  const QImage shot = static_cast<QTextEdit*>(view->GetWidget())->viewport()->grab().toImage();
  auto redRows = [&](int from, int to) {
    int n = 0;
    for (int y = std::max(from, 0); y < std::min(to, shot.height()); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (QColor(shot.pixel(x, y)) == QColor(255, 0, 0)) {
          ++n;
          break;
        }
    return n;
  };
  EXPECT_GT(redRows(tops[1], tops[2]), 3);  // the red line is drawn between the second and third line tops
  EXPECT_EQ(redRows(0, tops[1]) + redRows(tops[2], shot.height()), 0);
  EXPECT_EQ(edit.GetFirstVisibleLine(), 0);

  // Streams out: text as shown, rich text with its styles and escapes.
  Sink text, rtf, failing{"", 5};
  EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&text), 0, Collect};
  edit.StreamOut(SF_TEXT, es);
  EXPECT_EQ(text.bytes, "Heading line\r\nRed link {x} \\ caf\xE9\r\nPlain text");
  es = EDITSTREAM{reinterpret_cast<DWORD_PTR>(&rtf), 0, Collect};
  edit.StreamOut(SF_RTF, es);
  EXPECT_EQ(rtf.bytes.compare(0, 6, "{\\rtf1"), 0);
  for (const char* piece : {"\\b ", "\\ul ", "\\strike", "\\i", "\\red255\\green0\\blue0", "\\fs32", "DejaVu Serif",
                            "Red link \\{x\\} \\\\ caf\\u233?", "\\par"})
    EXPECT_NE(rtf.bytes.find(piece), std::string::npos) << piece;
  es = EDITSTREAM{reinterpret_cast<DWORD_PTR>(&failing), 0, Collect};
  EXPECT_EQ(edit.StreamOut(SF_RTF, es), 0);
  EXPECT_EQ(es.dwError, 5u);
  EXPECT_TRUE(failing.bytes.empty());

  if (const char* dir = getenv("ZELORA_SCREENSHOT_DIR")) {
    std::filesystem::create_directories(dir);
    std::ofstream(std::string(dir) + "/styled-text.rtf", std::ios::binary) << rtf.bytes;
    zelora::mfc::Screenshot(view, "styled-text");
  }
  // Printing lays the text out on pages with the view's margins (720 twips here, as the text view sets).
  view->SetMargins(CRect(720, 720, 720, 720));
  const std::string pdf = zelora::test::TempDir("print") + "/text.pdf";
  EXPECT_TRUE(view->PrintText(pdf.c_str()));
  EXPECT_GT(std::filesystem::file_size(pdf), 500u);
  host.DestroyWindow();
}

// Text streamed in while drawing is held (redraw off, the window locked, or a line query made inside the hold)
// ends with the same visual lines and positions as in a control never held, the caret in view where it was.
TEST(RichEdit, HeldDrawingEndsAsUnheld) {
  StartQt();
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Text", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 420, 260, nullptr, nullptr));
  std::string text;
  for (int i = 0; i < 300; ++i)
    text += "Line " + std::to_string(i) + " has words enough to wrap in a narrow view of the page\r\n";
  CHARFORMAT2 base = Format("DejaVu Sans", 11, RGB(0, 0, 0), 0);
  enum class Hold { kNone, kRedraw, kLock, kQueryInside };
  struct Seen {
    int lines, index, firstVisible, caretY, inside;
  };
  auto show = [&](Hold hold, long caret) {
    auto* view = new CRichEditView;
    EXPECT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 240), &host, AFX_IDW_PANE_FIRST));
    CRichEditCtrl& edit = view->GetRichEditCtrl();
    edit.SetDefaultCharFormat(base);
    Pump();
    if (hold == Hold::kLock) {
      EXPECT_TRUE(LockWindowUpdate(view->m_hWnd));
    }
    if (hold == Hold::kRedraw || hold == Hold::kQueryInside) view->SendMessage(WM_SETREDRAW, FALSE, 0);
    Append(edit, text, base);
    const int inside = hold == Hold::kQueryInside ? edit.GetLineCount() : 0;
    edit.SetSel(caret, caret);
    if (hold == Hold::kLock) LockWindowUpdate(nullptr);
    if (hold == Hold::kRedraw || hold == Hold::kQueryInside) view->SendMessage(WM_SETREDRAW, TRUE, 0);
    Pump();
    Seen seen{edit.GetLineCount(), edit.LineIndex(450), edit.GetFirstVisibleLine(),
              edit.PosFromChar(static_cast<UINT>(caret)).y, inside};
    view->DestroyWindow();
    return seen;
  };
  for (long caret : {10L, 2000L, 23000L}) {
    const Seen want = show(Hold::kNone, caret);
    EXPECT_GT(want.lines, 450);  // the lines wrap
    for (Hold hold : {Hold::kRedraw, Hold::kLock, Hold::kQueryInside}) {
      const Seen got = show(hold, caret);
      SCOPED_TRACE(testing::Message() << "caret " << caret << " hold " << static_cast<int>(hold));
      EXPECT_EQ(got.lines, want.lines);
      EXPECT_EQ(got.index, want.index);
      EXPECT_GE(got.caretY, 0);  // the caret is in view
      EXPECT_LT(got.caretY, 240);
      if (caret < 20000) {  // away from the end the scroll is the same (near it, a few pixels may differ)
        EXPECT_EQ(got.firstVisible, want.firstVisible);
        EXPECT_EQ(got.caretY, want.caretY);
      }
      if (hold == Hold::kQueryInside) {
        EXPECT_EQ(got.inside, want.lines);
      }
    }
  }
  host.DestroyWindow();
}

// A paragraph wraps at the view's width, but for a run of thousands of characters with no place to break a line
// (a hostile page's, whose wrapping would cost time that grows with the square of the run): it runs on as one
// line, whether it is added to the text or is the whole text set at once, and is never wrapped on the way (a
// run of a megabyte would take the window away for minutes).
TEST(RichEdit, ARunTooLongToBreakIsNotWrapped) {
  StartQt();
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Text", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 420, 260, nullptr, nullptr));
  enum class Put { kAppended, kSetWhole };
  const struct {
    std::string text;
    bool wraps;
    Put put = Put::kAppended;
  } cases[] = {
      {std::string(200, 'x'), true},
      {std::string(20000, 'x'), false},
      {"a few words " + std::string(20000, 'x') + " and more words", false},
      {[] {
         std::string words;
         while (words.size() < 20000) words += "words ";
         return words;
       }(),
       true},
      {std::string(1 << 20, 'x'), false, Put::kSetWhole},
      {"a few words " + std::string(1 << 20, 'x'), false, Put::kAppended},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20) + "... of " + std::to_string(c.text.size()));
    auto* view = new CRichEditView;
    ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 240), &host, AFX_IDW_PANE_FIRST));
    CRichEditCtrl& edit = view->GetRichEditCtrl();
    if (c.put == Put::kSetWhole)
      view->SetWindowText(c.text.c_str());
    else
      Append(edit, c.text, Format("DejaVu Sans", 11, RGB(0, 0, 0), 0));
    Pump();
    EXPECT_EQ(edit.GetLineCount() > 1, c.wraps) << edit.GetLineCount();
    view->DestroyWindow();
  }
  host.DestroyWindow();
}

// A text the program fills and empties (a page's words, replaced by the next page's) keeps nothing of what it
// showed before once it is read-only, whether made so or set so later: the words of every page read would stay
// held, a megabyte's page for as long as the window lives. A text the user edits keeps its history for Ctrl+Z.
TEST(RichEdit, OnlyAnEditableTextKeepsWhatItShowedBefore) {
  StartQt();
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Text", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 420, 260, nullptr, nullptr));
  enum class Made { kReadOnly, kSetReadOnly, kSetEditableAgain, kEditable };
  for (Made made : {Made::kReadOnly, Made::kSetReadOnly, Made::kSetEditableAgain, Made::kEditable}) {
    SCOPED_TRACE(static_cast<int>(made));
    auto* view = new CRichEditView;
    const DWORD style = WS_CHILD | WS_VISIBLE | (made == Made::kReadOnly ? ES_READONLY : 0);
    ASSERT_TRUE(view->Create(nullptr, "", style, CRect(0, 0, 400, 240), &host, AFX_IDW_PANE_FIRST));
    CRichEditCtrl& edit = view->GetRichEditCtrl();
    if (made == Made::kSetReadOnly || made == Made::kSetEditableAgain) edit.SetReadOnly(TRUE);
    if (made == Made::kSetEditableAgain) edit.SetReadOnly(FALSE);
    Append(edit, "The words of the first page", Format("DejaVu Sans", 11, RGB(0, 0, 0), 0));
    edit.SetSel(0, -1);
    edit.ReplaceSel("");
    Append(edit, "The next page", Format("DejaVu Sans", 11, RGB(0, 0, 0), 0));
    auto* text = qobject_cast<QTextEdit*>(zelora::mfc::ControlWidget(edit.m_hWnd));
    ASSERT_TRUE(text);
    const bool editable = made == Made::kEditable || made == Made::kSetEditableAgain;
    EXPECT_EQ(text->document()->isUndoAvailable(), editable);
    if (editable) {
      text->undo();
      EXPECT_EQ(text->toPlainText(), QString());
    }
    view->DestroyWindow();
  }
  host.DestroyWindow();
}

}  // namespace

namespace {

std::vector<std::pair<UINT, WPARAM>> gKeysRetrieved;

LRESULT CALLBACK CountKeys(int code, WPARAM wParam, LPARAM lParam) {
  const auto* msg = reinterpret_cast<const MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP))
    gKeysRetrieved.push_back({msg->message, msg->wParam});
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

// A key the read-only text leaves to its parents (Shift, Enter, a letter) is the view's once: the layer's own key
// message handed back to the widget does not come in again through the window around it.
TEST(RichEdit, AKeyTheTextLeavesComesInOnce) {
  StartQt();
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Text", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 420, 260, nullptr, nullptr));
  auto* view = new CRichEditView;
  ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 240), &host, AFX_IDW_PANE_FIRST));
  view->GetRichEditCtrl().SetReadOnly(TRUE);
  view->SetFocus();
  Pump();
  HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, CountKeys, nullptr, GetCurrentThreadId());
  ASSERT_TRUE(hook);
  QWidget* widget = zelora::mfc::ControlWidget(view->m_hWnd);
  ASSERT_TRUE(widget);
  const std::pair<int, WPARAM> keys[] = {{Qt::Key_Shift, VK_SHIFT}, {Qt::Key_Return, VK_RETURN}, {Qt::Key_H, 'H'}};
  for (auto [qt, vk] : keys) {
    SCOPED_TRACE(vk);
    gKeysRetrieved.clear();
    QKeyEvent press(QEvent::KeyPress, qt, Qt::NoModifier, qt == Qt::Key_H ? "h" : "");
    QKeyEvent release(QEvent::KeyRelease, qt, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    Pump();
    QCoreApplication::sendEvent(widget, &release);
    Pump();
    EXPECT_EQ(gKeysRetrieved, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, vk}, {WM_KEYUP, vk}}));
  }
  UnhookWindowsHookEx(hook);
  host.DestroyWindow();
}
