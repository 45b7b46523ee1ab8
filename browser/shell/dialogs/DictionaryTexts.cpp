#include "browser/shell/dialogs/DictionaryTexts.h"

#include <iterator>

#include "win/display.h"
#include "zelres/StringIds.h"

namespace {

// A primary language's caption groups of the two dialogs and the offset of its help texts from the German
// ones (the help texts of any other language are a table of their own).
struct DictionaryLanguageTexts {
  int primary;
  UINT listGroup, entryGroup;
  int listHelpOffset, entryHelpOffset;
};

constexpr int kGermanPrimary = 0x07;
constexpr DictionaryLanguageTexts kDictionaryLanguages[] = {
    {kGermanPrimary, 1567, 1615, 0, 0}, {0x0A, 1551, 1599, -14, -12}, {0x0B, 1583, 1631, 21, 18},
    {0x0C, 1559, 1607, -7, -6},         {0x10, 1575, 1623, 7, 6},     {0x11, 1760, 1768, 115, 82},
    {0x16, 1591, 1639, 14, 12},         {0x1E, 1790, 1798, 145, 112},
};

// Caption group order after the caption itself.
constexpr int kListCaptionControls[] = {385, 386, 389, 393, 101, 103, 8, 0};
constexpr int kEntryCaptionControls[] = {395, 397, 399, 101, 103, IDOK, IDCANCEL, 0};

// Help texts: control, any other language, German.
struct DictionaryHelpRow {
  int control;
  UINT other, german;
};
constexpr DictionaryHelpRow kListHelp[] = {{385, 125, 1661}, {386, 127, 1662}, {389, 129, 1663}, {101, 131, 1664},
                                           {103, 133, 1665}, {8, 135, 1666},   {383, 138, 1667}};
constexpr DictionaryHelpRow kEntryHelp[] = {{IDOK, 150, 1705}, {IDCANCEL, 153, 1706}, {101, 145, 1703},
                                            {103, 147, 1704},  {388, 140, 1701},      {390, 142, 1702}};

const DictionaryLanguageTexts* TextsOf(LANGID language) {
  const int primary = language & 0x3FF;
  for (const DictionaryLanguageTexts& texts : kDictionaryLanguages) {
    if (texts.primary == primary) return &texts;
  }
  return nullptr;
}

}  // namespace

UINT DictionaryCaptionGroup(DictionaryDialogKind kind, LANGID language) {
  const DictionaryLanguageTexts* texts = TextsOf(language);
  if (kind == DictionaryDialogKind::kList) return texts ? texts->listGroup : StringId::kDictionaryListGroup;
  return texts ? texts->entryGroup : StringId::kDictionaryEntryGroup;
}

const int* DictionaryCaptionControls(DictionaryDialogKind kind) {
  return kind == DictionaryDialogKind::kList ? kListCaptionControls : kEntryCaptionControls;
}

UINT DictionaryHelpString(DictionaryDialogKind kind, LANGID language, int controlId) {
  const bool list = kind == DictionaryDialogKind::kList;
  const DictionaryHelpRow* rows = list ? kListHelp : kEntryHelp;
  const size_t count = list ? std::size(kListHelp) : std::size(kEntryHelp);
  const DictionaryLanguageTexts* texts = TextsOf(language);
  for (size_t i = 0; i < count; ++i) {
    if (rows[i].control != controlId) continue;
    if (!texts) return rows[i].other;
    return static_cast<UINT>(static_cast<int>(rows[i].german) + (list ? texts->listHelpOffset : texts->entryHelpOffset));
  }
  return 0;
}
