// TABLE: IHTMLTable.
#include "Element.h"
#include "ElementClasses.h"
#include "ElementCollection.h"

namespace zelora::html {

namespace {

class TableElement final : public TagElement<IHTMLTable> {
 public:
  using TagElement::TagElement;

  HRESULT STDMETHODCALLTYPE get_rows(IHTMLElementCollection** p) override {
    return Collection(ElementCollection::Kind::kRows, p);
  }
  HRESULT STDMETHODCALLTYPE get_tBodies(IHTMLElementCollection** p) override {
    return Collection(ElementCollection::Kind::kBodies, p);
  }
  HRESULT STDMETHODCALLTYPE get_caption(IHTMLTableCaption** p) override {
    return document()->Out(tree().FirstChildElement(id_, kTagCAPTION), p);
  }
  HRESULT STDMETHODCALLTYPE put_summary(BSTR v) override { return PutText(kAttrSummary, v); }
  HRESULT STDMETHODCALLTYPE get_summary(BSTR* p) override { return GetText(kAttrSummary, p); }

 private:
  HRESULT Collection(ElementCollection::Kind kind, IHTMLElementCollection** p) {
    return ElementCollection::Create(document(), kind, id_, p);
  }
};

}  // namespace

NodeObject* MakeTableElement(Document* document, NodeId id) { return new (document) TableElement(id); }

}  // namespace zelora::html
