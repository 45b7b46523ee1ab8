// Live collections of elements (IHTMLElementCollection, and IHTMLAreasCollection for a MAP's areas): a
// query over the document that is run again when the document's structure has changed since the last run
// (or, for queries that look at attributes, when anything changed).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Document.h"
#include "OpaqueDispatch.h"

namespace zelora::html {

class ElementCollection final : public com::Implements<IHTMLElementCollection, IHTMLAreasCollection> {
 public:
  enum class Kind {
    kDocument,      // every element of the document, the root included
    kDescendants,   // the elements inside root
    kChildren,      // root's child elements
    kRows,          // a TABLE's own rows
    kBodies,        // a TABLE's TBODY sections
    kCells,         // a TR's cells
    kOptions,       // a SELECT's options
    kFormControls,  // a FORM's controls
    kAreas,         // a MAP's areas
  };
  struct Query {
    Kind kind = Kind::kDocument;
    NodeId root = kNoNode;
    int tag = -1;                        // only elements with this tag; -2: none (an unknown name)
    std::optional<std::u16string> name;  // only elements whose id or name is this
  };

  ElementCollection(Document* document, const Query& query);

  template <class I>
  static HRESULT Create(Document* document, const Query& query, I** out) {
    return com::CreateInstanceOf<ElementCollection>(nullptr, com::IidOf<I>(), reinterpret_cast<void**>(out), document,
                                                    query);
  }
  // The collection of `kind` over `root`, without a tag or name filter.
  template <class I>
  static HRESULT Create(Document* document, Kind kind, NodeId root, I** out) {
    return Create(document, Over(kind, root), out);
  }
  // The elements of a query, in document order.
  static void Collect(Document* document, const Query& query, std::vector<NodeId>* out);
  static void Collect(Document* document, Kind kind, NodeId root, std::vector<NodeId>* out) {
    Collect(document, Over(kind, root), out);
  }

  ZELORA_HTML_NO_TYPE_INFO
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override;

  HRESULT STDMETHODCALLTYPE get_length(LONG* p) override;
  HRESULT STDMETHODCALLTYPE get__newEnum(IUnknown** p) override;
  HRESULT STDMETHODCALLTYPE item(VARIANT name, VARIANT index, IDispatch** pdisp) override;
  HRESULT STDMETHODCALLTYPE tags(VARIANT tagName, IDispatch** pdisp) override;

 private:
  static Query Over(Kind kind, NodeId root) {
    Query q;
    q.kind = kind;
    q.root = root;
    return q;
  }
  const std::vector<NodeId>& Items();

  com::ComPtr<IHTMLDocument2> keep_;
  Document* doc_;
  Query query_;
  uint64_t version_ = 0;
  std::vector<NodeId> items_;
};

// The tag filter for a tag name as getElementsByTagName takes it: -1 for "*", -2 for a name no element of the
// document has.
int TagFilterFor(Tree& tree, std::u16string_view name);

}  // namespace zelora::html
