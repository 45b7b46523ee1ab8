// The container side of connection points, and its enumerator.
#include <memory>

#include "com/connection.h"

namespace zelora::com {

namespace {

class ConnectionPointEnumerator : public Implements<IEnumConnectionPoints> {
 public:
  explicit ConnectionPointEnumerator(std::shared_ptr<std::vector<ComPtr<IConnectionPoint>>> items)
      : items_(std::move(items)) {}
  HRESULT STDMETHODCALLTYPE Next(ULONG celt, IConnectionPoint** out, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    if (!out || (!fetched && celt != 1)) return E_POINTER;
    ULONG n = 0;
    for (; n < celt && pos_ < items_->size(); ++n, ++pos_) (*items_)[pos_].CopyTo(&out[n]);
    if (fetched) *fetched = n;
    return n == celt ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG celt) override {
    size_t left = items_->size() - pos_;
    pos_ += celt < left ? celt : left;
    return celt <= left ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    pos_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumConnectionPoints** out) override {
    if (!out) return E_POINTER;
    ComPtr<ConnectionPointEnumerator> copy = Make<ConnectionPointEnumerator>(items_);
    if (!copy) return E_OUTOFMEMORY;
    copy->pos_ = pos_;
    *out = copy.Detach();
    return S_OK;
  }

 private:
  std::shared_ptr<std::vector<ComPtr<IConnectionPoint>>> items_;
  size_t pos_ = 0;
};

}  // namespace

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
  auto items = std::make_shared<std::vector<ComPtr<IConnectionPoint>>>();
  for (ConnectionPoint* p : points_) items->emplace_back(p);
  ComPtr<ConnectionPointEnumerator> e = Make<ConnectionPointEnumerator>(std::move(items));
  if (!e) return E_OUTOFMEMORY;
  *out = e.Detach();
  return S_OK;
}

}  // namespace zelora::com
