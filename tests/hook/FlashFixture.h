// A Flash movie in this process for the Flash observer's, reader's and text entry's tests: a frame ("Page - ZEL")
// holds the view, three windows and the player window ("MacromediaFlashPlayerActiveX"), so that the view is the
// player's fourth ancestor; the player's client object is a tree of test objects the test builds. The player's
// observer is registered with the router; what it says is read back from the shared record (ReaderFixture).
#pragma once

#include <string>
#include <vector>

#include "ErrorSound.h"
#include "FlashObserver.h"
#include "ReaderFixture.h"
#include "WalkerTree.h"
#include "ZELRegistry.h"
#include "com/object.h"
#include "msaa/accessible.h"
#include "win/keys.h"
#include "win/registry.h"

namespace hooktest {

class FlashFixture : public ReaderFixture {
 protected:
  static inline TreeNode* s_movie = nullptr;

  static LRESULT CALLBACK PlayerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT && s_movie) {
      return LresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(s_movie));
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }

  void SetUp() override {
    ReaderFixture::SetUp();
    static const bool registered = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = PlayerProc;
      wc.lpszClassName = u"MacromediaFlashPlayerActiveX";
      RegisterClassW(&wc);
      return true;
    }();
    (void)registered;
    for (const char16_t* section : {u"\\Settings\\INT", u"\\Settings\\BOOL"}) {
      HKEY key = nullptr;
      std::u16string path = std::u16string(CZELRegistry::kRoot) + section;
      ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                nullptr),
                ERROR_SUCCESS);
      RegCloseKey(key);
    }
    CZELRegistry::SetInt(u"3", 0);
    CZELRegistry::SetInt(u"114", 0);
    frame_ = Top(u"Static", u"Page - ZEL", WS_POPUP, RECT{0, 0, 800, 600});
    view_ = Child(frame_, u"Static", u"view", 0, RECT{0, 0, 780, 580});
    HWND holder = view_;
    for (int i = 0; i < 3; ++i) holder = Child(holder, u"Static", u"", 0, RECT{0, 0, 700, 500});
    player_ = Child(holder, u"MacromediaFlashPlayerActiveX", u"", 0, RECT{0, 0, 700, 500});
    movie_ = zelora::com::Make<TreeNode>(player_, u"", ROLE_SYSTEM_CLIENT);
    s_movie = movie_.Get();
    observer_ = new CFlashObserver(player_);
    CEventRouter::The().AddObserver(player_, observer_);
    Drain();
  }
  void TearDown() override {
    CEventRouter::The().RemoveAll();
    s_movie = nullptr;
    ReaderFixture::TearDown();
  }

  CFlashReader& Reader() { return observer_->GetFlashReader(); }
  // An object of the movie placed inside the view (no scroll needed to reach it).
  TreeNode* Add(TreeNode* parent, std::u16string name, LONG role, LONG state = 0) {
    TreeNode* node = parent->Add(std::move(name), role, state);
    node->Place(RECT{100, 40 + 30 * placed_, 300, 60 + 30 * placed_});
    ++placed_;
    return node;
  }
  TreeNode* Add(std::u16string name, LONG role, LONG state = 0) { return Add(movie_.Get(), std::move(name), role, state); }
  void Request(int code, int argument = 0) {
    observer_->OnRequest(CAccessible(), code, static_cast<LPARAM>(code) << 16 | argument);
  }
  void Event(TreeNode* node, DWORD event) { observer_->OnEvent(CAccessible(node), event); }
  void SetCurrent(TreeNode* node) { Reader().SetCurrent(CAccessible(node), 0); }
  std::u16string CurrentName() { return Reader().GetCurrent().GetName().str(); }
  void Mode(int mode) { CZELRegistry::SetInt(u"114", mode); }

  // The key messages posted or sent to the player since the last call, as (message, wParam, lParam).
  struct KeyMessage {
    UINT message;
    WPARAM key;
    LPARAM data;
  };
  std::vector<KeyMessage> PlayerKeys() {
    std::vector<KeyMessage> got;
    MSG msg;
    while (PeekMessageW(&msg, player_, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
      if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) got.push_back({msg.message, msg.wParam, msg.lParam});
    }
    return got;
  }
  // What reached the reading program since the last call: the last text and the report commands (lParam).
  struct Out {
    Said said;
    std::vector<LPARAM> reports;
  };
  Out Take() {
    Out out;
    bool text = false;
    for (const MSG& msg : Drain()) {
      if (msg.wParam == 0x10000) {
        text = true;
      } else {
        out.reports.push_back(msg.lParam);
      }
    }
    if (text) out.said = Said{std::string(Record().szText), static_cast<int>(Record().nEventCode)};
    Record().szText[0] = '\0';
    return out;
  }

  HWND frame_ = nullptr;
  HWND view_ = nullptr;
  HWND player_ = nullptr;
  zelora::com::ComPtr<TreeNode> movie_;
  CFlashObserver* observer_ = nullptr;
  int placed_ = 0;
};

}  // namespace hooktest
