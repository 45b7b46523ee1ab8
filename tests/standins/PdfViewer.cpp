// zelpdfviewer: a stand-in for a PDF viewer. Its windows all have the class "AVL_AVView" and are told apart by
// their texts (a task view chain down to the page view, and an overview); the page view's object is a
// document of pages, paragraphs, a row of cells, a link, a form field and a signature, whose children come
// only through AccessibleChildren, below a window-role parent; its caret object (OBJID_CARET) gives the form
// field's text and the caret's offset in its description, and names the field as its parent while the caret
// stands in it.
// Keys: Tab in the frame gives the page view the focus. In the page view PgDn shows the second page and PgUp
// the first, each with a value change and a show event of the page view's object (on the last or first page
// the key changes nothing), and Tab puts the caret into the form field at its end. In the field Left and Right
// move the caret, characters are typed at it, Backspace deletes before it (each with a location change of the
// caret object), and Escape leaves it.
//   zelpdfviewer [--dump]   (--dump prints the frame's tree, read in this process, and ends)
#include <cstring>
#include <string>

#include "AccDump.h"
#include "FixtureNode.h"
#include "win/keys.h"

namespace {

using zelora::desktop::FixtureNode;
using zelora::desktop::NodeSpec;

constexpr char16_t kViewClass[] = u"AVL_AVView";
FixtureNode* gDocument = nullptr;
FixtureNode* gCaret = nullptr;
FixtureNode* gPages[2] = {nullptr, nullptr};
FixtureNode* gField = nullptr;  // the form field
HWND gPageView = nullptr;
bool gInField = false;
int gOffset = 0;

NodeSpec Spec(std::u16string name, LONG role, LONG state = 0) {
  NodeSpec s;
  s.name = std::move(name);
  s.role = role;
  s.state = state;
  return s;
}

NodeSpec WithValue(NodeSpec s, std::u16string value) {
  s.value = std::move(value);
  s.hasValue = true;
  return s;
}

NodeSpec Named(std::u16string name, std::u16string roleText) {
  NodeSpec s;
  s.name = std::move(name);
  s.roleText = std::move(roleText);
  return s;
}

// The caret object follows the field's text and the caret's offset; the viewer tells that it moved.
void CaretMoved() {
  NodeSpec& caret = gCaret->Spec();
  caret.value = gField->Spec().value;
  caret.description.clear();
  for (char c : std::to_string(gOffset)) caret.description.push_back(static_cast<char16_t>(c));
  NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, gPageView, OBJID_CARET, CHILDID_SELF);
}

// A key in the form field: true when the field took it.
bool FieldKey(UINT msg, WPARAM wParam) {
  std::u16string& text = gField->Spec().value;
  if (msg == WM_KEYDOWN) {
    if (wParam == VK_ESCAPE) {
      gInField = false;
      gCaret->SetParent(nullptr);
    } else if (wParam == VK_LEFT && gOffset > 0) {
      --gOffset;
      CaretMoved();
    } else if (wParam == VK_RIGHT && gOffset < static_cast<int>(text.size())) {
      ++gOffset;
      CaretMoved();
    } else if (wParam == VK_BACK && gOffset > 0) {
      text.erase(static_cast<std::size_t>(--gOffset), 1);
      CaretMoved();
    } else {
      return wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_BACK;
    }
    return true;
  }
  if (msg == WM_CHAR && wParam >= 0x20) {
    text.insert(static_cast<std::size_t>(gOffset++), 1, static_cast<char16_t>(wParam));
    CaretMoved();
    return true;
  }
  return msg == WM_CHAR;
}

LRESULT CALLBACK ViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_GETOBJECT && gDocument && hwnd == gPageView) {
    const LONG id = static_cast<LONG>(lParam);
    if (id == OBJID_CLIENT) return LresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(gDocument));
    if (id == OBJID_CARET)
      return LresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(gCaret));
  }
  if (msg == WM_KEYDOWN && wParam == VK_TAB && gPageView && hwnd == GetAncestor(gPageView, GA_ROOT)) {
    SetFocus(gPageView);
    return 0;
  }
  if ((msg == WM_KEYDOWN || msg == WM_CHAR) && gInField && hwnd == gPageView && FieldKey(msg, wParam)) return 0;
  if (msg == WM_KEYDOWN && wParam == VK_TAB && hwnd == gPageView && gDocument == gPages[0]) {
    gInField = true;
    gCaret->SetParent(gField);
    gOffset = static_cast<int>(gField->Spec().value.size());
    CaretMoved();
    return 0;
  }
  if (msg == WM_KEYDOWN && (wParam == VK_NEXT || wParam == VK_PRIOR) && hwnd == gPageView) {
    FixtureNode* shown = gPages[wParam == VK_NEXT ? 1 : 0];
    if (shown && shown != gDocument) {
      // The document's value changes with the page; then the new page is shown.
      gDocument = shown;
      NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF);
      NotifyWinEvent(EVENT_OBJECT_SHOW, hwnd, OBJID_CLIENT, CHILDID_SELF);
    }
    return 0;
  }
  if (msg == WM_CLOSE) PostQuitMessage(0);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND View(const char16_t* text, HWND parent) {
  return CreateWindowExW(0, kViewClass, text, WS_CHILD | WS_VISIBLE, 0, 0, 600, 400, parent, nullptr, nullptr,
                         nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  const bool dump = argc > 1 && !std::strcmp(argv[1], "--dump");
  for (const char16_t* cls : {kViewClass, u"ZelPdfFrame"}) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ViewProc;
    wc.lpszClassName = cls;
    RegisterClassW(&wc);
  }
  // The frame takes the title readers look for once its views and objects are there.
  HWND frame = CreateWindowExW(0, u"ZelPdfFrame", u"Starting", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                               640, 480, nullptr, nullptr, nullptr, nullptr);
  HWND task = View(u"AVTaskView", frame);
  HWND page = View(u"AVPageView", View(u"AVTableContainerView", View(u"AVFlipContainerView", task)));
  View(u"AVOverView", frame);

  auto windowParent = zelora::com::Make<FixtureNode>(page, Spec(u"AVPageView", ROLE_SYSTEM_WINDOW));
  auto document = zelora::com::Make<FixtureNode>(page, Spec(u"Fixture.pdf", ROLE_SYSTEM_DOCUMENT, STATE_SYSTEM_READONLY), true);
  document->SetParent(static_cast<IAccessible*>(windowParent.Get()));
  FixtureNode* first = document->AddChild(Named(u"Page 1", u"Page"), true);
  first->AddChild(WithValue(Spec(u"", ROLE_SYSTEM_TEXT, STATE_SYSTEM_READONLY), u"Hello PDF world."));
  first->AddChild(WithValue(Spec(u"", ROLE_SYSTEM_TEXT, STATE_SYSTEM_READONLY), u"Second line of text."));
  FixtureNode* row = first->AddChild(Spec(u"", ROLE_SYSTEM_ROW), true);
  row->AddElement(WithValue(Spec(u"A1", ROLE_SYSTEM_CELL), u"12"));
  row->AddElement(WithValue(Spec(u"B1", ROLE_SYSTEM_CELL), u"34"));
  first->AddChild(WithValue(Spec(u"Example link", ROLE_SYSTEM_LINK, STATE_SYSTEM_LINKED | STATE_SYSTEM_FOCUSABLE),
                            u"https://example.invalid/"));
  gField = first->AddChild(WithValue(Spec(u"Name", ROLE_SYSTEM_TEXT, STATE_SYSTEM_FOCUSABLE), u"Ada"));
  document->AddChild(Named(u"Signed by Ada", u"Signature"));
  // The second page, a document of its own that the page view shows after PgDn.
  auto second = zelora::com::Make<FixtureNode>(page, Spec(u"Fixture.pdf", ROLE_SYSTEM_DOCUMENT, STATE_SYSTEM_READONLY), true);
  second->SetParent(static_cast<IAccessible*>(windowParent.Get()));
  FixtureNode* two = second->AddChild(Named(u"Page 2", u"Page"), true);
  two->AddChild(WithValue(Spec(u"", ROLE_SYSTEM_TEXT, STATE_SYSTEM_READONLY), u"Second page text."));
  two->AddChild(WithValue(Spec(u"", ROLE_SYSTEM_TEXT, STATE_SYSTEM_READONLY), u"The end."));
  gPages[0] = document.Get();
  gPages[1] = second.Get();
  NodeSpec caret = WithValue(Spec(u"", ROLE_SYSTEM_CARET), u"Ada");
  caret.description = u"2";
  auto caretNode = zelora::com::Make<FixtureNode>(page, caret);
  gDocument = document.Get();
  gCaret = caretNode.Get();
  gPageView = page;
  SetWindowTextW(frame, u"Fixture.pdf - Viewer");

  if (dump) {
    zelora::desktop::PrintWindowTree(frame);
    return 0;
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
