// Events processed in one process: accessibility events making and removing observers, reportable windows by
// setting and exclusion, requests reaching observers (and code 55 only as a key), the exclusion toggle, and the
// shared level.
#include <gtest/gtest.h>

#include <vector>

#include "DllInstance.h"
#include "EventRouter.h"
#include "Hook.h"
#include "KeyEvent.h"
#include "MessageEvent.h"
#include "MsaaEvent.h"
#include "Observer.h"
#include "Speech.h"
#include "TestWindows.h"
#include "ZELRegistry.h"
#include "win/registry.h"
#include "win/user.h"

namespace {

void SetIntSetting(const char16_t* number, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orv\\Zelora 3.04\\Settings\\INT", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, number, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(key);
}

struct Request {
  HWND hwnd;
  int code;
  LPARAM data;
};

class SpyObserver : public CObserver {
 public:
  SpyObserver(HWND hwnd, std::vector<Request>* requests) : CObserver(hwnd, true), requests_(requests) {}
  void OnRequest(const CAccessible& object, int code, LPARAM data) override {
    requests_->push_back({object.GetHwnd(), code, data});
  }

 private:
  std::vector<Request>* requests_;
};

class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hooktest::RegisterClasses({u"HookPlain"});
    dialog_ = hooktest::MakeWindow(u"HookPlain", u"Dialog", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    first_ = Control();
    second_ = Control();
    CDllInstance::The().SetModulePath(u"/usr/bin/notepad");
    CHook::The().SetExcluded(false);
    SetIntSetting(u"6", 2);
  }
  void TearDown() override {
    CEventRouter::The().RemoveAll();
    DestroyWindow(dialog_);
  }
  HWND Control() {
    return hooktest::MakeWindow(u"HookPlain", u"Control", WS_CHILD | WS_VISIBLE, dialog_);
  }
  static void Raise(DWORD event, HWND hwnd, LONG idObject = OBJID_CLIENT) {
    CMsaaEvent(nullptr, event, hwnd, idObject, CHILDID_SELF, 0, 0).Process();
  }
  static void Post(HWND hwnd, WPARAM wParam, int code, int data) {
    CMessageEvent(hwnd, TovMessages::The().nWmRequest, wParam,
                  static_cast<LPARAM>((static_cast<DWORD>(code) << 16) | static_cast<DWORD>(data)))
        .Process();
  }
  HWND dialog_ = nullptr, first_ = nullptr, second_ = nullptr;
};

TEST_F(EventsTest, EventsOfVisibleWindowsMakeOneObserverForTheDialog) {
  CEventRouter& router = CEventRouter::The();
  Raise(EVENT_OBJECT_FOCUS, first_);
  Raise(EVENT_OBJECT_FOCUS, second_);
  CObserverRef observer = router.FindObserver(dialog_);
  ASSERT_TRUE(observer);
  EXPECT_EQ(router.FindObserver(first_).Get(), observer.Get());
  EXPECT_EQ(router.FindObserver(second_).Get(), observer.Get());
  Raise(EVENT_OBJECT_DESTROY, first_);
  EXPECT_FALSE(router.FindObserver(first_));
  EXPECT_EQ(router.FindObserver(second_).Get(), observer.Get());

  // A hidden window's focus makes nothing; its show does.
  HWND hidden = hooktest::MakeWindow(u"HookPlain", u"Hidden", WS_CHILD, dialog_);
  Raise(EVENT_OBJECT_FOCUS, hidden);
  EXPECT_FALSE(router.FindObserver(hidden));
  Raise(EVENT_OBJECT_SHOW, hidden);
  EXPECT_EQ(router.FindObserver(hidden).Get(), observer.Get());
  // An event of a window that is gone is dropped.
  DestroyWindow(hidden);
  Raise(EVENT_OBJECT_FOCUS, hidden);
}

TEST_F(EventsTest, OnlyReportableWindowsGetObservers) {
  SetIntSetting(u"6", 1);  // other programs' windows are not reported
  Raise(EVENT_OBJECT_FOCUS, first_);
  EXPECT_FALSE(CEventRouter::The().FindObserver(first_));
  SetIntSetting(u"6", 2);
  CHook::The().SetExcluded(true);
  EXPECT_FALSE(CEvent::IsReportableWindow(first_));
  Raise(EVENT_OBJECT_FOCUS, first_);
  EXPECT_FALSE(CEventRouter::The().FindObserver(first_));
  CHook::The().SetExcluded(false);
  EXPECT_TRUE(CEvent::IsReportableWindow(first_));
}

TEST_F(EventsTest, RequestsReachTheObserverOfTheWindowOrOfItsObservedWindow) {
  std::vector<Request> requests;
  CEventRouter::The().AddObserver(dialog_, new SpyObserver(dialog_, &requests));
  Post(first_, 0x30000, 21, 5);   // a request: the observed window's observer takes it
  Post(first_, 0x10000, 21, 5);   // not a request (high word of wParam is not 3)
  CEvent::HandleRequest(second_, 8, 0x1234, true);  // a key command
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].hwnd, first_);
  EXPECT_EQ(requests[0].code, 21);
  EXPECT_EQ(requests[0].data, (21 << 16) | 5);
  EXPECT_EQ(requests[1].code, 8);
  EXPECT_EQ(requests[1].data, 0x1234);
}

TEST_F(EventsTest, ExclusionToggleOnlyAsAKey) {
  ASSERT_FALSE(CZELRegistry::IsExcludedApp(u"notepad"));
  Post(first_, 0x30000, 55, 0);  // a posted request never changes the list
  EXPECT_FALSE(CZELRegistry::IsExcludedApp(u"notepad"));
  EXPECT_FALSE(CHook::The().IsExcluded());

  CEvent::HandleRequest(first_, 55, 0, true);
  EXPECT_TRUE(CZELRegistry::IsExcludedApp(u"notepad"));
  EXPECT_TRUE(CHook::The().IsExcluded());
  // Excluded: the key still toggles it back.
  CEvent::HandleRequest(first_, 55, 0, true);
  EXPECT_FALSE(CZELRegistry::IsExcludedApp(u"notepad"));
  EXPECT_FALSE(CHook::The().IsExcluded());

  // The browser and the reading program toggle nothing.
  for (const char16_t* path : {u"/opt/zelora/ZEL.EXE", u"/opt/zelora/tov/tov"}) {
    CDllInstance::The().SetModulePath(path);
    CEvent::HandleRequest(first_, 55, 0, true);
    EXPECT_FALSE(CHook::The().IsExcluded()) << std::u16string(path).size();
  }
}

TEST_F(EventsTest, LevelStaysAtLeastOne) {
  int start = CKeyEvent::ChangeLevel(-1);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(CKeyEvent::ChangeLevel(-1), 1);
  EXPECT_EQ(CKeyEvent::ChangeLevel(+1), 2);
  EXPECT_EQ(CKeyEvent::ChangeLevel(+1), 3);
}

}  // namespace
