// The window of a document: its name, the windows around it (parent, top, frames) and the calls that go to
// the page host. It lives inside its document and counts on the document's references.
#pragma once

#include <string>

#include "OpaqueDispatch.h"
#include "html/document.h"

namespace zelora::html {

class Document;

ZELORA_DEFINE_GUID(IID_ZeloraWindowImpl, "361AE12C-AA54-448A-BD99-BBE463B40B91");

class Window final : public IHTMLWindow2 {
 public:
  explicit Window(Document* document) : document_(document) {}

  static Window* From(IUnknown* p);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  ZELORA_HTML_OPAQUE_DISPATCH

  // IHTMLFramesCollection2
  HRESULT STDMETHODCALLTYPE item(VARIANT* pvarIndex, VARIANT* pvarResult) override;
  HRESULT STDMETHODCALLTYPE get_length(LONG* p) override;
  // IHTMLWindow2
  HRESULT STDMETHODCALLTYPE get_frames(IHTMLFramesCollection2** p) override;
  HRESULT STDMETHODCALLTYPE put_name(BSTR v) override;
  HRESULT STDMETHODCALLTYPE get_name(BSTR* p) override;
  HRESULT STDMETHODCALLTYPE get_parent(IHTMLWindow2** p) override;
  HRESULT STDMETHODCALLTYPE get_top(IHTMLWindow2** p) override;
  HRESULT STDMETHODCALLTYPE get_document(IHTMLDocument2** p) override;
  HRESULT STDMETHODCALLTYPE get_location(IHTMLLocation** p) override;
  HRESULT STDMETHODCALLTYPE get_event(IHTMLEventObj** p) override;
  HRESULT STDMETHODCALLTYPE setInterval(BSTR expression, LONG msec, VARIANT* language, LONG* timerID) override;
  HRESULT STDMETHODCALLTYPE clearInterval(LONG timerID) override;
  HRESULT STDMETHODCALLTYPE execScript(BSTR code, BSTR language, VARIANT* pvarRet) override;
  HRESULT STDMETHODCALLTYPE scrollBy(LONG x, LONG y) override;

  const std::u16string& Name() const { return name_; }
  void SetName(std::u16string_view name) { name_ = std::u16string(name); }
  Document* document() const { return document_; }

 private:
  Document* document_;
  std::u16string name_;
};

}  // namespace zelora::html
