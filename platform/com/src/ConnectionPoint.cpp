// The source side of a connection point.
#include "SnapshotEnumerator.h"
#include "com/connection.h"

namespace zelora::com {

namespace {

// IEnumConnections over a snapshot of the advised sinks and their cookies.
struct Connections {
  using Interface = IEnumConnections;
  using Item = std::pair<ComPtr<IUnknown>, DWORD>;
  using Element = CONNECTDATA;
  static HRESULT Copy(const Item& item, CONNECTDATA* out) {
    item.first.CopyTo(&out->pUnk);
    out->dwCookie = item.second;
    return S_OK;
  }
  static void Clear(CONNECTDATA* out) {
    if (out->pUnk) out->pUnk->Release();
    out->pUnk = nullptr;
  }
  static constexpr bool kNoneWithoutArray = false;
};

}  // namespace

ConnectionPoint::~ConnectionPoint() { UnadviseAll(); }

HRESULT ConnectionPoint::QueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (iid != IID_IUnknown && iid != IID_IConnectionPoint) return E_NOINTERFACE;
  *ppv = static_cast<IConnectionPoint*>(this);
  AddRef();
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = iid_;
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
  if (!out) return E_POINTER;
  return owner_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(out));
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_POINTER;
  void* itf = nullptr;
  if (FAILED(sink->QueryInterface(iid_, &itf)) || !itf) return CONNECT_E_CANNOTCONNECT;
  IUnknown* held = static_cast<IUnknown*>(itf);
  ++advises_;
  for (size_t i = 0; i < sinks_.size(); ++i) {
    if (!sinks_[i]) {
      sinks_[i] = held;
      serials_[i] = advises_;
      *cookie = static_cast<DWORD>(i + 1);
      return S_OK;
    }
  }
  try {
    sinks_.reserve(sinks_.size() + 1);
    serials_.reserve(sinks_.size() + 1);
  } catch (...) {
    held->Release();
    return E_OUTOFMEMORY;
  }
  sinks_.push_back(held);
  serials_.push_back(advises_);
  *cookie = static_cast<DWORD>(sinks_.size());
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
  if (cookie == 0 || cookie > sinks_.size() || !sinks_[cookie - 1]) return CONNECT_E_NOCONNECTION;
  IUnknown* old = sinks_[cookie - 1];
  sinks_[cookie - 1] = nullptr;
  old->Release();
  return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::vector<Connections::Item> items;
  for (size_t i = 0; i < sinks_.size(); ++i)
    if (sinks_[i]) items.emplace_back(ComPtr<IUnknown>(sinks_[i]), static_cast<DWORD>(i + 1));
  return SnapshotEnumerator<Connections>::Create(std::move(items), out);
}

size_t ConnectionPoint::SinkCount() const {
  size_t n = 0;
  for (IUnknown* s : sinks_)
    if (s) ++n;
  return n;
}

LONG ConnectionPoint::FireEvent(DISPID id, std::initializer_list<ComVariant> args) {
  return FireEvent(id, args.size() ? args.begin() : nullptr, static_cast<UINT>(args.size()));
}

LONG ConnectionPoint::FireEvent(DISPID id, const VARIANT* args, UINT count) {
  std::vector<VARIANT> rg(count);
  for (auto& v : rg) VariantInit(&v);
  LONG last = 0;
  const uint64_t started = advises_;  // sinks advised during the walk wait for the next event
  for (size_t i = 0; i < sinks_.size(); ++i) {
    if (!sinks_[i] || serials_[i] > started) continue;
    ComPtr<IUnknown> sink(sinks_[i]);
    IDispatch* disp = static_cast<IDispatch*>(static_cast<void*>(sink.Get()));  // a dispinterface pointer
    // Fresh copies for each sink, in reverse order as DISPPARAMS requires.
    for (UINT k = 0; k < count; ++k) {
      VARIANT& slot = rg[count - 1 - k];
      VariantClear(&slot);
      if (FAILED(VariantCopy(&slot, &args[k]))) {
        slot.vt = VT_ERROR;
        slot.scode = E_OUTOFMEMORY;
      }
    }
    DISPPARAMS params{count ? rg.data() : nullptr, nullptr, count, 0};
    ComVariant result;
    disp->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    last = result.lVal;
  }
  for (auto& v : rg) VariantClear(&v);
  return last;
}

void ConnectionPoint::ForEachSink(const std::function<void(IUnknown*)>& f) {
  const uint64_t started = advises_;
  for (size_t i = 0; i < sinks_.size(); ++i) {
    if (!sinks_[i] || serials_[i] > started) continue;
    ComPtr<IUnknown> sink(sinks_[i]);
    f(sink.Get());
  }
}

void ConnectionPoint::UnadviseAll() {
  std::vector<IUnknown*> old;
  old.swap(sinks_);
  serials_.clear();
  for (IUnknown* s : old)
    if (s) s->Release();
}

}  // namespace zelora::com
