// IEnumVARIANT over a shared snapshot of values.
#include <memory>

#include "com/enum.h"
#include "com/object.h"

namespace zelora::com {
namespace {

class VariantEnumerator : public Implements<IEnumVARIANT> {
 public:
  VariantEnumerator(std::shared_ptr<const std::vector<ComVariant>> items, size_t pos)
      : items_(std::move(items)), pos_(pos) {}

  HRESULT STDMETHODCALLTYPE Next(ULONG celt, VARIANT* rgVar, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    if (celt == 0) return S_OK;
    if (!rgVar || (!fetched && celt != 1)) return E_POINTER;
    ULONG n = 0;
    for (; n < celt && pos_ < items_->size(); ++n, ++pos_) {
      VariantInit(&rgVar[n]);
      HRESULT hr = VariantCopy(&rgVar[n], &(*items_)[pos_]);
      if (FAILED(hr)) {
        for (ULONG k = 0; k < n; ++k) VariantClear(&rgVar[k]);
        pos_ -= n;
        return hr;
      }
    }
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
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override {
    if (!out) return E_POINTER;
    return CreateInstanceOf<VariantEnumerator>(nullptr, IID_IEnumVARIANT, reinterpret_cast<void**>(out), items_,
                                               pos_);
  }

 private:
  std::shared_ptr<const std::vector<ComVariant>> items_;
  size_t pos_;
};

}  // namespace

HRESULT CreateVariantEnumerator(std::vector<ComVariant> items, IEnumVARIANT** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::shared_ptr<const std::vector<ComVariant>> shared;
  try {
    shared = std::make_shared<const std::vector<ComVariant>>(std::move(items));
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return CreateInstanceOf<VariantEnumerator>(nullptr, IID_IEnumVARIANT, reinterpret_cast<void**>(out),
                                             std::move(shared), size_t{0});
}

}  // namespace zelora::com
