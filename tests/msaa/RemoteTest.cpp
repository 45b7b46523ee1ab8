// Objects of another process's windows: the walk with children and their properties, one proxy per object,
// what is held until the next WinEvent, password values that never cross, events read out of context, a tree
// that leads back to itself, and an owner that dies.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

#include "AccDump.h"
#include "MsaaSupport.h"
#include "testsupport/WinUserSupport.h"
#include "testsupport/Support.h"

using namespace msaatest;
using winuser::PumpUntil;
using winuser::WaitForWindow;

namespace {

constexpr UINT kRename = WM_USER + 1;  // wParam 1: rename the top-level window
constexpr UINT kFocusEdit = WM_USER + 2;
constexpr UINT kQuit = WM_USER + 3;
constexpr UINT kChangeAfterRead = WM_USER + 4;
constexpr UINT kLoop = WM_USER + 5;

ComPtr<IAccessible> gDocument;

// A group whose one child is the document it lies in.
class Loop : public zelora::msaa::AccessibleBase {
 public:
  explicit Loop(HWND hwnd) : AccessibleBase(hwnd) {}
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    *count = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    *out = nullptr;
    LONG id;
    if (!zelora::msaa::ReadChild(child, &id) || id != 1) return E_INVALIDARG;
    *out = gDocument.Get();
    (*out)->AddRef();
    return S_OK;
  }

 protected:
  std::u16string Name() override { return u"Loop"; }
  bool HasName() override { return true; }
  LONG Role() override { return ROLE_SYSTEM_GROUPING; }
};

// The owner's document; once told, its name changes (with the event) right after it is next read, as an object
// changes while an answer about it is on its way.
class ChangingDocument : public FixtureDocument {
 public:
  using FixtureDocument::FixtureDocument;
  bool changeAfterRead = false;
  ComPtr<IAccessible> loop;  // once set, a fifth child
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    FixtureDocument::get_accChildCount(count);
    if (loop) ++*count;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    LONG id = 0;
    if (loop && zelora::msaa::ReadChild(child, &id) && id == 5) {
      *out = loop.Get();
      (*out)->AddRef();
      return S_OK;
    }
    return FixtureDocument::get_accChild(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
    const HRESULT hr = FixtureDocument::get_accName(child, out);
    LONG id = 0;
    if (changeAfterRead && zelora::msaa::ReadChild(child, &id) && id == CHILDID_SELF) {
      changeAfterRead = false;
      name = u"Changed";
      NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd_, OBJID_CLIENT, CHILDID_SELF);
    }
    return hr;
  }
};

ChangingDocument* gChanging = nullptr;

LRESULT CALLBACK PeerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_GETOBJECT:
      if (static_cast<LONG>(lParam) == OBJID_CLIENT && gDocument) {
        HWND owner = nullptr;
        WindowFromAccessibleObject(gDocument, &owner);
        if (owner == hwnd) return LresultFromObject(IID_IAccessible, wParam, gDocument.Get());
      }
      break;
    case kRename:
      SetWindowTextW(hwnd, u"Renamed");
      return 1;
    case kFocusEdit:
      SetFocus(FindWindowExW(hwnd, nullptr, u"MsaaEdit", nullptr));
      return 1;
    case kQuit:
      PostQuitMessage(0);
      return 0;
    case kChangeAfterRead:
      gChanging->changeAfterRead = true;
      return 1;
    case kLoop:
      gChanging->loop = static_cast<IAccessible*>(zelora::com::Make<Loop>(hwnd).Get());
      return 1;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

ZELORA_CHILD(Peer) {
  for (const char16_t* cls : {u"MsaaPeer", u"MsaaEdit", u"MsaaOwner"}) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PeerProc;
    wc.lpszClassName = cls;
    RegisterClassW(&wc);
  }
  // The window takes its searched-for title only once its children and object are there.
  HWND top = CreateWindowExW(0, u"MsaaPeer", u"Starting", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 50, 400, 300,
                             nullptr, nullptr, nullptr, nullptr);
  CreateWindowExW(0, u"MsaaEdit", u"Edit here", WS_CHILD | WS_VISIBLE, 5, 5, 100, 20, top, nullptr, nullptr, nullptr);
  HWND owner = CreateWindowExW(0, u"MsaaOwner", u"Owner", WS_CHILD | WS_VISIBLE, 5, 40, 100, 100, top, nullptr,
                               nullptr, nullptr);
  auto document = zelora::com::Make<ChangingDocument>(owner);
  gChanging = document.Get();
  gDocument = static_cast<IAccessible*>(document.Get());
  SetWindowTextW(top, u"Remote Fixture");
  return winuser::RunLoop();
}

class Remote : public ::testing::Test {
 protected:
  void SetUp() override {
    pid_ = zelora::test::SpawnChild("Peer");
    top_ = WaitForWindow("MsaaPeer", "Remote Fixture");
    ASSERT_TRUE(top_);
    owner_ = FindWindowExW(top_, nullptr, u"MsaaOwner", nullptr);
    ASSERT_TRUE(owner_);
  }
  void TearDown() override {
    if (pid_ > 0) {
      if (IsWindow(top_)) PostMessageW(top_, kQuit, 0, 0);
      zelora::test::WaitChild(pid_, 10000);
    }
  }
  pid_t pid_ = 0;
  HWND top_ = nullptr, owner_ = nullptr;
};

TEST_F(Remote, WalksAnotherProcessesTree) {
  auto win = FromWindow(top_, OBJID_WINDOW);
  ASSERT_TRUE(win);
  const std::vector<std::string> lines = zelora::desktop::DumpTree(win);
  const std::vector<std::string> expected = {
      "0 9 Remote Fixture 1441796",  // focused, focusable, sizeable, moveable
      "1 2 System 0",
      "1 1 Remote Fixture 0 =Remote Fixture",
      "1 2 Application 32768",  // no menu: invisible
      "1 10 Remote Fixture 1048580",
      "2 9 Edit here 1048576",
      "3 2 System 32768",
      "3 1 Edit here 32768 =Edit here",
      "3 2 Application 32768",
      "3 10 Edit here 1048576",
      "3 3 Vertical 32768",
      "3 3 Horizontal 32768",
      "3 4  32768",
      "2 9 Owner 1048576",
      "3 2 System 32768",
      "3 1 Owner 32768 =Owner",
      "3 2 Application 32768",
      "3 15 Fixture document 0",  // the window's own object, through WM_GETOBJECT
      "4 34 First 2 =one",
      "4 42 Password 537919488",  // protected: no value
      "4 81 Third 0",  // its role is the string "Page"
      "4 20 Nested 0",
      "3 3 Vertical 32768",
      "3 3 Horizontal 32768",
      "3 4  32768",
      "1 3 Vertical 32768",
      "1 3 Horizontal 32768",
      "1 4  32768",
  };
  EXPECT_EQ(lines, expected);
  for (auto& l : lines) EXPECT_EQ(l.find("Fixture-Secret-7"), std::string::npos);

  auto doc = FromWindow(owner_, OBJID_CLIENT);
  ComVariant role;
  ASSERT_EQ(doc->get_accRole(ComVariant(static_cast<LONG>(3)), &role), S_OK);
  ASSERT_EQ(role.vt, VT_BSTR);
  EXPECT_EQ(zelora::com::BstrView(role.bstrVal), u"Page");
  std::u16string value;
  EXPECT_EQ(Value(doc, 2, &value), S_FALSE);
  EXPECT_EQ(value, u"");
  ComVariant selection;
  ASSERT_EQ(doc->get_accSelection(&selection), S_OK);
  EXPECT_EQ(selection.lVal, 1);
  HWND found = nullptr;
  ASSERT_EQ(WindowFromAccessibleObject(doc, &found), S_OK);
  EXPECT_EQ(found, owner_);
}

TEST_F(Remote, OneProxyPerObjectAndHeldUntilTheNextEvent) {
  auto a = FromWindow(top_, OBJID_CLIENT);
  auto b = FromWindow(top_, OBJID_CLIENT);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a.Get(), b.Get());
  ComPtr<IDispatch> parent;
  ASSERT_EQ(a->get_accParent(parent.Out()), S_OK);
  ComPtr<IUnknown> u1, u2;
  parent->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(u1.Out()));
  FromWindow(top_, OBJID_WINDOW)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(u2.Out()));
  EXPECT_EQ(u1.Get(), u2.Get());

  EXPECT_EQ(Name(a), u"Remote Fixture");
  ASSERT_EQ(SendMessageW(top_, kRename, 0, 0), 1);  // raises a name change in the owner
  EXPECT_EQ(Name(a), u"Renamed");
}

// An answer overtaken by an event of its owner is not held past that event.
TEST_F(Remote, AnswerOvertakenByAnEventIsNotHeld) {
  ASSERT_EQ(SendMessageW(top_, kChangeAfterRead, 0, 0), 1);
  auto doc = FromWindow(owner_, OBJID_CLIENT);
  ASSERT_TRUE(doc);
  Name(doc);  // the name is read (here or with the object) and changes at once
  EXPECT_EQ(Name(doc), u"Changed");
}

TEST_F(Remote, FocusEventReadOutOfContext) {
  static HWND gEventWindow;
  static LONG gEventObject;
  gEventWindow = nullptr;
  HWINEVENTHOOK hook = SetWinEventHook(
      EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr,
      [](HWINEVENTHOOK, DWORD, HWND hwnd, LONG idObject, LONG, DWORD, DWORD) {
        gEventWindow = hwnd;
        gEventObject = idObject;
      },
      static_cast<DWORD>(pid_), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_TRUE(hook);
  ASSERT_EQ(SendMessageW(top_, kFocusEdit, 0, 0), 1);
  ASSERT_TRUE(PumpUntil([] { return gEventWindow != nullptr; }, 10000));
  ComPtr<IAccessible> acc;
  ComVariant child;
  ASSERT_EQ(AccessibleObjectFromEvent(gEventWindow, static_cast<DWORD>(gEventObject), CHILDID_SELF, acc.Out(), &child),
            S_OK);
  EXPECT_EQ(Name(acc), u"Edit here");
  EXPECT_TRUE(State(acc) & STATE_SYSTEM_FOCUSED);
  UnhookWinEvent(hook);
}

// Children come with those below them in one answer, and are held until they are given out or an event comes;
// a tree that leads back to itself is read as it stands, as often as asked.
TEST_F(Remote, TreeLeadingBackToItself) {
  ASSERT_EQ(SendMessageW(owner_, kLoop, 0, 0), 1);
  auto doc = FromWindow(owner_, OBJID_CLIENT);
  ASSERT_TRUE(doc);
  for (int round = 0; round < 3; ++round) {
    ComPtr<IAccessible> at = doc;
    for (int depth = 0; depth < 4; ++depth) {
      std::vector<ComVariant> kids = Children(at);
      ASSERT_EQ(kids.size(), 5u);
      EXPECT_EQ(kids[0].vt, VT_I4);
      ASSERT_EQ(kids[4].vt, VT_DISPATCH);
      ComPtr<IAccessible> loop;
      kids[4].pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(loop.Out()));
      ASSERT_TRUE(loop);
      EXPECT_EQ(Name(loop), u"Loop");
      std::vector<ComVariant> inner = Children(loop);
      ASSERT_EQ(inner.size(), 1u);
      ASSERT_EQ(inner[0].vt, VT_DISPATCH);
      at = nullptr;
      inner[0].pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(at.Out()));
      EXPECT_EQ(at.Get(), doc.Get());  // the same proxy
    }
    ASSERT_EQ(SendMessageW(top_, kRename, 0, 0), 1);  // an event: nothing held is given out after it
  }
}

TEST_F(Remote, DeadOwnerFailsAtOnce) {
  auto client = FromWindow(top_, OBJID_CLIENT);
  ASSERT_TRUE(client);
  ASSERT_EQ(Children(client).size(), 2u);
  kill(pid_, SIGKILL);
  zelora::test::WaitChild(pid_, 10000);
  pid_ = 0;
  const auto start = std::chrono::steady_clock::now();
  HRESULT hr = S_OK;
  Children(client, &hr);
  EXPECT_TRUE(FAILED(hr));
  ComVariant focus;
  EXPECT_TRUE(FAILED(client->get_accFocus(&focus)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
