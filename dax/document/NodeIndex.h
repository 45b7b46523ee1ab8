// CNodeIndex: an ordered multimap from a key to a page position (an owned node ordinal), with one cursor over
// the whole map. Keys are ordered by UTF-16 code unit, the shorter first on a common prefix; equal keys keep
// their insertion order.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "dax/model/DaxString.h"
#include "dax/model/NodeOrdinal.h"

class CNodeIndex {
 public:
  CNodeIndex() = default;
  CNodeIndex(const CNodeIndex&) = delete;
  CNodeIndex& operator=(const CNodeIndex&) = delete;
  virtual ~CNodeIndex() = default;

  // The first entry not ordered before the key; found when its key equals the key.
  virtual bool Find(const CDaxString& key, CNodeOrdinal*& entry);
  virtual void Insert(const CDaxString& key, std::unique_ptr<CNodeOrdinal> ordinal);
  virtual void Clear();
  // The cursor on the first entry; true when there is one.
  virtual bool First();
  // The cursor on the next entry; true while it is not past the end.
  bool Next();
  // The key at the cursor (empty past the end).
  CDaxString GetKey() const;
  bool Empty() const { return entries_.empty(); }
  // One element was inserted at the document index: every entry at or after it moves one on.
  void ShiftIndexesFrom(long index) {
    for (auto& [key, ordinal] : entries_)
      if (ordinal->GetIndex() >= index) ordinal->ShiftIndex(1);
  }

 protected:
  using Map = std::multimap<std::u16string, std::unique_ptr<CNodeOrdinal>>;
  Map entries_;
  Map::iterator cursor_ = entries_.end();
};
