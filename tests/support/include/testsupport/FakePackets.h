// Small packets, packet attributes and nodes of the component for the tests and tools of speech services.
#pragma once

#include <string>

#include "com/object.h"
#include "dax/com/OrvDaxLib.h"
#include "testsupport/TestInterfaces.h"

namespace zelora::test {

using zelora::com::ComPtr;
using zelora::com::Implements;

class Node : public Implements<NoDispatch<IDispatch>> {};

#define ZELORA_TEST_LONG_PROPERTY(Name, field)                                  \
  HRESULT STDMETHODCALLTYPE get_##Name(LONG* v) override {                 \
    *v = field;                                                            \
    return S_OK;                                                           \
  }                                                                        \
  HRESULT STDMETHODCALLTYPE put_##Name(LONG v) override {                  \
    field = v;                                                             \
    return S_OK;                                                           \
  }

class Attributes : public Implements<NoDispatch<IDaxPacketAttributes>> {
 public:
  LONG visited = 0, link = 0, listItem = 0, meta = 0, header = 0, item = 0, search = 0, events = 0, blank = 0;
  ZELORA_TEST_LONG_PROPERTY(VisitedLink, visited)
  ZELORA_TEST_LONG_PROPERTY(Link, link)
  ZELORA_TEST_LONG_PROPERTY(ListItem, listItem)
  ZELORA_TEST_LONG_PROPERTY(MetaText, meta)
  ZELORA_TEST_LONG_PROPERTY(Header, header)
  ZELORA_TEST_LONG_PROPERTY(Item, item)
  ZELORA_TEST_LONG_PROPERTY(SearchResult, search)
  ZELORA_TEST_LONG_PROPERTY(ActivateableEvents, events)
  ZELORA_TEST_LONG_PROPERTY(BlankBefore, blank)
  HRESULT STDMETHODCALLTYPE get_ELTCLASS(ELTCLASS*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ELTCLASS(ELTCLASS) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsEqual(IDispatch*, LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_LinkHref(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_LinkHref(BSTR) override { return E_NOTIMPL; }
};

class Packet : public Implements<NoDispatch<IDaxPacket>> {
 public:
  Packet(std::u16string text, LONG lang, IDispatch* attributes, IDispatch* node)
      : text_(std::move(text)), lang_(lang), attributes_(attributes), node_(node) {
    length_ = static_cast<LONG>(text_.size());
  }
  ZELORA_TEST_LONG_PROPERTY(Lang, lang_)
  ZELORA_TEST_LONG_PROPERTY(Start, start_)
  ZELORA_TEST_LONG_PROPERTY(Length, length_)
  ZELORA_TEST_LONG_PROPERTY(StartRenderableTxt, renderStart_)
  ZELORA_TEST_LONG_PROPERTY(EndRenderableTxt, renderEnd_)
  HRESULT STDMETHODCALLTYPE get_Text(BSTR* v) override {
    *v = SysAllocStringLen(text_.data(), static_cast<UINT>(text_.size()));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Text(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Attributes(IDispatch** v) override { return attributes_.CopyTo(v); }
  HRESULT STDMETHODCALLTYPE put_Attributes(IDispatch*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Node(IDispatch** v) override { return node_.CopyTo(v); }
  HRESULT STDMETHODCALLTYPE put_Node(IDispatch*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetNodeProxy(IUnknown**) override { return E_NOTIMPL; }
  LONG start_ = 0, renderStart_ = 2, renderEnd_ = 9;

 private:
  std::u16string text_;
  LONG lang_, length_;
  ComPtr<IDispatch> attributes_;
  ComPtr<IDispatch> node_;
};

}  // namespace zelora::test
