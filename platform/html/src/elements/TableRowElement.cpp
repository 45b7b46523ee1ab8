// TR: IHTMLTableRow.
#include "Element.h"
#include "ElementClasses.h"
#include "ElementCollection.h"
#include "Out.h"

namespace zelora::html {

namespace {

class TableRowElement final : public TagElement<IHTMLTableRow> {
 public:
  using TagElement::TagElement;

  HRESULT STDMETHODCALLTYPE get_cells(IHTMLElementCollection** p) override {
    return ElementCollection::Create(document(), ElementCollection::Kind::kCells, id_, p);
  }
  HRESULT STDMETHODCALLTYPE get_rowIndex(LONG* p) override {
    Tree& t = tree();
    NodeId table = t[id_].parent;
    if (table != kNoNode && t.IsElement(table) && t.Tag(table) != kTagTABLE) table = t[table].parent;
    if (table == kNoNode || !t.IsElement(table) || t.Tag(table) != kTagTABLE) return OutLong(-1, p);
    std::vector<NodeId> rows;
    ElementCollection::Collect(document(), ElementCollection::Kind::kRows, table, &rows);
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i] == id_) return OutLong(static_cast<LONG>(i), p);
    return OutLong(-1, p);
  }
  HRESULT STDMETHODCALLTYPE get_sectionRowIndex(LONG* p) override {
    return OutLong(SiblingIndex([](const Tree& t, NodeId c) { return t.IsElement(c) && t.Tag(c) == kTagTR; }), p);
  }
};

}  // namespace

NodeObject* MakeTableRowElement(Document* document, NodeId id) {
  return new (document) TableRowElement(id);
}

}  // namespace zelora::html
