// The station's clipboard: text set in one process is read in another in either text format; one opener at a
// time, and an opener that dies does not keep it.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <string>

#include "testsupport/WinUserSupport.h"
#include "testsupport/Support.h"
#include "win/clipboard.h"
#include "win/memory.h"

using namespace zelora;

namespace {

bool PutText(const char* text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
  memcpy(GlobalLock(block), text, strlen(text) + 1);
  GlobalUnlock(block);
  bool ok = SetClipboardData(CF_TEXT, block) != nullptr;
  CloseClipboard();
  return ok;
}

}  // namespace

ZELORA_CHILD(readUnicode) {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return 2;
  if (!OpenClipboard(nullptr)) return 3;
  HANDLE h = GetClipboardData(CF_UNICODETEXT);
  std::u16string text = h ? static_cast<const char16_t*>(GlobalLock(h)) : u"";
  CloseClipboard();
  return text == u"Caf\u00e9 au lait" ? 0 : 4;
}

ZELORA_CHILD(holdOpen) {
  if (!OpenClipboard(nullptr)) return 3;
  winuser::RunLoop();  // keeps it open until killed
  return 0;
}

TEST(Clipboard, TextCrossesProcessesInEitherFormat) {
  const DWORD before = GetClipboardSequenceNumber();
  ASSERT_TRUE(PutText("Caf\xe9 au lait"));
  EXPECT_GT(GetClipboardSequenceNumber(), before);
  EXPECT_EQ(test::WaitChild(test::SpawnChild("readUnicode")), 0);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE h = GetClipboardData(CF_TEXT);
  ASSERT_TRUE(h);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(h)), "Caf\xe9 au lait");
  GlobalUnlock(h);
  EXPECT_EQ(EnumClipboardFormats(0), static_cast<UINT>(CF_UNICODETEXT));
  EXPECT_FALSE(GetClipboardData(2));  // no bitmaps here
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_FALSE(GetClipboardData(CF_TEXT));
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(CloseClipboard());
  EXPECT_FALSE(GetClipboardData(CF_TEXT));  // not open
}

TEST(Clipboard, OneOpenerAtATimeAndADeadOneLetsGo) {
  pid_t child = test::SpawnChild("holdOpen");
  ASSERT_TRUE(winuser::PumpUntil([] {
    if (!OpenClipboard(nullptr)) return true;  // the child has it
    CloseClipboard();
    return false;
  }));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  kill(child, SIGKILL);
  test::WaitChild(child);
  EXPECT_TRUE(OpenClipboard(nullptr));
  EXPECT_TRUE(CloseClipboard());
}
