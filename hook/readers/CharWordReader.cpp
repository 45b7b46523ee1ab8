#include "CharWordReader.h"

#include <algorithm>
#include <cwctype>
#include <string>

#include "ZELRegistry.h"

namespace {

constexpr char16_t kCarriageReturn = u'\r';

// The word delimiters: the setting, or one blank when it is absent or empty (as the reading program reads it),
// so that words are never the whole text for want of a setting.
std::u16string Delimiters() {
  CWideString delimiters = CZELRegistry::GetString0();
  if (delimiters.IsEmpty()) return u" ";
  return delimiters.str();
}

}  // namespace

bool CCharWordReader::IsDelimiter(int position) const {
  // Range-checked: a position outside the text raises std::out_of_range.
  char16_t ch = text_.str().at(static_cast<std::size_t>(position));
  return Delimiters().find(ch) != std::u16string::npos;
}

int CCharWordReader::LastUnit(int position) const {
  return position + std::max(text_.CharacterLength(position), 1) - 1;
}

bool CCharWordReader::CharacterEnd(int position, int& end) const {
  if (position < 0 || position >= text_.GetLength()) return false;
  end = LastUnit(position);
  return true;
}

bool CCharWordReader::NextCharacter(int& start, int& end) const {
  int length = start < text_.GetLength() ? std::max(text_.CharacterLength(start), 1) : 0;
  int next = start + length;
  if (next >= text_.GetLength()) return false;
  start = next;
  end = LastUnit(next);
  return true;
}

bool CCharWordReader::PreviousCharacter(int& start, int& end) const {
  if (start <= 0) return false;
  start = text_.CharacterStart(start - 1);
  end = start < text_.GetLength() ? LastUnit(start) : start;
  return true;
}

bool CCharWordReader::WordAt(int& start, int& end) const {
  const int n = text_.GetLength();
  end = start;
  // Back to the word before the delimiters at start; at position 0 the leading delimiters are the word.
  bool leading = false;
  while (IsDelimiter(start)) {
    if (!PreviousCharacter(start, end)) {
      leading = true;
      break;
    }
  }
  // Each step stops as soon as a move fails: the last character may be two units long.
  if (!leading) {
    while (start > 0 && !IsDelimiter(start)) PreviousCharacter(start, end);
    while (start < n - 1 && IsDelimiter(start) && NextCharacter(start, end)) {
    }
  }
  const int first = start;
  // Through the word, then through its trailing delimiters.
  int pos = first, dummy = first;
  while (pos < n - 1 && !IsDelimiter(pos) && NextCharacter(pos, dummy)) {
  }
  bool passed = false;
  while (pos < n - 1 && IsDelimiter(pos) && NextCharacter(pos, dummy)) passed = true;
  // Standing on the next word's first character: the word ends one before it.
  if (passed && pos <= n - 1 && !IsDelimiter(pos)) PreviousCharacter(pos, dummy);
  end = pos >= n ? n - 1 : LastUnit(pos);
  start = first;
  return true;
}

bool CCharWordReader::NextWord(int& start, int& end) const {
  const int n = text_.GetLength();
  while (end < n - 1 && !IsDelimiter(start)) NextCharacter(start, end);
  if (!NextCharacter(start, end)) return false;
  while (IsDelimiter(start)) {
    if (!NextCharacter(start, end)) return false;
  }
  return WordAt(start, end);
}

bool CCharWordReader::PreviousWord(int& start, int& end) const {
  if (IsDelimiter(start)) return WordAt(start, end);
  WordAt(start, end);
  if (!PreviousCharacter(start, end)) return false;
  while (IsDelimiter(start)) {
    if (!PreviousCharacter(start, end)) return false;
  }
  return WordAt(start, end);
}

bool CCharWordReader::FirstWord(int& start, int& end) const {
  if (!CharacterEnd(0, end)) return false;
  start = 0;
  return WordAt(start, end);
}

bool CCharWordReader::LastWord(int& start, int& end) const {
  start = end = text_.GetLength();
  if (!PreviousCharacter(start, end)) return false;
  return WordAt(start, end);
}

void CCharWordReader::KeepLineAt(int position) {
  const std::u16string& text = text_.str();
  const int n = text_.GetLength();
  // Range-checked like a substring: the length itself is allowed, past it raises std::out_of_range.
  const std::u16string current = text.substr(static_cast<std::size_t>(position), 1);
  auto isBreak = [&](int p) { return p >= 0 && p < n && text[static_cast<std::size_t>(p)] == kCarriageReturn; };
  int pos = position;
  if (current.size() == 1 && current[0] == kCarriageReturn) {
    // On a line break: the line is the one it closes; two breaks in a row close an empty line.
    if (pos == 0 || isBreak(pos - 1)) {
      text_.Empty();
      return;
    }
    --pos;
  }
  int first = pos;
  while (first > 0 && !isBreak(first)) --first;
  if (isBreak(first)) ++first;
  int last = pos;
  while (last < n && !isBreak(last)) ++last;
  text_ = CWideString(text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1)));
}

bool CCharWordReader::IsBlank() const {
  for (char16_t ch : text_.str()) {
    if (!std::iswspace(static_cast<wint_t>(ch))) return false;
  }
  return true;
}

bool CCharWordReader::HasLineBreak() const { return text_.Find(kCarriageReturn) >= 0; }

bool CCharWordReader::IsOnFirstLine(int position) const {
  const std::u16string& text = text_.str();
  const std::u16string current = text.substr(static_cast<std::size_t>(position), 1);
  int pos = position;
  if (current.size() == 1 && current[0] == kCarriageReturn) {
    if (pos == 0) return true;
    --pos;
  }
  for (int p = std::min(pos, text_.GetLength() - 1); p >= 0; --p) {
    if (text[static_cast<std::size_t>(p)] == kCarriageReturn) return false;
  }
  return true;
}

bool CCharWordReader::IsOnLastLine(int position) const {
  const std::u16string& text = text_.str();
  const int n = text_.GetLength();
  const std::u16string current = text.substr(static_cast<std::size_t>(position), 1);
  int pos = position;
  if (current.size() == 1 && current[0] == kCarriageReturn) {
    if (pos == n - 1) return true;
    ++pos;
  }
  for (int p = pos; p < n; ++p) {
    if (text[static_cast<std::size_t>(p)] == kCarriageReturn) return false;
  }
  return true;
}
