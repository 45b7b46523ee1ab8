// The accessible objects of a shown document: its pane (role pane, named by the document's title, valued by
// its address, in the page window) and the pane's one child, the document (role document). A top-level
// document's pane has the page window's object as its parent; a frame's pane has the document object of the
// page that holds the frame. Both stand for one document while its frame shows it and fail (E_FAIL) after.
//
// The page's document and elements answer IServiceProvider (see MakePageServices): the service IAccessible
// gives a form control's own object (PageControlObject.h), and for the document and the other elements the
// document object of their page. The pane answers IServiceProvider too: the service IHTMLElement
// gives the page's BODY.
#pragma once

#include <memory>

#include "com/com.h"
#include "html/browser.h"
#include "msaa/objectbase.h"

namespace zelora::html {

struct Frame;

class PagePane final : public msaa::AccessibleBase {
 public:
  // A pane for the document the frame shows now, in the page window.
  static com::ComPtr<PagePane> Create(HWND window, const std::shared_ptr<Frame>& frame, LONG id);

  // The object id by which the page window gives this pane (WM_GETOBJECT).
  LONG Id() const { return id_; }
  // Whether the pane's document is still the one its frame shows.
  bool Shown() const;
  // The document object, the pane's only child (null when the pane no longer stands for a shown document).
  HRESULT DocumentObject(IAccessible** out);

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override;
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override;

 protected:
  LONG Role() override { return ROLE_SYSTEM_PANE; }
  HRESULT QueryExtraInterface(REFIID iid, void** ppv) override;

 private:
  PagePane(HWND window, const std::shared_ptr<Frame>& frame, LONG id);

  std::weak_ptr<Frame> frame_;
  IHTMLDocument2* document_;  // identity only: valid while Shown()
  LONG id_;
};

// The IServiceProvider of a page object (its document or an element), for the frame that shows the page.
HRESULT MakePageServices(IUnknown* owner, std::weak_ptr<Frame> frame, IHTMLDocument2* document, void** ppv);

}  // namespace zelora::html
