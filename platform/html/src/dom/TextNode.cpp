// The object of a #text or #comment node.
#include "ElementClasses.h"
#include "NodeObject.h"
#include "Out.h"

namespace zelora::html {

namespace {

class TextNode final : public NodeObject, public IHTMLDOMTextNode {
 public:
  explicit TextNode(NodeId id) : NodeObject(id) {}

  ZELORA_HTML_NODE_UNKNOWN

  HRESULT STDMETHODCALLTYPE put_data(BSTR v) override {
    tree().SetText(id_, In(v));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_data(BSTR* p) override { return OutBstr(tree().Text(id_), p); }
  HRESULT STDMETHODCALLTYPE toString(BSTR* p) override { return OutBstr(tree().Text(id_), p); }
  HRESULT STDMETHODCALLTYPE get_length(LONG* p) override {
    return OutLong(static_cast<LONG>(tree().Text(id_).size()), p);
  }
  HRESULT STDMETHODCALLTYPE splitText(LONG offset, IHTMLDOMNode** pRetNode) override {
    if (!pRetNode) return E_POINTER;
    *pRetNode = nullptr;
    Tree& t = tree();
    std::u16string text(t.Text(id_));
    if (offset < 0 || static_cast<size_t>(offset) > text.size()) return E_INVALIDARG;
    NodeId rest = t.NewText(std::u16string_view(text).substr(static_cast<size_t>(offset)), t[id_].kind);
    t.SetText(id_, std::u16string_view(text).substr(0, static_cast<size_t>(offset)));
    if (t[id_].parent != kNoNode) document()->Insert(t[id_].parent, rest, t[id_].next);
    return document()->Out(rest, pRetNode);
  }

 protected:
  void* FindInterface(REFIID iid) override {
    if (iid == IID_IHTMLDOMTextNode && tree()[id_].kind == NodeKind::kText)
      return static_cast<IHTMLDOMTextNode*>(this);
    return NodeObject::FindInterface(iid);
  }
};

}  // namespace

NodeObject* MakeTextNode(Document* document, NodeId id) { return new (document) TextNode(id); }

}  // namespace zelora::html
