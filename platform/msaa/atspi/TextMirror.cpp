// The text of a mirrored field in the edit's form.
#include "TextMirror.h"

#include <algorithm>

#include "win/text.h"

namespace zelora::msaa::atspi {
namespace {

bool IsPair(const std::u16string& wide, std::size_t i) {
  return wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
         wide[i + 1] <= 0xDFFF;
}

// Qt's text fields give the end of each paragraph as a paragraph separator (U+2029), and a line broken within
// one as a line separator (U+2028): each ends a line, as a line feed does.
bool EndsLine(char16_t c) { return c == u'\n' || c == u'\u2029' || c == u'\u2028'; }

int Characters(const std::u16string& wide) {
  int n = 0;
  for (std::size_t i = 0; i < wide.size(); i += IsPair(wide, i) ? 2 : 1) ++n;
  return n;
}

}  // namespace

void TextMirror::LearnUnits(const std::u16string& wide, int count) {
  if (unitsKnown_ || count < 0) return;
  const int characters = Characters(wide);
  if (characters == static_cast<int>(wide.size())) return;  // both count alike
  utf16_ = count == static_cast<int>(wide.size());
  unitsKnown_ = true;
}

int TextMirror::EditForm(const std::u16string& wide, int first, std::u16string* out, std::vector<int>* doubles) const {
  out->reserve(out->size() + wide.size() + wide.size() / 32);
  int position = first;
  for (std::size_t i = 0; i < wide.size(); ++i, ++position) {
    const char16_t c = EndsLine(wide[i]) ? u'\n' : wide[i];
    if (c == u'\n') {
      out->push_back(u'\r');
      doubles->push_back(position);
    } else if (!utf16_ && IsPair(wide, i)) {
      out->push_back(c);
      doubles->push_back(position);
      ++i;
      out->push_back(wide[i]);
      continue;
    }
    out->push_back(c);
  }
  return position - first;
}

void TextMirror::Assign(std::string_view utf8, int count) {
  const std::u16string wide = win::Utf8ToWide(utf8);
  LearnUnits(wide, count);
  text_.clear();
  doubles_.clear();
  length_ = EditForm(wide, 0, &text_, &doubles_);
}

int TextMirror::EditOffset(int position) const {
  position = std::clamp(position, 0, length_);
  return position + static_cast<int>(std::lower_bound(doubles_.begin(), doubles_.end(), position) - doubles_.begin());
}

bool TextMirror::Insert(int at, std::string_view utf8, int count) {
  if (at < 0 || at > length_ || count < 0) return false;
  const std::u16string wide = win::Utf8ToWide(utf8);
  LearnUnits(wide, count);
  std::u16string units;
  std::vector<int> doubles;
  if (EditForm(wide, at, &units, &doubles) != count) return false;
  text_.insert(static_cast<std::size_t>(EditOffset(at)), units);
  auto after = std::lower_bound(doubles_.begin(), doubles_.end(), at);
  for (auto it = after; it != doubles_.end(); ++it) *it += count;
  doubles_.insert(after, doubles.begin(), doubles.end());
  length_ += count;
  return true;
}

bool TextMirror::Delete(int at, int count) {
  if (at < 0 || count < 0 || count > length_ - at) return false;
  const int from = EditOffset(at);
  text_.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(EditOffset(at + count) - from));
  auto first = std::lower_bound(doubles_.begin(), doubles_.end(), at);
  auto last = std::lower_bound(first, doubles_.end(), at + count);
  for (auto it = last; it != doubles_.end(); ++it) *it -= count;
  doubles_.erase(first, last);
  length_ -= count;
  return true;
}

}  // namespace zelora::msaa::atspi
