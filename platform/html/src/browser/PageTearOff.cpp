#include "PageTearOff.h"

#include "FrameList.h"
#include "PageSite.h"
#include "html/browser.h"
#include "html/events.h"

namespace zelora::html {

HRESULT PageTearOff::Create(PageSite* site, IUnknown* owner, Kind kind, REFIID iid, void** ppv) {
  *ppv = nullptr;
  auto* t = new (std::nothrow) PageTearOff(site, owner, kind);
  if (!t) return E_OUTOFMEMORY;
  t->AddRef();
  HRESULT hr = t->QueryInterface(iid, ppv);
  t->Release();
  return hr;
}

HRESULT PageTearOff::QueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (iid == IID_IConnectionPointContainer) {
    *ppv = static_cast<IConnectionPointContainer*>(this);
  } else if ((iid == IID_IOleContainer || iid == IID_IParseDisplayName) && kind_ == Kind::kDocument) {
    *ppv = static_cast<IOleContainer*>(this);
  } else if (iid == IID_IOleWindow && kind_ == Kind::kDocument) {
    *ppv = static_cast<IOleWindow*>(this);
  } else if (iid == IID_IOleCommandTarget && kind_ == Kind::kDocument) {
    *ppv = static_cast<IOleCommandTarget*>(this);
  } else {
    return owner_->QueryInterface(iid, ppv);  // IUnknown too: the owner's identity
  }
  AddRef();
  return S_OK;
}

ULONG PageTearOff::AddRef() { return refs_.fetch_add(1) + 1; }

ULONG PageTearOff::Release() {
  ULONG n = refs_.fetch_sub(1) - 1;
  if (n == 0) delete this;
  return n;
}

HRESULT PageTearOff::EnumConnectionPoints(IEnumConnectionPoints** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT PageTearOff::FindConnectionPoint(REFIID iid, IConnectionPoint** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  com::ConnectionPoint* point = nullptr;
  switch (kind_) {
    case Kind::kDocument:
      if (iid == DIID_HTMLDocumentEvents) point = site_->DocumentPoint();
      break;
    case Kind::kWindow:
      if (iid == DIID_HTMLWindowEvents) point = site_->WindowPoint();
      break;
    case Kind::kElement:
      if (iid == DIID_HTMLElementEvents) point = site_->ElementPoint(owner_.Get());
      break;
  }
  if (!point) return CONNECT_E_NOCONNECTION;
  point->AddRef();
  *out = point;
  return S_OK;
}

HRESULT PageTearOff::ParseDisplayName(IBindCtx*, LPOLESTR, ULONG* eaten, IMoniker** out) {
  if (eaten) *eaten = 0;
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT PageTearOff::EnumObjects(DWORD, IEnumUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::vector<com::ComPtr<IUnknown>> frames;
  for (const auto& element : FrameList::Of(site_->Document())) {
    com::ComPtr<IWebBrowser2> browser;
    if (SUCCEEDED(element->QueryInterface(IID_IWebBrowser2, browser.OutVoid())) && browser)
      frames.emplace_back(static_cast<IUnknown*>(browser.Get()));
  }
  return com::CreateUnknownEnumerator(std::move(frames), out);
}

HRESULT PageTearOff::LockContainer(BOOL) { return S_OK; }

HRESULT PageTearOff::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = site_->PageWindow();
  return *window ? S_OK : E_FAIL;
}

HRESULT PageTearOff::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

HRESULT PageTearOff::QueryStatus(const GUID* group, ULONG count, OLECMD commands[], OLECMDTEXT* text) {
  if (count > 0 && !commands) return E_POINTER;
  if (text) text->cwActual = 0;
  if (!group || *group != CGID_MSHTML) return OLECMDERR_E_UNKNOWNGROUP;
  for (ULONG i = 0; i < count; ++i)
    commands[i].cmdf = commands[i].cmdID == HTMLID_VIEWSOURCE ? OLECMDF_SUPPORTED | OLECMDF_ENABLED : 0;
  return S_OK;
}

HRESULT PageTearOff::Exec(const GUID* group, DWORD id, DWORD, VARIANT*, VARIANT* out) {
  if (out) out->vt = VT_EMPTY;
  if (!group || *group != CGID_MSHTML) return OLECMDERR_E_UNKNOWNGROUP;
  if (id != HTMLID_VIEWSOURCE) return OLECMDERR_E_NOTSUPPORTED;
  return site_->ViewSource();
}

}  // namespace zelora::html
