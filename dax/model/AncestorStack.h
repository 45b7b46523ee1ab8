// CAncestorStack: the tags and effective languages of a position's ancestors, root first and parent last.
// The depth of real pages (nested lists of a table of contents run past twenty) is held in place, so copying a
// selector or a walker does not allocate; deeper pages spill into the heap.
#pragma once

#include <algorithm>
#include <cstdint>

#include "dax/model/InlineList.h"

class CAncestorStack {
 public:
  struct Entry {
    int32_t tag;
    int32_t language;
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  long Size() const { return static_cast<long>(entries_.Size()); }
  bool Empty() const { return entries_.Empty(); }
  const Entry& Back() const { return entries_.Back(); }
  const Entry& operator[](long i) const { return entries_[static_cast<size_t>(i)]; }
  void Clear() { entries_.Clear(); }
  void PushBack(Entry e) { entries_.PushBack(e); }
  void PopBack() { entries_.PopBack(); }
  bool ContainsTag(int32_t tag) const { return ContainsEither(tag, tag); }
  // Whether either tag is on the stack, in one pass.
  bool ContainsEither(int32_t tag, int32_t other) const {
    for (const Entry& e : entries_)
      if (e.tag == tag || e.tag == other) return true;
    return false;
  }
  friend bool operator==(const CAncestorStack& a, const CAncestorStack& b) {
    return a.Size() == b.Size() && std::equal(a.entries_.begin(), a.entries_.end(), b.entries_.begin());
  }

 private:
  CInlineList<Entry, 32> entries_;
};
