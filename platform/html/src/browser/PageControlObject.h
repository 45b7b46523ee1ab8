// The accessible object of a form control of a shown page (an INPUT other than a hidden one, a SELECT, a TEXTAREA
// or a BUTTON): its role by its kind, and the name a browser computes for it, in this order, the first that has
// text: the texts of the elements its "aria-labelledby" names (each one's "aria-label", else its text), its
// "aria-label", the texts of its LABEL elements (the LABELs whose "for" is its id and the LABEL without "for"
// that holds it, in document order), its "title". Texts are the element's text nodes, without those inside a
// control, a SCRIPT or a STYLE, white space collapsed and trimmed; several are joined by a blank. Its parent is
// the document object of its page, its window the page window. The object stands for the control while its page
// is shown and fails (E_FAIL) after.
#pragma once

#include <memory>
#include <string>

#include "Tree.h"
#include "com/com.h"
#include "html/browser.h"
#include "msaa/objectbase.h"

namespace zelora::html {

class Document;
struct Frame;

class PageControlObject final : public msaa::AccessibleBase {
 public:
  // The object of `element` when it is a form control of the document the frame shows; null otherwise.
  static com::ComPtr<PageControlObject> Create(const std::shared_ptr<Frame>& frame, IHTMLElement* element);

  // The accessible name of a control of the document (empty when it has none).
  static std::u16string NameOf(Document& document, NodeId control);
  // Whether the element is one of the form controls above.
  static bool IsControl(const Tree& tree, NodeId element);

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override;

 protected:
  LONG Role() override;

 private:
  PageControlObject(HWND window, const std::shared_ptr<Frame>& frame, IHTMLElement* element);
  // The control's document and node while its page is shown; null otherwise.
  Document* Shown(NodeId* node) const;

  std::weak_ptr<Frame> frame_;
  IHTMLDocument2* document_;  // identity only: valid while Shown()
  com::ComPtr<IHTMLElement> element_;
};

}  // namespace zelora::html
