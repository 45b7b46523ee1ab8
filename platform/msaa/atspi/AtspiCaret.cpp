// The caret of a mirrored text field.
#include "AtspiCaret.h"

#include "BoundedText.h"

namespace zelora::msaa::atspi {

AtspiCaret::AtspiCaret(HWND edit, AtspiAccessible* text)
    : AccessibleBase(edit), text_(static_cast<AtspiAccessible*>(g_object_ref(text))) {}

AtspiCaret::~AtspiCaret() { g_object_unref(text_); }

RECT AtspiCaret::Location() {
  RECT r{};
  AtspiText* text = atspi_accessible_get_text_iface(text_);
  if (!text) return r;
  const gint caret = atspi_text_get_caret_offset(text, nullptr);
  if (caret >= 0) {
    if (AtspiRect* e = atspi_text_get_character_extents(text, caret, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
      r = BoundedRect(e->x, e->y, e->width, e->height);
      g_free(e);
    }
  }
  g_object_unref(text);
  return r;
}

}  // namespace zelora::msaa::atspi
