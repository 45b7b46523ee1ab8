// An ordered keyed table with an iteration cursor: the common form of the string map table (a pronunciation
// dictionary's entries) and the entity map table (the special-entity table).
#pragma once

#include <map>
#include "zelora/export.h"

ZELORA_API_BEGIN

template <class Key, class Value>
class CMapTable {
 public:
  CMapTable() : cursor_(entries_.end()) {}
  virtual ~CMapTable() = default;
  CMapTable(const CMapTable&) = delete;
  CMapTable& operator=(const CMapTable&) = delete;

  // 1 and the value when the key is present, else 0 (value unchanged).
  virtual int Lookup(const Key& key, Value* value) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return 0;
    if (value) *value = it->second;
    return 1;
  }
  // Adds or replaces; a running iteration ends.
  virtual int Insert(const Key& key, const Value& value) {
    entries_[key] = value;
    cursor_ = entries_.end();
    return 1;
  }
  virtual int Remove(const Key& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return 0;
    if (it == cursor_) cursor_ = entries_.end();
    entries_.erase(it);
    return 1;
  }
  virtual int Clear() {
    entries_.clear();
    cursor_ = entries_.end();
    return 1;
  }
  virtual int First(Key* key, Value* value) {
    cursor_ = entries_.begin();
    return Current(key, value);
  }
  virtual int Next(Key* key, Value* value) {
    if (cursor_ == entries_.end()) return 0;
    ++cursor_;
    return Current(key, value);
  }
  virtual int Count() const { return static_cast<int>(entries_.size()); }

 private:
  int Current(Key* key, Value* value) const {
    if (cursor_ == entries_.end()) return 0;
    if (key) *key = cursor_->first;
    if (value) *value = cursor_->second;
    return 1;
  }

  std::map<Key, Value> entries_;
  typename std::map<Key, Value>::iterator cursor_;
};

ZELORA_API_END
