// CSpeech: the text block, the held-back text, the mutex, and the reading program's window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "DllInstance.h"
#include "Hook.h"
#include "SharedSection.h"
#include "Speech.h"
#include "TovException.h"
#include "win/sync.h"
#include "win/user.h"

namespace {

TovSharedRecord& Record() { return *CSharedSection::The().Record(); }

// This process plays the reading program: its window is hwndReader.
class SpeechTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(CSharedSection::The().Get(), 0, sizeof(TovHookSection));
    CWideString exe(u"/opt/zelora/tests/brisel");
    ASSERT_TRUE(AttachProcess(nullptr, &exe));
    reader_ = CreateWindowExW(0, u"Static", u"reader", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    notify_ = CreateWindowExW(0, u"Static", u"notify", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(reader_ && notify_);
    Record().hwndReader = CSharedSection::FromWindow(reader_);
    Drain();
  }
  void TearDown() override {
    DestroyWindow(reader_);
    DestroyWindow(notify_);
    DetachProcess(false);
  }

  // The reports posted to the reader since the last call: (wParam, lParam) pairs.
  std::vector<std::pair<WPARAM, LPARAM>> Drain() {
    std::vector<std::pair<WPARAM, LPARAM>> got;
    MSG msg;
    while (PeekMessageW(&msg, reader_, 0, 0, PM_REMOVE))
      if (msg.message == TovMessages::The().nWmReport) got.emplace_back(msg.wParam, msg.lParam);
    return got;
  }
  std::string Text() { return std::string(Record().szText); }

  CSpeech& speech_ = CDllInstance::The().GetSpeech();
  HWND reader_ = nullptr;
  HWND notify_ = nullptr;
};

TEST_F(SpeechTest, ATextIsWrittenAndAnnounced) {
  speech_.Speak(CWideString(u"hello"), TEXT_AS_IS, true, false, nullptr);
  EXPECT_EQ(Text(), "hello");
  EXPECT_EQ(Record().nEventCode, 28);
  EXPECT_EQ(Record().bInterrupt, 1);
  EXPECT_EQ(Record().bNotifyWhenDone, 0);
  EXPECT_EQ(Record().dwUtteranceId, static_cast<std::uint32_t>(getpid()));
  auto reports = Drain();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, 0x10000u);
  EXPECT_EQ(reports[0].second, 0);

  speech_.Speak(CWideString(), TEXT_AS_IS, true, false, nullptr);  // an empty text is never posted
  EXPECT_TRUE(Drain().empty());
  speech_.Stop();
  reports = Drain();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, 1u);
  EXPECT_EQ(reports[0].second, 1);

  speech_.Speak(CWideString(std::u16string(70000, u'a')), TEXT_AS_IS, true, false, nullptr);
  EXPECT_EQ(Text().size(), 65535u);

  // The UTF-16 form keeps every character; the ANSI one only what the code page (here 1252) holds.
  const std::u16string wide = u"a\u20AC\u65E5\U0001F600";
  speech_.Speak(CWideString(wide), TEXT_AS_IS, true, false, nullptr);
  EXPECT_EQ(std::u16string(CSharedSection::The().WideText()), wide);
  EXPECT_EQ(Text(), "a\x80??");
  // Cut to 65535 units, never inside a surrogate pair.
  speech_.Speak(CWideString(std::u16string(65534, u'a') + u"\U0001F600"), TEXT_AS_IS, true, false, nullptr);
  EXPECT_EQ(std::u16string(CSharedSection::The().WideText()), std::u16string(65534, u'a'));
}

TEST_F(SpeechTest, TextsWaitForTheEndOfANoticeThisProcessAskedFor) {
  speech_.SpeakNow(CWideString(u"first"), TEXT_AS_IS, true, notify_);
  EXPECT_EQ(Record().bNotifyWhenDone, 1);
  EXPECT_EQ(Record().hwndNotify, CSharedSection::FromWindow(notify_));
  Drain();

  speech_.Speak(CWideString(u"one "), TEXT_AS_IS, false, false, nullptr);
  speech_.Speak(CWideString(u"two"), TEXT_SINGLE_CHAR, false, true, reader_);
  EXPECT_TRUE(Drain().empty());
  EXPECT_EQ(Text(), "first");
  EXPECT_TRUE(speech_.HasPending());

  speech_.FlushPending();  // RQ_DONE_SPEAKING arrived
  EXPECT_EQ(Text(), "one two");
  EXPECT_EQ(Record().bInterrupt, 0);
  EXPECT_EQ(Record().nEventCode, TEXT_SINGLE_CHAR);
  EXPECT_EQ(Record().bNotifyWhenDone, 1);
  EXPECT_EQ(Record().hwndNotify, CSharedSection::FromWindow(notify_));  // not the later call's window
  EXPECT_EQ(Drain().size(), 1u);
  EXPECT_FALSE(speech_.HasPending());
  speech_.FlushPending();
  EXPECT_TRUE(Drain().empty());

  // An interrupting text discards what waits.
  speech_.Speak(CWideString(u"held"), TEXT_AS_IS, false, false, nullptr);
  EXPECT_TRUE(speech_.HasPending());
  speech_.Speak(CWideString(u"now"), TEXT_AS_IS, true, false, nullptr);
  EXPECT_FALSE(speech_.HasPending());
  EXPECT_EQ(Text(), "now");
}

TEST_F(SpeechTest, AnotherProcessesNoticeHoldsNothingBack) {
  Record().bNotifyWhenDone = 1;
  Record().hwndNotify = 0x7FFF0001;  // no window of this process
  speech_.Speak(CWideString(u"direct"), TEXT_AS_IS, false, false, nullptr);
  EXPECT_FALSE(speech_.HasPending());
  EXPECT_EQ(Text(), "direct");
  EXPECT_EQ(Drain().size(), 1u);
}

TEST_F(SpeechTest, NothingGoesToAWindowThatIsNotTheReadingProgram) {
  // A reading program's window that has been destroyed.
  HWND gone = CreateWindowExW(0, u"Static", u"gone", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(gone);
  const std::uint32_t goneValue = CSharedSection::FromWindow(gone);
  DestroyWindow(gone);
  struct Case {
    std::uint32_t reader;
  } cases[] = {{0}, {0x7FFF0001}, {goneValue}};
  for (const Case& c : cases) {
    Record().hwndReader = c.reader;
    speech_.Speak(CWideString(u"lost"), TEXT_AS_IS, true, false, nullptr);
    speech_.Stop();
    EXPECT_EQ(Text(), "");
  }
  EXPECT_TRUE(Drain().empty());
}

TEST_F(SpeechTest, AHeldMutexDropsTheTextAndAnAbandonedOneIsTaken) {
  HANDLE mutex = CDllInstance::The().GetMutex();
  std::atomic<bool> held{false}, release{false};
  std::thread holder([&] {
    HANDLE own = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, CSharedSection::kMutexName);
    WaitForSingleObject(own, INFINITE);
    held = true;
    while (!release) std::this_thread::yield();
    ReleaseMutex(own);
    CloseHandle(own);
  });
  while (!held) std::this_thread::yield();
  try {
    speech_.Speak(CWideString(u"dropped"), TEXT_AS_IS, true, false, nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const CTovException& e) {
    EXPECT_EQ(e.GetFile(), u"Speech");
    EXPECT_EQ(e.GetLine(), 99);
  }
  release = true;
  holder.join();
  EXPECT_EQ(Text(), "");

  // A holder that ends without releasing: the next writer owns the mutex and writes the block whole.
  std::thread([&] { WaitForSingleObject(mutex, INFINITE); }).join();
  speech_.Speak(CWideString(u"recovered"), TEXT_AS_IS, true, false, nullptr);
  EXPECT_EQ(Text(), "recovered");
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // released again
  ReleaseMutex(mutex);
}

}  // namespace
