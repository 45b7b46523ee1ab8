// A text view in an offscreen window, bound to the reader's recording frame, with helpers that make page
// lines from small packets and read back what the control shows.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testsupport/ReaderDoubles.h"
#include "browser/reader/TextView.h"
#include "speech_services/lines/LineList.h"
#include "speech_services/lines/LineRecord.h"
#include "speech_services/settings/Settings.h"
#include "testsupport/QtApp.h"

// After the component's headers: Qt's keywords are macros.
#include <QApplication>

namespace zelora::test {

using zelora::com::Make;

// The lines of a test page: each with its own packet, attributes and node unless told to share one.
class ViewLines {
 public:
  // The view the test shows its pages in: a page's list is the test's, and the view lets go of it when it goes.
  static ILineListOutput*& ShownIn() {
    static ILineListOutput* output = nullptr;
    return output;
  }
  ViewLines() = default;
  ViewLines(const ViewLines&) = delete;
  ViewLines& operator=(const ViewLines&) = delete;
  ~ViewLines() {
    if (ShownIn()) ShownIn()->ReleaseLines(&list);
  }
  ComPtr<Node> NewNode() { return ComPtr<Node>(Make<Node>()); }
  // Adds a line; returns its attributes for the caller to set.
  Attributes* Add(const std::u16string& text, IDispatch* node = nullptr, LONG language = 1033) {
    ComPtr<Attributes> attributes = Make<Attributes>();
    ComPtr<Node> own;
    if (!node) {
      own = NewNode();
      node = own.Get();
    }
    ComPtr<Packet> packet = Make<Packet>(text, language, attributes.Get(), node);
    list.Add(new CPacketLine(packet.Get(), static_cast<int>(language)));
    nodes.push_back(ComPtr<IDispatch>(node));
    attrs.push_back(attributes);
    return attributes.Get();
  }
  IDispatch* NodeOf(int line) const { return nodes[static_cast<size_t>(line)].Get(); }

  CLineList list;
  std::vector<ComPtr<IDispatch>> nodes;
  std::vector<ComPtr<Attributes>> attrs;
};

class TextViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartQt();
    frame.parts.settings = &settings;
    settings.SetBool(BoolSetting::kHighlighting, 1);
    settings.SetBool(BoolSetting::kSystemColours, 0);
    settings.SetBool(BoolSetting::kSkipUnspeakableLines, 0);
    settings.SetInt(IntSetting::kCurrentLanguage, 0);
    settings.SetInt(IntSetting::kReadingMode, 0);
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Text", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 620, 420,
                              nullptr, nullptr));
    view = new CTextView;  // deletes itself with its window
    view->AttachFrame(&frame);
    ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), &host, AFX_IDW_PANE_FIRST));
    static_cast<CView*>(view)->OnInitialUpdate();
    ViewLines::ShownIn() = view;
  }
  void TearDown() override {
    ViewLines::ShownIn() = nullptr;
    host.DestroyWindow();
  }

  CRichEditCtrl& Edit() { return view->GetRichEditCtrl(); }
  // The format of the character at a control position.
  CHARFORMAT2 FormatAt(int position) {
    CHARFORMAT2 cf{};
    cf.cbSize = sizeof cf;
    CHARRANGE kept{};
    Edit().GetSel(kept);
    Edit().SetSel(position + 1, position + 1);
    Edit().GetSelectionCharFormat(cf);
    Edit().SetSel(kept);
    return cf;
  }
  // The control's whole text, breaks as "\n".
  std::string ControlText() {
    std::string s;
    EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&s), 0, [](DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* done) -> DWORD {
                    reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<const char*>(buffer),
                                                                   static_cast<size_t>(cb));
                    *done = cb;
                    return 0;
                  }};
    Edit().StreamOut(SF_TEXT, es);
    for (size_t at; (at = s.find("\r\n")) != std::string::npos;) s.replace(at, 2, "\n");
    return s;
  }
  CHARRANGE Selection() {
    CHARRANGE r{};
    Edit().GetSel(r);
    return r;
  }
  std::string SelectedText() { return Edit().GetSelText().Str(); }

  CSettings settings;
  RecordingFrame frame;
  CWnd host;
  CTextView* view = nullptr;
};

}  // namespace zelora::test
