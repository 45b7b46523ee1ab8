// "Button": push buttons, check boxes and radio buttons over their Qt widgets, and group boxes. A click
// (the user's, or BM_CLICK) sends BN_CLICKED; automatic radio buttons uncheck the others of their group.
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "Control.h"

namespace zelora::mfc {
namespace {

class ButtonControl : public Control {
 public:
  ButtonControl(HWND hwnd, const CREATESTRUCTW& cs) : Control(hwnd, cs) {
    QWidget* parent = ParentWidget(cs.hwndParent);
    kind_ = static_cast<DWORD>(cs.style) & BS_TYPEMASK;
    switch (kind_) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE: {
        auto* b = new QCheckBox(parent);
        b->setTristate(kind_ == BS_3STATE || kind_ == BS_AUTO3STATE);
        button_ = b;
        break;
      }
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: {
        auto* b = new QRadioButton(parent);
        b->setAutoExclusive(false);  // the group is the layer's (WS_GROUP), kept by this control
        button_ = b;
        break;
      }
      case BS_GROUPBOX:
        group_ = new QGroupBox(parent);
        break;
      default: {
        auto* b = new QPushButton(parent);
        b->setDefault(kind_ == BS_DEFPUSHBUTTON);
        b->setAutoDefault(false);
        button_ = b;
        break;
      }
    }
    if (button_) {
      const bool automatic = kind_ == BS_AUTOCHECKBOX || kind_ == BS_AUTO3STATE || kind_ == BS_AUTORADIOBUTTON;
      button_->setCheckable(kind_ != BS_PUSHBUTTON && kind_ != BS_DEFPUSHBUTTON && kind_ != BS_OWNERDRAW);
      // Qt would toggle every checkable button on a click: a button that is not automatic keeps its state.
      QObject::connect(button_, &QAbstractButton::clicked, button_, [this, automatic] {
        if (!automatic && button_->isCheckable()) {
          Updating_ u(this);
          button_->setChecked(!button_->isChecked());
        }
        Clicked();
      });
      QObject::connect(button_, &QAbstractButton::toggled, button_, [this] {
        Raise(EVENT_OBJECT_STATECHANGE);
      });
      if (auto* c = qobject_cast<QCheckBox*>(button_))
        QObject::connect(c, &QCheckBox::stateChanged, c, [this] { Raise(EVENT_OBJECT_STATECHANGE); });
      SetWidget(button_);
    } else {
      SetWidget(group_);
    }
  }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case BM_GETCHECK: return GetCheck();
      case BM_SETCHECK: {
        Updating_ u(this);
        SetCheck(static_cast<int>(wParam));
        return 0;
      }
      case BM_GETSTATE: return GetCheck() | (button_ && button_->isDown() ? BST_PUSHED : 0) |
                               (button_ && button_->hasFocus() ? BST_FOCUS : 0);
      case BM_SETSTATE:
        if (button_) button_->setDown(wParam != 0);
        return 0;
      case BM_SETSTYLE: {
        const DWORD kind = static_cast<DWORD>(wParam) & BS_TYPEMASK;
        if (auto* p = qobject_cast<QPushButton*>(button_); p && (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON)) {
          p->setDefault(kind == BS_DEFPUSHBUTTON);
          kind_ = kind;
          SetWindowLongA(Hwnd(), GWL_STYLE, static_cast<LONG>((Style() & ~BS_TYPEMASK) | kind));
        }
        return 0;
      }
      case BM_CLICK:
        if (button_ && button_->isEnabled()) button_->click();
        return 0;
      case WM_GETDLGCODE:
        if (kind_ == BS_GROUPBOX) return DLGC_STATIC;
        if (kind_ == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (kind_ == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (kind_ == BS_RADIOBUTTON || kind_ == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return DLGC_BUTTON;
      default:
        return Control::Proc(msg, wParam, lParam);
    }
  }

 protected:
  void SetText(const QString& text) override {
    if (button_) button_->setText(text);  // plain text; '&' marks the access key as on the platform
    if (group_) group_->setTitle(text);
  }

 private:
  int GetCheck() const {
    if (auto* c = qobject_cast<QCheckBox*>(button_)) {
      switch (c->checkState()) {
        case Qt::Checked: return BST_CHECKED;
        case Qt::PartiallyChecked: return BST_INDETERMINATE;
        default: return BST_UNCHECKED;
      }
    }
    return button_ && button_->isChecked() ? BST_CHECKED : BST_UNCHECKED;
  }
  void SetCheck(int state) {
    if (auto* c = qobject_cast<QCheckBox*>(button_)) {
      c->setCheckState(state == BST_CHECKED ? Qt::Checked
                       : state == BST_INDETERMINATE && c->isTristate() ? Qt::PartiallyChecked : Qt::Unchecked);
    } else if (button_ && button_->isCheckable()) {
      button_->setChecked(state == BST_CHECKED);
    }
  }
  // The other automatic radio buttons of this one's group (from the group's first to the next WS_GROUP).
  void UncheckGroup() {
    HWND parent = GetParent(Hwnd());
    HWND first = Hwnd();
    while (!(GetWindowLongA(first, GWL_STYLE) & WS_GROUP)) {
      HWND prev = GetWindow(first, GW_HWNDPREV);
      if (!prev) break;
      first = prev;
    }
    for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
      if (h != first && (GetWindowLongA(h, GWL_STYLE) & WS_GROUP)) break;
      if (h == Hwnd() || GetParent(h) != parent) continue;
      if ((GetWindowLongA(h, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
        SendMessageA(h, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
  void Clicked() {
    if (kind_ == BS_AUTORADIOBUTTON) {
      Updating_ u(this);
      button_->setChecked(true);
      UncheckGroup();
    }
    Notify(BN_CLICKED);
  }

  DWORD kind_ = 0;
  QAbstractButton* button_ = nullptr;
  QGroupBox* group_ = nullptr;
};

}  // namespace

Control* MakeButton(HWND hwnd, const CREATESTRUCTW& cs) { return new ButtonControl(hwnd, cs); }

}  // namespace zelora::mfc
