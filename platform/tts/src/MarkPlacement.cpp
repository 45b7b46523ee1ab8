#include "MarkPlacement.h"

#include <cstddef>
#include <string>
#include <utility>

namespace zelora::tts {

namespace {

bool IsWordBreak(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The first character of the text after piece `at`, or a blank when none follows.
char FirstCharAfter(const std::vector<SpeechPiece>& pieces, size_t at) {
  for (size_t i = at + 1; i < pieces.size(); ++i)
    if (pieces[i].kind == SpeechPiece::Kind::kText && !pieces[i].text.empty()) return pieces[i].text.front();
  return ' ';
}

}  // namespace

void MoveMarksOutOfWords(std::vector<SpeechPiece>& pieces) {
  std::vector<SpeechPiece> placed;
  placed.reserve(pieces.size());
  size_t held = 0;  // marks waiting for the end of the word they fell into
  char last = ' ';  // the last character placed
  auto release = [&] {
    for (; held > 0; --held) placed.push_back({SpeechPiece::Kind::kMark, {}});
  };
  for (size_t i = 0; i < pieces.size(); ++i) {
    SpeechPiece& piece = pieces[i];
    if (piece.kind == SpeechPiece::Kind::kMark) {
      if (held > 0 || (!IsWordBreak(last) && !IsWordBreak(FirstCharAfter(pieces, i)))) {
        ++held;
      } else {
        placed.push_back(std::move(piece));
      }
      continue;
    }
    if (piece.text.empty()) {
      placed.push_back(std::move(piece));
      continue;
    }
    if (held > 0) {
      size_t end = 0;
      while (end < piece.text.size() && !IsWordBreak(piece.text[end])) ++end;
      if (end < piece.text.size()) {
        if (end > 0) placed.push_back({SpeechPiece::Kind::kText, piece.text.substr(0, end)});
        release();
        piece.text.erase(0, end);
      }
    }
    last = piece.text.back();
    placed.push_back(std::move(piece));
  }
  release();
  pieces = std::move(placed);
}

}  // namespace zelora::tts
