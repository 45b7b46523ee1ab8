// What this process read from the registry, kept in memory while the station's registry is unchanged
// (RegistryChanges): keys found by path and values found by name, each with the answer the database gave
// (found, missing, or the key gone), so that a repeated read costs no database transaction and no file lock.
// Used with the store's lock held.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "RegistryChanges.h"
#include "win/types.h"

namespace zelora::win::reg {

class RegistryReadCache {
 public:
  enum class Kind : char { kKey = 'K', kValue = 'V' };

  struct Entry {
    LONG result = ERROR_SUCCESS;
    int64_t key = 0;  // a key's id (kKey)
    DWORD type = REG_NONE;  // a value's type and data (kValue)
    std::string data;
  };

  // Readies the cache for a read under `mark`: what was kept under another mark is dropped. False when `mark`
  // is unsettled: the read must then neither be answered from memory nor kept.
  bool Use(RegistryChanges::Mark mark);
  // The kept answer for a key by path below `id`, or a value by name in key `id`; null when none is kept.
  // Names are taken as given: another spelling of a name is kept as an entry of its own.
  const Entry* Find(Kind kind, int64_t id, std::u16string_view name);
  // Keeps an answer of the database that only a write can change.
  void Keep(Kind kind, int64_t id, std::u16string_view name, const Entry& entry);
  void Clear();

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  void MakeLookup(Kind kind, int64_t id, std::u16string_view name);

  std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries_;
  RegistryChanges::Mark mark_ = 0;
  size_t bytes_ = 0;
  std::string lookup_;  // the last lookup's bytes, reused
};

}  // namespace zelora::win::reg
