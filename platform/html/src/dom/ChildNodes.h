// childNodes: a live list of a node's children (text and comments included).
#pragma once

#include <vector>

#include "Document.h"
#include "OpaqueDispatch.h"

namespace zelora::html {

class ChildNodes final : public com::Implements<IHTMLDOMChildrenCollection> {
 public:
  ChildNodes(Document* document, NodeId parent);
  static HRESULT Create(Document* document, NodeId parent, REFIID iid, void** out);

  ZELORA_HTML_NO_TYPE_INFO
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override;

  HRESULT STDMETHODCALLTYPE get_length(LONG* p) override;
  HRESULT STDMETHODCALLTYPE get__newEnum(IUnknown** p) override;
  HRESULT STDMETHODCALLTYPE item(LONG index, IDispatch** ppItem) override;

 private:
  const std::vector<NodeId>& Items();

  com::ComPtr<IHTMLDocument2> keep_;
  Document* doc_;
  NodeId parent_;
  uint64_t version_ = 0;
  std::vector<NodeId> items_;
};

}  // namespace zelora::html
