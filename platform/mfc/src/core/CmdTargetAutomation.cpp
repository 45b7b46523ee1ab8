// Automation of command targets: IDispatch over the dispatch map, the interface map, and connection advice.
#include "com/connection.h"
#include "mfc/Automation.h"

using namespace zelora::mfc;
using zelora::com::ComPtr;
using zelora::com::ComVariant;

struct CCmdTarget::XDispatch final : public IDispatch {
  explicit XDispatch(CCmdTarget* owner) : owner_(owner) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    return owner_->InternalQueryInterface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return owner_->InternalAddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return owner_->InternalRelease(); }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (!names || !ids) return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
      ids[i] = DISPID_UNKNOWN;
      if (i > 0) {
        hr = DISP_E_UNKNOWNNAME;  // no named arguments
        continue;
      }
      const CString name(reinterpret_cast<const char16_t*>(names[i]));
      for (const DispatchMap* m = owner_->GetDispatchMap(); m; m = m->base ? m->base() : nullptr) {
        for (const DispatchEntry* e = m->entries; e && e->thunk; ++e)
          if (name.CompareNoCase(e->name) == 0 && ids[0] == DISPID_UNKNOWN) ids[0] = e->id;
        if (m->base && m->base() == m) break;
      }
      if (ids[0] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                   UINT*) override {
    for (const DispatchMap* m = owner_->GetDispatchMap(); m; m = m->base ? m->base() : nullptr) {
      for (const DispatchEntry* e = m->entries; e && e->thunk; ++e)
        if (e->id == id) return e->thunk(owner_, params, result);
      if (m->base && m->base() == m) break;
    }
    return DISP_E_MEMBERNOTFOUND;
  }
  CCmdTarget* owner_;
};

CCmdTarget::CCmdTarget() = default;
CCmdTarget::~CCmdTarget() = default;

const DispatchMap* CCmdTarget::GetThisDispatchMap() {
  static const DispatchEntry entries[] = {{nullptr, 0, nullptr}};
  static const DispatchMap map = {nullptr, entries};
  return &map;
}

const InterfaceMap* CCmdTarget::GetThisInterfaceMap() {
  static const IID* const iids[] = {nullptr};
  static const InterfaceMap map = {nullptr, iids};
  return &map;
}

void CCmdTarget::EnableAutomation() {
  if (!m_xDispatch) m_xDispatch = std::make_unique<XDispatch>(this);
}

IDispatch* CCmdTarget::GetIDispatch(BOOL addRef) {
  if (!m_xDispatch) return nullptr;
  if (addRef) InternalAddRef();
  return m_xDispatch.get();
}

IUnknown* CCmdTarget::GetControllingUnknown() { return m_xDispatch.get(); }

ULONG CCmdTarget::InternalAddRef() { return ++m_dwRef; }

ULONG CCmdTarget::InternalRelease() {
  if (m_dwRef == 0) return 0;
  ULONG left = --m_dwRef;
  if (left == 0) OnFinalRelease();
  return left;
}

HRESULT CCmdTarget::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!m_xDispatch) return E_NOINTERFACE;
  bool known = iid == IID_IUnknown || iid == IID_IDispatch;
  for (const InterfaceMap* m = GetInterfaceMap(); m && !known; m = m->base ? m->base() : nullptr) {
    for (const IID* const* p = m->iids; *p && !known; ++p) known = **p == iid;
    if (m->base && m->base() == m) break;
  }
  if (!known) return E_NOINTERFACE;
  *out = static_cast<IDispatch*>(m_xDispatch.get());
  InternalAddRef();
  return S_OK;
}

namespace zelora::mfc {

namespace {
bool Change(const VARIANT& v, ComVariant& holder, VARTYPE type) {
  holder = ComVariant(v);
  if ((v.vt & VT_BYREF) != 0) return false;
  return SUCCEEDED(holder.ChangeType(type));
}
}  // namespace

// Converts to `vt` and takes the value `get` reads from the converted variant.
template <VARTYPE vt, class T, class Get>
bool Take(const VARIANT& v, ComVariant& h, T& out, Get get) {
  if (!Change(v, h, vt)) return false;
  out = static_cast<T>(get(h));
  return true;
}

bool FromVariant(const VARIANT& v, ComVariant& h, long& out) { return Take<VT_I4>(v, h, out, [](auto& x) { return x.lVal; }); }
bool FromVariant(const VARIANT& v, ComVariant& h, int& out) { return Take<VT_I4>(v, h, out, [](auto& x) { return x.lVal; }); }
bool FromVariant(const VARIANT& v, ComVariant& h, short& out) { return Take<VT_I2>(v, h, out, [](auto& x) { return x.iVal; }); }
bool FromVariant(const VARIANT& v, ComVariant& h, bool& out) {
  return Take<VT_BOOL>(v, h, out, [](auto& x) { return x.boolVal != VARIANT_FALSE; });
}
bool FromVariant(const VARIANT& v, ComVariant& h, double& out) { return Take<VT_R8>(v, h, out, [](auto& x) { return x.dblVal; }); }
bool FromVariant(const VARIANT& v, ComVariant& h, BSTR& out) { return Take<VT_BSTR>(v, h, out, [](auto& x) { return x.bstrVal; }); }
bool FromVariant(const VARIANT& v, ComVariant& h, CString& out) {
  return Take<VT_BSTR>(v, h, out, [](auto& x) { return CString(reinterpret_cast<const char16_t*>(x.bstrVal ? x.bstrVal : u"")); });
}
bool FromVariant(const VARIANT& v, ComVariant& h, IDispatch*& out) {
  return Take<VT_DISPATCH>(v, h, out, [](auto& x) { return x.pdispVal; });
}
bool FromVariant(const VARIANT& v, ComVariant& h, IUnknown*& out) {
  return Take<VT_UNKNOWN>(v, h, out, [](auto& x) { return x.punkVal; });
}

}  // namespace zelora::mfc

BOOL AfxConnectionAdvise(IUnknown* source, REFIID iid, IUnknown* sink, BOOL refCount, DWORD* cookie) {
  if (!source || !sink || !cookie || FAILED(zelora::com::Advise(source, iid, sink, cookie))) return FALSE;
  if (!refCount) sink->Release();  // the source's reference is not counted
  return TRUE;
}

BOOL AfxConnectionUnadvise(IUnknown* source, REFIID iid, IUnknown* sink, BOOL refCount, DWORD cookie) {
  if (!source || !sink) return FALSE;
  if (!refCount) sink->AddRef();  // the source releases the reference it took
  return SUCCEEDED(zelora::com::Unadvise(source, iid, cookie));
}
