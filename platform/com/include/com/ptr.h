// Smart wrappers that each hold exactly one reference (or one allocation) and give it back when they go:
// ComPtr<T> (an interface pointer), ComBstr (a BSTR), ComVariant (a VARIANT).
//
// ComPtr conventions:
// - ComPtr<T> p(raw) and p = raw take a new reference on raw (the caller keeps its own);
//   p.Attach(raw) and ComPtr<T>::Adopt(raw) take over the caller's reference.
// - p.Detach() hands the reference to the caller; p.CopyTo(&out) gives out a new reference.
// - p.Out() releases what p holds and returns T** for a function that writes a pointer with a reference
//   (an [out] parameter); p.OutVoid() the same as void**.
// - p.As<Q>() asks QueryInterface for Q (null when refused); p.As(&q) returns the HRESULT.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "com/bstr.h"
#include "com/dispatch.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::com {

template <class T>
class ComPtr {
 public:
  using Interface = T;

  ComPtr() noexcept = default;
  ComPtr(std::nullptr_t) noexcept {}
  ComPtr(T* p) noexcept : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& other) noexcept : ComPtr(other.p_) {}
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  ComPtr(const ComPtr<U>& other) noexcept : ComPtr(static_cast<T*>(other.Get())) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  ComPtr(ComPtr<U>&& other) noexcept : p_(other.Detach()) {}
  ~ComPtr() { Reset(); }

  ComPtr& operator=(T* p) noexcept {
    if (p) p->AddRef();
    T* old = std::exchange(p_, p);
    if (old) old->Release();
    return *this;
  }
  ComPtr& operator=(const ComPtr& other) noexcept { return *this = other.p_; }
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      T* old = std::exchange(p_, std::exchange(other.p_, nullptr));
      if (old) old->Release();
    }
    return *this;
  }
  ComPtr& operator=(std::nullptr_t) noexcept {
    Reset();
    return *this;
  }

  static ComPtr Adopt(T* p) noexcept {
    ComPtr r;
    r.p_ = p;
    return r;
  }
  void Attach(T* p) noexcept {
    T* old = std::exchange(p_, p);
    if (old) old->Release();
  }
  [[nodiscard]] T* Detach() noexcept { return std::exchange(p_, nullptr); }
  void Reset() noexcept {
    if (T* old = std::exchange(p_, nullptr)) old->Release();
  }

  T* Get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  operator T*() const noexcept { return p_; }

  T** Out() noexcept {
    Reset();
    return &p_;
  }
  void** OutVoid() noexcept { return reinterpret_cast<void**>(Out()); }
  // The address of the held pointer without releasing it (for calls that read it).
  T* const* GetAddressOf() const noexcept { return &p_; }

  HRESULT CopyTo(T** out) const noexcept {
    if (!out) return E_POINTER;
    *out = p_;
    if (p_) p_->AddRef();
    return S_OK;
  }
  HRESULT CopyTo(REFIID iid, void** out) const noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    return p_ ? p_->QueryInterface(iid, out) : E_POINTER;
  }

  template <class Q>
  HRESULT As(ComPtr<Q>* out) const noexcept {
    if (!out) return E_POINTER;
    if (!p_) {
      out->Reset();
      return E_POINTER;
    }
    return p_->QueryInterface(IidOf<Q>(), out->OutVoid());
  }
  template <class Q>
  ComPtr<Q> As() const noexcept {
    ComPtr<Q> q;
    As(&q);
    return q;
  }
  // True when both point to the same object (their IUnknown identities are equal).
  template <class U>
  bool IsSameObject(U* other) const noexcept {
    if (!p_ || !other) return static_cast<const void*>(p_) == static_cast<const void*>(other);
    ComPtr<IUnknown> a, b;
    p_->QueryInterface(IID_IUnknown, a.OutVoid());
    other->QueryInterface(IID_IUnknown, b.OutVoid());
    return a && a.Get() == b.Get();
  }

 private:
  T* p_ = nullptr;
};

template <class T, class U>
bool operator==(const ComPtr<T>& a, const ComPtr<U>& b) noexcept {
  return a.Get() == b.Get();
}
template <class T>
bool operator==(const ComPtr<T>& a, std::nullptr_t) noexcept {
  return a.Get() == nullptr;
}

// A BSTR owned by one wrapper. Null and empty both have Length() 0.
class ComBstr {
 public:
  ComBstr() noexcept = default;
  ComBstr(std::nullptr_t) noexcept {}
  explicit ComBstr(const OLECHAR* text) : b_(SysAllocString(text)) {}
  explicit ComBstr(std::u16string_view text) : b_(AllocBstr(text)) {}
  ComBstr(const ComBstr& other) : b_(other.Copy()) {}
  ComBstr(ComBstr&& other) noexcept : b_(std::exchange(other.b_, nullptr)) {}
  ~ComBstr() { SysFreeString(b_); }
  ComBstr& operator=(const ComBstr& other) {
    if (this != &other) Attach(other.Copy());
    return *this;
  }
  ComBstr& operator=(ComBstr&& other) noexcept {
    if (this != &other) Attach(std::exchange(other.b_, nullptr));
    return *this;
  }
  ComBstr& operator=(const OLECHAR* text) {
    Attach(SysAllocString(text));
    return *this;
  }

  static ComBstr FromUtf8(std::string_view utf8) { return Adopt(AllocBstrUtf8(utf8)); }
  static ComBstr Adopt(BSTR b) noexcept {
    ComBstr r;
    r.b_ = b;
    return r;
  }
  void Attach(BSTR b) noexcept {
    if (b != b_) SysFreeString(b_);
    b_ = b;
  }
  [[nodiscard]] BSTR Detach() noexcept { return std::exchange(b_, nullptr); }
  void Reset() noexcept { Attach(nullptr); }
  // A new copy for the caller (null when this is null or memory runs out).
  [[nodiscard]] BSTR Copy() const { return b_ ? SysAllocStringByteLen(reinterpret_cast<LPCSTR>(b_), SysStringByteLen(b_)) : nullptr; }
  HRESULT CopyTo(BSTR* out) const {
    if (!out) return E_POINTER;
    *out = Copy();
    return (*out || !b_) ? S_OK : E_OUTOFMEMORY;
  }
  BSTR* Out() noexcept {
    Reset();
    return &b_;
  }

  BSTR Get() const noexcept { return b_; }
  operator BSTR() const noexcept { return b_; }
  UINT Length() const noexcept { return SysStringLen(b_); }
  bool IsEmpty() const noexcept { return Length() == 0; }
  std::u16string_view View() const noexcept { return BstrView(b_); }
  std::string ToUtf8() const { return BstrToUtf8(b_); }
  HRESULT Append(std::u16string_view more);

  friend bool operator==(const ComBstr& a, const ComBstr& b) noexcept { return a.View() == b.View(); }
  friend bool operator==(const ComBstr& a, std::u16string_view b) noexcept { return a.View() == b; }
  friend bool operator==(const ComBstr& a, const OLECHAR* b) noexcept {
    return a.View() == std::u16string_view(b ? b : u"");
  }

 private:
  BSTR b_ = nullptr;
};

// A VARIANT that clears itself. It is a VARIANT, so its address can be passed wherever a VARIANT* is expected,
// and an array of ComVariant can serve as DISPPARAMS arguments.
class ComVariant : public VARIANT {
 public:
  ComVariant() noexcept { VariantInit(this); }
  ComVariant(LONG v) noexcept : ComVariant() {
    vt = VT_I4;
    lVal = v;
  }
  ComVariant(double v) noexcept : ComVariant() {
    vt = VT_R8;
    dblVal = v;
  }
  ComVariant(bool v) noexcept : ComVariant() {
    vt = VT_BOOL;
    boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
  }
  // A copy of the text as VT_BSTR (VT_ERROR with E_OUTOFMEMORY when it cannot be allocated).
  ComVariant(const OLECHAR* text) : ComVariant(std::u16string_view(text ? text : u"")) {}
  explicit ComVariant(std::u16string_view text);
  ComVariant(IDispatch* p) noexcept : ComVariant() {
    vt = VT_DISPATCH;
    pdispVal = p;
    if (p) p->AddRef();
  }
  ComVariant(IUnknown* p) noexcept : ComVariant() {
    vt = VT_UNKNOWN;
    punkVal = p;
    if (p) p->AddRef();
  }
  ComVariant(const VARIANT& other) : ComVariant() { VariantCopy(this, &other); }
  ComVariant(const ComVariant& other) : ComVariant() { VariantCopy(this, &other); }
  ComVariant(ComVariant&& other) noexcept : VARIANT(other) { VariantInit(&other); }
  ~ComVariant() { VariantClear(this); }

  ComVariant& operator=(const ComVariant& other) {
    if (this != &other) VariantCopy(this, &other);
    return *this;
  }
  ComVariant& operator=(const VARIANT& other) {
    if (this != &other) VariantCopy(this, &other);
    return *this;
  }
  ComVariant& operator=(ComVariant&& other) noexcept {
    if (this != &other) {
      VariantClear(this);
      static_cast<VARIANT&>(*this) = other;
      VariantInit(&other);
    }
    return *this;
  }

  // A VT_ERROR value (as used for missing optional arguments and failed event arguments).
  static ComVariant Error(SCODE code) noexcept {
    ComVariant v;
    v.vt = VT_ERROR;
    v.scode = code;
    return v;
  }
  // Takes over a VARIANT's contents (the source becomes VT_EMPTY).
  void Attach(VARIANT* src) noexcept {
    VariantClear(this);
    static_cast<VARIANT&>(*this) = *src;
    VariantInit(src);
  }
  // Moves the contents out to dest (whose old contents are cleared); this becomes VT_EMPTY.
  HRESULT Detach(VARIANT* dest) noexcept {
    if (!dest) return E_POINTER;
    VariantClear(dest);
    *dest = *this;
    VariantInit(this);
    return S_OK;
  }
  HRESULT CopyTo(VARIANT* dest) const {
    if (!dest) return E_POINTER;
    VariantInit(dest);
    return VariantCopy(dest, this);
  }
  HRESULT Clear() noexcept { return VariantClear(this); }
  HRESULT ChangeType(VARTYPE type, USHORT flags = 0) { return VariantChangeType(this, this, flags, type); }
  // Releases the contents and returns the VARIANT for a function that writes one.
  VARIANT* Out() noexcept {
    VariantClear(this);
    return this;
  }
};

}  // namespace zelora::com

ZELORA_API_END
