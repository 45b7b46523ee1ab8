// Windows with a Qt widget behind them: their client object comes from Qt's accessibility interface.
//
// Where Linux differs, this layer decides:
// - The client object of an attached window answers name, value, description, keyboard shortcut, role, state
//   and default action from the widget's QAccessibleInterface; roles and states are mapped onto the
//   platform's numbers (Qt's own role numbers are the platform's up to the clock role). Its location is the
//   window's client rectangle in the layer's screen coordinates; its children are the child windows when the
//   window has any, else the interface's children as simple elements (child id = index + 1).
// - A password field (Qt's passwordEdit state) is STATE_SYSTEM_PROTECTED and gives no value.
// - Qt raises no accessibility updates without a screen reader (QAccessible::isActive() stays false under
//   the offscreen platform), so the class library raises value, selection and state events itself with
//   NotifyWinEvent.
#pragma once

#include <QAccessible>

#include "msaa/accessible.h"
#include "zelora/export.h"

class QWidget;

ZELORA_API_BEGIN

namespace zelora::msaa {

// Makes `widget` the source of hwnd's client object; a null widget detaches. The attachment ends by itself
// when the widget is destroyed.
void AttachWidget(HWND hwnd, QWidget* widget);
// The widget attached to hwnd, or null.
QWidget* AttachedWidget(HWND hwnd);

// The platform's role and state numbers for a Qt role and state.
LONG RoleFromQt(QAccessible::Role role);
LONG StateFromQt(const QAccessible::State& state);

}  // namespace zelora::msaa

ZELORA_API_END
