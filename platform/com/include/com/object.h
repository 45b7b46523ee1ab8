// Implementing COM objects: reference counting, QueryInterface from the list of implemented interfaces,
// identity, aggregation and creation.
//
//   class Packet : public zelora::com::Implements<IDaxPacket, IOther> {
//     ...IDaxPacket and IOther methods...
//   };
//   ComPtr<Packet> p = zelora::com::Make<Packet>(args...);
//
// - QueryInterface answers every listed interface and each of its declared parents (ZELORA_INTERFACE_ID),
//   the first listed interface that matches winning, and IID_IUnknown with the identity: always the
//   IUnknown of the first listed interface, whichever interface is asked. Interfaces answered some other way
//   (tear-offs, private identifiers) are answered by overriding QueryExtraInterface, which must AddRef what it
//   returns. A listed base may be an implementation mixin that defines `using ZeloraInterface = IFoo;`.
// - The count starts at 0; Make/CreateInstanceOf take the first reference. The object is deleted when the
//   count returns to 0, after FinalRelease(); during destruction the count is held at 1, so AddRef/Release
//   pairs in a destructor do not delete twice. Counting is atomic.
// - FinalConstruct() runs after construction, with one reference held; a failure deletes the object and is
//   what the creation function returns.
// - Aggregation: created with an outer unknown, the object delegates QueryInterface/AddRef/Release of all its
//   interfaces to the outer (which it does not reference) and hands the outer its non-delegating IUnknown
//   (InnerUnknown) as the result. A class that must not be aggregated declares
//   `static constexpr bool kAggregatable = false;` (CLASS_E_NOAGGREGATION).
// - Objects of a server module also hold the module's lock for their lifetime (see com/server.h).
#pragma once

#include <atomic>
#include <new>
#include <type_traits>
#include <utility>

#include "com/ptr.h"
#include "com/unknown.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::com {

namespace [[gnu::visibility("hidden")]] detail {
template <class T, class...>
struct FirstOf {
  using type = T;
};

template <class T>
struct ImplementedInterface {
  using type = T;
};
template <class T>
  requires requires { typename T::ZeloraInterface; }
struct ImplementedInterface<T> {
  using type = typename T::ZeloraInterface;
};

// The pointer of the level of Itf's chain (Itf, its parent, ...) whose identifier is iid, else null.
template <class Level, class Self>
void* FindInChain(Self* self, REFIID iid) {
  if constexpr (std::is_same_v<Level, IUnknown> || std::is_void_v<Level>) {
    return nullptr;
  } else {
    if (iid == IidOf<Level>()) return static_cast<Level*>(self);
    return FindInChain<ParentInterface<Level>>(self, iid);
  }
}
}  // namespace detail

template <class... Bases>
class Implements : public Bases... {
  static_assert(sizeof...(Bases) > 0, "Implements needs at least one interface");
  using First = typename detail::FirstOf<Bases...>::type;

 public:
  Implements() : inner_(this) {}
  Implements(const Implements&) = delete;
  Implements& operator=(const Implements&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
    return outer_ ? outer_->QueryInterface(iid, ppv) : InnerQueryInterface(iid, ppv);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return outer_ ? outer_->AddRef() : InnerAddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return outer_ ? outer_->Release() : InnerRelease(); }

  // The identity of this object when it stands alone (the IUnknown of its first interface).
  IUnknown* Identity() noexcept { return static_cast<IUnknown*>(static_cast<First*>(this)); }
  // The IUnknown that controls this object's lifetime: the outer object's when aggregated, else Identity().
  IUnknown* ControllingUnknown() noexcept { return outer_ ? outer_ : Identity(); }
  // The non-delegating IUnknown that an aggregating outer object holds.
  IUnknown* InnerUnknown() noexcept { return &inner_; }
  bool IsAggregated() const noexcept { return outer_ != nullptr; }
  // Sets the outer unknown before the object is handed out (used by the creation functions).
  void SetOuterUnknown(IUnknown* outer) noexcept { outer_ = outer; }

  HRESULT InnerQueryInterface(REFIID iid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (iid == IID_IUnknown) {
      if (outer_) {
        *ppv = static_cast<IUnknown*>(&inner_);
        InnerAddRef();
      } else {
        *ppv = Identity();
        AddRef();
      }
      return S_OK;
    }
    void* found = nullptr;
    ((found = found ? found
                    : detail::FindInChain<typename detail::ImplementedInterface<Bases>::type>(
                          static_cast<Bases*>(this), iid)),
     ...);
    if (found) {
      AddRef();
      *ppv = found;
      return S_OK;
    }
    return QueryExtraInterface(iid, ppv);
  }
  ULONG InnerAddRef() noexcept { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG InnerRelease() noexcept {
    ULONG n = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (n == 0) {
      refs_.store(1, std::memory_order_relaxed);
      FinalRelease();
      delete this;
    }
    return n;
  }
  // The current count, for tests and diagnostics.
  ULONG RefCount() const noexcept { return refs_.load(std::memory_order_relaxed); }

  virtual HRESULT FinalConstruct() { return S_OK; }

 protected:
  virtual ~Implements() = default;
  virtual void FinalRelease() {}
  // Answers interfaces that are not among the bases; must AddRef what it returns.
  virtual HRESULT QueryExtraInterface(REFIID, void** ppv) {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }

 private:
  struct Inner final : IUnknown {
    explicit Inner(Implements* s) : self(s) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
      return self->InnerQueryInterface(iid, ppv);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return self->InnerAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return self->InnerRelease(); }
    Implements* self;
  };

  std::atomic<ULONG> refs_{0};
  IUnknown* outer_ = nullptr;
  Inner inner_;
};

namespace [[gnu::visibility("hidden")]] detail {
template <class T>
constexpr bool Aggregatable() {
  if constexpr (requires { T::kAggregatable; })
    return T::kAggregatable;
  else
    return true;
}

template <class T, class... A>
T* NewObject(A&&... args) noexcept {
  try {
    return new (std::nothrow) T(std::forward<A>(args)...);
  } catch (...) {
    return nullptr;
  }
}

// What the creation functions share: a new T (aggregated in outer when one is given) with its first
// reference, after FinalConstruct; on failure the object is gone and *obj is null.
template <class T, class... A>
HRESULT Construct(IUnknown* outer, T** obj, A&&... args) {
  *obj = NewObject<T>(std::forward<A>(args)...);
  if (!*obj) return E_OUTOFMEMORY;
  if (outer) (*obj)->SetOuterUnknown(outer);
  (*obj)->InnerAddRef();
  HRESULT hr;
  try {
    hr = (*obj)->FinalConstruct();
  } catch (...) {
    hr = E_OUTOFMEMORY;
  }
  if (FAILED(hr)) {
    (*obj)->InnerRelease();
    *obj = nullptr;
  }
  return hr;
}
}  // namespace detail

// Creates a T, runs FinalConstruct and stores the object with one reference in *out.
template <class T, class... A>
HRESULT MakeObject(ComPtr<T>* out, A&&... args) {
  if (!out) return E_POINTER;
  out->Reset();
  T* obj = nullptr;
  HRESULT hr = detail::Construct(nullptr, &obj, std::forward<A>(args)...);
  if (FAILED(hr)) return hr;
  out->Attach(obj);
  return S_OK;
}

// As MakeObject, returning the object (null when it could not be made).
template <class T, class... A>
ComPtr<T> Make(A&&... args) {
  ComPtr<T> p;
  MakeObject(&p, std::forward<A>(args)...);
  return p;
}

// The object of class T behind any interface of it, found through a private identifier `iid` whose
// QueryInterface answer is the T itself; null for other objects. No reference is kept: the caller's pointer
// keeps the object alive.
template <class T>
T* ImplementationOf(IUnknown* p, REFIID iid) {
  if (!p) return nullptr;
  void* impl = nullptr;
  if (FAILED(p->QueryInterface(iid, &impl)) || !impl) return nullptr;
  auto* object = static_cast<T*>(impl);
  object->Release();
  return object;
}

// Creates a T the way a class factory does: aggregated in outer when one is given (then iid must be
// IID_IUnknown), and returns the requested interface in *ppv.
template <class T, class... A>
HRESULT CreateInstanceOf(IUnknown* outer, REFIID iid, void** ppv, A&&... args) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer && (!detail::Aggregatable<T>() || iid != IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  T* obj = nullptr;
  HRESULT hr = detail::Construct(outer, &obj, std::forward<A>(args)...);
  if (FAILED(hr)) return hr;
  hr = obj->InnerQueryInterface(iid, ppv);
  obj->InnerRelease();
  return hr;
}

}  // namespace zelora::com

ZELORA_API_END
