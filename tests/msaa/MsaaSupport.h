// Helpers of the accessibility tests: reading an object's properties, and a small object tree that a window
// hands out through WM_GETOBJECT.
#pragma once

#include <dlfcn.h>

#include <fstream>
#include <string>
#include <vector>

#include "com/ptr.h"
#include "msaa/objectbase.h"
#include "win/station.h"

namespace msaatest {

using zelora::com::ComPtr;
using zelora::com::ComVariant;

inline std::u16string Name(IAccessible* acc, LONG child = CHILDID_SELF) {
  BSTR s = nullptr;
  if (acc->get_accName(ComVariant(child), &s) != S_OK || !s) return u"";
  std::u16string out(zelora::com::BstrView(s));
  SysFreeString(s);
  return out;
}

inline HRESULT Value(IAccessible* acc, LONG child, std::u16string* out) {
  BSTR s = nullptr;
  HRESULT hr = acc->get_accValue(ComVariant(child), &s);
  out->assign(s ? zelora::com::BstrView(s) : std::u16string_view());
  SysFreeString(s);
  return hr;
}

inline LONG Role(IAccessible* acc, LONG child = CHILDID_SELF) {
  ComVariant v;
  return SUCCEEDED(acc->get_accRole(ComVariant(child), &v)) && v.vt == VT_I4 ? v.lVal : -1;
}

inline LONG State(IAccessible* acc, LONG child = CHILDID_SELF) {
  ComVariant v;
  return SUCCEEDED(acc->get_accState(ComVariant(child), &v)) && v.vt == VT_I4 ? v.lVal : -1;
}

inline long ChildCount(IAccessible* acc) {
  long n = -1;
  acc->get_accChildCount(&n);
  return n;
}

// All children through AccessibleChildren.
inline std::vector<ComVariant> Children(IAccessible* acc, HRESULT* result = nullptr) {
  std::vector<ComVariant> kids(static_cast<size_t>(std::max<long>(ChildCount(acc), 0)));
  LONG got = 0;
  HRESULT hr = AccessibleChildren(acc, 0, static_cast<LONG>(kids.size()), kids.data(), &got);
  if (result) *result = hr;
  kids.resize(static_cast<size_t>(got));
  return kids;
}

inline ComPtr<IAccessible> AsAccessible(const VARIANT& v) {
  ComPtr<IAccessible> acc;
  if (v.vt == VT_DISPATCH && v.pdispVal) {
    v.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(acc.Out()));
  }
  return acc;
}

inline ComPtr<IAccessible> FromWindow(HWND hwnd, LONG idObject) {
  ComPtr<IAccessible> acc;
  AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(idObject), IID_IAccessible,
                             reinterpret_cast<void**>(acc.Out()));
  return acc;
}

#ifdef ZELORA_TEST_HOOK_MODULE
// Sets the in-context hooks of the test hook module in this process (they run in every process that starts
// afterwards).
inline bool SetInContextHooks() {
  static const bool set = [] {
    void* module = dlopen(ZELORA_TEST_HOOK_MODULE, RTLD_NOW);
    auto setter = module ? reinterpret_cast<int (*)()>(dlsym(module, "MsaaSetInContextHooks")) : nullptr;
    return setter && setter();
  }();
  return set;
}

inline std::vector<std::string> StationLines(const std::string& kind, pid_t pid) {
  std::ifstream in(zelora::station::StationDir() + "/" + kind + "-" + std::to_string(pid) + ".txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
#endif

// A document with a name, three simple elements (the second a password field holding a secret) and one
// nested object, as a window's own object.
class FixtureDocument : public zelora::msaa::AccessibleBase {
 public:
  explicit FixtureDocument(HWND hwnd) : AccessibleBase(hwnd) {}
  std::u16string name = u"Fixture document";

  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    *count = 4;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    *out = nullptr;
    LONG id;
    if (!zelora::msaa::ReadChild(child, &id) || id < 1 || id > 4) return E_INVALIDARG;
    if (id < 4) return S_FALSE;
    if (!nested_) nested_ = static_cast<IAccessible*>(zelora::com::Make<Nested>(hwnd_).Get());
    *out = nested_.Get();
    (*out)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
    LONG id;
    zelora::msaa::ReadChild(child, &id);
    static const char16_t* names[] = {nullptr, u"First", u"Password", u"Third"};
    if (id == CHILDID_SELF) return zelora::msaa::ReturnText(name, out);
    if (id >= 1 && id <= 3) return zelora::msaa::ReturnText(names[id], out);
    *out = nullptr;
    return E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override {
    LONG id;
    zelora::msaa::ReadChild(child, &id);
    if (id == 2) return zelora::msaa::ReturnText(u"Fixture-Secret-7", out);
    if (id == 1) return zelora::msaa::ReturnText(u"one", out);
    *out = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
    LONG id;
    zelora::msaa::ReadChild(child, &id);
    VariantInit(out);
    if (id == 3) {  // a role given as a string
      out->vt = VT_BSTR;
      out->bstrVal = SysAllocString(u"Page");
      return S_OK;
    }
    out->vt = VT_I4;
    out->lVal = id == CHILDID_SELF ? ROLE_SYSTEM_DOCUMENT : id == 2 ? ROLE_SYSTEM_TEXT : ROLE_SYSTEM_LISTITEM;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
    LONG id;
    zelora::msaa::ReadChild(child, &id);
    VariantInit(out);
    out->vt = VT_I4;
    out->lVal = id == 2 ? STATE_SYSTEM_PROTECTED | STATE_SYSTEM_FOCUSABLE : id == 1 ? STATE_SYSTEM_SELECTED : 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
    VariantInit(out);
    out->vt = VT_I4;
    out->lVal = 1;
    return S_OK;
  }

 protected:
  LONG Role() override { return ROLE_SYSTEM_DOCUMENT; }

 private:
  class Nested : public zelora::msaa::AccessibleBase {
   public:
    explicit Nested(HWND hwnd) : AccessibleBase(hwnd) {}

   protected:
    std::u16string Name() override { return u"Nested"; }
    bool HasName() override { return true; }
    LONG Role() override { return ROLE_SYSTEM_GROUPING; }
  };
  ComPtr<IAccessible> nested_;
};

}  // namespace msaatest
