// Several registry writes made as one: keys created and values set together, or not at all.
#pragma once

#include <string>
#include <vector>

#include "win/registry.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::win {

// One write of a batch: the key at `subKey` is created as needed and, with `setValue`, the value is set to
// `data` (bytes as stored, see win/registry.h) of type `type`.
struct RegistryBatchWrite {
  std::u16string subKey;
  bool setValue = false;
  std::u16string valueName;
  DWORD type = REG_NONE;
  std::string data;
};

// Makes every write of `writes`, in order, below `root` in one transaction: all of them or, when one fails
// (its error is returned), none. Other processes see either none of the writes or all of them.
LONG RegistryWriteBatch(HKEY root, const std::vector<RegistryBatchWrite>& writes);

}  // namespace zelora::win

ZELORA_API_END
