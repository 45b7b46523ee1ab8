// IEnumUnknown over a shared snapshot of objects.
#include "SnapshotEnumerator.h"
#include "com/enum.h"

namespace zelora::com {
namespace {

struct Unknowns : InterfaceItems<IEnumUnknown, IUnknown> {
  static constexpr bool kNoneWithoutArray = true;
};

}  // namespace

HRESULT CreateUnknownEnumerator(std::vector<ComPtr<IUnknown>> items, IEnumUnknown** out) {
  return SnapshotEnumerator<Unknowns>::Create(std::move(items), out);
}

}  // namespace zelora::com
