#include "dax/document/AccesskeyIndex.h"

#include <vector>

bool CAccesskeyIndex::Find(const CDaxString& key, CNodeOrdinal*& entry) {
  const std::u16string k = key.ToWide();
  auto [from, to] = entries_.equal_range(k);
  std::vector<CNodeOrdinal*> shared;
  for (auto it = from; it != to; ++it) shared.push_back(it->second.get());
  if (shared.empty()) return false;
  const long count = static_cast<long>(shared.size());
  auto position = cycle_.find(k);
  if (position != cycle_.end() && position->second >= 0 && position->second <= count - 1) {
    long n = position->second;
    entry = shared[static_cast<size_t>(n)];
    if (flags_ & kBackwards) {
      --n;
      if (n < 0) n = (flags_ & kWrap) ? count - 1 : 0;
    } else {
      ++n;
      if (n > count - 1) n = (flags_ & kWrap) ? 0 : count - 1;
    }
    position->second = n;
    return true;
  }
  entry = shared.front();
  return true;
}

void CAccesskeyIndex::Insert(const CDaxString& key, std::unique_ptr<CNodeOrdinal> ordinal) {
  CNodeIndex::Insert(key, std::move(ordinal));
  cycle_[key.ToWide()] = 0;
}

void CAccesskeyIndex::Clear() {
  CNodeIndex::Clear();
  cycle_.clear();
}

bool CAccesskeyIndex::First() {
  if (!CNodeIndex::First()) return false;
  cycle_[cursor_->first] = 0;
  return true;
}
