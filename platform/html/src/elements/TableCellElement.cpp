// TD and TH: IHTMLTableCell.
#include "Element.h"
#include "ElementClasses.h"
#include "Out.h"

namespace zelora::html {

namespace {

class TableCellElement final : public TagElement<IHTMLTableCell> {
 public:
  using TagElement::TagElement;

  HRESULT STDMETHODCALLTYPE put_rowSpan(LONG v) override { return PutLong(kAttrRowspan, v); }
  HRESULT STDMETHODCALLTYPE get_rowSpan(LONG* p) override { return OutLong(TableCellSpan(tree(), id_, /*rows=*/true), p); }
  HRESULT STDMETHODCALLTYPE put_colSpan(LONG v) override { return PutLong(kAttrColspan, v); }
  HRESULT STDMETHODCALLTYPE get_colSpan(LONG* p) override { return OutLong(TableCellSpan(tree(), id_, /*rows=*/false), p); }
  HRESULT STDMETHODCALLTYPE get_cellIndex(LONG* p) override { return OutLong(SiblingIndex(IsCell), p); }
  HRESULT STDMETHODCALLTYPE put_headers(BSTR v) override { return PutText(kAttrHeaders, v); }
  HRESULT STDMETHODCALLTYPE get_headers(BSTR* p) override { return GetText(kAttrHeaders, p); }
  HRESULT STDMETHODCALLTYPE put_abbr(BSTR v) override { return PutText(kAttrAbbr, v); }
  HRESULT STDMETHODCALLTYPE get_abbr(BSTR* p) override { return GetText(kAttrAbbr, p); }
  HRESULT STDMETHODCALLTYPE put_scope(BSTR v) override { return PutText(kAttrScope, v); }
  HRESULT STDMETHODCALLTYPE get_scope(BSTR* p) override { return GetText(kAttrScope, p); }

 private:
  static bool IsCell(const Tree& t, NodeId c) { return t.IsElement(c) && (t.Tag(c) == kTagTD || t.Tag(c) == kTagTH); }
};

}  // namespace

LONG TableCellSpan(const Tree& tree, NodeId cell, bool rows) {
  const LONG most = rows ? 65534 : 1000;
  const LONG v = LongAttrOf(tree, cell, rows ? kAttrRowspan : kAttrColspan, 1);
  return v < 1 ? 1 : (v > most ? most : v);
}

NodeObject* MakeTableCellElement(Document* document, NodeId id) {
  return new (document) TableCellElement(id);
}

}  // namespace zelora::html
