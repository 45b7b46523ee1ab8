// AT-SPI roles and states as the platform's role numbers and state bits.
#pragma once

#include <atspi/atspi.h>

#include "msaa/accessible.h"

namespace zelora::msaa::atspi {

LONG RoleFromAtspi(AtspiRole role);
// The state bits of a state set; `role` adds what a role implies (a password text is protected, a text that
// is not editable is read-only).
LONG StateFromAtspi(AtspiStateSet* states, AtspiRole role);
// Roles whose children are simple elements of theirs (child id = index + 1).
bool HoldsItems(AtspiRole role);
// Roles whose value is their text (a spin button's too: its field is typed into).
bool IsTextRole(AtspiRole role);
// Roles of top-levels that are dialogs: message boxes (alerts) and the choosers among them.
bool IsDialogRole(AtspiRole role);
// A menu or one of its items.
bool IsMenuPart(AtspiRole role);

}  // namespace zelora::msaa::atspi
