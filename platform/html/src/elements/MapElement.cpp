// MAP: IHTMLMapElement.
#include "Element.h"
#include "ElementClasses.h"
#include "ElementCollection.h"

namespace zelora::html {

namespace {

class MapElement final : public TagElement<IHTMLMapElement> {
 public:
  using TagElement::TagElement;

  HRESULT STDMETHODCALLTYPE get_areas(IHTMLAreasCollection** p) override {
    return ElementCollection::Create(document(), ElementCollection::Kind::kAreas, id_, p);
  }
  HRESULT STDMETHODCALLTYPE put_name(BSTR v) override { return PutText(kAttrName, v); }
  HRESULT STDMETHODCALLTYPE get_name(BSTR* p) override { return GetText(kAttrName, p); }
};

}  // namespace

NodeObject* MakeMapElement(Document* document, NodeId id) { return new (document) MapElement(id); }

}  // namespace zelora::html
