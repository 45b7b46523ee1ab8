// The language indices of voice level 9 and the runtime's language values.
#pragma once

#include <cstdint>

namespace zelora::vek {

class LanguageTable {
 public:
  // The runtime value of index 1 to 20; 0 for any other index.
  static uint32_t ValueOf(unsigned int index);
  // The index of a runtime value (dialects the runtime reports beside the main ones included); a value
  // outside the table is given back unchanged.
  static unsigned int IndexOf(uint32_t value);
};

}  // namespace zelora::vek
