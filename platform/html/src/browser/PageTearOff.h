// The interfaces the browser control adds to the page's objects, as tear-offs: IConnectionPointContainer for
// the document (HTMLDocumentEvents), an element (HTMLElementEvents) and a window (HTMLWindowEvents), and
// IOleContainer for the document, whose EnumObjects lists the browser objects of its frames (IWebBrowser2)
// in document order, IOleWindow for the document (the page window) and IOleCommandTarget for the document
// (CGID_MSHTML's HTMLID_VIEWSOURCE). QueryInterface of a tear-off for anything else goes back to the object it belongs to,
// so COM identity holds. EnumConnectionPoints is not served (E_NOTIMPL).
#pragma once

#include <atomic>

#include "com/com.h"
#include "com/connection.h"

namespace zelora::html {

class PageSite;

class PageTearOff final : public IConnectionPointContainer,
                          public IOleContainer,
                          public IOleWindow,
                          public IOleCommandTarget {
 public:
  enum class Kind { kDocument, kElement, kWindow };
  // owner: the IUnknown of the document, element or window (referenced while the tear-off lives).
  static HRESULT Create(PageSite* site, IUnknown* owner, Kind kind, REFIID iid, void** ppv);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IConnectionPointContainer
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** out) override;
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;
  // IOleContainer
  HRESULT STDMETHODCALLTYPE ParseDisplayName(IBindCtx*, LPOLESTR, ULONG*, IMoniker**) override;
  HRESULT STDMETHODCALLTYPE EnumObjects(DWORD flags, IEnumUnknown** out) override;
  HRESULT STDMETHODCALLTYPE LockContainer(BOOL) override;
  // IOleWindow
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override;
  // IOleCommandTarget
  HRESULT STDMETHODCALLTYPE QueryStatus(const GUID* group, ULONG count, OLECMD commands[], OLECMDTEXT* text) override;
  HRESULT STDMETHODCALLTYPE Exec(const GUID* group, DWORD id, DWORD option, VARIANT* in, VARIANT* out) override;

 private:
  PageTearOff(PageSite* site, IUnknown* owner, Kind kind) : site_(site), owner_(owner), kind_(kind) {}
  ~PageTearOff() = default;

  PageSite* site_;
  com::ComPtr<IUnknown> owner_;
  Kind kind_;
  std::atomic<ULONG> refs_{0};
};

}  // namespace zelora::html
