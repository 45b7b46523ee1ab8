#include "TextRange.h"

#include "NodeObject.h"
#include "OpaqueDispatch.h"
#include "Out.h"
#include "Serializer.h"

namespace zelora::html {

std::u16string RangeText(Document* document, NodeId element) {
  Tree& t = document->tree();
  if (!t.IsElement(element)) return std::u16string(t.Text(element));
  uint16_t tag = t.Tag(element);
  if (tag == kTagINPUT || tag == kTagTEXTAREA) {
    com::ComPtr<IDispatch> d;
    document->Out(element, d.Out());
    com::ComBstr value;
    if (tag == kTagINPUT) {
      if (auto in = d.As<IHTMLInputElement>()) in->get_value(value.Out());
    } else {
      if (auto ta = d.As<IHTMLTextAreaElement>()) ta->get_value(value.Out());
    }
    return std::u16string(value.View());
  }
  return Serializer::InnerText(t, element);
}

namespace {

class TextRange final : public com::Implements<IHTMLTxtRange> {
 public:
  TextRange(Document* document, NodeId element, LONG start, LONG end)
      : keep_(static_cast<IHTMLDocument2*>(document)), doc_(document), element_(element), start_(start), end_(end) {}

  ZELORA_HTML_OPAQUE_DISPATCH

  HRESULT STDMETHODCALLTYPE get_text(BSTR* p) override {
    std::u16string text = RangeText(doc_, element_);
    size_t s = std::min<size_t>(static_cast<size_t>(start_), text.size());
    size_t e = std::min<size_t>(static_cast<size_t>(end_), text.size());
    return OutBstr(std::u16string_view(text).substr(s, e > s ? e - s : 0), p);
  }
  HRESULT STDMETHODCALLTYPE parentElement(IHTMLElement** parent) override {
    NodeId e = element_;
    Tree& t = doc_->tree();
    if (!t.IsElement(e)) e = t[e].parent;
    return doc_->Out(e, parent);
  }
  HRESULT STDMETHODCALLTYPE duplicate(IHTMLTxtRange** out) override {
    return com::CreateInstanceOf<TextRange>(nullptr, IID_IHTMLTxtRange, reinterpret_cast<void**>(out), doc_, element_,
                                            start_, end_);
  }
  HRESULT STDMETHODCALLTYPE collapse(VARIANT_BOOL start) override {
    if (start == VARIANT_FALSE)
      start_ = end_;
    else
      end_ = start_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE select() override {
    doc_->RecordSelection(element_, start_, end_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE moveToElementText(IHTMLElement* element) override {
    NodeId e = doc_->NodeOf(element);
    if (e == kNoNode) return E_INVALIDARG;
    element_ = e;
    start_ = 0;
    end_ = static_cast<LONG>(RangeText(doc_, e).size());
    return S_OK;
  }

 private:
  com::ComPtr<IHTMLDocument2> keep_;
  Document* doc_;
  NodeId element_;
  LONG start_;
  LONG end_;
};

}  // namespace

HRESULT MakeTextRange(Document* document, NodeId element, IHTMLTxtRange** out) {
  if (!out) return E_POINTER;
  LONG length = static_cast<LONG>(RangeText(document, element).size());
  return com::CreateInstanceOf<TextRange>(nullptr, IID_IHTMLTxtRange, reinterpret_cast<void**>(out), document, element,
                                          LONG{0}, length);
}

}  // namespace zelora::html
