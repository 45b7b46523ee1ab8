// IEnumVARIANT over a shared snapshot of values.
#include "SnapshotEnumerator.h"
#include "com/enum.h"

namespace zelora::com {
namespace {

struct Variants {
  using Interface = IEnumVARIANT;
  using Item = ComVariant;
  using Element = VARIANT;
  static HRESULT Copy(const Item& item, VARIANT* out) {
    VariantInit(out);
    return VariantCopy(out, &item);
  }
  static void Clear(VARIANT* out) { VariantClear(out); }
  static constexpr bool kNoneWithoutArray = true;
};

}  // namespace

HRESULT CreateVariantEnumerator(std::vector<ComVariant> items, IEnumVARIANT** out) {
  return SnapshotEnumerator<Variants>::Create(std::move(items), out);
}

}  // namespace zelora::com
