// An answer kept for every node of a document that points at one of a few values (the declaration that wins
// a property, the value an element inherits): each node holds its place in the table of the values answered
// so far rather than a pointer. Places take one byte each while the table is short, as it is on almost every
// page, and four once it grows past what a byte counts, so a long page's answers take an eighth of the room
// of pointers. A node's answer is unknown until set; a set answer may be null.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Tree.h"

namespace zelora::html {

// The nodes whose entries in an array by node were set since it was last reset, while they are few: a reset then
// puts back only theirs rather than the whole array (a page whose styles change while it is read resets the
// answers often, and only a few were asked each time).
class TouchedNodes {
 public:
  void Note(NodeId n, size_t nodes) {
    if (many_) return;
    if (list_.size() < nodes / 64 + 16) {  // one node in 64 at most
      list_.push_back(n);
    } else {
      many_ = true;
      list_.clear();
    }
  }
  // Every entry of `values` blank, `nodes` of them.
  template <class V>
  void Reset(std::vector<V>& values, size_t nodes, V blank) {
    if (many_) {
      values.assign(nodes, blank);
    } else {
      for (NodeId n : list_)
        if (n < values.size()) values[n] = blank;
      values.resize(nodes, blank);
    }
    list_.clear();
    many_ = false;
  }

 private:
  std::vector<NodeId> list_;
  bool many_ = false;
};

template <class T>
class NodeAnswers {
 public:
  NodeAnswers() { Reset(0); }
  // Every answer unknown, for a tree of `nodes` nodes; the table of values starts again.
  void Reset(size_t nodes) {
    // Back to a byte a place: after a widening the byte places are empty, and every one of them is put back.
    wide_ = std::vector<uint32_t>();
    isWide_ = false;
    touched_.Reset<uint8_t>(narrow_, nodes, kUnknown);
    values_.assign(1, nullptr);
    index_.clear();
    index_.emplace(nullptr, kNull);
    last_ = nullptr;
    lastPlace_ = kNull;
  }
  // Room for `nodes` nodes, those added unknown; the room grows by a little at a time, as nodes come one by one.
  void Grow(size_t nodes) {
    if (IsWide()) GrowTo(&wide_, nodes);
    else GrowTo(&narrow_, nodes);
  }
  size_t size() const { return IsWide() ? wide_.size() : narrow_.size(); }
  bool Known(NodeId n) const { return Place(n) != kUnknown; }
  // The answer of a node whose answer is known.
  const T* Get(NodeId n) const { return values_[Place(n) - 1]; }
  void Set(NodeId n, const T* value) {
    if (Place(n) == kUnknown) touched_.Note(n, size());
    const uint32_t place = PlaceOf(value);
    if (!IsWide() && place > UINT8_MAX) Widen();
    if (IsWide()) wide_[n] = place;
    else narrow_[n] = static_cast<uint8_t>(place);
  }
  void Forget(NodeId n) {
    if (IsWide()) wide_[n] = kUnknown;
    else narrow_[n] = kUnknown;
  }

 private:
  static constexpr uint32_t kUnknown = 0;
  static constexpr uint32_t kNull = 1;

  bool IsWide() const { return isWide_; }
  uint32_t Place(NodeId n) const { return IsWide() ? wide_[n] : narrow_[n]; }
  template <class Width>
  static void GrowTo(std::vector<Width>* places, size_t nodes) {
    if (nodes <= places->size()) return;
    if (places->capacity() < nodes) places->reserve(nodes + nodes / 8);
    places->resize(nodes, kUnknown);
  }
  // The table outgrew a byte: every place moves to four bytes, for good (until the next Reset).
  void Widen() {
    wide_.reserve(narrow_.capacity());
    wide_.assign(narrow_.begin(), narrow_.end());
    narrow_ = std::vector<uint8_t>();
    isWide_ = true;
  }
  uint32_t PlaceOf(const T* value) {
    if (value == last_) return lastPlace_;
    auto [it, added] = index_.emplace(value, static_cast<uint32_t>(values_.size() + 1));
    if (added) values_.push_back(value);
    last_ = value;
    lastPlace_ = it->second;
    return lastPlace_;
  }

  // By node: kUnknown, or 1 + the value's index in values_; in narrow_ while every place fits a byte, else in
  // wide_ (never both).
  std::vector<uint8_t> narrow_;
  std::vector<uint32_t> wide_;
  bool isWide_ = false;
  TouchedNodes touched_;
  std::vector<const T*> values_;      // the values answered, each once; values_[0] is null
  std::unordered_map<const T*, uint32_t> index_;
  const T* last_ = nullptr;  // the value set last and its place, as neighbours mostly share one
  uint32_t lastPlace_ = kNull;
};

}  // namespace zelora::html
