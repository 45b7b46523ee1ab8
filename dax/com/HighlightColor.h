// The colour of the element highlight border: one process-wide text, "midnightblue" from program start. The
// browser core replaces it with the system highlight colour as "#rrggbb".
#pragma once

#include "dax/model/DaxString.h"
#include "win/types.h"

// The process-wide colour text (used on the thread that owns the browser objects).
struct CHighlightColor {
  static CDaxString& The();
};
// An RGB colour (0x00bbggrr) as an HTML colour: '#' and two lower-case hexadecimal digits each for red,
// green and blue.
CDaxString FormatHtmlColor(COLORREF color);
// Makes the colour the highlight colour.
void SetHighlightColor(COLORREF color);
