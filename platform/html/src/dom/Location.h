// The location of a document: its address in parts. It lives inside its document and counts on the
// document's references.
#pragma once

#include "OpaqueDispatch.h"
#include "html/document.h"

namespace zelora::html {

class Document;

class Location final : public IHTMLLocation {
 public:
  explicit Location(Document* document) : document_(document) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  ZELORA_HTML_OPAQUE_DISPATCH

  HRESULT STDMETHODCALLTYPE put_href(BSTR v) override;
  HRESULT STDMETHODCALLTYPE get_href(BSTR* p) override;
  HRESULT STDMETHODCALLTYPE get_protocol(BSTR* p) override;
  HRESULT STDMETHODCALLTYPE get_host(BSTR* p) override;
  HRESULT STDMETHODCALLTYPE get_hostname(BSTR* p) override;
  HRESULT STDMETHODCALLTYPE get_port(BSTR* p) override;
  HRESULT STDMETHODCALLTYPE get_pathname(BSTR* p) override;
  HRESULT STDMETHODCALLTYPE get_search(BSTR* p) override;
  HRESULT STDMETHODCALLTYPE get_hash(BSTR* p) override;

  Document* document() const { return document_; }

 private:
  Document* document_;
};

}  // namespace zelora::html
