// The event router: the observed window of a window, one observer shared by a dialog and its controls, removal
// by window, registration errors, and look-ups that keep an observer alive while another thread removes it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>

#include "Accessible.h"
#include "EventRouter.h"
#include "Observer.h"
#include "ObserverFactory.h"
#include "TestWindows.h"
#include "TovException.h"
#include "win/user.h"

namespace {

// Counts the observers of this kind that are alive.
std::atomic<int> gAlive{0};
class CountedObserver : public CObserver {
 public:
  explicit CountedObserver(HWND hwnd) : CObserver(hwnd, true) { ++gAlive; }
  ~CountedObserver() override { --gAlive; }
};

class EventRouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hooktest::RegisterClasses({u"HookPlain", u"#32770", u"Edit", u"RichEdit20W", u"RICHEDIT", u"AVL_AVView",
                               u"MacromediaFlashPlayerActiveX"});
    dialog_ = hooktest::MakeWindow(u"#32770", u"Dialog", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    gAlive = 0;
  }
  void TearDown() override {
    router_.RemoveAll();
    DestroyWindow(dialog_);
  }
  HWND Child(HWND parent, const char16_t* cls = u"HookPlain", const char16_t* text = u"") {
    return hooktest::MakeWindow(cls, text, WS_CHILD | WS_VISIBLE, parent);
  }
  template <class F>
  void ExpectRaises(F f, const char16_t* file, int line) {
    try {
      f();
      ADD_FAILURE() << "no exception";
    } catch (const CTovException& e) {
      EXPECT_EQ(e.GetFile(), file);
      EXPECT_EQ(e.GetLine(), line);
    }
  }
  CEventRouter router_;
  HWND dialog_ = nullptr;
};

TEST_F(EventRouterTest, WindowKinds) {
  struct Case {
    const char16_t* cls;
    int kind;
  } cases[] = {{u"Edit", 2}, {u"RichEdit20W", 2}, {u"RICHEDIT", 2}, {u"AVL_AVView", 3},
               {u"MacromediaFlashPlayerActiveX", 4}, {u"HookPlain", 1}, {u"#32770", 1}};
  for (const Case& c : cases) EXPECT_EQ(ObserverFactory::GetWindowKind(Child(dialog_, c.cls)), c.kind) << c.kind;
}

TEST_F(EventRouterTest, ObservedWindows) {
  HWND group = Child(dialog_);
  HWND button = Child(group);
  HWND edit = Child(group, u"Edit");
  HWND flash = Child(group, u"MacromediaFlashPlayerActiveX");
  EXPECT_EQ(router_.FindObservedWindow(button), dialog_);  // a plain control: its top-level window
  EXPECT_EQ(router_.FindObservedWindow(dialog_), dialog_);
  EXPECT_EQ(router_.FindObservedWindow(edit), edit);  // edit and Flash windows: themselves
  EXPECT_EQ(router_.FindObservedWindow(flash), flash);

  // Inside the PDF viewer: the outermost view of the unbroken run of views above the control, or the page view.
  HWND outerView = Child(dialog_, u"AVL_AVView", u"Frame");
  HWND innerView = Child(outerView, u"AVL_AVView", u"Inner");
  HWND control = Child(innerView);
  EXPECT_EQ(router_.FindObservedWindow(control), outerView);
  SetWindowTextW(innerView, u"AVPageView");
  EXPECT_EQ(router_.FindObservedWindow(control), innerView);
}

TEST_F(EventRouterTest, ControlsOfOneDialogShareItsObserver) {
  HWND first = Child(dialog_);
  HWND second = Child(dialog_);
  CObserverRef one = router_.GetObserver(CAccessible(first));
  CObserverRef two = router_.GetObserver(CAccessible(second));
  ASSERT_TRUE(one);
  EXPECT_EQ(one.Get(), two.Get());
  EXPECT_EQ(one->GetWindow(), dialog_);
  EXPECT_EQ(one->GetKind(), 1);
  EXPECT_NE(one->GetReader(), nullptr);
  EXPECT_EQ(router_.GetCount(), 3u);
  EXPECT_EQ(router_.FindObserver(dialog_).Get(), one.Get());

  // Destroying one registered control keeps the observer while the dialog is registered.
  router_.RemoveObserver(first);
  EXPECT_FALSE(router_.FindObserver(first));
  EXPECT_EQ(router_.FindObserver(second).Get(), one.Get());
  router_.RemoveObserver(second);
  router_.RemoveObserver(dialog_);
  EXPECT_EQ(router_.GetCount(), 0u);
}

TEST_F(EventRouterTest, EditPdfAndFlashWindowsGetTheirOwnObservers) {
  for (auto [cls, kind] : {std::pair{u"Edit", kKindEdit}, std::pair{u"AVL_AVView", kKindAcrobatView},
                           std::pair{u"MacromediaFlashPlayerActiveX", kKindFlash}}) {
    HWND hwnd = Child(dialog_, cls);
    CObserverRef observer = router_.GetObserver(CAccessible(hwnd));
    ASSERT_TRUE(observer);
    EXPECT_EQ(observer->GetKind(), kind);
    EXPECT_EQ(router_.FindObserver(hwnd).Get(), observer.Get());
  }
}

TEST_F(EventRouterTest, RegistrationErrors) {
  auto* observer = new CountedObserver(dialog_);
  router_.AddObserver(dialog_, observer);
  auto* second = new CountedObserver(dialog_);
  ExpectRaises([&] { router_.AddObserver(dialog_, second); }, u"EventRouter", 49);
  delete second;
  ExpectRaises([&] { router_.RemoveObserver(nullptr); }, u"EventRouter", 68);
  router_.RemoveObserver(Child(dialog_));  // no observer: nothing happens
  EXPECT_EQ(gAlive, 1);
  router_.RemoveObserver(dialog_);
  EXPECT_EQ(gAlive, 0);
}

TEST_F(EventRouterTest, ALookedUpObserverOutlivesItsRemoval) {
  HWND control = Child(dialog_);
  auto* observer = new CountedObserver(dialog_);
  router_.AddObserver(dialog_, observer);
  router_.AddObserver(control, observer);
  CObserverRef held = router_.FindObserver(control);
  router_.RemoveAll();
  EXPECT_EQ(gAlive, 1);
  EXPECT_EQ(held->GetWindow(), dialog_);
  held = CObserverRef();
  EXPECT_EQ(gAlive, 0);
}

TEST_F(EventRouterTest, LookUpsFromAnotherThreadWhileTheQueueThreadChangesTheMap) {
  std::vector<HWND> controls;
  for (int i = 0; i < 8; ++i) controls.push_back(Child(dialog_));
  std::atomic<bool> stop{false};
  std::thread keys([&] {
    while (!stop) {
      for (HWND control : controls) {
        if (CObserverRef found = router_.FindObserver(control)) {
          EXPECT_EQ(found->GetWindow(), dialog_);
        }
      }
    }
  });
  for (int round = 0; round < 200; ++round) {
    auto* observer = new CountedObserver(dialog_);
    router_.AddObserver(dialog_, observer);
    for (HWND control : controls) router_.AddObserver(control, observer);
    router_.RemoveAll();
  }
  stop = true;
  keys.join();
  EXPECT_EQ(gAlive, 0);
}

}  // namespace
