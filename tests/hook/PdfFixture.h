// The PDF viewer's document views in one process: windows of the viewer's view class, told apart by their
// texts (a task-view chain down to the page view, and an overview), each answering its client object and its
// caret object from a tree of test nodes whose children come only through AccessibleChildren. This process
// plays the reading program (EditFixture) and runs on a ManualClock.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "EditFixture.h"
#include "FixtureNode.h"
#include "PdfEditReader.h"
#include "PdfReader.h"
#include "com/ptr.h"
#include "win/time.h"

namespace hooktest {

using zelora::desktop::FixtureNode;
using zelora::desktop::NodeSpec;

inline NodeSpec Node(std::u16string name, LONG role, LONG state = 0) {
  NodeSpec s;
  s.name = std::move(name);
  s.role = role;
  s.state = state;
  s.location = RECT{10, 10, 50, 20};
  return s;
}
inline NodeSpec Text(std::u16string value, LONG state = STATE_SYSTEM_READONLY) {
  NodeSpec s = Node(u"", ROLE_SYSTEM_TEXT, state);
  s.value = std::move(value);
  s.hasValue = true;
  return s;
}
inline NodeSpec RoleNamed(std::u16string name, std::u16string roleText) {
  NodeSpec s = Node(std::move(name), 0);
  s.roleText = std::move(roleText);
  return s;
}

// The objects each view window answers: its client object and its caret object.
struct ViewObjects {
  FixtureNode* client = nullptr;
  FixtureNode* caret = nullptr;
};
inline std::map<HWND, ViewObjects>& Views() {
  static std::map<HWND, ViewObjects> views;
  return views;
}

inline LRESULT CALLBACK ViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_GETOBJECT) {
    auto it = Views().find(hwnd);
    const LONG id = static_cast<LONG>(lParam);
    if (it != Views().end() && id == OBJID_CLIENT && it->second.client)
      return LresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(it->second.client));
    if (it != Views().end() && id == OBJID_CARET && it->second.caret)
      return LresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(it->second.caret));
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class PdfFixture : public EditFixture {
 protected:
  void SetUp() override {
    EditFixture::SetUp();
    WNDCLASSW wc{};
    wc.lpfnWndProc = ViewProc;
    wc.lpszClassName = u"AVL_AVView";
    RegisterClassW(&wc);
    clock_.Set(10'000'000);
    zelora::win::SetClockForTesting(&clock_);
    CPdfReader::ResetProcessValues();
    CPdfEditReader::ResetProcessValues();
    HWND task = View(u"AVTaskView", dialog_);
    page_ = View(u"AVPageView", View(u"AVTableContainerView", View(u"AVFlipContainerView", task)));
    overview_ = View(u"AVOverView", dialog_);
    // The page view's document: a page of texts (one inside a window object), a hidden text, a blank text, a
    // row of cells, a link and a writable field; a signature.
    windowObject_ = Make(page_, Node(u"AVPageView", ROLE_SYSTEM_WINDOW));
    document_ = Make(page_, Node(u"Fixture.pdf", ROLE_SYSTEM_DOCUMENT, STATE_SYSTEM_READONLY));
    document_->SetParent(windowObject_);
    page1_ = document_->AddChild(RoleNamed(u"Page 1", u"Page"), true);
    hello_ = page1_->AddChild(Text(u"Hello PDF world."), true);
    FixtureNode* inner = page1_->AddChild(Node(u"", ROLE_SYSTEM_WINDOW), true);
    inWindow_ = inner->AddChild(Text(u"Inside a window."), true);
    hidden_ = page1_->AddChild(Text(u"Hidden note.", STATE_SYSTEM_READONLY | STATE_SYSTEM_INVISIBLE), true);
    page1_->AddChild(Text(u" \t "), true);
    row_ = page1_->AddChild(Node(u"", ROLE_SYSTEM_ROW), true);
    row_->AddElement(Text(u"12"));
    row_->AddElement(Text(u"34"));
    link_ = page1_->AddChild(Node(u"Example link", ROLE_SYSTEM_LINK, STATE_SYSTEM_LINKED | STATE_SYSTEM_FOCUSABLE),
                             true);
    field_ = page1_->AddChild(Text(u"Ada", STATE_SYSTEM_FOCUSABLE), true);
    field_->Spec().name = u"Name";
    signature_ = document_->AddChild(RoleNamed(u"Signed by Ada", u"Signature"), true);
    Views()[page_] = {document_, nullptr};
  }
  void TearDown() override {
    CEventRouter::The().RemoveAll();
    Views().clear();
    zelora::win::SetClockForTesting(nullptr);
    EditFixture::TearDown();
    nodes_.clear();
  }

  HWND View(const char16_t* text, HWND parent) {
    HWND hwnd = CreateWindowExW(0, u"AVL_AVView", text, WS_CHILD | WS_VISIBLE, 0, 0, 600, 400, parent, nullptr,
                                nullptr, nullptr);
    EXPECT_TRUE(hwnd);
    return hwnd;
  }
  FixtureNode* Make(HWND hwnd, NodeSpec props) {
    nodes_.push_back(zelora::com::Make<FixtureNode>(hwnd, std::move(props), true));
    return nodes_.back().Get();
  }
  // The caret of the page view standing in a field with this text at this offset.
  FixtureNode* PutCaret(FixtureNode* field, std::u16string text, int offset) {
    NodeSpec caret = Text(std::move(text), 0);
    caret.role = ROLE_SYSTEM_CARET;
    for (char c : std::to_string(offset)) caret.description.push_back(static_cast<char16_t>(c));
    if (!caret_) caret_ = Make(page_, caret);
    else caret_->Spec() = caret;
    caret_->SetParent(field);
    Views()[page_].caret = caret_;
    return caret_;
  }

  static CAccessible Object(FixtureNode* node, LONG child = CHILDID_SELF) {
    return CAccessible(static_cast<IAccessible*>(node), child);
  }
  CAccessible Root() const { return CAccessible(page_, OBJID_CLIENT); }

  zelora::win::ManualClock clock_;
  HWND page_ = nullptr;
  HWND overview_ = nullptr;
  std::vector<zelora::com::ComPtr<FixtureNode>> nodes_;
  FixtureNode* windowObject_ = nullptr;
  FixtureNode* document_ = nullptr;
  FixtureNode* page1_ = nullptr;
  FixtureNode* hello_ = nullptr;
  FixtureNode* inWindow_ = nullptr;
  FixtureNode* hidden_ = nullptr;
  FixtureNode* row_ = nullptr;
  FixtureNode* link_ = nullptr;
  FixtureNode* field_ = nullptr;
  FixtureNode* signature_ = nullptr;
  FixtureNode* caret_ = nullptr;
};

}  // namespace hooktest
