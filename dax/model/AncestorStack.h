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
  void Clear() {
    entries_.Clear();
    present_[0] = present_[1] = 0;
  }
  void PushBack(Entry e) {
    entries_.PushBack(e);
    if (Fits(e.tag)) present_[e.tag >> 6] |= Bit(e.tag);
  }
  void PopBack() {
    if (entries_.Empty()) return;
    const int32_t tag = entries_.Back().tag;
    entries_.PopBack();
    if (Fits(tag) && !Scan(tag, tag)) present_[tag >> 6] &= ~Bit(tag);
  }
  bool ContainsTag(int32_t tag) const { return ContainsEither(tag, tag); }
  // Whether either tag is on the stack: asked of every position a walk passes, so answered by the set of the
  // tags on the stack, without a pass over it.
  bool ContainsEither(int32_t tag, int32_t other) const {
    if (!Fits(tag) || !Fits(other)) return Scan(tag, other);
    return ((present_[tag >> 6] & Bit(tag)) | (present_[other >> 6] & Bit(other))) != 0;
  }
  friend bool operator==(const CAncestorStack& a, const CAncestorStack& b) {
    return a.Size() == b.Size() && std::equal(a.entries_.begin(), a.entries_.end(), b.entries_.begin());
  }

 private:
  // Tags 0 to 127 (every tag the component numbers) are kept in the set; any other is looked for on the stack.
  static bool Fits(int32_t tag) { return tag >= 0 && tag < 128; }
  static uint64_t Bit(int32_t tag) { return uint64_t{1} << (tag & 63); }
  bool Scan(int32_t tag, int32_t other) const {
    for (const Entry& e : entries_)
      if (e.tag == tag || e.tag == other) return true;
    return false;
  }

  CInlineList<Entry, 32> entries_;
  uint64_t present_[2] = {0, 0};  // bit t of the set: tag t is on the stack
};
