// The reader base's tests in one process: this process plays the reading program (its window is hwndReader),
// the clock is a ManualClock, and windows of the layer's standard controls stand for another application's
// dialog. What a reader says is read back from the shared record after each step.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ControlReader.h"
#include "DllInstance.h"
#include "EventRouter.h"
#include "Hook.h"
#include "Observer.h"
#include "Reader.h"
#include "ResourceUtils.h"
#include "SharedSection.h"
#include "Speech.h"
#include "testsupport/Support.h"
#include "win/text.h"
#include "win/time.h"
#include "win/controls.h"
#include "win/user.h"

namespace hooktest {

// One text handed to the reading program.
struct Said {
  std::string text;
  int code = 0;
  bool operator==(const Said& other) const { return text == other.text && code == other.code; }
};

inline std::ostream& operator<<(std::ostream& out, const Said& said) {
  return out << '"' << said.text << "\" (" << said.code << ')';
}

inline std::string Ansi(const CWideString& text) { return text.ToAnsi(); }
inline std::string Str(unsigned id) { return Ansi(CResourceUtils::LoadString(id)); }

class ReaderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(CSharedSection::The().Get(), 0, sizeof(TovHookSection));
    CWideString exe(u"/opt/zelora/tests/brisel");
    ASSERT_TRUE(AttachProcess(nullptr, &exe));
    CDllInstance::The().SetLibraryFolder(
        CWideString(zelora::win::Utf8ToWide(zelora::test::ProgramDir() + "/tov")));
    readerWindow_ = CreateWindowExW(0, u"Static", u"reader", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(readerWindow_);
    Record().hwndReader = CSharedSection::FromWindow(readerWindow_);
    // The reading program's window is checked once per window; later title changes of this process (a test
    // playing "setup" or "explorer") keep it.
    CDllInstance::The().GetSpeech().Stop();
    Drain();
    clock_.Set(10'000'000);
    zelora::win::SetClockForTesting(&clock_);
    CReader::ResetProcessValues();
  }
  void TearDown() override {
    zelora::win::SetClockForTesting(nullptr);
    CControlReader::ForceOldVolumeControl(std::nullopt);
    CEventRouter::The().RemoveAll();
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) DestroyWindow(*it);
    DestroyWindow(readerWindow_);
    DetachProcess(false);
  }

  static TovSharedRecord& Record() { return *CSharedSection::The().Record(); }

  // The reports posted to the reading program since the last call.
  std::vector<MSG> Drain() {
    std::vector<MSG> got;
    MSG msg;
    while (PeekMessageW(&msg, readerWindow_, 0, 0, PM_REMOVE))
      if (msg.message == TovMessages::The().nWmReport) got.push_back(msg);
    return got;
  }
  // The text handed over since the last call (empty when none was).
  Said Heard() {
    bool text = false;
    for (const MSG& msg : Drain()) text = text || msg.wParam == 0x10000;
    Said said;
    if (text) said = Said{std::string(Record().szText), static_cast<int>(Record().nEventCode)};
    Record().szText[0] = '\0';
    return said;
  }

  HWND Top(const char16_t* cls, const char16_t* title, DWORD style, RECT where) {
    HWND hwnd = CreateWindowExW(0, cls, title, style | WS_VISIBLE, where.left, where.top, where.right - where.left,
                                where.bottom - where.top, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(hwnd);
    windows_.push_back(hwnd);
    return hwnd;
  }
  HWND Child(HWND parent, const char16_t* cls, const char16_t* text, DWORD style, RECT where, int id = 0) {
    HWND hwnd = CreateWindowExW(0, cls, text, style | WS_CHILD | WS_VISIBLE, where.left, where.top,
                                where.right - where.left, where.bottom - where.top, parent,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    EXPECT_TRUE(hwnd);
    return hwnd;
  }
  // The window's observer (a base observer with its own reader), registered for the window.
  CReader& Observe(HWND top) {
    CObserver* observer = new CObserver(top, false);
    CEventRouter::The().AddObserver(top, observer);
    return *observer->GetReader();
  }

  static CAccessible Client(HWND hwnd) { return CAccessible(hwnd, OBJID_CLIENT); }
  static std::string Describe(const CAccessible& object) { return Ansi(CControlReader(object).Describe()); }

  zelora::win::ManualClock clock_;
  HWND readerWindow_ = nullptr;
  std::vector<HWND> windows_;
};

}  // namespace hooktest
