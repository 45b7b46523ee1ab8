// The platform's message box as a dialog of the library: a "#32770" window whose text is a static control
// (id 0xFFFF) that other programs can read, the icon a static (id 20), the type's buttons with the
// platform's results; EVENT_SYSTEM_ALERT when it opens.
#include <QApplication>
#include <QLabel>
#include <QStyle>

#include "Control.h"
#include "mfc/App.h"
#include "mfc/Dialog.h"
#include "res/resources.h"
#include "win/hooks.h"

namespace zelora::mfc {
namespace {

constexpr UINT kTextId = 0xFFFF;
constexpr UINT kIconId = 20;

struct ButtonSet {
  UINT type;
  std::vector<std::pair<int, const char16_t*>> buttons;
};

const std::vector<std::pair<int, const char16_t*>>& ButtonsOf(UINT type) {
  static const ButtonSet kSets[] = {
      {MB_OK, {{IDOK, u"OK"}}},
      {MB_OKCANCEL, {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}}},
      {MB_ABORTRETRYIGNORE, {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}}},
      {MB_YESNOCANCEL, {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}}},
      {MB_YESNO, {{IDYES, u"&Yes"}, {IDNO, u"&No"}}},
      {MB_RETRYCANCEL, {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}}},
  };
  for (const ButtonSet& s : kSets)
    if (s.type == (type & MB_TYPEMASK)) return s.buttons;
  return kSets[0].buttons;
}

class MessageBoxDialog : public CDialog {
 public:
  MessageBoxDialog(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type)
      : type_(type), text_(text) {
    using T = res::DialogTemplate;
    tmpl_.caption = std::u16string(caption);
    tmpl_.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    if (type & (MB_TOPMOST | MB_SYSTEMMODAL)) tmpl_.exStyle |= WS_EX_TOPMOST;
    T::Control top;
    top.kind = T::kRow;
    if (type & MB_ICONMASK) {
      T::Control icon;
      icon.kind = T::kLabel;
      icon.id = kIconId;
      top.children.push_back(icon);
    }
    T::Control label;
    label.kind = T::kLabel;
    label.id = kTextId;
    label.caption = std::u16string(text);
    label.options = T::kStretch;
    top.children.push_back(label);
    T::Control buttons;
    buttons.kind = T::kRow;
    const auto& set = ButtonsOf(type);
    const size_t def = std::min<size_t>((type & MB_DEFMASK) >> 8, set.size() - 1);
    for (size_t i = 0; i < set.size(); ++i) {
      T::Control b;
      b.kind = T::kButton;
      b.id = static_cast<UINT>(set[i].first);
      b.caption = set[i].second;
      if (i == def) b.options = T::kDefault;
      if (i == 0) b.options |= T::kGroupStart;
      buttons.children.push_back(b);
    }
    tmpl_.root.children = {top, buttons};
    m_lpDialogTemplate = &tmpl_;
    m_pParentWnd = CWnd::FromHandle(owner);
    defaultId_ = set[def].first;
  }

  BOOL OnInitDialog() override {
    if (HWND icon = ::GetDlgItem(m_hWnd, kIconId)) {
      QStyle::StandardPixmap which = QStyle::SP_MessageBoxInformation;
      switch (type_ & MB_ICONMASK) {
        case MB_ICONHAND: which = QStyle::SP_MessageBoxCritical; break;
        case MB_ICONQUESTION: which = QStyle::SP_MessageBoxQuestion; break;
        case MB_ICONEXCLAMATION: which = QStyle::SP_MessageBoxWarning; break;
        default: break;
      }
      if (Control* c = Control::Of(icon))
        if (auto* l = qobject_cast<QLabel*>(c->Widget())) l->setPixmap(QApplication::style()->standardIcon(which).pixmap(32));
    }
    // The text is shown as it stands: '&' marks no access key in a message box.
    if (HWND text = ::GetDlgItem(m_hWnd, kTextId)) {
      ::SetWindowLongA(text, GWL_STYLE, ::GetWindowLongA(text, GWL_STYLE) | SS_NOPREFIX);
      ::SetWindowTextW(text, text_.c_str());
    }
    NotifyWinEvent(EVENT_SYSTEM_ALERT, m_hWnd, OBJID_WINDOW, CHILDID_SELF);
    // The focus on the default button.
    GotoDlgCtrl(GetDlgItem(defaultId_));
    return FALSE;
  }

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
    if (id == IDCANCEL && !::GetDlgItem(m_hWnd, IDCANCEL)) {
      // Esc: a box with one OK button answers OK; a box without Cancel cannot be cancelled.
      if ((type_ & MB_TYPEMASK) == MB_OK) EndDialog(IDOK);
      return TRUE;
    }
    if (id >= IDOK && id <= IDNO) EndDialog(id);
    return TRUE;
  }

 private:
  UINT type_;
  std::u16string text_;
  int defaultId_ = IDOK;
  res::DialogTemplate tmpl_;
};

}  // namespace

int RunMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) {
  MessageBoxDialog box(owner, text, caption, type);
  const INT_PTR r = box.DoModal();
  return r > 0 ? static_cast<int>(r) : IDCANCEL;
}

}  // namespace zelora::mfc
