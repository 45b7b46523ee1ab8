// Ready-made enumerators over a snapshot of items (for _NewEnum properties and EnumObjects).
// Clones share the snapshot and keep their own position. Next follows the platform's rules: it answers
// S_FALSE when fewer than celt items were left, and pceltFetched may be null only when celt is 1.
#pragma once

#include <vector>

#include "com/interfaces.h"
#include "com/ptr.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::com {

HRESULT CreateVariantEnumerator(std::vector<ComVariant> items, IEnumVARIANT** out);
HRESULT CreateUnknownEnumerator(std::vector<ComPtr<IUnknown>> items, IEnumUnknown** out);

}  // namespace zelora::com

ZELORA_API_END
