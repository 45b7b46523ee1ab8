// The hook library reading a movie embedded in the browser to brisel, and handing its links and fields over.
#include "HookProcessFixture.h"

namespace hooktest {

// A movie embedded in the browser: the first focus on it (the movie's own client object taking the focus) tells
// the frame, says string 162 and reads the movie one object per finished notice, each asking for the next; a key
// ends the reading. Ctrl+L hands the links list over; an edited text comes back through the exchange and is typed
// into the movie's field; a password field is handed over empty; a third process's RQ_EDIT_OK is not taken.
TEST_F(HookTest, AMovieIsEnteredAndReadOnePerNotice) {
  CDllInstance::The().SetLibraryFolder(CWideString(zelora::win::Utf8ToWide(zelora::test::ProgramDir() + "/tov")));
  const std::string requests = dir_ + "/requests";
  ASSERT_EQ(mkfifo(requests.c_str(), 0600), 0);
  // The browser's settings keys exist, as they do once the browser has run.
  ASSERT_NO_FATAL_FAILURE(StartBrisel(
      {"--set", "INT:6=2", "--set", "BOOL:87=0", "--get", "BOOL:87", "--done-after", "100"}, requests));
  StandIn movie({Program("zelmovieplayer")});
  HWND frame = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (frame = FindWindowW(u"Afx:400000:0", nullptr)) != nullptr; }));
  ASSERT_TRUE(WaitFor([&] {
    const int slot = SlotOf(movie.pid());
    return slot && section_->shared.bStartedSlot[slot] == 1;
  })) << testing::PrintToString(Lines(""));
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
  HWND player = frame;
  for (const char16_t* cls : {u"ZelMovieView", u"ZelMovieView", u"ZelMovieView", u"ZelMovieView"})
    player = FindWindowExW(player, nullptr, cls, nullptr);
  player = FindWindowExW(player, nullptr, u"MacromediaFlashPlayerActiveX", nullptr);
  ASSERT_TRUE(player);
  // "<code> <notify> <text>" of the texts logged.
  auto texts = [&] {
    std::vector<std::string> out;
    for (const std::string& line : Lines("text ")) {
      std::istringstream in(line.substr(5));
      std::string code, interrupt, notify, pid, text;
      in >> code >> interrupt >> notify >> pid;
      std::getline(in, text);
      out.push_back(code + " " + notify + text);
    }
    return out;
  };
  // Whatever the player's focus at its start did, RQ_EXIT_OBJECT makes the next focus enter the movie; the
  // description that follows it in the player's queue (string 54: the objects have none) says when it has been
  // taken.
  std::ofstream to(requests);
  const std::size_t before = texts().size();
  to << "request " << CSharedSection::FromWindow(player) << " 70 0" << std::endl;
  to << "request " << CSharedSection::FromWindow(player) << " 71 0" << std::endl;
  const std::string described = "28 0 " + Field(CResourceUtils::LoadString(54));
  std::size_t from = 0;
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<std::string> now = texts();
    for (std::size_t i = before; i < now.size(); ++i)
      if (now[i] == described) from = i + 1;
    return from != 0;
  })) << testing::PrintToString(texts());
  // The movie's client object takes the focus in the movie's own process.
  zelora::com::ComPtr<IAccessible> client;
  ASSERT_EQ(AccessibleObjectFromWindow(player, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(client.Out())),
            S_OK);
  ASSERT_EQ(client->accSelect(SELFLAG_TAKEFOCUS, zelora::com::ComVariant(CHILDID_SELF)), S_OK);

  const std::vector<std::string> reading{"28 1 " + Field(CResourceUtils::LoadString(162)),
                                         "28 1 Welcome to the movie", "28 1 Notice"};
  ASSERT_TRUE(WaitFor([&] { return texts().size() >= from + reading.size() + 1; }))
      << testing::PrintToString(texts());
  std::vector<std::string> got = texts();
  for (std::size_t i = 0; i < reading.size(); ++i)
    EXPECT_EQ(got[from + i].rfind(reading[i], 0), 0u) << testing::PrintToString(got);
  EXPECT_TRUE(WaitFor([&] { return FindWindowW(u"Afx:400000:0", u"Movie (active) - ZEL") == frame; }));
  // The survey told the browser: the movie has controls, form controls among them, and is active.
  for (const char16_t* number : {u"86", u"87", u"88"}) EXPECT_TRUE(CZELRegistry::GetBool(number, false));

  // Ctrl+L: the key ends the reading and the links list comes with the controls in walk order.
  StandIn keys({Program("zelkeys"), "Ctrl+L"});
  EXPECT_EQ(keys.Wait(10000), 0);
  ASSERT_TRUE(WaitFor([&] { return !Lines("exchange ").empty(); })) << testing::PrintToString(Lines(""));
  const std::string list = Lines("exchange ").back();
  const std::size_t name = list.find("Name"), link = list.find("Home page"), play = list.find("Play");
  EXPECT_TRUE(name != std::string::npos && link != std::string::npos && play != std::string::npos) << list;
  EXPECT_TRUE(name < link && link < play) << list;
  const std::size_t chained = texts().size();
  // The reading has stopped: a notice that still comes reads nothing more.
  StandIn again({Program("zelkeys"), "Ctrl+L"});
  EXPECT_EQ(again.Wait(10000), 0);
  ASSERT_TRUE(WaitFor([&] { return Lines("exchange ").size() >= 2; }));
  EXPECT_EQ(texts().size(), chained) << testing::PrintToString(texts());

  // Text entry: request 65 moves to the writable text (the first line of the list), Enter hands its name over
  // (72), the reading program asks for its value (73: 66, a field under 25 pixels), and "ab" with request 68 is
  // typed into it; the focus comes back to it.
  auto commands = [&] { return Lines("command "); };
  auto request = [&](const char* target, int code, int data) {
    to << "request " << target << " " << code << " " << data << std::endl;
  };
  const std::string playerId = std::to_string(CSharedSection::FromWindow(player));
  std::size_t said = texts().size();
  request(playerId.c_str(), 65, 0);
  ASSERT_TRUE(WaitFor([&] { return texts().size() > said; }));
  EXPECT_EQ(texts().back().rfind("28 0 Name", 0), 0u) << texts().back();
  std::size_t issued = commands().size();
  StandIn enter({Program("zelkeys"), "Enter"});
  EXPECT_EQ(enter.Wait(10000), 0);
  ASSERT_TRUE(WaitFor([&] {
    const auto now = commands();
    return now.size() > issued && now.back() == "command 72 0";
  })) << testing::PrintToString(commands());
  EXPECT_EQ(Lines("exchange ").back(), "exchange Name");
  issued = commands().size();
  request("object", 73, 0);
  ASSERT_TRUE(WaitFor([&] { return commands().size() > issued; })) << testing::PrintToString(commands());
  EXPECT_EQ(commands().back(), "command 66 0");
  to << "exchange ab" << std::endl;
  request("object", 68, 0);
  auto field = [&]() -> std::pair<std::u16string, LONG> {
    zelora::com::ComPtr<IDispatch> child;
    if (client->get_accChild(zelora::com::ComVariant(3), child.Out()) != S_OK || !child) return {};
    zelora::com::ComPtr<IAccessible> object = child.As<IAccessible>();
    BSTR value = nullptr;
    zelora::com::ComVariant state;
    if (!object || object->get_accValue(zelora::com::ComVariant(CHILDID_SELF), &value) != S_OK) return {};
    std::u16string text = value ? std::u16string(value) : std::u16string();
    SysFreeString(value);
    object->get_accState(zelora::com::ComVariant(CHILDID_SELF), &state);
    return {text, state.vt == VT_I4 ? state.lVal : 0};
  };
  EXPECT_TRUE(WaitFor([&] {
    auto [text, state] = field();
    return text == u"ab" && (state & STATE_SYSTEM_FOCUSED);
  })) << Field(CWideString(field().first));

  // The password field: the single-line dialog with the protected bit, and nothing of the password handed over;
  // a request 68 from a third process is not taken, so the exchange keeps what the reading program wrote.
  said = texts().size();
  request(playerId.c_str(), 65, 1);
  ASSERT_TRUE(WaitFor([&] { return texts().size() > said; }));
  issued = commands().size();
  StandIn enterPassword({Program("zelkeys"), "Enter"});
  EXPECT_EQ(enterPassword.Wait(10000), 0);
  ASSERT_TRUE(WaitFor([&] { return commands().size() > issued; })) << testing::PrintToString(commands());
  EXPECT_EQ(Lines("exchange ").back(), "exchange Password");
  issued = commands().size();
  request("object", 73, 0);
  ASSERT_TRUE(WaitFor([&] { return commands().size() > issued; })) << testing::PrintToString(commands());
  EXPECT_EQ(commands().back(), "command 66 1");
  EXPECT_EQ(Lines("exchange ").back(), "exchange ");
  to << "exchange zz" << std::endl;
  said = texts().size();
  request(playerId.c_str(), 71, 0);  // brisel has written the exchange once this is said
  ASSERT_TRUE(WaitFor([&] { return texts().size() > said; }));
  EXPECT_EQ(Run("request", {playerId, "68"}), 0);
  said = texts().size();
  request(playerId.c_str(), 71, 0);  // taken after the third process's request
  ASSERT_TRUE(WaitFor([&] { return texts().size() > said; }));
  EXPECT_EQ(std::string(section_->shared.szExchange), "zz");

  // Enter on the list opens it; Enter on its item three above the selection posts three Up pairs, and the item
  // is read once the selection event shows it selected; the items passed on the way are not read.
  auto moveTo = [&](int line, const std::string& expected) {
    const std::size_t before = texts().size();
    request(playerId.c_str(), 65, line);
    ASSERT_TRUE(WaitFor([&] { return texts().size() > before; }));
    EXPECT_EQ(texts().back().rfind(expected, 0), 0u) << texts().back();
  };
  auto pressEnter = [&] {
    StandIn key({Program("zelkeys"), "Enter"});
    EXPECT_EQ(key.Wait(10000), 0);
  };
  ASSERT_NO_FATAL_FAILURE(moveTo(4, "28 0 Colours"));
  said = texts().size();
  pressEnter();
  const std::string opened = "28 0 " + Field(CResourceUtils::LoadString(164));
  ASSERT_TRUE(WaitFor([&] { return texts().size() > said && texts().back().rfind(opened, 0) == 0; }))
      << testing::PrintToString(texts());
  ASSERT_NO_FATAL_FAILURE(moveTo(5, "28 0 Red"));  // the open list's items are lines of their own now
  said = texts().size();
  pressEnter();
  const std::string selected = "28 0 Red " + Field(CResourceUtils::LoadString(1));
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<std::string> now = texts();
    for (std::size_t i = said; i < now.size(); ++i)
      if (now[i] == selected) return true;
    return false;
  })) << testing::PrintToString(texts());
  zelora::com::ComPtr<IDispatch> colours;
  ASSERT_EQ(client->get_accChild(zelora::com::ComVariant(7), colours.Out()), S_OK);
  zelora::com::ComPtr<IAccessible> colourList = colours.As<IAccessible>();
  ASSERT_TRUE(colourList);
  for (LONG item = 1; item <= 5; ++item) {
    zelora::com::ComVariant state;
    ASSERT_EQ(colourList->get_accState(zelora::com::ComVariant(item), &state), S_OK);
    EXPECT_EQ((state.lVal & STATE_SYSTEM_SELECTED) != 0, item == 1) << item;
  }
  const std::vector<std::string> afterUp = texts();
  for (std::size_t i = said; i < afterUp.size(); ++i) {
    EXPECT_EQ(afterUp[i].find("Orange"), std::string::npos) << afterUp[i];
    EXPECT_EQ(afterUp[i].find("Yellow"), std::string::npos) << afterUp[i];
  }

  // An object below the view: one "nWmScrollView" to the view brings the page up by the object's distance from
  // the middle of the visible area, and the pointer goes onto the object once the page has moved.
  HWND holder = GetParent(player), page = GetParent(holder);
  RECT area{};
  ASSERT_TRUE(GetClientRect(holder, &area));
  MapWindowPoints(holder, nullptr, reinterpret_cast<POINT*>(&area), 2);
  area.right -= 20;
  area.bottom -= 20;
  zelora::com::ComPtr<IDispatch> farChild;
  ASSERT_EQ(client->get_accChild(zelora::com::ComVariant(9), farChild.Out()), S_OK);
  zelora::com::ComPtr<IAccessible> farButton = farChild.As<IAccessible>();
  ASSERT_TRUE(farButton);
  auto farAt = [&] {
    long left = 0, top = 0, width = 0, height = 0;
    farButton->accLocation(&left, &top, &width, &height, zelora::com::ComVariant(CHILDID_SELF));
    return POINT{static_cast<LONG>(left + 1), static_cast<LONG>(top + 1)};
  };
  const POINT target = farAt();
  ASSERT_GT(target.y, area.bottom);
  const LONG dy = target.y - (area.top + area.bottom) / 2;
  RECT pageBefore{};
  GetWindowRect(page, &pageBefore);
  ASSERT_NO_FATAL_FAILURE(moveTo(11, "28 0 Far"));
  auto pointerOnFar = [&] {
    POINT at{};
    const POINT now = farAt();
    return GetCursorPos(&at) && at.x == now.x && at.y == now.y && now.y == target.y - dy;
  };
  EXPECT_TRUE(WaitFor(pointerOnFar)) << farAt().y << " " << target.y - dy;
  said = texts().size();
  request(playerId.c_str(), 71, 0);  // the player has taken all that came before once this is said
  ASSERT_TRUE(WaitFor([&] { return texts().size() > said; }));
  RECT pageAfter{};
  GetWindowRect(page, &pageAfter);
  EXPECT_EQ(pageAfter.left, pageBefore.left);
  EXPECT_EQ(pageAfter.top, pageBefore.top - dy);  // one scroll only
  EXPECT_TRUE(pointerOnFar());

  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(movie.Wait(30000), 0);
  // The survey's finding is read by the browser's settings client.
  kill(brisel_->pid(), SIGTERM);
  EXPECT_EQ(brisel_->Wait(10000), 0);
  EXPECT_EQ(Lines("setting "), std::vector<std::string>{"setting BOOL:87 1"});
}

}  // namespace hooktest
