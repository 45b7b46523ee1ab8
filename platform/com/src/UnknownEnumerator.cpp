// IEnumUnknown over a shared snapshot of objects.
#include <memory>

#include "com/enum.h"
#include "com/object.h"

namespace zelora::com {
namespace {

class UnknownEnumerator : public Implements<IEnumUnknown> {
 public:
  UnknownEnumerator(std::shared_ptr<const std::vector<ComPtr<IUnknown>>> items, size_t pos)
      : items_(std::move(items)), pos_(pos) {}

  HRESULT STDMETHODCALLTYPE Next(ULONG celt, IUnknown** rgelt, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    if (celt == 0) return S_OK;
    if (!rgelt || (!fetched && celt != 1)) return E_POINTER;
    ULONG n = 0;
    for (; n < celt && pos_ < items_->size(); ++n, ++pos_) (*items_)[pos_].CopyTo(&rgelt[n]);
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
  HRESULT STDMETHODCALLTYPE Clone(IEnumUnknown** out) override {
    if (!out) return E_POINTER;
    return CreateInstanceOf<UnknownEnumerator>(nullptr, IID_IEnumUnknown, reinterpret_cast<void**>(out), items_,
                                               pos_);
  }

 private:
  std::shared_ptr<const std::vector<ComPtr<IUnknown>>> items_;
  size_t pos_;
};

}  // namespace

HRESULT CreateUnknownEnumerator(std::vector<ComPtr<IUnknown>> items, IEnumUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::shared_ptr<const std::vector<ComPtr<IUnknown>>> shared;
  try {
    shared = std::make_shared<const std::vector<ComPtr<IUnknown>>>(std::move(items));
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return CreateInstanceOf<UnknownEnumerator>(nullptr, IID_IEnumUnknown, reinterpret_cast<void**>(out),
                                             std::move(shared), size_t{0});
}

}  // namespace zelora::com
