// What A (IHTMLAnchorElement) and AREA (IHTMLAreaElement) share: the link's address, its target frame and
// the fragment of its address.
#pragma once

#include "Element.h"
#include "Out.h"
#include "Url.h"

namespace zelora::html {

template <class I>
class HyperlinkElement : public TagElement<I> {
 public:
  using TagElement<I>::TagElement;

  HRESULT STDMETHODCALLTYPE put_href(BSTR v) override { return this->PutText(kAttrHref, v); }
  HRESULT STDMETHODCALLTYPE get_href(BSTR* p) override { return this->GetAddress(kAttrHref, p); }
  HRESULT STDMETHODCALLTYPE put_target(BSTR v) override { return this->PutText(kAttrTarget, v); }
  HRESULT STDMETHODCALLTYPE get_target(BSTR* p) override { return this->GetText(kAttrTarget, p); }
  HRESULT STDMETHODCALLTYPE get_hash(BSTR* p) override {
    auto href = this->Attr(kAttrHref);
    return OutBstr(href ? Url::Hash(this->document()->Resolve(*href)) : std::u16string(), p);
  }
};

}  // namespace zelora::html
