// IMG: IHTMLImgElement.
#include "Element.h"
#include "ElementClasses.h"

namespace zelora::html {

namespace {

class ImgElement final : public TagElement<IHTMLImgElement> {
 public:
  using TagElement::TagElement;

  HRESULT STDMETHODCALLTYPE put_isMap(VARIANT_BOOL v) override { return PutFlag(kAttrIsmap, v); }
  HRESULT STDMETHODCALLTYPE get_isMap(VARIANT_BOOL* p) override { return GetFlag(kAttrIsmap, p); }
  HRESULT STDMETHODCALLTYPE put_useMap(BSTR v) override { return PutText(kAttrUsemap, v); }
  HRESULT STDMETHODCALLTYPE get_useMap(BSTR* p) override { return GetText(kAttrUsemap, p); }
  HRESULT STDMETHODCALLTYPE put_alt(BSTR v) override { return PutText(kAttrAlt, v); }
  HRESULT STDMETHODCALLTYPE get_alt(BSTR* p) override { return GetNullableText(kAttrAlt, p); }
  HRESULT STDMETHODCALLTYPE put_src(BSTR v) override { return PutText(kAttrSrc, v); }
  HRESULT STDMETHODCALLTYPE get_src(BSTR* p) override { return GetAddress(kAttrSrc, p); }
  HRESULT STDMETHODCALLTYPE put_name(BSTR v) override { return PutText(kAttrName, v); }
  HRESULT STDMETHODCALLTYPE get_name(BSTR* p) override { return GetText(kAttrName, p); }
};

}  // namespace

NodeObject* MakeImgElement(Document* document, NodeId id) { return new (document) ImgElement(id); }

}  // namespace zelora::html
