#include "dax/com/HighlightColor.h"

CDaxString& CHighlightColor::The() {
  static CDaxString color(u"midnightblue");
  return color;
}

CDaxString FormatHtmlColor(COLORREF color) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  char16_t text[8] = u"#";
  const unsigned channels[3] = {color & 0xFFu, (color >> 8) & 0xFFu, (color >> 16) & 0xFFu};  // red, green, blue
  for (int i = 0; i < 3; ++i) {
    text[1 + 2 * i] = kDigits[channels[i] >> 4];
    text[2 + 2 * i] = kDigits[channels[i] & 0xF];
  }
  return CDaxString(text);
}

void SetHighlightColor(COLORREF color) { CHighlightColor::The() = FormatHtmlColor(color); }
