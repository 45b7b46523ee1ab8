// Attach and detach in one process: titles, the reading process, slots (full, reclaimed from dead owners),
// the browser count, and the process that may not keep the library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "DllInstance.h"
#include "Hook.h"
#include "SharedSection.h"
#include "Speech.h"
#include "testsupport/Support.h"
#include "win/sync.h"

namespace {

TovHookSection& Section() { return *CSharedSection::The().Get(); }
TovSharedRecord& Record() { return Section().shared; }

bool Attach(const char16_t* exe) {
  CWideString path(exe);
  return AttachProcess(nullptr, &path);
}

// The pid of a process that has ended.
DWORD DeadPid() {
  pid_t pid = zelora::test::SpawnChild("quit");
  EXPECT_EQ(zelora::test::WaitChild(pid), 0);
  return static_cast<DWORD>(pid);
}

ZELORA_CHILD(quit) { return 0; }

class AttachTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(CSharedSection::The().Get(), nullptr);
    std::memset(&Section(), 0, sizeof(TovHookSection));
  }
  void TearDown() override { DetachProcess(false); }
};

TEST_F(AttachTest, TitlesAndFolders) {
  struct Case {
    const char16_t* path;
    const char16_t* title;
    const char16_t* folder;
  } cases[] = {
      {u"C:\\Program Files\\Zel\\ZEL.EXE", u"zel", u"C:\\Program Files\\Zel"},
      {u"/opt/zelora/tov/tov", u"tov", u"/opt/zelora/tov"},
      {u"\\setup.exe", u"\\setup", u""},  // a separator first: the whole path
      {u"notepad", u"notepad", u""},
      {u"/x/.hidden", u".hidden", u"/x"},
      {u"/x/a.b.c", u"a.b", u"/x"},
      {u"/x\\y/Kavo40CLS.Exe", u"kavo40cls", u"/x\\y"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CDllInstance::TitleOf(CWideString(c.path)), c.title) << std::u16string(c.path).size();
    EXPECT_EQ(CDllInstance::FolderOf(CWideString(c.path)), c.folder);
  }
  CDllInstance::The().SetModulePath(CWideString(u"/x/Kavo40CLS.Exe"));
  EXPECT_TRUE(CDllInstance::The().IsSetupOrKavoder());
  EXPECT_FALSE(CDllInstance::The().IsBrowserProcess());
}

TEST_F(AttachTest, WithoutAReadingProgramTheLibraryIsRefused) {
  EXPECT_FALSE(Attach(u"/usr/bin/notepad"));
  // A window handle that names no live window counts as none.
  Record().hwndReader = 0x7FFF0001;
  EXPECT_FALSE(Attach(u"/usr/bin/notepad"));
  TovHookSection empty{};
  empty.shared.hwndReader = 0x7FFF0001;
  EXPECT_EQ(std::memcmp(&Section(), &empty, sizeof empty), 0);
}

TEST_F(AttachTest, TheReadingProcessAttachesAndDetaches) {
  ASSERT_TRUE(Attach(u"/opt/zelora/tests/brisel"));
  EXPECT_EQ(CDllInstance::The().GetSlot(), 1);
  EXPECT_EQ(Record().pidSlot[1], static_cast<std::uint32_t>(getpid()));
  EXPECT_EQ(Record().pidSlot[0], 0u);
  EXPECT_STREQ(Record().szModuleSlot[1], "brisel");
  EXPECT_EQ(Record().bStartedSlot[1], 1);
  EXPECT_NE(CDllInstance::The().GetMutex(), nullptr);
  HANDLE other = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, CSharedSection::kMutexName);
  EXPECT_NE(other, nullptr);
  CloseHandle(other);
  EXPECT_TRUE(CHook::The().IsStarted());

  DetachProcess(false);
  EXPECT_EQ(Record().pidSlot[1], 0u);
  EXPECT_STREQ(Record().szModuleSlot[1], "");
  EXPECT_EQ(Record().bInterrupt, 1);
  EXPECT_EQ(CDllInstance::The().GetMutex(), nullptr);
  EXPECT_FALSE(CHook::The().IsStarted());
}

TEST_F(AttachTest, SlotsRunOutAndDeadOwnersFreeTheirs) {
  const DWORD self = static_cast<DWORD>(getpid());
  for (int i = 1; i < 128; ++i) Record().pidSlot[i] = self;  // 127 live owners
  EXPECT_FALSE(Attach(u"/x/brisel"));
  EXPECT_EQ(CDllInstance::The().GetMutex(), nullptr);

  // A killed browser held slot 40: its slot, its queue length and its share of nZEL are reclaimed.
  const DWORD dead = DeadPid();
  Record().pidSlot[40] = dead;
  Record().nQueueSlot[40] = 5;
  std::strcpy(Record().szModuleSlot[40], "zel");
  Section().nZEL = 1;
  ASSERT_TRUE(Attach(u"/x/brisel"));
  EXPECT_EQ(CDllInstance::The().GetSlot(), 40);
  EXPECT_EQ(Record().pidSlot[40], self);
  EXPECT_EQ(Record().nQueueSlot[40], 0);
  EXPECT_EQ(Section().nZEL, 0);
  EXPECT_STREQ(Record().szModuleSlot[40], "brisel");
}

// Any process of the station may write the block: bytes of no meaning in every field are not trusted. A window
// of no live reader lets no other process keep the library; the reading program still attaches, takes a slot
// of a process that is gone and writes its title whole, and speaks to no window named there.
TEST_F(AttachTest, GarbageInTheBlockIsNotTrusted) {
  std::uint32_t state = 0x2545F491u;
  auto* bytes = reinterpret_cast<unsigned char*>(&Section());
  for (std::size_t i = 0; i < sizeof(TovHookSection); ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    bytes[i] = static_cast<unsigned char>(state | 1);  // no NUL anywhere, so no text ends by itself
  }
  Record().hwndReader |= 0x40000000u;  // not a window this process made
  EXPECT_FALSE(Attach(u"/usr/bin/notepad"));
  EXPECT_EQ(CSharedSection::The().LiveReader(), nullptr);
  EXPECT_EQ(CDllInstance::The().GetSlot(), 0);

  ASSERT_TRUE(Attach(u"/opt/zelora/tests/brisel"));
  const int slot = CDllInstance::The().GetSlot();
  ASSERT_GT(slot, 0);
  ASSERT_LT(slot, TovSharedRecord::kSlots);
  EXPECT_EQ(Record().pidSlot[slot], static_cast<std::uint32_t>(getpid()));
  EXPECT_STREQ(Record().szModuleSlot[slot], "brisel");
  CDllInstance::The().GetSpeech().Speak(CWideString(u"to no one"), TEXT_AS_IS, false, false, nullptr);
  EXPECT_EQ(std::memchr(Record().szText, '\0', sizeof Record().szText), nullptr);  // nothing was written
  DetachProcess(false);
  EXPECT_EQ(Record().pidSlot[slot], 0u);
}

}  // namespace
