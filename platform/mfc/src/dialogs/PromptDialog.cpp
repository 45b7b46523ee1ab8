// A question with a line of text for its answer: a "#32770" dialog with the question in a static (id 0xFFFF), an
// edit field (id 1000) holding the starting answer, selected, with the focus, and OK and Cancel.
#include "Control.h"
#include "mfc/Dialog.h"
#include "res/resources.h"

namespace zelora::mfc {
namespace {

constexpr UINT kQuestionId = 0xFFFF;
constexpr UINT kAnswerId = 1000;

class PromptDialog : public CDialog {
 public:
  PromptDialog(HWND owner, std::u16string_view question, std::u16string_view caption, std::u16string* answer)
      : question_(question), answer_(answer) {
    using T = res::DialogTemplate;
    tmpl_.caption = std::u16string(caption);
    tmpl_.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    T::Control label;
    label.kind = T::kLabel;
    label.id = kQuestionId;
    label.options = T::kStretch;
    T::Control edit;
    edit.kind = T::kEdit;
    edit.id = kAnswerId;
    edit.options = T::kHScroll | T::kStretch;
    edit.width = 40;
    T::Control buttons;
    buttons.kind = T::kRow;
    T::Control ok;
    ok.kind = T::kButton;
    ok.id = IDOK;
    ok.caption = u"OK";
    ok.options = T::kDefault | T::kGroupStart;
    T::Control cancel;
    cancel.kind = T::kButton;
    cancel.id = IDCANCEL;
    cancel.caption = u"Cancel";
    buttons.children = {ok, cancel};
    tmpl_.root.children = {label, edit, buttons};
    m_lpDialogTemplate = &tmpl_;
    m_pParentWnd = CWnd::FromHandle(owner);
  }

  BOOL OnInitDialog() override {
    // The page's text as it stands: '&' marks no access key here.
    if (HWND text = ::GetDlgItem(m_hWnd, kQuestionId)) {
      ::SetWindowLongA(text, GWL_STYLE, ::GetWindowLongA(text, GWL_STYLE) | SS_NOPREFIX);
      ::SetWindowTextW(text, question_.c_str());
    }
    HWND edit = ::GetDlgItem(m_hWnd, kAnswerId);
    if (edit) {
      ::SetWindowTextW(edit, answer_->c_str());
      ::SendMessageW(edit, EM_SETSEL, 0, -1);
    }
    GotoDlgCtrl(CWnd::FromHandle(edit));
    return FALSE;
  }

  void OnOK() override {
    if (HWND edit = ::GetDlgItem(m_hWnd, kAnswerId)) {
      std::u16string text(static_cast<size_t>(::GetWindowTextLengthW(edit)) + 1, u'\0');
      text.resize(static_cast<size_t>(std::max(0, ::GetWindowTextW(edit, text.data(), static_cast<int>(text.size())))));
      *answer_ = std::move(text);
    }
    CDialog::OnOK();
  }

 private:
  std::u16string question_;
  std::u16string* answer_;
  res::DialogTemplate tmpl_;
};

}  // namespace

bool RunPromptBox(HWND owner, std::u16string_view question, std::u16string_view caption, std::u16string* answer) {
  if (NobodyToAnswer()) return true;
  PromptDialog box(owner, question, caption, answer);
  return box.DoModal() == IDOK;
}

}  // namespace zelora::mfc
