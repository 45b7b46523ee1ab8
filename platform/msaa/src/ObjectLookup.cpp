// Objects from windows, points and events; children; the window of an object.
#include "msaa/objectbase.h"
#include "ClientObject.h"
#include "Remote.h"
#include "com/ptr.h"
#include "win/display.h"
#include "win/process.h"

namespace zelora::msaa {
namespace {

constexpr int kMaxDepth = 64;  // bound of walks up or down a tree

bool OwnedByOtherProcess(HWND hwnd) {
  DWORD pid = 0;
  return GetWindowThreadProcessId(hwnd, &pid) && pid && pid != GetCurrentProcessId();
}

}  // namespace
}  // namespace zelora::msaa

using namespace zelora::msaa;
using zelora::com::ComPtr;
using zelora::com::ComVariant;

HRESULT CreateStdAccessibleObject(HWND hwnd, LONG idObject, REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  *ppvObject = nullptr;
  ComPtr<IAccessible> acc;
  HRESULT hr = MakeStandardObject(hwnd, idObject, acc.Out());
  if (FAILED(hr)) return hr;
  return acc->QueryInterface(riid, ppvObject);
}

HRESULT AccessibleObjectFromWindow(HWND hwnd, DWORD dwObjectID, REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  *ppvObject = nullptr;
  if (!IsWindow(hwnd)) return E_INVALIDARG;
  const LONG idObject = static_cast<LONG>(dwObjectID);
  if (OwnedByOtherProcess(hwnd)) return RemoteObjectFromWindow(hwnd, idObject, riid, ppvObject);
  DWORD_PTR answer = 0;
  if (SendMessageTimeoutW(hwnd, WM_GETOBJECT, 0, static_cast<LPARAM>(idObject), SMTO_ABORTIFHUNG,
                          kRemoteCallLimitMs, &answer) &&
      static_cast<LRESULT>(answer) > 0) {
    HRESULT hr = ObjectFromLresult(static_cast<LRESULT>(answer), riid, 0, ppvObject);
    if (SUCCEEDED(hr)) return hr;
  }
  return CreateStdAccessibleObject(hwnd, idObject, riid, ppvObject);
}

HRESULT AccessibleObjectFromEvent(HWND hwnd, DWORD dwObjectID, DWORD dwChildID, IAccessible** ppacc,
                                  VARIANT* pvarChild) {
  if (!ppacc || !pvarChild) return E_POINTER;
  *ppacc = nullptr;
  VariantInit(pvarChild);
  ComPtr<IAccessible> acc;
  HRESULT hr = AccessibleObjectFromWindow(hwnd, dwObjectID, IID_IAccessible, reinterpret_cast<void**>(acc.Out()));
  if (FAILED(hr)) return hr;
  if (!acc) return E_FAIL;
  const LONG child = static_cast<LONG>(dwChildID);
  if (child != CHILDID_SELF) {
    ComPtr<IDispatch> kid;
    if (SUCCEEDED(acc->get_accChild(ComVariant(child), kid.Out())) && kid) {
      ComPtr<IAccessible> kidAcc;
      if (SUCCEEDED(kid->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(kidAcc.Out()))) && kidAcc) {
        pvarChild->vt = VT_I4;
        pvarChild->lVal = CHILDID_SELF;
        *ppacc = kidAcc.Detach();
        return S_OK;
      }
    }
  }
  pvarChild->vt = VT_I4;
  pvarChild->lVal = child;
  *ppacc = acc.Detach();
  return S_OK;
}

HRESULT AccessibleObjectFromPoint(POINT ptScreen, IAccessible** ppacc, VARIANT* pvarChild) {
  if (!ppacc || !pvarChild) return E_POINTER;
  *ppacc = nullptr;
  VariantInit(pvarChild);
  HWND hwnd = WindowFromPoint(ptScreen);
  if (!hwnd) return E_FAIL;
  ComPtr<IAccessible> acc;
  HRESULT hr = AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_WINDOW), IID_IAccessible,
                                          reinterpret_cast<void**>(acc.Out()));
  if (FAILED(hr) || !acc) return FAILED(hr) ? hr : E_FAIL;
  LONG child = CHILDID_SELF;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    ComVariant hit;
    if (FAILED(acc->accHitTest(ptScreen.x, ptScreen.y, &hit))) break;
    if (hit.vt == VT_I4) {
      child = hit.lVal;
      break;
    }
    if (hit.vt != VT_DISPATCH || !hit.pdispVal) break;
    ComPtr<IAccessible> inner;
    if (FAILED(hit.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(inner.Out()))) || !inner ||
        inner.Get() == acc.Get()) {
      break;
    }
    acc = inner;
  }
  pvarChild->vt = VT_I4;
  pvarChild->lVal = child;
  *ppacc = acc.Detach();
  return S_OK;
}

HRESULT AccessibleChildren(IAccessible* paccContainer, LONG iChildStart, LONG cChildren, VARIANT* rgvarChildren,
                           LONG* pcObtained) {
  if (!paccContainer || !rgvarChildren || !pcObtained) return E_INVALIDARG;
  *pcObtained = 0;
  if (iChildStart < 0 || cChildren < 0) return E_INVALIDARG;
  for (LONG i = 0; i < cChildren; ++i) VariantInit(&rgvarChildren[i]);
  HRESULT hr = RemoteChildren(paccContainer, iChildStart, cChildren, rgvarChildren, pcObtained);
  if (hr != E_NOINTERFACE) return hr;
  // A container that enumerates its children is asked that way (some give their children no other way).
  ComPtr<IEnumVARIANT> items;
  if (SUCCEEDED(paccContainer->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(items.Out()))) && items) {
    items->Reset();
    if (iChildStart > 0 && FAILED(items->Skip(static_cast<ULONG>(iChildStart)))) return S_FALSE;
    ULONG fetched = 0;
    hr = cChildren > 0 ? items->Next(static_cast<ULONG>(cChildren), rgvarChildren, &fetched) : S_OK;
    if (FAILED(hr)) return hr;
    *pcObtained = static_cast<LONG>(fetched);
    return *pcObtained == cChildren ? S_OK : S_FALSE;
  }
  long count = 0;
  hr = paccContainer->get_accChildCount(&count);
  if (FAILED(hr)) return hr;
  LONG got = 0;
  for (LONG i = iChildStart; i < count && got < cChildren; ++i) {
    ComPtr<IDispatch> kid;
    const HRESULT k = paccContainer->get_accChild(ComVariant(static_cast<LONG>(i + 1)), kid.Out());
    VARIANT& out = rgvarChildren[got];
    if (SUCCEEDED(k) && kid) {
      out.vt = VT_DISPATCH;
      out.pdispVal = kid.Detach();
    } else {
      out.vt = VT_I4;
      out.lVal = i + 1;
    }
    ++got;
  }
  *pcObtained = got;
  return got == cChildren ? S_OK : S_FALSE;
}

HRESULT WindowFromAccessibleObject(IAccessible* pacc, HWND* phwnd) {
  if (!phwnd) return E_POINTER;
  *phwnd = nullptr;
  if (!pacc) return E_INVALIDARG;
  ComPtr<IAccessible> at(pacc);
  for (int depth = 0; at && depth < kMaxDepth; ++depth) {
    ComPtr<IWindowSource> source;
    if (SUCCEEDED(at->QueryInterface(IID_IWindowSource, reinterpret_cast<void**>(source.Out()))) && source) {
      *phwnd = source->SourceWindow();
      if (*phwnd) return S_OK;
    }
    ComPtr<IDispatch> parent;
    if (FAILED(at->get_accParent(parent.Out())) || !parent) break;
    ComPtr<IAccessible> up;
    if (FAILED(parent->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(up.Out())))) break;
    at = up;
  }
  return E_FAIL;
}
