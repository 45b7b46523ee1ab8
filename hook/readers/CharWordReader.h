// CCharWordReader: one piece of wide text (a control's text, a static text, a document line) and the position
// questions the echoing readers ask about it: where a character ends, the previous and next character, the word
// that holds a position, the first, last, next and previous words, the carriage-return line that holds a
// position. It speaks nothing; callers cut what they speak with Mid(start, end - start + 1).
//
// A position is a UTF-16 unit counted from 0; a character is one unit, or the two of a surrogate pair, which
// the moves step over whole and whose end is its second unit. A word is a run of non-delimiters with the
// delimiters that follow it (a run of delimiters at the very start is a word of its own). The delimiters are
// the word-delimiter setting, read afresh at every test. A line break is a carriage return alone.
// Word operations on an empty text, or at a position past the end, raise std::out_of_range.
#pragma once

#include "WideString.h"

class CCharWordReader {
 public:
  CCharWordReader() = default;
  explicit CCharWordReader(const CWideString& text) : text_(text) {}
  CCharWordReader(const CCharWordReader&) = default;
  CCharWordReader& operator=(const CCharWordReader&) = default;
  virtual ~CCharWordReader() = default;

  CWideString GetText() const { return text_; }

  bool IsDelimiter(int position) const;
  // False at or past the end; else end = the last unit of the character that starts at the position.
  bool CharacterEnd(int position, int& end) const;
  bool NextCharacter(int& start, int& end) const;
  bool PreviousCharacter(int& start, int& end) const;
  // The bounds of the word that holds start (end in: the end of the character at start). Always true.
  bool WordAt(int& start, int& end) const;
  bool NextWord(int& start, int& end) const;
  bool PreviousWord(int& start, int& end) const;
  bool FirstWord(int& start, int& end) const;
  bool LastWord(int& start, int& end) const;
  // Replaces the text by the line that holds the position (with its closing carriage return, when it has one).
  void KeepLineAt(int position);
  bool IsBlank() const;
  bool HasLineBreak() const;
  bool IsOnFirstLine(int position) const;
  bool IsOnLastLine(int position) const;

 private:
  // The last unit of the character that starts at the position.
  int LastUnit(int position) const;

  CWideString text_;
};
