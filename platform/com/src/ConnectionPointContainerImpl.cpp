// The container side of connection points, and its enumerator.
#include "SnapshotEnumerator.h"
#include "com/connection.h"

namespace zelora::com {

HRESULT ConnectionPointContainerImpl::FindConnectionPoint(REFIID iid, IConnectionPoint** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (ConnectionPoint* p : points_) {
    if (p->Iid() == iid) {
      p->AddRef();
      *out = p;
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}

HRESULT ConnectionPointContainerImpl::EnumConnectionPoints(IEnumConnectionPoints** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::vector<ComPtr<IConnectionPoint>> items;
  for (ConnectionPoint* p : points_) items.emplace_back(p);
  return SnapshotEnumerator<InterfaceItems<IEnumConnectionPoints, IConnectionPoint>>::Create(std::move(items), out);
}

}  // namespace zelora::com
