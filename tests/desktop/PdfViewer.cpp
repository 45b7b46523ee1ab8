// zelpdfviewer: a stand-in for a PDF viewer. Its windows all have the class "AVL_AVView" and are told apart by
// their texts (a task view chain down to the page view, and an overview); the page view's object is a
// document of pages, paragraphs, a row of cells, a link, a form field and a signature, whose children come
// only through AccessibleChildren, below a window-role parent; its caret object (OBJID_CARET) gives the form
// field's text and the caret's offset in its description.
//   zelpdfviewer [--dump]   (--dump prints the frame's tree, read in this process, and ends)
#include <cstring>

#include "AccDump.h"
#include "FixtureNode.h"

namespace {

using zelora::desktop::FixtureNode;
using zelora::desktop::NodeSpec;

constexpr char16_t kViewClass[] = u"AVL_AVView";
FixtureNode* gDocument = nullptr;
FixtureNode* gCaret = nullptr;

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

LRESULT CALLBACK ViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_GETOBJECT && gDocument && hwnd == gDocument->SourceWindow()) {
    const LONG id = static_cast<LONG>(lParam);
    if (id == OBJID_CLIENT) return LresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(gDocument));
    if (id == OBJID_CARET) return LresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(gCaret));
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
  first->AddChild(WithValue(Spec(u"Name", ROLE_SYSTEM_TEXT, STATE_SYSTEM_FOCUSABLE), u"Ada"));
  document->AddChild(Named(u"Signed by Ada", u"Signature"));
  NodeSpec caret = WithValue(Spec(u"", ROLE_SYSTEM_CARET), u"Ada");
  caret.description = u"2";
  auto caretNode = zelora::com::Make<FixtureNode>(page, caret);
  gDocument = document.Get();
  gCaret = caretNode.Get();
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
