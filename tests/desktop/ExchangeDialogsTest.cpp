// The links list and the edit dialog over an owner window of a hooked process (this one, holding a slot of
// the shared record): the items taken from the exchange buffer, the answers each button posts, the protected
// single line, the texts handed back (double-byte characters whole, an empty text, a text that would not fit),
// and requests that go nowhere but to a hooked live window. Runs in code page 932.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EditDialog.h"
#include "LinksDialog.h"
#include "TovExchange.h"
#include "TovTestSupport.h"
#include "res/resources.h"
#include "win/module.h"
#include "win/user.h"
#include "zelora/messages.h"
#include "testsupport/QtApp.h"

namespace {

using zelora::test::Pump;

std::string J(const std::string& utf8) {
  std::u16string wide(utf8.size() + 1, u'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                    static_cast<int>(wide.size()));
  std::string out(static_cast<std::size_t>(n) * 2 + 1, '\0');
  out.resize(static_cast<std::size_t>(
      WideCharToMultiByte(932, 0, wide.data(), n, out.data(), static_cast<int>(out.size()), nullptr, nullptr)));
  return out;
}

struct Request {
  WPARAM wParam;
  LPARAM lParam;
  std::string exchange;  // the exchange buffer when the request arrived
};
std::vector<Request> gRequests;
TovSharedRecord* gRecord = nullptr;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == RegisterWindowMessageW(zelora::messages::kRequest)) {
    gRequests.push_back({wParam, lParam, std::string(gRecord->szExchange)});
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LPARAM Answer(int code, int data) { return static_cast<LPARAM>((code << 16) | data); }

class ExchangeDialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    zelora::test::StartQt();
    const std::string bundle = zelora::test::ProgramDir() + "/tov/tovres.dll";
    AfxSetResourceHandle(reinterpret_cast<HINSTANCE>(LoadLibraryA(bundle.c_str())));
    WNDCLASSA wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "TovTestOwner";
    RegisterClassA(&wc);
  }
  void SetUp() override {
    gRecord = hook_.record.get();
    hook_.HoldSlot();
    owner_ = CreateWindowExA(0, "TovTestOwner", "movie", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr,
                             nullptr, nullptr);
    ShowWindow(owner_, SW_SHOW);  // a dialog over a window of its own process is shown with it
    gRequests.clear();
  }
  void TearDown() override {
    DestroyWindow(owner_);
    Pump();
    gRecord = nullptr;
  }
  void SetExchange(const std::string& text) { std::strcpy(hook_.record->szExchange, text.c_str()); }
  void Hooked(bool hooked) { hook_.record->pidSlot[5] = hooked ? GetCurrentProcessId() : 0; }
  static void Press(CWnd* dialog, int id) {
    PostMessageA(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog->m_hWnd, id)));
    Pump();
  }
  static std::string Text(HWND hwnd) {
    std::string s(static_cast<std::size_t>(GetWindowTextLengthA(hwnd)) + 1, '\0');
    s.resize(static_cast<std::size_t>(GetWindowTextA(hwnd, s.data(), static_cast<int>(s.size()))));
    return s;
  }

  tovtest::FakeHook hook_;
  HWND owner_ = nullptr;
};

TEST_F(ExchangeDialogs, LinksListAnswersWithTheChosenLink) {
  SetExchange("one\r\ntwo\r\n" + J("日本語のリンク"));
  CTovLinksDlg* dialog = CTovLinksDlg::Open(owner_, 1);
  ASSERT_NE(dialog, nullptr);
  HWND h = dialog->m_hWnd;
  HWND list = GetDlgItem(h, CTovLinksDlg::kListId);
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_TRUE(GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_TOPMOST);
  ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 3);
  char item[64] = {};
  SendMessageA(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(item));
  EXPECT_EQ(std::string(item), J("日本語のリンク"));
  SendMessageA(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(item));
  EXPECT_EQ(std::string(item), "one");
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_GT(SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0), 0);

  Press(dialog, IDOK);
  EXPECT_FALSE(IsWindow(h));
  ASSERT_EQ(gRequests.size(), 1u);
  EXPECT_EQ(gRequests[0].wParam, 0x30000u);
  EXPECT_EQ(gRequests[0].lParam, Answer(0x21, 1));
}

TEST_F(ExchangeDialogs, LinksListButtonsAndTheirAnswers) {
  struct Case {
    int firstSelection, button;
    bool hooked;
    std::vector<LPARAM> answers;
  } cases[] = {
      {0, CTovLinksDlg::kMoveToId, true, {Answer(0x41, 0)}},
      {1, IDCANCEL, true, {Answer(0x45, 0)}},
      {7, IDOK, true, {}},                       // nothing selected: nothing posted, still closed
      {7, CTovLinksDlg::kMoveToId, true, {}},
      {0, IDOK, false, {}},                      // an owner whose process holds no slot is told nothing
  };
  for (const Case& c : cases) {
    gRequests.clear();
    Hooked(c.hooked);
    SetExchange("a\nb");
    CTovLinksDlg* dialog = CTovLinksDlg::Open(owner_, c.firstSelection);
    ASSERT_NE(dialog, nullptr);
    HWND h = dialog->m_hWnd;
    Press(dialog, c.button);
    EXPECT_FALSE(IsWindow(h));
    std::vector<LPARAM> got;
    for (const Request& r : gRequests) got.push_back(r.lParam);
    EXPECT_EQ(got, c.answers) << c.firstSelection << " " << c.button;
  }
}

TEST_F(ExchangeDialogs, LinksAreTheExchangeTextsLines) {
  struct Case {
    std::string text;
    std::vector<std::string> items;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\nc", {"a", "b", "c"}},
      {"a\n", {"a", ""}},
      {"\r\r\n", {"", ""}},
      {J("ソ\nア"), {J("ソ"), J("ア")}},  // the second byte of ソ is no line break or separator
  };
  for (const Case& c : cases) EXPECT_EQ(CTovLinksDlg::SplitLinks(c.text, 932), c.items) << c.text;
}

TEST_F(ExchangeDialogs, ProtectedSingleLineShowsStarsAndHandsBackTheNewText) {
  SetExchange("Fixture-Secret-7");
  CTovEditDlg* dialog = CTovEditDlg::Open(owner_, CTovEditDlg::kReportSingleLine, true);
  ASSERT_NE(dialog, nullptr);
  HWND h = dialog->m_hWnd;
  HWND line = GetDlgItem(h, CTovEditDlg::kSingleLineId);
  HWND multi = GetDlgItem(h, CTovEditDlg::kMultiLineId);
  EXPECT_EQ(SendMessageA(line, EM_GETPASSWORDCHAR, 0, 0), '*');
  EXPECT_TRUE(IsWindowVisible(line));
  EXPECT_FALSE(IsWindowVisible(multi));
  EXPECT_EQ(Text(multi), "");  // the hidden edit never holds the protected text
  RECT r{};
  GetWindowRect(h, &r);
  EXPECT_EQ(r.bottom - r.top, CTovEditDlg::kSingleLineHeight);
  EXPECT_TRUE(GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_TOPMOST);

  SetWindowTextA(line, "new-text");
  Press(dialog, IDOK);
  EXPECT_FALSE(IsWindow(h));
  ASSERT_EQ(gRequests.size(), 1u);
  EXPECT_EQ(gRequests[0].lParam, Answer(0x44, 0));
  EXPECT_EQ(gRequests[0].exchange, "new-text");
}

TEST_F(ExchangeDialogs, EditAnswers) {
  const std::string japanese = J("一行目\r\n二行目");
  struct Case {
    int command;
    std::string start;
    const char* typed;  // null: left as it was
    int button;
    bool hooked;
    std::vector<LPARAM> answers;
    std::string exchange;  // the exchange buffer afterwards
  } cases[] = {
      {CTovEditDlg::kReportMultiLine, japanese, nullptr, IDOK, true, {Answer(0x44, 0)}, japanese},
      {CTovEditDlg::kReportSingleLine, "old", "", IDOK, true, {Answer(0x44, 0)}, ""},  // an empty text empties it
      {CTovEditDlg::kReportSingleLine, "old", "changed", IDCANCEL, true, {Answer(0x45, 0)}, "old"},
      // Nobody to tell: the text does not stay behind in the shared buffer.
      {CTovEditDlg::kReportSingleLine, "old", "secret", IDOK, false, {}, ""},
  };
  for (const Case& c : cases) {
    gRequests.clear();
    Hooked(c.hooked);
    SetExchange(c.start);
    CTovEditDlg* dialog = CTovEditDlg::Open(owner_, c.command, false);
    ASSERT_NE(dialog, nullptr);
    HWND h = dialog->m_hWnd;
    const int shown =
        c.command == CTovEditDlg::kReportMultiLine ? CTovEditDlg::kMultiLineId : CTovEditDlg::kSingleLineId;
    const int hidden = shown == CTovEditDlg::kMultiLineId ? CTovEditDlg::kSingleLineId : CTovEditDlg::kMultiLineId;
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(h, shown)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, hidden)));
    EXPECT_EQ(Text(GetDlgItem(h, shown)), c.start);
    if (c.typed) SetWindowTextA(GetDlgItem(h, shown), c.typed);
    Press(dialog, c.button);
    EXPECT_FALSE(IsWindow(h));
    std::vector<LPARAM> got;
    for (const Request& r : gRequests) got.push_back(r.lParam);
    EXPECT_EQ(got, c.answers) << c.start;
    EXPECT_EQ(std::string(hook_.record->szExchange), c.exchange) << c.start;
  }

  // Without an owner window OK posts nothing and closes.
  SetExchange("kept");
  CTovEditDlg* lone = CTovEditDlg::Open(nullptr, CTovEditDlg::kReportSingleLine, false);
  ASSERT_NE(lone, nullptr);
  HWND h = lone->m_hWnd;
  Press(lone, IDOK);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(std::string(hook_.record->szExchange), "kept");
}

TEST_F(ExchangeDialogs, EditsHoldNoMoreThanTheExchangeBufferTakes) {
  SetExchange("short");
  CTovEditDlg* dialog = CTovEditDlg::Open(owner_, CTovEditDlg::kReportMultiLine, false);
  ASSERT_NE(dialog, nullptr);
  HWND multi = GetDlgItem(dialog->m_hWnd, CTovEditDlg::kMultiLineId);
  // 9000 double-byte characters are 18000 bytes: more than the buffer's 16383, though fewer characters.
  std::string wide;
  for (int i = 0; i < 9000; ++i) wide += J("字");
  SetWindowTextA(multi, wide.c_str());
  Pump();
  EXPECT_EQ(Text(multi), "short");
  const std::string fits(16383, 'x');
  SetWindowTextA(multi, fits.c_str());
  Pump();
  EXPECT_EQ(GetWindowTextLengthA(multi), 16383);
  Press(dialog, IDOK);
  ASSERT_EQ(gRequests.size(), 1u);
  EXPECT_EQ(gRequests[0].exchange, fits);
}

TEST(CopyMbcsText, CopiesWholeCharactersThatFit) {
  struct Case {
    std::string text;
    std::size_t size;
    std::string copied;
    bool whole;
  } cases[] = {
      {"abc", 4, "abc", true},
      {"abc", 3, "ab", false},
      {J("日本"), 4, J("日"), false},  // the second character would lose its second byte
      {J("日本"), 5, J("日本"), true},
      {"", 8, "", true},               // an empty text empties the destination
  };
  for (const Case& c : cases) {
    char buffer[8];
    std::memcpy(buffer, "stale!!", 8);
    EXPECT_EQ(CopyMbcsText(c.text, buffer, c.size, 932), c.whole) << c.text;
    EXPECT_EQ(std::string(buffer), c.copied) << c.text;
  }
}

}  // namespace
