// An answer kept for every node of a document that points at one of a few values (the declaration that wins
// a property, the value an element inherits): each node holds a 32-bit place in the table of the values
// answered so far rather than a pointer, so a long page's answers take half the room. A node's answer is
// unknown until set; a set answer may be null.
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
    touched_.Reset(places_, nodes, kUnknown);
    values_.assign(1, nullptr);
    index_.clear();
    index_.emplace(nullptr, kNull);
    last_ = nullptr;
    lastPlace_ = kNull;
  }
  // Room for `nodes` nodes, those added unknown; the room grows by a little at a time, as nodes come one by one.
  void Grow(size_t nodes) {
    if (nodes <= places_.size()) return;
    if (places_.capacity() < nodes) places_.reserve(nodes + nodes / 8);
    places_.resize(nodes, kUnknown);
  }
  size_t size() const { return places_.size(); }
  bool Known(NodeId n) const { return places_[n] != kUnknown; }
  // The answer of a node whose answer is known.
  const T* Get(NodeId n) const { return values_[places_[n] - 1]; }
  void Set(NodeId n, const T* value) {
    if (places_[n] == kUnknown) touched_.Note(n, places_.size());
    places_[n] = PlaceOf(value);
  }
  void Forget(NodeId n) { places_[n] = kUnknown; }

 private:
  static constexpr uint32_t kUnknown = 0;
  static constexpr uint32_t kNull = 1;

  uint32_t PlaceOf(const T* value) {
    if (value == last_) return lastPlace_;
    auto [it, added] = index_.emplace(value, static_cast<uint32_t>(values_.size() + 1));
    if (added) values_.push_back(value);
    last_ = value;
    lastPlace_ = it->second;
    return lastPlace_;
  }

  std::vector<uint32_t> places_;      // by node: kUnknown, or 1 + the value's index in values_
  TouchedNodes touched_;
  std::vector<const T*> values_;      // the values answered, each once; values_[0] is null
  std::unordered_map<const T*, uint32_t> index_;
  const T* last_ = nullptr;  // the value set last and its place, as neighbours mostly share one
  uint32_t lastPlace_ = kNull;
};

}  // namespace zelora::html
