// The COM object of one node. Every node object answers IHTMLDOMNode; elements add the element interfaces
// (Element) and their tag's interface (the classes made by MakeElementObject), text nodes IHTMLDOMTextNode.
// A node object's references count on its document too (see Document), and the object itself lives while
// it is held (see NodeObjectStore): an object handed out twice while held is the same object.
//
// IDispatch of node objects: names are the element's attributes (any case): a property get reads the
// attribute as getAttribute does, a put writes it, and a method call on a name whose attribute holds an
// object calls that object (DISPID_VALUE), on an attribute holding markup text asks the page host to run it;
// "click", "focus", "blur" and "scrollIntoView" call those members.
#pragma once

#include <new>
#include <type_traits>

#include "Document.h"
#include "OpaqueDispatch.h"
#include "html/dom.h"

namespace zelora::html {

// Our node object itself, answered without a reference taken (the asker's pointer keeps the object): only
// NodeObject::From asks it.
ZELORA_DEFINE_GUID(IID_ZeloraNodeImpl, "FD4B033F-A2DA-4759-9B37-C21C6942E246");

// The members every interface of a node object needs, forwarded to the node object's own.
#define ZELORA_HTML_NODE_UNKNOWN                                                                               \
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override { return NodeQueryInterface(iid, ppv); } \
  ULONG STDMETHODCALLTYPE AddRef() override { return NodeAddRef(); }                                          \
  ULONG STDMETHODCALLTYPE Release() override { return NodeRelease(); }                                        \
  ZELORA_HTML_NO_TYPE_INFO                                                                                     \
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* d) override {         \
    return NodeGetIDsOfNames(r, n, c, l, d);                                                                  \
  }                                                                                                            \
  HRESULT STDMETHODCALLTYPE Invoke(DISPID d, REFIID r, LCID l, WORD f, DISPPARAMS* p, VARIANT* v, EXCEPINFO* e, \
                                   UINT* a) override {                                                        \
    return NodeInvoke(d, r, l, f, p, v, e, a);                                                               \
  }

class NodeObject : public IHTMLDOMNode {
 public:
  explicit NodeObject(NodeId id) : id_(id) {}
  virtual ~NodeObject() = default;
  NodeObject(const NodeObject&) = delete;
  NodeObject& operator=(const NodeObject&) = delete;

  // Our node object behind any interface of one, or null (no reference is taken).
  static NodeObject* From(IUnknown* p);

  // Node objects are made in their document's object store (null when memory is out), which ends them once
  // nothing holds them, or with the document.
  static void* operator new(size_t size, Document* document) noexcept { return document->ObjectRoom(size); }
  static void operator delete(void*, Document*) noexcept {}
  static void operator delete(NodeObject* object, std::destroying_delete_t, size_t size) noexcept;

  ZELORA_HTML_NODE_UNKNOWN

  // ---- IHTMLDOMNode ----
  HRESULT STDMETHODCALLTYPE get_nodeType(LONG* p) override;
  HRESULT STDMETHODCALLTYPE get_parentNode(IHTMLDOMNode** p) override;
  HRESULT STDMETHODCALLTYPE hasChildNodes(VARIANT_BOOL* fChildren) override;
  HRESULT STDMETHODCALLTYPE get_childNodes(IDispatch** p) override;
  HRESULT STDMETHODCALLTYPE insertBefore(IHTMLDOMNode* newChild, VARIANT refChild, IHTMLDOMNode** node) override;
  HRESULT STDMETHODCALLTYPE removeChild(IHTMLDOMNode* oldChild, IHTMLDOMNode** node) override;
  HRESULT STDMETHODCALLTYPE replaceChild(IHTMLDOMNode* newChild, IHTMLDOMNode* oldChild,
                                         IHTMLDOMNode** node) override;
  HRESULT STDMETHODCALLTYPE cloneNode(VARIANT_BOOL fDeep, IHTMLDOMNode** clonedNode) override;
  HRESULT STDMETHODCALLTYPE removeNode(VARIANT_BOOL fDeep, IHTMLDOMNode** removed) override;
  HRESULT STDMETHODCALLTYPE appendChild(IHTMLDOMNode* newChild, IHTMLDOMNode** node) override;
  HRESULT STDMETHODCALLTYPE get_nodeName(BSTR* p) override;
  HRESULT STDMETHODCALLTYPE put_nodeValue(VARIANT v) override;
  HRESULT STDMETHODCALLTYPE get_nodeValue(VARIANT* p) override;
  HRESULT STDMETHODCALLTYPE get_firstChild(IHTMLDOMNode** p) override;
  HRESULT STDMETHODCALLTYPE get_lastChild(IHTMLDOMNode** p) override;
  HRESULT STDMETHODCALLTYPE get_previousSibling(IHTMLDOMNode** p) override;
  HRESULT STDMETHODCALLTYPE get_nextSibling(IHTMLDOMNode** p) override;

  Document* document() const { return NodeObjectStore::OwnerOf(this, unitsIntoBlock_); }
  NodeId id() const { return id_; }
  // The node's name as nodeName gives it: "#text", "#comment", an element's tag name (valid until the page
  // changes). With `number`, also the name's number as NodeNameView gives it.
  std::u16string_view Name(uint16_t* number = nullptr) const;
  uint16_t NameNumber() const;
  Tree& tree() const { return document()->tree(); }
  IUnknown* Identity() { return static_cast<IHTMLDOMNode*>(this); }

  // The members AddRef and Release of every interface, without a virtual call. A held object holds one
  // reference on its document, whatever its own count.
  ULONG NodeAddRef() { return refs_ - 1u < kMaxRefs - 1u ? ++refs_ : AddRefRarely(); }
  ULONG NodeRelease() { return refs_ - 2u < kMaxRefs - 2u ? --refs_ : ReleaseRarely(); }
  // Keeps the object until its document ends, held or not: for a holder that names it by a plain pointer.
  void Pin() { pinned_ = 1; }
  bool Held() const { return refs_ != 0; }

 protected:
  HRESULT NodeQueryInterface(REFIID iid, void** ppv);
  HRESULT NodeGetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids);
  HRESULT NodeInvoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*);

  // The interface of this object for iid (no reference), or null. Classes add theirs and call the base.
  virtual void* FindInterface(REFIID iid);
  // Interfaces answered by another object (a frame's browser); must return a referenced pointer.
  virtual HRESULT QueryOther(REFIID, void** ppv) {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // Dispatch of element members; the base has none.
  virtual HRESULT InvokeMember(DISPID, WORD, DISPPARAMS*, VARIANT*) { return DISP_E_MEMBERNOTFOUND; }

  // Checks and carries out an insertion of newChild into this node before ref (kNoNode: at the end).
  HRESULT InsertChecked(IHTMLDOMNode* newChild, NodeId ref, IHTMLDOMNode** node);

  NodeId id_;

 private:
  friend class NodeObjectStore;
  // The first and last references, and those past what the count holds (kept by the store).
  ULONG AddRefRarely();
  ULONG ReleaseRarely();
  static constexpr uint16_t kMaxRefs = 0xFFFF;
  uint16_t refs_ = 0;  // the references held on the object, up to kMaxRefs
  uint16_t unitsIntoBlock_ : 14 = 0;  // where the object lies in its store's block (set when the store keeps it)
  uint16_t parked_ : 1 = 0;           // whether the object is in its store's park
  uint16_t pinned_ : 1 = 0;           // whether the object stays until its document ends
};
static_assert(NodeObjectStore::kUnitsPerBlock <= 1u << 14, "an object's units into its block must fit 14 bits");

template <class I>
HRESULT Document::Out(NodeId id, I** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (id == kNoNode) return S_OK;
  NodeObject* o = Object(id);
  if (!o) return E_OUTOFMEMORY;
  if constexpr (std::is_same_v<I, IHTMLDOMNode>) {
    // What QueryInterface answers for the node interface, without asking: the walks of a page hand out
    // nodes all the time.
    o->NodeAddRef();
    *out = o;
    return S_OK;
  } else {
    HRESULT hr = o->QueryInterface(com::IidOf<I>(), reinterpret_cast<void**>(out));
    if (!o->Held()) objects_.Park(o);  // made for this question only
    return hr;
  }
}

// The node object for a node (the class that fits its kind and tag).
NodeObject* MakeNodeObject(Document* document, NodeId id);

// The _newEnum of a collection of nodes: an IEnumVARIANT over the node objects, in the collection's order.
HRESULT NewNodeEnum(Document* document, const std::vector<NodeId>& nodes, IUnknown** out);

}  // namespace zelora::html
