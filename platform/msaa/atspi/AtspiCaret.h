// The caret of a mirrored text field: the object that the caret events of the field's "Edit" window name
// (OBJID_CARET), so that the caret's moves through the field are read as in any edit control of the layer.
// Its location is the character at the caret, read afresh.
#pragma once

#include <atspi/atspi.h>

#include "msaa/objectbase.h"

namespace zelora::msaa::atspi {

class AtspiCaret : public AccessibleBase {
 public:
  // `text` is the focused text the edit window stands for; the caret keeps a reference of its own.
  AtspiCaret(HWND edit, AtspiAccessible* text);
  ~AtspiCaret() override;

 protected:
  LONG Role() override { return ROLE_SYSTEM_CARET; }
  RECT Location() override;

 private:
  AtspiAccessible* text_;
};

}  // namespace zelora::msaa::atspi
