// "ComboBoxEx32": a drop-down combo box (a child "ComboBox" window) whose edit is a child "Edit" window of
// the box, so the edit answers the edit messages (text, selection, clipboard) while Qt shows it inside the
// combo box. The list messages go to the inner combo box; its notifications reach the box's parent under
// the box's id. The edit gaining the focus sends CBEN_BEGINEDIT, losing it CBEN_ENDEDIT; the user's typing
// CBN_EDITCHANGE; Enter CBEN_ENDEDIT (CBENF_RETURN) and then command IDOK to the top-level window.
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <cstring>

#include "Control.h"
#include "mfc/Bars.h"
#include "win/text.h"

namespace zelora::mfc {
namespace {

// Keys the edit and the inner combo box leave unhandled stop at the box: they came through the layer's input
// already, and going on to the frame's widget would queue them again. With `onlyReturn`, only Enter stops
// (at the inner combo box, which would hand it to its edit a second time).
class KeyStop : public QObject {
 public:
  KeyStop(QObject* parent, bool onlyReturn) : QObject(parent), onlyReturn_(onlyReturn) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != parent() || (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    return !onlyReturn_ || key == Qt::Key_Return || key == Qt::Key_Enter;
  }

 private:
  bool onlyReturn_;
};

class ComboBoxExControl : public Control {
 public:
  ComboBoxExControl(HWND hwnd, const CREATESTRUCTW& cs) : Control(hwnd, cs) {
    box_ = new QWidget(ParentWidget(cs.hwndParent));
    SetWidget(box_);
    box_->installEventFilter(new KeyStop(box_, false));
    kind_ = static_cast<DWORD>(cs.style) & 3;
  }

  // The inner combo box and its edit, made once the box's own window is complete.
  void MakeParts() {
    RECT r{};
    GetClientRect(Hwnd(), &r);
    const int cx = std::max<int>(r.right, 1), cy = std::max<int>(r.bottom, 1);
    combo_ = CreateWindowExA(0, WC_COMBOBOX, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | (kind_ ? kind_ : CBS_DROPDOWN) | CBS_AUTOHSCROLL,
                             0, 0, cx, cy, Hwnd(), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(Id())), nullptr, nullptr);
    auto* qcombo = qobject_cast<QComboBox*>(ControlWidget(combo_));
    if (qcombo && qcombo->isEditable()) {
      edit_ = CreateWindowExA(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, cx, 20, Hwnd(),
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(1001)), nullptr, nullptr);
      if (auto* line = qobject_cast<QLineEdit*>(ControlWidget(edit_))) {
        qcombo->setLineEdit(line);
        qcombo->installEventFilter(new KeyStop(qcombo, true));
        // With the focus on the combo box for its edit, the keys come to the combo box: they are the edit's.
        if (Control* edit = Control::Of(edit_)) edit->TakeKeysFrom(qcombo);
        QObject::connect(line, &QLineEdit::textEdited, line, [this](const QString& text) {
          if (text == edited_) return;  // an edit that changed nothing
          edited_ = text;
          MirrorText(text);
          Notify(CBN_EDITCHANGE);
        });
        QObject::connect(line, &QLineEdit::returnPressed, line, [this] { Return(); });
      }
    }
    if (qcombo) {
      qcombo->setGeometry(0, 0, box_->width(), std::min(box_->height(), qcombo->sizeHint().height()));
      QObject::connect(qcombo, &QComboBox::currentIndexChanged, qcombo, [this] {
        if (!edit_) return;
        edited_ = Text();
        MirrorText(edited_);
      });
    }
  }

  QString Text() const {
    HWND from = edit_ ? edit_ : combo_;
    const int n = GetWindowTextLengthA(from);
    std::string s(static_cast<size_t>(n) + 1, '\0');
    GetWindowTextA(from, s.data(), n + 1);
    s.resize(std::strlen(s.c_str()));
    return ToQString(win::AnsiToWide(s));
  }

  void EndEdit(int why) {
    editing_ = false;
    NMCBEENDEDITA nm{};
    nm.fChanged = changed_;
    nm.iNewSelection = static_cast<int>(SendMessageA(combo_, CB_GETCURSEL, 0, 0));
    CopyText(Text(), reinterpret_cast<LPARAM>(nm.szText), sizeof nm.szText, false);
    nm.iWhy = why;
    changed_ = FALSE;
    NotifyParent(&nm.hdr, CBEN_ENDEDIT);
  }

  void Return() {
    EndEdit(CBENF_RETURN);
    HWND top = GetAncestor(Hwnd(), GA_ROOT);
    if (top && top != Hwnd()) SendMessageA(top, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
  }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_CREATE:
        MakeParts();
        return combo_ ? 0 : -1;
      case CBEM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(edit_);
      case CBEM_GETCOMBOCONTROL: return reinterpret_cast<LRESULT>(combo_);
      case CBEM_INSERTITEMA: {
        const auto* item = reinterpret_cast<const COMBOBOXEXITEMA*>(lParam);
        if (!item) return -1;
        const char* text = (item->mask & CBEIF_TEXT) && item->pszText ? item->pszText : "";
        return SendMessageA(combo_, CB_INSERTSTRING, static_cast<WPARAM>(item->iItem), reinterpret_cast<LPARAM>(text));
      }
      case WM_COMMAND: {
        const HWND from = reinterpret_cast<HWND>(lParam);
        const UINT code = HIWORD(wParam);
        if (from == edit_ && edit_) {
          if (code == EN_SETFOCUS && !editing_) {
            editing_ = true;
            NMHDR hdr{};
            NotifyParent(&hdr, CBEN_BEGINEDIT);
          } else if (code == EN_KILLFOCUS && ::GetFocus() != edit_) {
            EndEdit(CBENF_KILLFOCUS);
          } else if (code == EN_CHANGE) {
            changed_ = TRUE;
          }
          return 0;
        }
        if (from == combo_ && code == CBN_SETFOCUS && edit_ && ::GetFocus() != edit_) {
          // Qt gives the focus to the combo box with its edit: the layer's focus goes to the edit window.
          ::SetFocus(edit_);
          return 0;
        }
        if (from == combo_ && code != CBN_EDITCHANGE && code != CBN_EDITUPDATE) Notify(code);
        return 0;
      }
      case WM_SETTEXT:
        edited_ = TextOf(lParam, /*wide=*/false);
        if (edit_) SetWindowTextA(edit_, reinterpret_cast<const char*>(lParam));
        else SendMessageA(combo_, WM_SETTEXT, 0, lParam);
        return DefWindowProcA(Hwnd(), msg, wParam, lParam);
      case WM_GETTEXT: return CopyText(Text(), lParam, wParam, false);
      case WM_GETTEXTLENGTH: return static_cast<LRESULT>(win::WideToAnsi(FromQString(Text())).size());
      case WM_SETFOCUS:
        ::SetFocus(edit_ ? edit_ : combo_);
        return 0;
      case WM_SIZE: {
        const LRESULT r = Control::Proc(msg, wParam, lParam);
        if (QWidget* w = ControlWidget(combo_))
          w->setGeometry(0, 0, box_->width(), std::min(box_->height(), std::max(w->sizeHint().height(), 1)));
        return r;
      }
      case WM_SETFONT:
      case WM_GETDLGCODE:
        return Control::Proc(msg, wParam, lParam);
      default:
        if ((msg >= CB_GETEDITSEL && msg <= 0x0165) || msg == WM_CUT || msg == WM_COPY || msg == WM_PASTE)
          return SendMessageA(msg >= CB_GETEDITSEL && msg <= 0x0165 ? combo_ : (edit_ ? edit_ : combo_), msg, wParam, lParam);
        return Control::Proc(msg, wParam, lParam);
    }
  }

 private:
  QWidget* box_;
  DWORD kind_ = 0;
  bool editing_ = false;
  QString edited_;
  HWND combo_ = nullptr;
  HWND edit_ = nullptr;
  BOOL changed_ = FALSE;
};

}  // namespace

Control* MakeComboBoxEx(HWND hwnd, const CREATESTRUCTW& cs) { return new ComboBoxExControl(hwnd, cs); }

}  // namespace zelora::mfc
