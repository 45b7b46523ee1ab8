#include "dax/model/StringPtrMap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

bool CStringPtrMap::KeyOrder::operator()(const CDaxString& a, const CDaxString& b) const {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && !b.IsNull();
  // Code unit by code unit; a prefix comes first. Keys such as the addresses of one site share long
  // beginnings, which are passed over four units at a time.
  const std::u16string_view x = a.View(), y = b.View();
  const size_t n = std::min(x.size(), y.size());
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    uint64_t u, v;
    std::memcpy(&u, x.data() + i, sizeof u);
    std::memcpy(&v, y.data() + i, sizeof v);
    if (u != v) break;
  }
  for (; i < n; ++i)
    if (x[i] != y[i]) return x[i] < y[i];
  return x.size() < y.size();
}

CStringPtrMap::CStringPtrMap()
    : entries_(std::make_unique<Entries>()), cursor_(std::make_unique<Entries::iterator>(entries_->end())) {}

CStringPtrMap::~CStringPtrMap() { RemoveAll(); }

bool CStringPtrMap::Lookup(const CDaxString& key, void*& value) const {
  auto it = entries_->find(key);
  if (it == entries_->end()) return false;
  value = it->second;
  return true;
}

void CStringPtrMap::Erase(Entries::iterator at) {
  if (*cursor_ == at) *cursor_ = entries_->end();
  entries_->erase(at);
}

void** CStringPtrMap::SetAt(const CDaxString& key, void* value) {
  auto it = entries_->find(key);
  if (it != entries_->end()) Erase(it);
  return &entries_->emplace(key, value).first->second;
}

void CStringPtrMap::RemoveAll() {
  for (auto& [key, value] : *entries_) std::free(value);
  entries_->clear();
  *cursor_ = entries_->end();
}

void CStringPtrMap::RemoveKey(const CDaxString& key) {
  auto it = entries_->find(key);
  if (it != entries_->end()) Erase(it);
}

long CStringPtrMap::GetCount() const { return static_cast<long>(entries_->size()); }

bool CStringPtrMap::MoveFirst() {
  *cursor_ = entries_->begin();
  return *cursor_ != entries_->end();
}

bool CStringPtrMap::MoveLast() {
  if (entries_->empty()) {
    *cursor_ = entries_->end();
    return false;
  }
  *cursor_ = std::prev(entries_->end());
  return true;
}

bool CStringPtrMap::MoveTo(const CDaxString& key) {
  auto it = entries_->find(key);
  if (it == entries_->end()) return false;
  *cursor_ = it;
  return true;
}

bool CStringPtrMap::MoveNext() {
  if (*cursor_ == entries_->end()) return false;
  ++*cursor_;
  return *cursor_ != entries_->end();
}

bool CStringPtrMap::MovePrev() {
  if (*cursor_ == entries_->end()) return false;
  if (*cursor_ == entries_->begin()) {
    *cursor_ = entries_->end();  // passed the first entry
    return false;
  }
  --*cursor_;
  return true;
}

const CDaxString* CStringPtrMap::GetKeyAt() const {
  return *cursor_ == entries_->end() ? nullptr : &(*cursor_)->first;
}

void* CStringPtrMap::GetValueAt() const { return *cursor_ == entries_->end() ? nullptr : (*cursor_)->second; }
