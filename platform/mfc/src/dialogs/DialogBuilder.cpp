// Dialog templates into control windows and Qt layouts.
#include "DialogBuilder.h"

#include <QBoxLayout>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QWidget>

#include "Control.h"
#include "win/text.h"

namespace zelora::mfc {
namespace {

using T = res::DialogTemplate;

const char* ClassOf(T::Kind k) {
  switch (k) {
    case T::kLabel: return WC_STATIC;
    case T::kEdit: return WC_EDIT;
    case T::kCombo: return WC_COMBOBOX;
    case T::kList: return WC_LISTBOX;
    case T::kListView: return WC_LISTVIEW;
    case T::kRichEdit: return RICHEDIT_CLASS;
    case T::kAnimation: return ANIMATE_CLASS;
    default: return WC_BUTTON;
  }
}

DWORD StyleOf(const T::Control& c) {
  const DWORD o = c.options;
  DWORD s = WS_CHILD;
  if (!(o & T::kHidden)) s |= WS_VISIBLE;
  if (o & T::kDisabled) s |= WS_DISABLED;
  if (o & T::kGroupStart) s |= WS_GROUP;
  if (o & T::kVScroll) s |= WS_VSCROLL;
  if (o & T::kHScroll) s |= WS_HSCROLL;
  switch (c.kind) {
    case T::kLabel:
      if (o & T::kNotify) s |= SS_NOTIFY;
      break;
    case T::kEdit:
      s |= WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
      if (o & T::kPassword) s |= ES_PASSWORD;
      if (o & T::kMultiline) s |= ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL;
      if (o & T::kReadOnly) s |= ES_READONLY;
      if (o & T::kNumber) s |= ES_NUMBER;
      if (o & T::kWantReturn) s |= ES_WANTRETURN;
      break;
    case T::kButton: s |= WS_TABSTOP | ((o & T::kDefault) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON); break;
    case T::kCheck: s |= WS_TABSTOP | BS_AUTOCHECKBOX; break;
    case T::kRadio: s |= BS_AUTORADIOBUTTON | ((o & T::kGroupStart) ? WS_TABSTOP : 0); break;
    case T::kGroup: s |= BS_GROUPBOX; break;
    case T::kCombo:
      s |= WS_TABSTOP | WS_VSCROLL | ((o & T::kDropDown) ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
      if (o & T::kSort) s |= CBS_SORT;
      if (o & T::kOwnerDraw) s |= CBS_OWNERDRAWFIXED;
      break;
    case T::kList:
      s |= WS_TABSTOP | WS_BORDER | WS_VSCROLL;
      if (o & T::kNotify) s |= LBS_NOTIFY;
      if (o & T::kSort) s |= LBS_SORT;
      if (o & T::kOwnerDraw) s |= LBS_OWNERDRAWFIXED;
      break;
    case T::kListView:
      s |= WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL;
      if (o & T::kNoHeader) s |= LVS_NOCOLUMNHEADER;
      if (o & T::kOwnerDraw) s |= LVS_OWNERDRAWFIXED;
      if (o & T::kSort) s |= LVS_SORTASCENDING;
      break;
    case T::kRichEdit:
      s |= WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL;
      if (o & T::kReadOnly) s |= ES_READONLY;
      if (o & T::kWantReturn) s |= ES_WANTRETURN;
      break;
    default: break;
  }
  return s;
}

class Builder {
 public:
  Builder(HWND dialog, const T& t) : dialog_(dialog), units_(UnitsOf(t)) {}

  // Creates the controls of a layout node and answers its layout (null for a control placed by `at`).
  QLayout* Node(const T::Control& node) {
    QBoxLayout* box = nullptr;
    QGridLayout* grid = nullptr;
    if (node.kind == T::kRow) box = new QHBoxLayout;
    else if (node.kind == T::kGrid) grid = new QGridLayout;
    else box = new QVBoxLayout;
    int cell = 0;
    for (const T::Control& c : node.children) {
      QLayout* sub = nullptr;
      QWidget* w = nullptr;
      int stretch = 0;
      if (c.IsLayout()) {
        sub = Node(c);
      } else {
        w = Make(c);
        if (!w || c.placed) continue;
        stretch = (c.options & T::kStretch) ? 1 : 0;
      }
      if (grid) {
        const int row = cell / node.columns, col = cell % node.columns;
        if (sub) grid->addLayout(sub, row, col);
        else grid->addWidget(w, row, col);
        if (stretch) grid->setColumnStretch(col, 1);
        ++cell;
      } else if (sub) {
        box->addLayout(sub);
      } else {
        box->addWidget(w, stretch);
      }
    }
    if (box) return box;
    return grid;
  }

 private:
  QWidget* Make(const T::Control& c) {
    const std::string caption = win::WideToAnsi(c.caption);
    RECT r{0, 0, 10, 10};
    if (c.placed) r = RECT{units_.X(c.at.left), units_.Y(c.at.top), units_.X(c.at.right), units_.Y(c.at.bottom)};
    HWND h = CreateWindowExA(c.kind == T::kEdit || c.kind == T::kList || c.kind == T::kListView ? WS_EX_CLIENTEDGE : 0,
                             ClassOf(c.kind), caption.c_str(), StyleOf(c), r.left, r.top, r.right - r.left,
                             r.bottom - r.top, dialog_, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(c.id)), nullptr, nullptr);
    Control* control = Control::Of(h);
    if (!control) return nullptr;
    if (c.limit > 0) SendMessageA(h, c.kind == T::kCombo ? CB_LIMITTEXT : c.kind == T::kRichEdit ? EM_EXLIMITTEXT : EM_LIMITTEXT,
                                  c.kind == T::kRichEdit ? 0 : static_cast<WPARAM>(c.limit), c.kind == T::kRichEdit ? c.limit : 0);
    QWidget* w = control->Widget();
    if (c.width > 0) w->setMinimumWidth(c.width * units_.cx);
    if (c.kind == T::kRichEdit || c.kind == T::kListView || c.kind == T::kList ||
        (c.kind == T::kEdit && (c.options & T::kMultiline)))
      w->setMinimumHeight(units_.cy * 4);
    if (!widgets_.empty()) QWidget::setTabOrder(widgets_.back(), w);
    widgets_.push_back(w);
    return w;
  }

  HWND dialog_;
  DialogUnits units_;
  std::vector<QWidget*> widgets_;
};

}  // namespace

DialogUnits UnitsOf(const res::DialogTemplate& t) {
  QFont f;
  if (!t.face.empty()) f.setFamily(ToQString(t.face));
  if (t.points > 0) f.setPointSize(t.points);
  const QFontMetrics m(f);
  DialogUnits u;
  u.cx = std::max(1, (m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2);
  u.cy = std::max(1, m.height());
  return u;
}

SIZE BuildDialogControls(HWND dialog, QWidget* widget, const res::DialogTemplate& t) {
  if (!t.face.empty() || t.points > 0) {
    QFont f = widget->font();
    if (!t.face.empty()) f.setFamily(ToQString(t.face));
    if (t.points > 0) f.setPointSize(t.points);
    widget->setFont(f);
  }
  Builder b(dialog, t);
  QLayout* layout = b.Node(t.root);
  const RECT in = win::user::ClientInsets(dialog);
  layout->setContentsMargins(in.left + 8, in.top + 8, in.right + 8, in.bottom + 8);
  widget->setLayout(layout);
  const DialogUnits u = UnitsOf(t);
  if (t.size.cx > 0) return SIZE{u.X(t.size.cx), u.Y(t.size.cy)};
  const QSize hint = layout->sizeHint();
  return SIZE{hint.width(), hint.height()};
}

}  // namespace zelora::mfc
