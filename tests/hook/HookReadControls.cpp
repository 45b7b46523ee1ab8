// The hook library reading the stand-ins' controls to brisel: a combo box's list item, the editor's field as it
// is typed into, its message box and rich edit, and "Test Settings" by Tab and in the reading mode.
#include "HookProcessFixture.h"

namespace hooktest {

// An item selected in a combo box's drop-down list that no observer has is spoken: name and value, interrupting.
// An open list always has its observer (its shown and client events make it), so the selection is announced here
// for the closed list of the stand-in, by this process, whose own copy of the library (the hooks brought it)
// handles the event in context.
TEST_F(HookTest, AComboListItemIsSpoken) {
  ASSERT_NO_FATAL_FAILURE(StartBrisel({"--set", "INT:6=2"}));
  HWND frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartSettings(&frame));
  HWND speed = GetDlgItem(frame, 1012);
  ASSERT_TRUE(speed);
  HWND list = nullptr;
  for (HWND w = FindWindowExA(nullptr, nullptr, "ComboLBox", nullptr); w && !list;
       w = FindWindowExA(nullptr, w, "ComboLBox", nullptr))
    if (GetWindow(w, GW_OWNER) == speed) list = w;
  ASSERT_TRUE(list);
  ASSERT_FALSE(IsWindowVisible(list));
  ASSERT_EQ(SendMessageW(speed, CB_SETCURSEL, 2, 0), 2);
  NotifyWinEvent(EVENT_OBJECT_SELECTION, list, OBJID_CLIENT, 3);
  EXPECT_TRUE(WaitFor([&] {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    for (const std::string& line : Lines("text "))
      if (line.compare(0, 12, "text 28 1 0 ") == 0 && line.find(" Fast") != std::string::npos) return true;
    return false;
  })) << testing::PrintToString(Lines("text "));
}

// The editor's field as it is typed into: letters (35) and, with word echo, the finished word (28); Backspace
// says string 115 and the deleted letter only after brisel has answered; Ctrl+A says string 1 and the text; a
// paste says string 7 and the clipboard's text.
TEST_F(HookTest, TheEditorsFieldIsReadAsItIsTypedInto) {
  CDllInstance::The().SetLibraryFolder(CWideString(zelora::win::Utf8ToWide(zelora::test::ProgramDir() + "/tov")));
  HWND frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartEditor(&frame, {"--set", "BOOL:20=1"}));
  // One key at a time, each once its texts are logged: a newer text replaces one brisel has not taken yet.
  std::size_t from = 0;
  auto press = [&](const char* key, std::size_t count) {
    from = Lines("text ").size();
    Keys(key);
    EXPECT_TRUE(WaitFor([&] { return Texts(from).size() >= count; }, 10000ms)) << key;
  };
  HWND field = FindWindowExW(frame, nullptr, u"Edit", nullptr);
  press("Ctrl+A", 1);     // an empty field to type into: "selected Hello"
  press("Backspace", 2);  // "not selected", "end of text"
  ASSERT_TRUE(WaitFor([&] { return GetWindowTextLengthW(field) == 0; }));
  std::vector<std::string> typed;
  for (const char* key : {"C", "A", "T", "Space"}) {
    press(key, 1);
    for (const std::string& t : Texts(from)) typed.push_back(t);
  }
  EXPECT_EQ(typed, (std::vector<std::string>{"35 0 c", "35 0 a", "35 0 t", "28 0 cat"}));
  press("Backspace", 2);  // the blank
  press("Backspace", 2);
  EXPECT_EQ(Texts(from), (std::vector<std::string>{"28 1 " + Field(CResourceUtils::LoadString(115)), "35 0 t"}));
  press("Ctrl+A", 1);
  EXPECT_EQ(Texts(from), std::vector<std::string>{"28 0 " + Field(CResourceUtils::LoadString(1)) + " ca"});

  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  const std::u16string dog = u"dog";
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (dog.size() + 1) * sizeof(char16_t));
  std::memcpy(GlobalLock(block), dog.c_str(), (dog.size() + 1) * sizeof(char16_t));
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
  press("Ctrl+V", 2);
  EXPECT_EQ(Texts(from), (std::vector<std::string>{"28 1 " + Field(CResourceUtils::LoadString(7)), "28 0 dog"}));
  EXPECT_TRUE(WaitFor([&] { return GetWindowTextLengthW(field) == 3; }));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(editor_->Wait(30000), 0);
}

// The reading mode in "Test Settings", driven by the reading program's requests: request 11 from a third process
// changes nothing, from brisel it switches the mode on at the focused field; request 3 reads object by object,
// puts the pointer on each object read, says the password field with string 175 and its stars (never its text)
// and the disabled button wrapped in string 160; request 2 reads backward; 11 switches the mode off.
TEST_F(HookTest, TheReadingModeReadsTestSettingsObjectByObject) {
  CDllInstance::The().SetLibraryFolder(CWideString(zelora::win::Utf8ToWide(zelora::test::ProgramDir() + "/tov")));
  const std::string requests = dir_ + "/requests";
  ASSERT_EQ(mkfifo(requests.c_str(), 0600), 0);
  ASSERT_NO_FATAL_FAILURE(StartBrisel({"--set", "INT:6=2", "--done-after", "100"}, requests));
  HWND frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartSettings(&frame));
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
  const std::string target = std::to_string(CSharedSection::FromWindow(frame));
  std::ofstream to(requests);
  // One request at a time: each waits for the text it makes.
  auto request = [&](int code) {
    const std::size_t before = Lines("text ").size();
    to << "request " << target << " " << code << " 0" << std::endl;
    EXPECT_TRUE(WaitFor([&] { return Lines("text ").size() > before; }, 10000ms)) << code;
    const auto texts = Lines("text ");
    return texts.empty() ? std::string() : texts.back();
  };
  const std::string on = Field(CResourceUtils::LoadString(84)), off = Field(CResourceUtils::LoadString(85));

  EXPECT_EQ(Run("request", {target, "11"}), 0);
  DWORD_PTR answer = 0;  // the frame has taken what was posted to it before
  EXPECT_NE(SendMessageTimeoutW(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer), 0);
  EXPECT_EQ(section_->shared.bMode, 0);
  EXPECT_NE(request(11).find(on), std::string::npos);
  EXPECT_EQ(section_->shared.bMode, 1);

  const HWND apply = GetDlgItem(frame, 1015);
  ASSERT_TRUE(apply);
  const std::string unavailable =
      Field(CResourceUtils::FormatString(160, CWideString(), CWideString(), CWideString()));
  const std::string stars = Field(CResourceUtils::LoadString(175)) + " " + [] {
    std::string s;
    for (int i = 0; i < 16; ++i) s += "* ";
    return s;
  }();
  bool password = false, applyRead = false;
  for (int i = 0; i < 40 && !applyRead; ++i) {
    const std::string line = request(3);
    password = password || line.find(stars) != std::string::npos;
    applyRead = line.find("Apply") != std::string::npos;
    if (applyRead) {
      EXPECT_NE(line.find(unavailable), std::string::npos) << line;
    }
  }
  EXPECT_TRUE(password) << testing::PrintToString(Lines("text "));
  ASSERT_TRUE(applyRead) << testing::PrintToString(Lines("text "));
  RECT where{};
  GetWindowRect(apply, &where);
  POINT pointer{};
  EXPECT_TRUE(GetCursorPos(&pointer) && pointer.x == where.left && pointer.y == where.top);
  EXPECT_EQ(request(2).find("Apply"), std::string::npos);
  EXPECT_FALSE(GetCursorPos(&pointer) && pointer.x == where.left && pointer.y == where.top);
  EXPECT_NE(request(11).find(off), std::string::npos);
  EXPECT_EQ(section_->shared.bMode, 0);
  std::ifstream log(log_);
  for (std::string line; std::getline(log, line);) EXPECT_EQ(line.find("Fixture-Secret-7"), std::string::npos);
}

// Tab through "Test Settings" (a dialog) with brisel: each move says one text: the control with its state, the
// labels before it in dialog order, the group box once on entering it, a list's name once, the property page
// only in its first 1.5 seconds; the password field as string 175 and stars. Ctrl+F12 switches the reading mode
// on (string 84); Alt+Left and Alt+Right read object by object (the disabled button wrapped in string 160) and
// put the pointer on the object read; Ctrl+F12 switches it off (85).
TEST_F(HookTest, TabAndReadingKeysInTestSettings) {
  CDllInstance::The().SetLibraryFolder(CWideString(zelora::win::Utf8ToWide(zelora::test::ProgramDir() + "/tov")));
  ASSERT_NO_FATAL_FAILURE(StartBrisel({"--set", "INT:6=2", "--done-after", "100"}));
  HWND frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartSettings(&frame));
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
  // The first focus (the user name field) is said with its labels, in dialog order.
  const std::string userField = "Account \nSign in to keep your settings. \nUser name: " + String(179) + " ada ";
  ASSERT_TRUE(WaitFor([&] {
    for (const std::string& line : Lines("text "))
      if (line.find("Account \\nSign in to keep your settings. \\nUser name: " + String(179) + " ada ") !=
          std::string::npos)
        return true;
    return false;
  })) << testing::PrintToString(Lines("text "));
  // The window's title starts the texts of the first second after the activation (before that text): past it.
  const auto activated = std::chrono::steady_clock::now();
  WaitFor([&] { return std::chrono::steady_clock::now() - activated > std::chrono::milliseconds(1100); });
  // A text as spoken ("\n" as brisel escapes it).
  auto spoken = [](const std::string& line) {
    const std::string text =
        line.substr(line.find(' ', line.find(' ', line.find(' ', line.find(' ', 5) + 1) + 1) + 1) + 1);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
        out += '\n';
        ++i;
      } else {
        out += text[i];
      }
    }
    return out;
  };
  // One key at a time; `texts` is how many texts it gives (0: the frame has dealt with the key).
  std::vector<std::pair<std::string, std::size_t>> starts;
  auto press = [&](const char* key, std::size_t texts = 1) {
    const std::size_t before = Lines("text ").size();
    starts.emplace_back(key, before);
    StandIn zelkeys({Program("zelkeys"), key});
    EXPECT_EQ(zelkeys.Wait(10000), 0);
    if (texts == 0) {
      DWORD_PTR answer = 0;
      EXPECT_NE(SendMessageTimeoutW(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer), 0);
      return std::string();
    }
    EXPECT_TRUE(WaitFor([&] { return Lines("text ").size() >= before + texts; }, 10000ms)) << key;
    const std::vector<std::string> lines = Lines("text ");
    return lines.size() > before ? spoken(lines[before]) : std::string();
  };
  std::string stars;
  for (int i = 0; i < 16; ++i) stars += "* ";
  EXPECT_EQ(press("Tab"), "Password: " + String(175) + " " + stars + " ");
  EXPECT_EQ(press("Tab"), "Voices: " + Role(ROLE_SYSTEM_LIST) + " Bert " + String(1));
  EXPECT_EQ(press("Tab"), "Speed:   " + Role(ROLE_SYSTEM_COMBOBOX) + " Normal ");
  EXPECT_EQ(press("Tab"), "Languages: " + Role(ROLE_SYSTEM_LIST) + " English " + String(1));
  EXPECT_EQ(press("Tab"), "Volume: 7, " + Role(ROLE_SYSTEM_SLIDER) + " ");
  EXPECT_EQ(press("Tab"), "Topics: " + Role(ROLE_SYSTEM_OUTLINE));
  EXPECT_EQ(press("Tab"), "OK " + Role(ROLE_SYSTEM_PUSHBUTTON) + " ");  // the disabled Apply button takes no focus

  // The reading mode at OK: back to Apply, forward to OK again, each with the pointer on its corner.
  const HWND ok = GetDlgItem(frame, IDOK), apply = GetDlgItem(frame, 1015);
  ASSERT_TRUE(ok && apply);
  EXPECT_NE(press("Ctrl+F12").find(String(84)), std::string::npos);
  EXPECT_EQ(section_->shared.bMode, 1);
  auto pointerAt = [&](HWND control) {
    RECT where{};
    GetWindowRect(control, &where);
    POINT pointer{};
    return GetCursorPos(&pointer) && pointer.x == where.left && pointer.y == where.top;
  };
  const std::string applyText = press("Alt+Left");
  EXPECT_NE(applyText.find("Apply"), std::string::npos) << applyText;
  EXPECT_EQ(applyText, Field(CResourceUtils::FormatString(
                           160, CWideString(zelora::win::Utf8ToWide("Apply " + Role(ROLE_SYSTEM_PUSHBUTTON) + " ")),
                           CWideString(), CWideString())));
  EXPECT_TRUE(pointerAt(apply));
  EXPECT_NE(press("Alt+Right").find("OK"), std::string::npos);
  EXPECT_TRUE(pointerAt(ok));
  EXPECT_NE(press("Ctrl+F12").find(String(85)), std::string::npos);
  EXPECT_EQ(section_->shared.bMode, 0);

  press("Tab", 0);  // the tab control: nameless, nothing to say
  const std::string pitchField = "Pitch: " + String(179) + " 5 ";
  EXPECT_EQ(press("Tab"), "Speech " + Role(ROLE_SYSTEM_PROPERTYPAGE) + "\n" + pitchField);
  const auto pageSaid = std::chrono::steady_clock::now();
  EXPECT_EQ(press("Tab"), "Options\nRemember me " + Role(ROLE_SYSTEM_CHECKBUTTON) + " " + String(35) + " ");
  EXPECT_EQ(press("Tab"), "Show hints " + Role(ROLE_SYSTEM_CHECKBUTTON) + " " + String(36) + " ");
  EXPECT_EQ(press("Tab"), "Fast " + Role(ROLE_SYSTEM_RADIOBUTTON) + " " + String(35) + " ");
  EXPECT_EQ(press("Tab"), userField);
  // Back on the page after its first 1.5 seconds: the page is not named again.
  press("Shift+Tab");
  press("Shift+Tab");
  press("Shift+Tab");
  WaitFor([&] { return std::chrono::steady_clock::now() - pageSaid > std::chrono::milliseconds(1600); });
  EXPECT_EQ(press("Shift+Tab"), pitchField);

  // Each key gave one text only.
  const std::vector<std::string> lines = Lines("text ");
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1].second : lines.size();
    const std::size_t expected = i == 11 ? 0 : 1;  // the tab control says nothing
    EXPECT_EQ(end - starts[i].second, expected) << i << " " << starts[i].first;
  }
  std::ifstream log(log_);
  for (std::string line; std::getline(log, line);) EXPECT_EQ(line.find("Fixture-Secret-7"), std::string::npos);
}

// The editor's message box (F2) is read when it opens: its title, its question and its focused button, once;
// the button after the focused one is not read.
TEST_F(HookTest, TheEditorsMessageBoxIsReadUpToItsFocusedButton) {
  CDllInstance::The().SetLibraryFolder(CWideString(zelora::win::Utf8ToWide(zelora::test::ProgramDir() + "/tov")));
  HWND frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartEditor(&frame));
  const std::size_t before = Lines("text ").size();
  StandIn zelkeys({Program("zelkeys"), "F2"});
  EXPECT_EQ(zelkeys.Wait(10000), 0);
  // The focus goes to Yes before the box is shown; what is said of it then is replaced by the reading of the
  // box, the last text.
  const std::string read = " Editor\\nSave the changes to notes.txt? \\nYes " + Role(ROLE_SYSTEM_PUSHBUTTON) + " ";
  auto last = [&] {
    const std::vector<std::string> lines = Lines("text ");
    return lines.size() > before ? lines.back() : std::string();
  };
  EXPECT_TRUE(WaitFor([&] { return last().find(read) != std::string::npos; }, 10000ms))
      << testing::PrintToString(Lines("text "));
  DWORD_PTR answer = 0;  // the editor has dealt with the key and its events
  EXPECT_NE(SendMessageTimeoutW(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer), 0);
  EXPECT_NE(last().find(read), std::string::npos) << last();
  const std::vector<std::string> lines = Lines("text ");
  for (std::size_t i = before; i < lines.size(); ++i) EXPECT_EQ(lines[i].find("No"), std::string::npos) << lines[i];
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(editor_->Wait(30000), 0);
}

// The editor's notes (F3) are a rich edit holding "one", a paragraph break (CR LF) and "two": Ctrl+A says
// string 1 and, once brisel has answered, the text with the break as one CR.
TEST_F(HookTest, ARichEditsParagraphBreakIsReadAsOneCarriageReturn) {
  CDllInstance::The().SetLibraryFolder(CWideString(zelora::win::Utf8ToWide(zelora::test::ProgramDir() + "/tov")));
  HWND frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartEditor(&frame));
  // Each step once its text is logged: a newer text replaces one brisel has not taken yet.
  auto saidFrom = [&](std::size_t from, const std::string& part) {
    return WaitFor([&] {
      for (const std::string& text : Texts(from))
        if (text.find(part) != std::string::npos) return true;
      return false;
    }, 10000ms);
  };
  std::size_t from = Lines("text ").size();
  Keys("F3");
  ASSERT_TRUE(saidFrom(from, String(179) + " one")) << testing::PrintToString(Texts(from));
  // The caret's moves in the first half second after the focus are not echoed: past it.
  const auto focused = std::chrono::steady_clock::now();
  WaitFor([&] { return std::chrono::steady_clock::now() - focused > std::chrono::milliseconds(600); });
  from = Lines("text ").size();
  Keys("Ctrl+A");
  EXPECT_TRUE(WaitFor([&] { return Texts(from).size() >= 2; }, 10000ms));
  EXPECT_EQ(Texts(from), (std::vector<std::string>{"28 1 " + String(1), "28 0 one\\rtwo"}));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(editor_->Wait(30000), 0);
}

}  // namespace hooktest
