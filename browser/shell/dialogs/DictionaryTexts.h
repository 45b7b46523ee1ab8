// The texts of the two pronunciation dictionary dialogs (the list of entries, template 213, and the entry
// editor, template 214) by language: each primary language has its own group of resource strings for the
// captions and labels, and its own help texts for the controls.
#pragma once

#include "win/language.h"
#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

// The dialogs whose texts depend on the language.
enum class DictionaryDialogKind { kList, kEntry };

// The first resource string of the dialog's caption group for the primary language of `language`: the
// caption, then the labels in the order of DictionaryCaptionControls.
UINT DictionaryCaptionGroup(DictionaryDialogKind kind, LANGID language);

// The controls that take the group's strings after the caption, in order (8 or 7 of them, 0-ended).
const int* DictionaryCaptionControls(DictionaryDialogKind kind);

// The help text of `controlId` for the language; 0 (the empty text) for a control without one.
UINT DictionaryHelpString(DictionaryDialogKind kind, LANGID language, int controlId);

ZELORA_API_END
