#include "dax/document/NodeIndex.h"

bool CNodeIndex::Find(const CDaxString& key, CNodeOrdinal*& entry) {
  auto it = entries_.lower_bound(key.ToWide());
  if (it == entries_.end() || it->first != key.View()) return false;
  entry = it->second.get();
  return true;
}

void CNodeIndex::Insert(const CDaxString& key, std::unique_ptr<CNodeOrdinal> ordinal) {
  entries_.emplace(key.ToWide(), std::move(ordinal));
}

void CNodeIndex::Clear() {
  entries_.clear();
  cursor_ = entries_.end();
}

bool CNodeIndex::First() {
  cursor_ = entries_.begin();
  return cursor_ != entries_.end();
}

bool CNodeIndex::Next() {
  if (cursor_ == entries_.end()) return false;
  ++cursor_;
  return cursor_ != entries_.end();
}

CDaxString CNodeIndex::GetKey() const { return cursor_ == entries_.end() ? CDaxString() : CDaxString(cursor_->first); }
