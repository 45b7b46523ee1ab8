#include "browser/reader/SystemCharFormat.h"

#include <cmath>
#include <cstring>
#include <cstdlib>

#include "speech_services/settings/Settings.h"
#include "win/display.h"

namespace {

// The settings of a class: the catalogue lists normal text first, the display classes list it last.
const zelora::settings::DisplayClassSettings& ClassSettingsOf(DisplayClass displayClass) {
  const int index = displayClass == DisplayClass::kNormalText ? 0 : static_cast<int>(displayClass) + 1;
  return zelora::settings::kDisplayClasses[index];
}

void PutFace(CHARFORMAT2* cf, const std::string& face) {
  std::memset(cf->szFaceName, 0, sizeof cf->szFaceName);
  std::strncpy(cf->szFaceName, face.c_str(), sizeof cf->szFaceName - 1);
}

}  // namespace

LONG PointsToTwips(double points) {
  LONG twips = static_cast<LONG>(points * 20);
  const double fraction = points - std::floor(points);
  if (fraction < 0.5)
    twips -= twips % 10;
  else if (fraction > 0.5)
    twips = (twips / 10 + 1) * 10;
  return twips;
}

bool SystemCharFormat(CHARFORMAT2* cf) {
  LOGFONTA font{};
  if (!SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0)) return false;
  const int dpi = GetDeviceCaps(nullptr, LOGPIXELSY);
  if (dpi <= 0) return false;
  const LONG twips = PointsToTwips(std::labs(font.lfHeight) * 72.0 / dpi);
  std::memset(cf, 0, sizeof *cf);
  cf->cbSize = sizeof *cf;
  cf->dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_COLOR | CFM_FACE;
  PutFace(cf, std::string(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName)));
  cf->yHeight = twips;
  if (font.lfWeight > 500) cf->dwEffects |= CFE_BOLD;
  if (font.lfItalic) cf->dwEffects |= CFE_ITALIC;
  if (font.lfUnderline) cf->dwEffects |= CFE_UNDERLINE;
  if (font.lfStrikeOut) cf->dwEffects |= CFE_STRIKEOUT;
  cf->crTextColor = GetSysColor(COLOR_WINDOWTEXT);
  return true;
}

void ClassCharFormat(CSettings* settings, DisplayClass displayClass, CHARFORMAT2* cf) {
  const zelora::settings::DisplayClassSettings& s = ClassSettingsOf(displayClass);
  std::memset(cf, 0, sizeof *cf);
  cf->cbSize = sizeof *cf;
  cf->dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_COLOR | CFM_FACE;
  PutFace(cf, settings->GetString(s.font));
  cf->yHeight = settings->GetInt(s.size) * 20;
  const auto byte = [&](IntSetting id) { return static_cast<COLORREF>(settings->GetInt(id) & 0xFF); };
  cf->crTextColor = byte(s.red) | byte(s.red + 1) << 8 | byte(s.red + 2) << 16;
  if (settings->GetBool(s.bold)) cf->dwEffects |= CFE_BOLD;
  if (settings->GetBool(s.bold + 1)) cf->dwEffects |= CFE_ITALIC;
  if (settings->GetBool(s.bold + 2)) cf->dwEffects |= CFE_UNDERLINE;
  if (settings->GetBool(s.bold + 3)) cf->dwEffects |= CFE_STRIKEOUT;
}

bool ClassShownAsNormal(CSettings* settings, DisplayClass displayClass) {
  const BoolSetting id = ClassSettingsOf(displayClass).likeNormal;
  return id != kNoBoolSetting && settings->GetBool(id) != 0;
}
