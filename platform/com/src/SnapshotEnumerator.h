// The layer's enumerators (IEnumUnknown, IEnumVARIANT, IEnumConnections, IEnumConnectionPoints): a cursor
// over a snapshot of items that an enumerator and its clones share (not a public header).
//
// `Items` describes one kind:
//   using Interface = IEnumXxx;            the enumerator interface
//   using Item = ...;                      what the snapshot holds
//   using Element = ...;                   what Next fills in
//   static HRESULT Copy(const Item&, Element*);   hands out one element with its own reference or copy
//   static void Clear(Element*);                  takes back an element handed out by Copy
//   static constexpr bool kNoneWithoutArray;      whether Next(0, ...) succeeds without an array
#pragma once

#include <memory>
#include <vector>

#include "com/object.h"

namespace zelora::com {

template <class Items>
class SnapshotEnumerator final : public Implements<typename Items::Interface> {
  using Interface = typename Items::Interface;
  using Item = typename Items::Item;
  using Element = typename Items::Element;
  using Snapshot = std::shared_ptr<const std::vector<Item>>;

 public:
  SnapshotEnumerator(Snapshot items, size_t pos) : items_(std::move(items)), pos_(pos) {}

  // An enumerator over `items`, at the start.
  static HRESULT Create(std::vector<Item> items, Interface** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    Snapshot shared;
    try {
      shared = std::make_shared<const std::vector<Item>>(std::move(items));
    } catch (...) {
      return E_OUTOFMEMORY;
    }
    return CreateInstanceOf<SnapshotEnumerator>(nullptr, IidOf<Interface>(), reinterpret_cast<void**>(out),
                                                std::move(shared), size_t{0});
  }

  // Fills up to celt elements; when one cannot be copied, those already filled are taken back, the cursor
  // stays where it was and the copy's error is returned.
  HRESULT STDMETHODCALLTYPE Next(ULONG celt, Element* out, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    if (celt == 0 && Items::kNoneWithoutArray) return S_OK;
    if (!out || (!fetched && celt != 1)) return E_POINTER;
    ULONG n = 0;
    for (; n < celt && pos_ < items_->size(); ++n, ++pos_) {
      HRESULT hr = Items::Copy((*items_)[pos_], &out[n]);
      if (FAILED(hr)) {
        for (ULONG k = 0; k < n; ++k) Items::Clear(&out[k]);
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
  HRESULT STDMETHODCALLTYPE Clone(Interface** out) override {
    if (!out) return E_POINTER;
    return CreateInstanceOf<SnapshotEnumerator>(nullptr, IidOf<Interface>(), reinterpret_cast<void**>(out), items_,
                                                pos_);
  }

 private:
  Snapshot items_;
  size_t pos_;
};

// The items of an enumerator of interface pointers: each element handed out with its own reference.
template <class Enum, class I>
struct InterfaceItems {
  using Interface = Enum;
  using Item = ComPtr<I>;
  using Element = I*;
  static HRESULT Copy(const Item& item, I** out) { return item.CopyTo(out); }
  static void Clear(I** out) {
    if (*out) (*out)->Release();
    *out = nullptr;
  }
  static constexpr bool kNoneWithoutArray = false;
};

}  // namespace zelora::com
