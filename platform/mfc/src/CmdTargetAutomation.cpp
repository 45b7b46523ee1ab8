// Automation of command targets: IDispatch over the dispatch map, the interface map, and connection advice.
#include "com/connection.h"
#include "mfc/Automation.h"

using namespace zelora::mfc;
using zelora::com::ComPtr;
using zelora::com::ComVariant;

struct CCmdTarget::XDispatch : public IDispatch {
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

bool FromVariant(const VARIANT& v, ComVariant& h, long& out) {
  if (!Change(v, h, VT_I4)) return false;
  out = h.lVal;
  return true;
}
bool FromVariant(const VARIANT& v, ComVariant& h, int& out) {
  if (!Change(v, h, VT_I4)) return false;
  out = static_cast<int>(h.lVal);
  return true;
}
bool FromVariant(const VARIANT& v, ComVariant& h, short& out) {
  if (!Change(v, h, VT_I2)) return false;
  out = h.iVal;
  return true;
}
bool FromVariant(const VARIANT& v, ComVariant& h, bool& out) {
  if (!Change(v, h, VT_BOOL)) return false;
  out = h.boolVal != VARIANT_FALSE;
  return true;
}
bool FromVariant(const VARIANT& v, ComVariant& h, double& out) {
  if (!Change(v, h, VT_R8)) return false;
  out = h.dblVal;
  return true;
}
bool FromVariant(const VARIANT& v, ComVariant& h, BSTR& out) {
  if (!Change(v, h, VT_BSTR)) return false;
  out = h.bstrVal;
  return true;
}
bool FromVariant(const VARIANT& v, ComVariant& h, CString& out) {
  if (!Change(v, h, VT_BSTR)) return false;
  out = CString(reinterpret_cast<const char16_t*>(h.bstrVal ? h.bstrVal : u""));
  return true;
}
bool FromVariant(const VARIANT& v, ComVariant& h, IDispatch*& out) {
  if (!Change(v, h, VT_DISPATCH)) return false;
  out = h.pdispVal;
  return true;
}
bool FromVariant(const VARIANT& v, ComVariant& h, IUnknown*& out) {
  if (!Change(v, h, VT_UNKNOWN)) return false;
  out = h.punkVal;
  return true;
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
