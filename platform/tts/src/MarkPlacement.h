// Where the marks of a stretch go in the text a synthesiser reads. A mark between two pieces of text that run
// on without a blank ("Plant", mark, "ing") would break the word in two for the synthesiser, which ends a
// word at every mark; such a mark moves to the end of the word ("Planting", mark), after which it comes back
// once the word is spoken. Marks keep their order; a mark beside a blank stays where it is.
#pragma once

#include <vector>

#include "tts/Synthesizer.h"

namespace zelora::tts {

void MoveMarksOutOfWords(std::vector<SpeechPiece>& pieces);

}  // namespace zelora::tts
