// The scripted input method: composition messages posted in order, the composition, its attributes and positions
// read back while the window handles them, the result string, candidates, conversion and open status, and
// each thread's keyboard layout.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "testsupport/WinUserSupport.h"
#include "win/imm.h"

namespace {

struct Seen {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  std::u16string text;  // the composition (or result) read while handling the message
  std::vector<BYTE> attributes;
  LONG cursor = -1;
};
std::vector<Seen> gSeen;

LRESULT CALLBACK ImeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg < WM_IME_STARTCOMPOSITION || (msg > WM_IME_COMPOSITION && msg != WM_IME_NOTIFY)) {
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  Seen s{msg, wParam, lParam, {}, {}, -1};
  HIMC himc = ImmGetContext(hwnd);
  if (msg == WM_IME_COMPOSITION) {
    const DWORD part = (lParam & GCS_RESULTSTR) ? GCS_RESULTSTR : GCS_COMPSTR;
    const LONG bytes = ImmGetCompositionStringW(himc, part, nullptr, 0);
    s.text.resize(static_cast<size_t>(bytes) / 2);
    ImmGetCompositionStringW(himc, part, s.text.data(), static_cast<DWORD>(bytes));
    s.attributes.resize(static_cast<size_t>(ImmGetCompositionStringW(himc, GCS_COMPATTR, nullptr, 0)));
    ImmGetCompositionStringW(himc, GCS_COMPATTR, s.attributes.data(), static_cast<DWORD>(s.attributes.size()));
    s.cursor = ImmGetCompositionStringW(himc, GCS_CURSORPOS, nullptr, 0);
  }
  ImmReleaseContext(hwnd, himc);
  gSeen.push_back(s);
  return 0;
}

// Handles what the input method posted.
void Pump() { winuser::PumpUntil([] { return true; }); }

HWND MakeWindow() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ImeProc;
  wc.lpszClassName = u"ImeTarget";
  RegisterClassW(&wc);
  return CreateWindowExW(0, u"ImeTarget", u"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                         nullptr);
}

TEST(InputMethod, JapaneseCompositionReadsBack) {
  gSeen.clear();
  HWND hwnd = MakeWindow();
  ASSERT_TRUE(zelora::win::ImeCompose(hwnd, u"にほ", {ATTR_INPUT, ATTR_INPUT}, 2, 0));
  EXPECT_TRUE(gSeen.empty());  // posted, not sent: handled when the queue is pumped
  MSG queued{};
  ASSERT_TRUE(PeekMessageW(&queued, hwnd, WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, PM_NOREMOVE));
  EXPECT_EQ(queued.message, static_cast<UINT>(WM_IME_STARTCOMPOSITION));
  Pump();
  ASSERT_TRUE(zelora::win::ImeCompose(hwnd, u"日本ご", {ATTR_TARGET_CONVERTED, ATTR_TARGET_CONVERTED, ATTR_INPUT}, 3, 0));
  Pump();
  ASSERT_TRUE(zelora::win::ImeCommit(hwnd, u"日本語"));
  Pump();
  ASSERT_EQ(gSeen.size(), 5u);
  EXPECT_EQ(gSeen[0].msg, static_cast<UINT>(WM_IME_STARTCOMPOSITION));
  EXPECT_EQ(gSeen[1].msg, static_cast<UINT>(WM_IME_COMPOSITION));
  EXPECT_EQ(gSeen[1].text, u"にほ");
  EXPECT_EQ(gSeen[1].cursor, 2);
  EXPECT_EQ(gSeen[2].text, u"日本ご");
  EXPECT_EQ(gSeen[2].attributes, (std::vector<BYTE>{ATTR_TARGET_CONVERTED, ATTR_TARGET_CONVERTED, ATTR_INPUT}));
  EXPECT_EQ(gSeen[2].lParam, GCS_COMPSTR | GCS_COMPATTR | GCS_CURSORPOS | GCS_DELTASTART);
  EXPECT_EQ(gSeen[3].lParam, GCS_RESULTSTR);
  EXPECT_EQ(gSeen[3].text, u"日本語");
  EXPECT_TRUE(gSeen[3].attributes.empty());
  EXPECT_EQ(gSeen[4].msg, static_cast<UINT>(WM_IME_ENDCOMPOSITION));
  DestroyWindow(hwnd);
  EXPECT_FALSE(zelora::win::ImeCompose(hwnd, u"x", {}, 1, 0));
  EXPECT_EQ(ImmGetContext(hwnd), nullptr);
}

TEST(InputMethod, CandidatesStatusAndLayouts) {
  gSeen.clear();
  HWND hwnd = MakeWindow();
  HIMC himc = ImmGetContext(hwnd);
  ASSERT_TRUE(zelora::win::ImeSetCandidates(hwnd, {u"中", u"钟", u"终"}, 1));
  const DWORD size = ImmGetCandidateListW(himc, 0, nullptr, 0);
  std::vector<BYTE> buffer(size);
  auto* list = reinterpret_cast<CANDIDATELIST*>(buffer.data());
  ASSERT_EQ(ImmGetCandidateListW(himc, 0, list, size), size);
  ASSERT_EQ(list->dwCount, 3u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer.data() + list->dwOffset[list->dwSelection])),
            u"钟");
  EXPECT_EQ(ImmGetCandidateListW(himc, 0, list, size - 1), 0u);  // too small: nothing written

  ASSERT_TRUE(ImmSetConversionStatus(himc, IME_CMODE_NATIVE | IME_CMODE_KATAKANA | IME_CMODE_FULLSHAPE, 0));
  ASSERT_TRUE(ImmSetOpenStatus(himc, TRUE));
  DWORD conversion = 0, sentence = 7;
  ASSERT_TRUE(ImmGetConversionStatus(himc, &conversion, &sentence));
  EXPECT_EQ(conversion, static_cast<DWORD>(IME_CMODE_NATIVE | IME_CMODE_KATAKANA | IME_CMODE_FULLSHAPE));
  EXPECT_TRUE(ImmGetOpenStatus(himc));
  EXPECT_TRUE(gSeen.empty());  // the notices wait in the queue too
  Pump();
  std::vector<WPARAM> notes;
  for (auto& s : gSeen) {
    if (s.msg == WM_IME_NOTIFY) notes.push_back(s.wParam);
  }
  EXPECT_EQ(notes, (std::vector<WPARAM>{IMN_CHANGECANDIDATE, IMN_SETCONVERSIONMODE, IMN_SETOPENSTATUS}));

  const HKL japanese = reinterpret_cast<HKL>(static_cast<uintptr_t>(0x04110411));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(ActivateKeyboardLayout(japanese, 0)), 0x04090409u);
  EXPECT_EQ(GetKeyboardLayout(0), japanese);
  HKL other = nullptr;
  std::thread([&] { other = GetKeyboardLayout(0); }).join();
  EXPECT_EQ(reinterpret_cast<uintptr_t>(other), 0x04090409u);  // each thread has its own
  DestroyWindow(hwnd);
}

}  // namespace
