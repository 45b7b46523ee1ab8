// The first window's offer to become the default browser, made as zel makes it: with BOOL 3 on and the
// desktop's check saying no, the dialog (IDD 168) opens once the first page's reading is over - not before,
// even when its waits are over; with the check saying yes, or BOOL 3 off, it never opens; a second window
// never offers. The desktop's check is a stand-in xdg-settings on PATH that answers as the case says.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FrameHost.h"
#include "browser/shell/system/DefaultBrowserOffer.h"
#include "browser/shell/frame/MainFrame.h"
#include "mfc/App.h"
#include "speech_services/settings/Settings.h"
#include "testsupport/FakeVekpch.h"
#include "win/hooks.h"
#include "win/user.h"

namespace zelora::test {
namespace {

using zelora::mfc::HasScriptedAnswer;
using zelora::mfc::PushScriptedAnswer;
using zelora::mfc::TakeScriptedAnswer;

// The owners of the default-browser dialogs shown so far.
std::vector<HWND>& OfferDialogs() {
  static std::vector<HWND> owners;
  return owners;
}

void CALLBACK OnWindowShown(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG, DWORD, DWORD) {
  if (object != OBJID_WINDOW || !::IsWindow(window)) return;
  char title[64] = {};
  ::GetWindowTextA(window, title, sizeof title);
  if (std::string(title) == "Default Browser") OfferDialogs().push_back(::GetWindow(window, GW_OWNER));
}

// A stand-in for xdg-settings in a folder put first on PATH: it answers what `answer` holds and notes each
// question in `asked`.
struct DesktopCheck {
  std::string folder = TempDir("bin");
  std::string answer = folder + "/answer";
  std::string asked = folder + "/asked";

  DesktopCheck() {
    const std::string tool = folder + "/xdg-settings";
    std::ofstream(tool) << "#!/bin/sh\necho \"$*\" >> '" << asked << "'\ncat '" << answer << "'\n";
    chmod(tool.c_str(), 0700);
    setenv("PATH", (folder + ":" + getenv("PATH")).c_str(), 1);
  }
  void Answer(const std::string& text) {
    std::ofstream(answer) << text << "\n";
    std::filesystem::remove(asked);
  }
  bool WasAsked() const { return std::filesystem::exists(asked); }
};

TEST(DefaultBrowserOffer, OpensOnlyAfterTheFirstReadingAndOnlyWhenTheDesktopSaysNo) {
  // A window titled as the desktop reading program's: the offer's wait for it ends at once (then 3.5 s), and
  // the frame starts no reading program.
  HWND varnook = ::CreateWindowExA(0, "Static", "Varnook", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(varnook);
  HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_OBJECT_SHOW, EVENT_OBJECT_SHOW, nullptr, OnWindowShown,
                                         static_cast<DWORD>(getpid()), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_TRUE(hook);
  DesktopCheck check;

  struct Case {
    const char* name;
    int ask;             // BOOL 3
    const char* answer;  // what the desktop's check says
    bool offered;        // the dialog opens
  };
  const Case cases[] = {
      {"the check says no", 1, "no", true},
      {"the check says yes", 1, "yes", false},
      {"the question is off", 0, "no", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    check.Answer(c.answer);
    {
      CSettings settings;
      settings.SetBool(BoolSetting::kOfferDefaultBrowser, c.ask);
      settings.Save();
    }
    OfferDialogs().clear();
    // Two answers: a second dialog, which must not come, would otherwise hold the test.
    PushScriptedAnswer(IDCANCEL);
    PushScriptedAnswer(IDCANCEL);
    Vek().speaking = 1;  // the first page's reading goes on until the case lets it end

    FrameHost host;
    ASSERT_TRUE(host.Ready());
    unsetenv("BROWSER");  // the host keeps the offer away from every other test
    CMainFrame* second = host.NewFrame();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetDefaultBrowserOffer(), nullptr);
    CDefaultBrowserOffer* offer = host.Frame()->GetDefaultBrowserOffer();
    ASSERT_TRUE(offer);
    ASSERT_TRUE(host.PumpUntil([&] { return host.Frame()->GetPagesShown() > 0; }));

    // The waits end while the page is still being read: nothing is offered yet.
    if (c.ask) {
      EXPECT_TRUE(host.PumpUntil([&] { return offer->WaitsOver(); }, 20000));
    } else {
      EXPECT_FALSE(offer->Waiting());
    }
    host.Pump(CDefaultBrowserOffer::kSettleMs / 3);
    EXPECT_FALSE(offer->Offered());
    EXPECT_TRUE(OfferDialogs().empty());
    EXPECT_FALSE(check.WasAsked());

    // The reading ends.
    Vek().speaking = 0;
    if (c.ask) {
      EXPECT_TRUE(host.PumpUntil([&] { return offer->Offered(); }, 10000));
    }
    host.Pump(1000);
    EXPECT_EQ(check.WasAsked(), c.ask == 1);
    if (c.offered) {
      ASSERT_EQ(OfferDialogs().size(), 1u);
      EXPECT_EQ(OfferDialogs()[0], host.Frame()->m_hWnd);
    } else {
      EXPECT_TRUE(OfferDialogs().empty());
    }
    int left = 0, answers = 0;
    while (TakeScriptedAnswer(&left)) ++answers;
    EXPECT_EQ(answers, c.offered ? 1 : 2) << "answers taken by other modal steps";
    FrameHost::KeepDefaultBrowserOfferAway();
  }
  Vek().speaking = 0;
  ::UnhookWinEvent(hook);
  ::DestroyWindow(varnook);
}

}  // namespace
}  // namespace zelora::test
