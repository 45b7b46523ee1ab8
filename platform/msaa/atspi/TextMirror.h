// The text of a mirrored field as the layer's edit controls keep theirs: UTF-16, every line feed (and Qt's
// paragraph and line separators) shown as a carriage return and a line feed. That is the form, and the unit of position, in which the field's "Edit"
// window answers WM_GETTEXT and EM_GETSEL. The application counts the same text in its own units: a line feed is
// one, and a character beyond the Basic Multilingual Plane is one (GTK counts characters) or two (Qt counts
// UTF-16 units). The mirror turns the application's positions into the edit's, and follows the insertions and
// deletions the application reports, so that its text need not be taken from the application again after each
// change. Which units the application counts shows only once it holds such a character: a text that holds
// one, given with the application's count of it, tells.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelora::msaa::atspi {

class TextMirror {
 public:
  // The whole text, in UTF-8 as the application gives it, and its length as the application counts it (-1:
  // not known).
  void Assign(std::string_view utf8, int count = -1);
  void Clear() { Assign({}); }
  // `count` units inserted at position `at`, or deleted from it. False, and nothing changed, when the change
  // does not fit the text as the mirror holds it, or the inserted text does not have `count` units.
  bool Insert(int at, std::string_view utf8, int count);
  bool Delete(int at, int count);

  const std::u16string& Text() const { return text_; }
  // The length in the application's units.
  int Length() const { return length_; }
  // The edit's position of the application's position (held within the text).
  int EditOffset(int position) const;

 private:
  // The text in the edit's form at the end of `out`, with the positions (counted from `first`) of the units
  // that take two in it; answers the number of units.
  int EditForm(const std::u16string& wide, int first, std::u16string* out, std::vector<int>* doubles) const;
  // Learns the application's units from a text and its count, when the text can tell them.
  void LearnUnits(const std::u16string& wide, int count);

  std::u16string text_;
  std::vector<int> doubles_;  // the application's positions that take two units here, in order
  int length_ = 0;
  bool utf16_ = false;       // the application counts UTF-16 units, not characters
  bool unitsKnown_ = false;
};

}  // namespace zelora::msaa::atspi
