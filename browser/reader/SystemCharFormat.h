// The character formats of the browser's two text panes (the text view and the status view): the system
// format made from the icon-title font, and the format of each display class made from the numbered display
// settings.
#pragma once

#include "win/controls.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CSettings;

// The display classes, in the order in which a line's attributes choose them.
enum class DisplayClass { kSearchResult, kVisitedLink, kLink, kListItem, kHeading, kMetaText, kNormalText };

// The system format: the icon-title font's face, its size in twips rounded to whole points (a fraction of one
// half keeps its half point), bold above weight 500, its italic, underline and strike-out, and the system
// window-text colour. False (and `cf` untouched) when the font cannot be read.
bool SystemCharFormat(CHARFORMAT2* cf);
// A font size in points as twips, rounded as the system format rounds it.
LONG PointsToTwips(double points);

// The format of a display class: face, size (points as twips), colour and the four effects from the class's
// settings. The mask is bold, italic, underline, strike-out, size, colour and face.
void ClassCharFormat(CSettings* settings, DisplayClass displayClass, CHARFORMAT2* cf);

// Whether a display class is drawn as normal text (its BOOL); false for the normal-text class itself.
bool ClassShownAsNormal(CSettings* settings, DisplayClass displayClass);

ZELORA_API_END
