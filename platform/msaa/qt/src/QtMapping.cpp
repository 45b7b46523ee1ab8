// Qt's roles and states as the platform's numbers.
#include "msaaqt/widget.h"

namespace zelora::msaa {

LONG RoleFromQt(QAccessible::Role role) {
  const int r = static_cast<int>(role);
  if (r == QAccessible::Splitter) return ROLE_SYSTEM_SEPARATOR;  // the platform's number there is another role
  if (r > 0 && r < QAccessible::Splitter) return r;
  switch (role) {
    case QAccessible::Paragraph:
    case QAccessible::Terminal: return ROLE_SYSTEM_TEXT;
    case QAccessible::WebDocument: return ROLE_SYSTEM_DOCUMENT;
    case QAccessible::Section:
    case QAccessible::Form: return ROLE_SYSTEM_GROUPING;
    case QAccessible::Notification: return ROLE_SYSTEM_ALERT;
    case QAccessible::Heading:
    case QAccessible::Note: return ROLE_SYSTEM_STATICTEXT;
    default: return ROLE_SYSTEM_CLIENT;
  }
}

LONG StateFromQt(const QAccessible::State& s) {
  struct Bit {
    bool on;
    LONG state;
  };
  const Bit bits[] = {
      {bool(s.disabled), STATE_SYSTEM_UNAVAILABLE},
      {bool(s.selected), STATE_SYSTEM_SELECTED},
      {bool(s.focused), STATE_SYSTEM_FOCUSED},
      {bool(s.pressed), STATE_SYSTEM_PRESSED},
      {bool(s.checked), STATE_SYSTEM_CHECKED},
      {bool(s.checkStateMixed), STATE_SYSTEM_MIXED},
      {bool(s.readOnly), STATE_SYSTEM_READONLY},
      {bool(s.hotTracked), STATE_SYSTEM_HOTTRACKED},
      {bool(s.defaultButton), STATE_SYSTEM_DEFAULT},
      {bool(s.expanded), STATE_SYSTEM_EXPANDED},
      {bool(s.collapsed), STATE_SYSTEM_COLLAPSED},
      {bool(s.busy), STATE_SYSTEM_BUSY},
      {bool(s.marqueed), STATE_SYSTEM_MARQUEED},
      {bool(s.animated), STATE_SYSTEM_ANIMATED},
      {bool(s.invisible), STATE_SYSTEM_INVISIBLE},
      {bool(s.offscreen), STATE_SYSTEM_OFFSCREEN},
      {bool(s.sizeable), STATE_SYSTEM_SIZEABLE},
      {bool(s.movable), STATE_SYSTEM_MOVEABLE},
      {bool(s.selfVoicing), STATE_SYSTEM_SELFVOICING},
      {bool(s.focusable), STATE_SYSTEM_FOCUSABLE},
      {bool(s.selectable), STATE_SYSTEM_SELECTABLE},
      {bool(s.linked), STATE_SYSTEM_LINKED},
      {bool(s.traversed), STATE_SYSTEM_TRAVERSED},
      {bool(s.multiSelectable), STATE_SYSTEM_MULTISELECTABLE},
      {bool(s.extSelectable), STATE_SYSTEM_EXTSELECTABLE},
      {bool(s.passwordEdit), STATE_SYSTEM_PROTECTED},
      {bool(s.hasPopup), STATE_SYSTEM_HASPOPUP},
  };
  LONG state = 0;
  for (const Bit& b : bits) {
    if (b.on) state |= b.state;
  }
  return state;
}

}  // namespace zelora::msaa
