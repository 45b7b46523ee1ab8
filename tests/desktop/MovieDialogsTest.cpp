// The reading program's links list and edit dialog with the movie player stand-in, across processes: Ctrl+L in
// the movie opens the links list, whose Activate answers with the chosen link (the movie's button then says
// "Pause"); Move To the password field and Enter open the single-line edit dialog showing '*', closed by
// Cancel; the same for the name field, whose OK hands the new text back and the movie's field takes it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "SharedSection.h"
#include "testsupport/StandIn.h"
#include "TovRuns.h"
#include "com/ptr.h"
#include "msaa/accessible.h"
#include "testsupport/Support.h"
#include "win/controls.h"
#include "win/registry.h"
#include "win/user.h"
#include "zelora/messages.h"

using zelora::desktop::StandIn;

namespace {

using tovtest::Program;
using tovtest::TextBox;
using zelora::test::WaitFor;
using namespace std::chrono_literals;

// The line of the exchange text that holds `name`, or -1.
int LineOf(const char* exchange, const std::string& name) {
  std::istringstream in(exchange);
  int n = 0;
  for (std::string line; std::getline(in, line); ++n) {
    if (line.find(name) != std::string::npos) return n;
  }
  return -1;
}

std::u16string NameOf(IAccessible* client, LONG child) {
  zelora::com::ComPtr<IDispatch> object;
  if (client->get_accChild(zelora::com::ComVariant(child), object.Out()) != S_OK || !object) return u"";
  zelora::com::ComPtr<IAccessible> acc = object.As<IAccessible>();
  BSTR name = nullptr;
  if (!acc || acc->get_accName(zelora::com::ComVariant(CHILDID_SELF), &name) != S_OK) return u"";
  std::u16string text = name ? std::u16string(name) : std::u16string();
  SysFreeString(name);
  return text;
}

std::u16string ValueOf(IAccessible* client, LONG child) {
  zelora::com::ComPtr<IDispatch> object;
  if (client->get_accChild(zelora::com::ComVariant(child), object.Out()) != S_OK || !object) return u"";
  zelora::com::ComPtr<IAccessible> acc = object.As<IAccessible>();
  BSTR value = nullptr;
  if (!acc || acc->get_accValue(zelora::com::ComVariant(CHILDID_SELF), &value) != S_OK) return u"";
  std::u16string text = value ? std::u16string(value) : std::u16string();
  SysFreeString(value);
  return text;
}

void Press(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

TEST(TovMovieDialogs, LinksListAndPasswordEditAnswerTheMovie) {
  StandIn setup({zelora::test::ProgramDir() + "/tts/tsisetup"});
  ASSERT_EQ(setup.Wait(30000), 0);
  const std::string dir = zelora::test::TempDir("movie");
  setenv("ZELORA_AUDIO_FILE", (dir + "/heard.wav").c_str(), 1);
  // Windows of other processes are read (INT 6, the task-switch level, at 2).
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orv\\Zelora 3.04\\Settings\\INT", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            0);
  const DWORD level = 2;
  RegSetValueExW(key, u"6", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&level), sizeof level);
  RegCloseKey(key);
  TovHookSection* section = CSharedSection::The().Get();
  ASSERT_NE(section, nullptr);

  StandIn tov({zelora::test::ProgramDir() + "/tov/tov"}, dir + "/tov.out");
  ASSERT_TRUE(WaitFor([&] { return section->shared.hwndReader != 0; })) << "the slot is not taken";
  HWND reader = CSharedSection::ToWindow(section->shared.hwndReader);

  StandIn movie({Program("zelmovieplayer")});
  HWND frame = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (frame = FindWindowW(u"Afx:400000:0", nullptr)) != nullptr; }));
  ASSERT_TRUE(WaitFor([&] {
    for (int i = 1; i < TovSharedRecord::kSlots; ++i)
      if (section->shared.pidSlot[i] == static_cast<std::uint32_t>(movie.pid()))
        return section->shared.bStartedSlot[i] == 1;
    return false;
  }));
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
  HWND player = frame;
  for (int level = 0; level < 4; ++level) player = FindWindowExW(player, nullptr, u"ZelMovieView", nullptr);
  player = FindWindowExW(player, nullptr, u"MacromediaFlashPlayerActiveX", nullptr);
  ASSERT_TRUE(player);

  // The reading program tells the player that the next focus enters the movie; then the movie takes it.
  DWORD_PTR answer = 0;
  ASSERT_NE(SendMessageTimeoutW(reader, RegisterWindowMessageW(zelora::messages::kExitObject),
                                reinterpret_cast<WPARAM>(player), 0, SMTO_ABORTIFHUNG, 10000, &answer),
            0);
  ASSERT_NE(SendMessageTimeoutW(player, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer), 0);
  zelora::com::ComPtr<IAccessible> client;
  ASSERT_EQ(AccessibleObjectFromWindow(player, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(client.Out())),
            S_OK);
  ASSERT_EQ(client->accSelect(SELFLAG_TAKEFOCUS, zelora::com::ComVariant(CHILDID_SELF)), S_OK);
  ASSERT_EQ(NameOf(client.Get(), 6), u"Play");
  std::string shown;
  ASSERT_TRUE(WaitFor([&] { return (shown = TextBox()).find("Welcome to the movie") != std::string::npos; }, 30000ms))
      << shown;

  // Ctrl+L: the links list; Activate on the button's line presses it.
  auto openList = [&]() -> HWND {
    StandIn keys({Program("zelkeys"), "Ctrl+L"});
    EXPECT_EQ(keys.Wait(10000), 0);
    HWND list = nullptr;
    // Found once it is shown, its items in place.
    WaitFor([&] { return (list = FindWindowW(nullptr, u"Links List")) != nullptr && IsWindowVisible(list); });
    return list;
  };
  HWND links = openList();
  ASSERT_TRUE(links) << "no links list; exchange: " << section->shared.szExchange << " object "
                     << section->shared.hwndObject << " foreground " << GetForegroundWindow() << " frame " << frame;
  HWND box = GetDlgItem(links, 1018);
  ASSERT_TRUE(box);
  const int play = LineOf(section->shared.szExchange, "Play");
  const int password = LineOf(section->shared.szExchange, "Password");
  const int name = LineOf(section->shared.szExchange, "Name");
  ASSERT_GE(play, 0) << section->shared.szExchange;
  ASSERT_GE(password, 0);
  ASSERT_GE(name, 0);
  EXPECT_GT(SendMessageW(box, LB_GETCOUNT, 0, 0), play);
  SendMessageW(box, LB_SETCURSEL, static_cast<WPARAM>(play), 0);
  Press(links, IDOK);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(links); }));
  EXPECT_TRUE(WaitFor([&] { return NameOf(client.Get(), 6) == u"Pause"; })) << "the button was not pressed";

  // Move To a field, Enter: the field's text comes to the edit dialog of one line.
  auto openEdit = [&](int fieldLine) -> HWND {
    HWND list = openList();
    if (!list) return nullptr;
    SendMessageW(GetDlgItem(list, 1018), LB_SETCURSEL, static_cast<WPARAM>(fieldLine), 0);
    Press(list, 1019);
    WaitFor([&] { return !IsWindow(list); });
    StandIn enter({Program("zelkeys"), "Enter"});
    EXPECT_EQ(enter.Wait(10000), 0);
    HWND edit = nullptr;
    WaitFor([&] { return (edit = FindWindowW(nullptr, u"Edit Dialog")) != nullptr && IsWindowVisible(edit); });
    return edit;
  };
  // The password field: '*' for its characters, Cancel closes.
  HWND edit = openEdit(password);
  ASSERT_TRUE(edit) << "no edit dialog for the password";
  HWND line = GetDlgItem(edit, 1022);
  ASSERT_TRUE(line);
  EXPECT_EQ(SendMessageW(line, EM_GETPASSWORDCHAR, 0, 0), '*');
  EXPECT_TRUE(IsWindowVisible(line));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(edit, 1020)));
  Press(edit, IDCANCEL);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(edit); }));

  // The name field: OK hands the new text back, and the movie's field takes it.
  edit = openEdit(name);
  ASSERT_TRUE(edit) << "no edit dialog for the name";
  line = GetDlgItem(edit, 1022);
  EXPECT_EQ(SendMessageW(line, EM_GETPASSWORDCHAR, 0, 0), 0);
  SetWindowTextW(line, u"Ann");
  Press(edit, IDOK);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(edit); }));
  EXPECT_TRUE(WaitFor([&] { return ValueOf(client.Get(), 3) == u"Ann"; })) << "the field did not take the text";

  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(movie.Wait(30000), 0);
  StandIn stop({zelora::test::ProgramDir() + "/tov/tov", "stop"});
  EXPECT_EQ(stop.Wait(20000), 0);
  EXPECT_EQ(tov.Wait(15000), 0);
}

}  // namespace
