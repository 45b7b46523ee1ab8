#include "RegistryReadCache.h"

#include <cstring>

namespace zelora::win::reg {
namespace {

// Bounds of what a process keeps; past them it starts again from nothing.
constexpr size_t kMaxKeptEntries = 4096;
constexpr size_t kMaxKeptBytes = 4u << 20;
constexpr size_t kMaxKeptValueBytes = 64u << 10;

bool IsLasting(LONG result) {
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND || result == ERROR_KEY_DELETED;
}

}  // namespace

bool RegistryReadCache::Use(RegistryChanges::Mark mark) {
  if (!RegistryChanges::Settled(mark)) return false;
  if (mark != mark_) {
    Clear();
    mark_ = mark;
  }
  return true;
}

void RegistryReadCache::MakeLookup(Kind kind, int64_t id, std::u16string_view name) {
  lookup_.resize(1 + sizeof id + name.size() * sizeof(char16_t));
  lookup_[0] = static_cast<char>(kind);
  std::memcpy(lookup_.data() + 1, &id, sizeof id);
  if (!name.empty()) std::memcpy(lookup_.data() + 1 + sizeof id, name.data(), name.size() * sizeof(char16_t));
}

const RegistryReadCache::Entry* RegistryReadCache::Find(Kind kind, int64_t id, std::u16string_view name) {
  MakeLookup(kind, id, name);
  auto it = entries_.find(std::string_view(lookup_));
  return it == entries_.end() ? nullptr : &it->second;
}

void RegistryReadCache::Keep(Kind kind, int64_t id, std::u16string_view name, const Entry& entry) {
  if (!IsLasting(entry.result) || entry.data.size() > kMaxKeptValueBytes) return;
  MakeLookup(kind, id, name);
  const size_t size = lookup_.size() + entry.data.size();
  if (entries_.size() >= kMaxKeptEntries || bytes_ + size > kMaxKeptBytes) {
    entries_.clear();
    bytes_ = 0;
  }
  if (entries_.insert_or_assign(lookup_, entry).second) bytes_ += size;
}

void RegistryReadCache::Clear() {
  entries_.clear();
  bytes_ = 0;
}

}  // namespace zelora::win::reg
