// Makes a dialog's controls from its template and lays them out with Qt layouts.
#pragma once

#include "res/resources.h"
#include "win/controls.h"

class QWidget;

namespace zelora::mfc {

// Pixels of dialog units for the template's font.
struct DialogUnits {
  int cx = 6, cy = 13;  // average character width and height
  int X(int dlu) const { return dlu * cx / 4; }
  int Y(int dlu) const { return dlu * cy / 8; }
};
DialogUnits UnitsOf(const res::DialogTemplate& t);

// Creates the controls of `t` in `dialog` (whose widget is `widget`), lays them out and answers the size the
// dialog's client area needs (the template's size when it gives one).
SIZE BuildDialogControls(HWND dialog, QWidget* widget, const res::DialogTemplate& t);

}  // namespace zelora::mfc
