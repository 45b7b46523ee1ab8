// The hook library across processes, with brisel as the reading program: attach and slots (full, killed
// owners), the browser count, the text hand-off under the mutex (held too long, abandoned by a killed owner),
// the library that the hooks load into another application, and the key commands it reports. The reading of
// controls, movies, PDF documents and input methods is in the HookRead*.cpp files of this program.
#include "HookProcessFixture.h"

namespace hooktest {

// Children of this test program. Each plays one hooked process with the executable path it is given.

// attach <exe> <dir>: attaches, says so with <dir>/attached-<pid>, and detaches once <dir>/quit-<pid> exists.
ZELORA_CHILD(attach) {
  CWideString exe(zelora::win::Utf8ToWide(args.at(0)));
  if (!AttachProcess(nullptr, &exe)) return 4;
  const std::string me = std::to_string(getpid());
  Touch(args.at(1) + "/attached-" + me);
  while (!Exists(args.at(1) + "/quit-" + me)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  DetachProcess(false);
  return 0;
}

// speak <text> <interrupt>: attaches as "writer" and hands one text over; 3 when the mutex was not had.
ZELORA_CHILD(speak) {
  CWideString exe(u"/x/writer");
  if (!AttachProcess(nullptr, &exe)) return 4;
  int code = 0;
  try {
    CDllInstance::The().GetSpeech().Speak(CWideString(zelora::win::Utf8ToWide(args.at(0))), TEXT_AS_IS,
                                          args.at(1) == "1", false, nullptr);
  } catch (const CTovException&) {
    code = 3;
  }
  // Detaching sets bInterrupt for the next text: wait until the reading program has taken this one.
  if (code == 0) WaitFor([] { return CSharedSection::The().Record()->szText[0] == '\0'; }, 10000ms);
  DetachProcess(false);
  return code;
}

// hold <marker> <ms>: takes "TOVHookMutex", says so with <marker>, keeps it <ms> (0: until killed).
ZELORA_CHILD(hold) {
  HANDLE mutex = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, CSharedSection::kMutexName);
  if (!mutex || WaitForSingleObject(mutex, INFINITE) == WAIT_FAILED) return 4;
  Touch(args.at(0));
  // Held until the file named second exists ("-": until killed), however slowly the test goes on.
  const std::string release = args.at(1);
  while (release == "-" || !Exists(release)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ReleaseMutex(mutex);
  return 0;
}

// request <hwnd> <code>: posts "nWmRequest" with the request code to the window, as a process that is not the
// reading program.
ZELORA_CHILD(request) {
  HWND target = CSharedSection::ToWindow(static_cast<std::uint32_t>(std::stoul(args.at(0))));
  const LPARAM lParam = static_cast<LPARAM>(static_cast<std::uint32_t>(std::stoi(args.at(1))) << 16);
  return PostMessageW(target, TovMessages::The().nWmRequest, 0x30000, lParam) ? 0 : 4;
}

TEST_F(HookTest, AttachAcrossProcesses) {
  TovSharedRecord& record = section_->shared;
  const int briselSlot = SlotOf(brisel_->pid());
  ASSERT_EQ(briselSlot, 1);
  EXPECT_STREQ(record.szModuleSlot[1], "brisel");
  EXPECT_EQ(record.bReadingActive, 1);

  // Two browsers count 2; one leaving gives 1.
  pid_t zelA = Attached("/opt/zelora/zel");
  pid_t zelB = Attached("/opt/zelora/ZEL.exe");
  EXPECT_EQ(section_->nZEL, 2);
  EXPECT_STREQ(record.szModuleSlot[SlotOf(zelA)], "zel");
  EXPECT_EQ(Quit(zelA), 0);
  EXPECT_EQ(section_->nZEL, 1);
  EXPECT_EQ(SlotOf(zelA), 0);

  // A killed browser keeps its slot until the next attach reclaims it (and its count).
  const int killedSlot = SlotOf(zelB);
  kill(zelB, SIGKILL);
  zelora::test::WaitChild(zelB, 30000);
  EXPECT_EQ(section_->nZEL, 1);
  pid_t longTitle = Attached("/usr/bin/averyveryverylongtitle");
  EXPECT_EQ(section_->nZEL, 0);
  EXPECT_EQ(record.pidSlot[killedSlot], 0u);
  EXPECT_STREQ(record.szModuleSlot[killedSlot], "");
  const int slot = SlotOf(longTitle);
  ASSERT_GT(slot, 0);
  EXPECT_STREQ(record.szModuleSlot[slot], "averyveryverylo");
  EXPECT_EQ(record.bStartedSlot[slot], 1);
  EXPECT_EQ(Quit(longTitle), 0);

  // With 127 live owners the next process is refused; nothing changes.
  std::vector<std::uint32_t> saved(record.pidSlot, record.pidSlot + TovSharedRecord::kSlots);
  for (int i = 1; i < TovSharedRecord::kSlots; ++i)
    if (!record.pidSlot[i]) record.pidSlot[i] = static_cast<std::uint32_t>(getpid());
  EXPECT_EQ(Run("attach", {"/x/notepad", dir_}), 4);
  std::copy(saved.begin(), saved.end(), record.pidSlot);
  EXPECT_EQ(record.pidSlot[0], 0u);
}

TEST_F(HookTest, TextsReachTheReadingProgram) {
  ASSERT_EQ(Run("speak", {"hello there", "1"}), 0);
  ASSERT_TRUE(WaitFor([&] { return !Lines("text ").empty(); }));
  std::vector<std::string> texts = Lines("text ");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].substr(0, 12), "text 28 1 0 ") << texts[0];
  EXPECT_NE(texts[0].find(" hello there"), std::string::npos);

  // A writer that cannot have the mutex within its limit drops its text.
  const std::string held = dir_ + "/held";
  pid_t holder = zelora::test::SpawnChild("hold", {held, held + "-release"});
  ASSERT_TRUE(WaitFor([&] { return Exists(held); }));
  EXPECT_EQ(Run("speak", {"dropped", "1"}), 3);
  Touch(held + "-release");
  EXPECT_EQ(zelora::test::WaitChild(holder, 30000), 0);
  ASSERT_EQ(Run("speak", {"after", "1"}), 0);
  ASSERT_TRUE(WaitFor([&] { return Lines("text ").size() == 2; }));

  // An owner killed while holding it: the next writer takes the mutex over and its text arrives.
  const std::string killed = dir_ + "/killed";
  pid_t owner = zelora::test::SpawnChild("hold", {killed, "-"});
  ASSERT_TRUE(WaitFor([&] { return Exists(killed); }));
  kill(owner, SIGKILL);
  zelora::test::WaitChild(owner, 30000);
  ASSERT_EQ(Run("speak", {"recovered\nline", "0"}), 0);
  ASSERT_TRUE(WaitFor([&] { return Lines("text ").size() == 3; }));
  texts = Lines("text ");
  EXPECT_NE(texts[1].find(" after"), std::string::npos);
  EXPECT_NE(texts[2].find(" recovered\\nline"), std::string::npos);
  EXPECT_EQ(texts[2].substr(0, 12), "text 28 0 0 ");
  for (const std::string& t : texts) EXPECT_EQ(t.find("dropped"), std::string::npos);
}


// The hooks load the library into another application, which holds a slot under its title, started unless
// ExcludedApps names it, and gives the slot back when it quits.
TEST_F(HookTest, TheHooksBringTheLibraryIntoApplications) {
  TovSharedRecord& record = section_->shared;
  auto slotOf = [&](pid_t pid) {
    int slot = 0;
    WaitFor([&] { return (slot = SlotOf(pid)) != 0; });
    return slot;
  };
  {
    StandIn editor({Program("zeleditor")});
    const int slot = slotOf(editor.pid());
    ASSERT_GT(slot, 0);
    // The slot is claimed first and named after; the started flag is set last by the attach.
    EXPECT_TRUE(WaitFor([&] { return record.bStartedSlot[slot] == 1; }));
    EXPECT_STREQ(record.szModuleSlot[slot], "zeleditor");
    HWND frame = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (frame = FindWindowA("Notepad", "notes.txt - Editor")) != nullptr; }));
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(editor.Wait(30000), 0);
    EXPECT_EQ(record.pidSlot[slot], 0u);
    EXPECT_STREQ(record.szModuleSlot[slot], "");
  }
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orv\\Zelora 3.04\\ExcludedApps\\zeleditor", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            0);
  RegCloseKey(key);
  StandIn editor({Program("zeleditor")});
  const int slot = slotOf(editor.pid());
  ASSERT_GT(slot, 0);
  EXPECT_TRUE(WaitFor([&] { return record.bStartedSlot[slot] == 0; }));
  EXPECT_FALSE(WaitFor([&] { return record.bStartedSlot[slot] != 0; }, 200ms));
  RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Orv\\Zelora 3.04\\ExcludedApps");
}

// Random bytes over the whole section, while keys reach a hooked application, kill or hang no host.
TEST_F(HookTest, ARandomSectionHarmsNoHost) {
  StandIn editor({Program("zeleditor")});
  HWND frame = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (frame = FindWindowA("Notepad", "notes.txt - Editor")) != nullptr; }));
  ASSERT_TRUE(WaitFor([&] { return SlotOf(editor.pid()) != 0; }));
  std::uint64_t seed = 0x9E3779B97F4A7C15ull;
  auto* bytes = reinterpret_cast<unsigned char*>(section_);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int rounds = 0;
  while (std::chrono::steady_clock::now() < end) {
    for (std::size_t i = 0; i < sizeof(TovHookSection); i += 8) {
      seed ^= seed << 13;
      seed ^= seed >> 7;
      seed ^= seed << 17;
      std::memcpy(bytes + i, &seed, std::min<std::size_t>(8, sizeof(TovHookSection) - i));
    }
    if (++rounds % 20 == 0) {
      StandIn keys({Program("zelkeys"), "a Ctrl+Left Ctrl+Alt+Right F3 Ctrl"});
      keys.Wait(10000);
    }
  }
  std::memset(section_, 0, sizeof(TovHookSection));
  DWORD_PTR answer = 0;
  EXPECT_NE(SendMessageTimeoutW(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer), 0);
  EXPECT_EQ(waitpid(editor.pid(), nullptr, WNOHANG), 0);  // still running
}


// Key commands in an application reach the reading program: the level (string 60), repeat (command 21), stop
// on Ctrl, and the exclusion toggle (string 91 names the title); Ctrl still stops speech once excluded.
TEST_F(HookTest, KeyCommandsReachTheReadingProgram) {
  CDllInstance::The().SetLibraryFolder(CWideString(zelora::win::Utf8ToWide(zelora::test::ProgramDir() + "/tov")));
  ASSERT_FALSE(CResourceUtils::LoadString(60).IsEmpty());
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orv\\Zelora 3.04\\Settings\\INT", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            0);
  const DWORD two = 2;
  RegSetValueExW(key, u"6", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), sizeof two);
  RegCloseKey(key);
  HWND frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartSettings(&frame));
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
  auto keys = [&](const char* combos) {
    StandIn zelkeys({Program("zelkeys"), combos});
    EXPECT_EQ(zelkeys.Wait(10000), 0);
  };
  auto logged = [&](const std::string& prefix, const std::string& part) {
    return WaitFor([&] {
      for (const std::string& line : Lines(prefix))
        if (line.find(part) != std::string::npos) return true;
      return false;
    });
  };
  // One press at a time: a newer text replaces one the reading program has not taken yet.
  for (const char16_t* level : {u"1", u"2", u"3"}) {
    keys("Ctrl+Alt+Right");
    EXPECT_TRUE(logged("text ", Field(CResourceUtils::FormatString(60, CWideString(level), CWideString(),
                                                                   CWideString()))));
  }
  EXPECT_TRUE(logged("stop", ""));
  keys("Ctrl+F3");
  EXPECT_TRUE(logged("command 21 ", ""));
  keys("Ctrl+Alt+F12");
  const std::string excluded =
      Field(CResourceUtils::FormatString(91, CWideString(u"zeltestsettings"), CWideString(), CWideString()));
  EXPECT_TRUE(logged("text ", excluded));
  const std::size_t stops = Lines("stop").size();
  keys("Ctrl+Alt+X");
  EXPECT_TRUE(WaitFor([&] { return Lines("stop").size() > stops; }));
}

// A request with code 55 posted by the reading program changes nothing: only the key toggles the exclusion. Were
// the request acted on, the key would undo it (string 90) and ExcludedApps would end empty.
TEST_F(HookTest, ARequestCannotExcludeAnApplication) {
  CDllInstance::The().SetLibraryFolder(CWideString(zelora::win::Utf8ToWide(zelora::test::ProgramDir() + "/tov")));
  const char16_t* const excludedApps = u"Software\\Orv\\Zelora 3.04\\ExcludedApps";
  RegDeleteTreeW(HKEY_CURRENT_USER, excludedApps);
  const std::string requests = dir_ + "/requests";
  ASSERT_EQ(mkfifo(requests.c_str(), 0600), 0);
  ASSERT_NO_FATAL_FAILURE(StartBrisel({"--set", "INT:6=2", "--get", "ExcludedApps"}, requests));
  HWND frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartSettings(&frame));
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
  {
    std::ofstream to(requests);
    to << "request " << CSharedSection::FromWindow(frame) << " 55 0" << std::endl;
    ASSERT_TRUE(to.good());
  }
  StandIn zelkeys({Program("zelkeys"), "Ctrl+Alt+F12"});
  EXPECT_EQ(zelkeys.Wait(10000), 0);
  const CWideString title(u"zeltestsettings");
  const std::string excluded = Field(CResourceUtils::FormatString(91, title, CWideString(), CWideString()));
  const std::string included = Field(CResourceUtils::FormatString(90, title, CWideString(), CWideString()));
  EXPECT_TRUE(WaitFor([&] {
    for (const std::string& line : Lines("text "))
      if (line.find(excluded) != std::string::npos) return true;
    return false;
  }));
  DWORD_PTR answer = 0;  // the frame has taken what was posted to it before
  EXPECT_NE(SendMessageTimeoutW(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer), 0);
  kill(brisel_->pid(), SIGTERM);
  EXPECT_EQ(brisel_->Wait(10000), 0);
  EXPECT_EQ(Lines("setting "), std::vector<std::string>{"setting ExcludedApps zeltestsettings"});
  for (const std::string& line : Lines("text ")) EXPECT_EQ(line.find(included), std::string::npos) << line;
  RegDeleteTreeW(HKEY_CURRENT_USER, excludedApps);
}

}  // namespace hooktest
