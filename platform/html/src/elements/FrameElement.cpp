// FRAME and IFRAME: IHTMLFrameBase and IHTMLFrameBase2; the attached frame's browser object answers the
// interfaces the element does not have.
#include "Element.h"
#include "ElementClasses.h"

namespace zelora::html {

namespace {

class FrameElement final : public TagElement<IHTMLFrameBase, IHTMLFrameBase2> {
 public:
  using TagElement::TagElement;

  HRESULT STDMETHODCALLTYPE put_src(BSTR v) override { return PutText(kAttrSrc, v); }
  HRESULT STDMETHODCALLTYPE get_src(BSTR* p) override { return GetText(kAttrSrc, p); }
  HRESULT STDMETHODCALLTYPE put_name(BSTR v) override { return PutText(kAttrName, v); }
  HRESULT STDMETHODCALLTYPE get_name(BSTR* p) override { return GetText(kAttrName, p); }
  HRESULT STDMETHODCALLTYPE put_longDesc(BSTR v) override { return PutText(kAttrLongdesc, v); }
  HRESULT STDMETHODCALLTYPE get_longDesc(BSTR* p) override { return GetText(kAttrLongdesc, p); }

  HRESULT STDMETHODCALLTYPE get_contentWindow(IHTMLWindow2** p) override {
    if (!p) return E_POINTER;
    *p = nullptr;
    ElementState* s = tree().FindState(id_);
    if (!s || !s->ExtrasOrNone().frameDocument) return S_OK;
    return s->ExtrasOrNone().frameDocument->get_parentWindow(p);
  }

 protected:
  HRESULT QueryOther(REFIID iid, void** ppv) override {
    *ppv = nullptr;
    ElementState* s = tree().FindState(id_);
    if (!s || !s->ExtrasOrNone().frameBrowser) return E_NOINTERFACE;
    return s->ExtrasOrNone().frameBrowser->QueryInterface(iid, ppv);
  }
};

}  // namespace

NodeObject* MakeFrameElement(Document* document, NodeId id) { return new (document) FrameElement(id); }

}  // namespace zelora::html
