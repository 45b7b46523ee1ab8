// "ComboBox" over QComboBox: a drop-down list (CBS_DROPDOWNLIST) or an edit with its list (CBS_DROPDOWN,
// CBS_SIMPLE); strings with item data, exact and prefix search, folder listings. The user's changes send
// CBN_ notifications. A drop-down combo box has its list as a "ComboLBox" window (ComboListControl.cpp).
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

#include "Control.h"
#include "win/text.h"

namespace zelora::mfc {
namespace {

class ComboBoxControl : public Control {
 public:
  ComboBoxControl(HWND hwnd, const CREATESTRUCTW& cs) : Control(hwnd, cs) {
    combo_ = new QComboBox(ParentWidget(cs.hwndParent));
    const DWORD kind = static_cast<DWORD>(cs.style) & 3;
    combo_->setEditable(kind != CBS_DROPDOWNLIST);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    QObject::connect(combo_, &QComboBox::currentIndexChanged, combo_, [this](int row) {
      if (row >= 0) Raise(EVENT_OBJECT_SELECTION, row + 1);
      MirrorText(combo_->currentText());
      Raise(EVENT_OBJECT_VALUECHANGE);
      if (!Updating()) Notify(CBN_SELCHANGE);
    });
    if (QLineEdit* e = combo_->lineEdit()) {
      QObject::connect(e, &QLineEdit::textEdited, e, [this](const QString& text) {
        MirrorText(text);
        Raise(EVENT_OBJECT_VALUECHANGE);
        Notify(CBN_EDITUPDATE);
        Notify(CBN_EDITCHANGE);
      });
    }
    SetFocusCodes(CBN_SETFOCUS, CBN_KILLFOCUS);
    SetWidget(combo_, combo_->lineEdit());
  }

  // The widget outlives this object a little (it is deleted later); hiding it then must not reach back here.
  ~ComboBoxControl() override {
    if (!Widget()) return;  // gone with its parent widget
    if (QLineEdit* e = combo_->lineEdit()) QObject::disconnect(e, nullptr, e, nullptr);
    QObject::disconnect(combo_, nullptr, combo_, nullptr);
  }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_CREATE && (Style() & 3) != CBS_SIMPLE) {
      list_ = CreateWindowExA(WS_EX_TOOLWINDOW, WC_COMBOLBOX, "", WS_POPUP | WS_BORDER, 0, 0, 0, 0, Hwnd(), nullptr,
                              nullptr, nullptr);
      // Owned by the combo box itself (not its top-level window), so the list leads to its combo box and
      // goes with it.
      if (list_) SetWindowLongPtrA(list_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(Hwnd()));
    }
    if (msg == WM_DESTROY && list_) {
      DestroyWindow(list_);
      list_ = nullptr;
    }
    // The user's keys change the selection as the user does with the mouse, and the parent hears of it.
    if (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) return Control::Proc(msg, wParam, lParam);
    const int count = combo_->count();
    const int index = static_cast<int>(wParam);
    auto valid = [&](int i) { return i >= 0 && i < count; };
    Updating_ u(this);
    auto text = [this](int i) { return combo_->itemText(i); };
    switch (msg) {
      case CB_ADDSTRING: return Insert(-1, TextOf(lParam, /*wide=*/false), /*add=*/true);
      case CB_INSERTSTRING: return Insert(index, TextOf(lParam, /*wide=*/false), /*add=*/false);
      case CB_DELETESTRING:
        if (!valid(index)) return CB_ERR;
        combo_->removeItem(index);
        return combo_->count();
      case CB_RESETCONTENT:
        combo_->clear();
        return CB_OKAY;
      case CB_GETCOUNT: return count;
      case CB_GETCURSEL: return combo_->currentIndex();
      case CB_SETCURSEL:
        combo_->setCurrentIndex(valid(index) ? index : -1);
        if (!valid(index) && combo_->lineEdit()) combo_->lineEdit()->clear();
        return valid(index) ? index : CB_ERR;
      case CB_GETLBTEXT: return valid(index) ? CopyText(text(index), lParam, 0x7FFFFFFF, false) : CB_ERR;
      case CB_GETLBTEXTLEN:
        return valid(index) ? static_cast<LRESULT>(win::WideToAnsi(FromQString(text(index))).size()) : CB_ERR;
      case CB_FINDSTRING:
      case CB_FINDSTRINGEXACT:
        return FindListItem(count, text, index, TextOf(lParam, /*wide=*/false), msg == CB_FINDSTRINGEXACT);
      case CB_SELECTSTRING: {
        const int i = FindListItem(count, text, index, TextOf(lParam, /*wide=*/false), /*exact=*/false);
        if (i >= 0) combo_->setCurrentIndex(i);
        return i;
      }
      case CB_GETITEMDATA: return valid(index) ? combo_->itemData(index).toLongLong() : CB_ERR;
      case CB_SETITEMDATA:
        if (!valid(index)) return CB_ERR;
        combo_->setItemData(index, static_cast<qlonglong>(lParam));
        return CB_OKAY;
      case CB_LIMITTEXT:
        if (combo_->lineEdit()) combo_->lineEdit()->setMaxLength(index <= 0 ? 32767 : index);
        return TRUE;
      case CB_GETEDITSEL: {
        QLineEdit* e = combo_->lineEdit();
        int s = e ? (e->hasSelectedText() ? e->selectionStart() : e->cursorPosition()) : 0;
        int end = e ? s + static_cast<int>(e->selectedText().size()) : 0;
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(s);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        return MAKELONG(s, end);
      }
      case CB_SETEDITSEL: {
        QLineEdit* e = combo_->lineEdit();
        if (!e) return CB_ERR;
        const int s = static_cast<short>(LOWORD(lParam)), end = static_cast<short>(HIWORD(lParam));
        if (s < 0) e->deselect();
        else e->setSelection(s, (end < 0 ? static_cast<int>(e->text().size()) : end) - s);
        return TRUE;
      }
      case CB_SHOWDROPDOWN:
        if (wParam) combo_->showPopup();
        else combo_->hidePopup();
        return TRUE;
      case CB_GETDROPPEDSTATE: return combo_->view()->isVisible();
      case CB_DIR:
        return ListDirectory(TextOf(lParam, /*wide=*/false), static_cast<UINT>(wParam),
                             [this](const QString& name) { return Insert(-1, name, /*add=*/true); });
      case WM_GETTEXT: return CopyText(combo_->currentText(), lParam, wParam, false);
      case WM_GETTEXTLENGTH: return static_cast<LRESULT>(win::WideToAnsi(FromQString(combo_->currentText())).size());
      case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
      default:
        return Control::Proc(msg, wParam, lParam);
    }
  }

 protected:
  void SetText(const QString& text) override {
    if (combo_->lineEdit()) combo_->lineEdit()->setText(text);
  }

 private:
  int Insert(int at, const QString& text, bool add) {
    const int count = combo_->count();
    if (add && (Style() & CBS_SORT)) {
      at = 0;
      while (at < count && combo_->itemText(at).compare(text, Qt::CaseInsensitive) <= 0) ++at;
    } else if (at < 0 || at > count) {
      if (!add && at != -1) return CB_ERR;
      at = count;
    }
    const int keep = combo_->currentIndex();
    const QString edit = combo_->lineEdit() ? combo_->lineEdit()->text() : QString();
    combo_->insertItem(at, text, 0);
    if (keep < 0) {  // Qt selects the first item added; the platform selects nothing
      combo_->setCurrentIndex(-1);
      if (combo_->lineEdit()) combo_->lineEdit()->setText(edit);
    }
    return at;
  }

  QComboBox* combo_;
  HWND list_ = nullptr;  // the drop-down list's window
};

}  // namespace

Control* MakeComboBox(HWND hwnd, const CREATESTRUCTW& cs) { return new ComboBoxControl(hwnd, cs); }

}  // namespace zelora::mfc
