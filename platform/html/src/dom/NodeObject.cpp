#include "NodeObject.h"

#include "ChildNodes.h"
#include "ElementClasses.h"
#include "Out.h"
#include "html/page.h"

namespace zelora::html {

NodeObject* MakeNodeObject(Document* document, NodeId id) {
  const Tree& t = document->tree();
  if (!t.IsElement(id)) return MakeTextNode(document, id);
  switch (t.Tag(id)) {
    case kTagA: return MakeAnchorElement(document, id);
    case kTagBODY: return MakeBodyElement(document, id);
    case kTagAREA: return MakeAreaElement(document, id);
    case kTagMAP: return MakeMapElement(document, id);
    case kTagIMG: return MakeImgElement(document, id);
    case kTagEMBED: return MakeEmbedElement(document, id);
    case kTagOBJECT:
    case kTagAPPLET: return MakeObjectElement(document, id);
    case kTagINPUT: return MakeInputElement(document, id);
    case kTagBUTTON: return MakeButtonElement(document, id);
    case kTagSUMMARY: return MakeSummaryElement(document, id);
    case kTagTEXTAREA: return MakeTextAreaElement(document, id);
    case kTagLABEL: return MakeLabelElement(document, id);
    case kTagSELECT: return MakeSelectElement(document, id);
    case kTagOPTION: return MakeOptionElement(document, id);
    case kTagFORM: return MakeFormElement(document, id);
    case kTagOL: return MakeOListElement(document, id);
    case kTagLI: return MakeLIElement(document, id);
    case kTagTABLE: return MakeTableElement(document, id);
    case kTagTR: return MakeTableRowElement(document, id);
    case kTagTD:
    case kTagTH: return MakeTableCellElement(document, id);
    case kTagCAPTION: return MakeCaptionElement(document, id);
    case kTagMETA: return MakeMetaElement(document, id);
    case kTagBASE: return MakeBaseElement(document, id);
    case kTagFRAME:
    case kTagIFRAME: return MakeFrameElement(document, id);
    default: return MakeElement(document, id);
  }
}

HRESULT NewNodeEnum(Document* document, const std::vector<NodeId>& nodes, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::vector<com::ComVariant> items;
  for (NodeId id : nodes) {
    com::ComPtr<IDispatch> d;
    if (SUCCEEDED(document->Out(id, d.Out())) && d) items.emplace_back(d.Get());
  }
  com::ComPtr<IEnumVARIANT> e;
  HRESULT hr = com::CreateVariantEnumerator(std::move(items), e.Out());
  if (FAILED(hr)) return hr;
  *out = e.Detach();
  return S_OK;
}

void NodeObject::operator delete(NodeObject* object, std::destroying_delete_t, size_t size) noexcept {
  Document* document = object->document();
  object->~NodeObject();
  document->objects().Free(object, size);
}

ULONG NodeObject::AddRefRarely() {
  if (refs_ == kMaxRefs) return document()->objects().AddExtraRef(id_);
  refs_ = 1;
  document()->AddRef();
  return 1;
}

ULONG NodeObject::ReleaseRarely() {
  if (refs_ == 0) return 0;  // a release too many takes nothing from the document
  if (refs_ == kMaxRefs) {
    if (ULONG extra = document()->objects().ReleaseExtraRef(id_)) return extra;
    return --refs_;
  }
  refs_ = 0;
  Document* d = document();
  if (!pinned_) d->objects().Park(this);
  d->Release();
  return 0;
}

NodeObject* NodeObject::From(IUnknown* p) {
  // Asked on every read of the page layer: the answer comes without a reference, so none is given back.
  void* impl = nullptr;
  return p && SUCCEEDED(p->QueryInterface(IID_ZeloraNodeImpl, &impl)) ? static_cast<NodeObject*>(impl) : nullptr;
}

HRESULT NodeObject::NodeQueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // The most asked first: our own identifier (NodeObject::From, on every read of the page layer), the node
  // interface (every class answers it with the same pointer), then the identity.
  if (iid == IID_ZeloraNodeImpl) {
    *ppv = this;  // our own identifier takes no reference (see IID_ZeloraNodeImpl)
    return S_OK;
  }
  void* p = nullptr;
  if (iid == IID_IHTMLDOMNode)
    p = static_cast<IHTMLDOMNode*>(this);
  else if (iid == IID_IUnknown)
    p = Identity();
  else
    p = FindInterface(iid);
  if (!p) {
    HRESULT hr = QueryOther(iid, ppv);
    if (hr == E_NOINTERFACE && tree().IsElement(id_))
      if (PageHost* h = document()->host()) hr = h->QueryPageObject(Identity(), iid, ppv);
    return hr;
  }
  NodeAddRef();
  *ppv = p;
  return S_OK;
}

void* NodeObject::FindInterface(REFIID iid) {
  if (iid == IID_IDispatch) return static_cast<IHTMLDOMNode*>(this);
  return nullptr;
}

namespace {
constexpr DISPID kNodeDispClick = 1, kNodeDispFocus = 2, kNodeDispBlur = 3, kNodeDispScrollIntoView = 4;
constexpr DISPID kNodeDispAttrBase = 0x10000;
}  // namespace

HRESULT NodeObject::NodeGetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids) return E_POINTER;
  HRESULT hr = S_OK;
  for (UINT i = 0; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    if (!names[i] || !tree().IsElement(id_)) {
      hr = DISP_E_UNKNOWNNAME;
      continue;
    }
    std::u16string_view n(names[i]);
    if (i == 0 && EqualsNoCase(n, u"click"))
      ids[i] = kNodeDispClick;
    else if (i == 0 && EqualsNoCase(n, u"focus"))
      ids[i] = kNodeDispFocus;
    else if (i == 0 && EqualsNoCase(n, u"blur"))
      ids[i] = kNodeDispBlur;
    else if (i == 0 && EqualsNoCase(n, u"scrollIntoView"))
      ids[i] = kNodeDispScrollIntoView;
    else if (i == 0 && !n.empty())
      ids[i] = kNodeDispAttrBase + static_cast<DISPID>(tree().AttrIdFor(n));
    else
      hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT NodeObject::NodeInvoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                               EXCEPINFO*, UINT*) {
  if (result) VariantInit(result);
  if (!tree().IsElement(id_)) return DISP_E_MEMBERNOTFOUND;
  return InvokeMember(id, flags, params, result);
}

// ---- IHTMLDOMNode ----

HRESULT NodeObject::get_nodeType(LONG* p) { return OutLong(static_cast<LONG>(tree()[id_].kind), p); }

HRESULT NodeObject::get_parentNode(IHTMLDOMNode** p) { return document()->Out(tree()[id_].parent, p); }

HRESULT NodeObject::hasChildNodes(VARIANT_BOOL* p) { return OutBool(tree()[id_].first != kNoNode, p); }

HRESULT NodeObject::get_childNodes(IDispatch** p) {
  if (!p) return E_POINTER;
  *p = nullptr;
  return ChildNodes::Create(document(), id_, IID_IDispatch, reinterpret_cast<void**>(p));
}

HRESULT NodeObject::InsertChecked(IHTMLDOMNode* newChild, NodeId ref, IHTMLDOMNode** node) {
  if (node) *node = nullptr;
  Tree& t = tree();
  NodeId child = document()->NodeOf(newChild);
  if (child == kNoNode || !t.IsElement(id_)) return E_INVALIDARG;
  if (t.Contains(child, id_)) return E_INVALIDARG;  // would become its own ancestor
  if (child == t.Root()) return E_INVALIDARG;
  if (ref == child) ref = t[child].next;
  document()->Insert(id_, child, ref);
  if (node) return document()->Out(child, node);
  return S_OK;
}

HRESULT NodeObject::insertBefore(IHTMLDOMNode* newChild, VARIANT refChild, IHTMLDOMNode** node) {
  NodeId ref = kNoNode;
  VARIANT* r = &refChild;
  if (r->vt == (VT_BYREF | VT_VARIANT) && r->pvarVal) r = r->pvarVal;
  if (r->vt == VT_DISPATCH || r->vt == VT_UNKNOWN) {
    if (r->punkVal) {
      ref = document()->NodeOf(r->punkVal);
      if (ref == kNoNode || tree()[ref].parent != id_) return E_INVALIDARG;
    }
  } else if (r->vt != VT_EMPTY && r->vt != VT_NULL && r->vt != VT_ERROR) {
    return E_INVALIDARG;
  }
  return InsertChecked(newChild, ref, node);
}

HRESULT NodeObject::appendChild(IHTMLDOMNode* newChild, IHTMLDOMNode** node) {
  return InsertChecked(newChild, kNoNode, node);
}

HRESULT NodeObject::removeChild(IHTMLDOMNode* oldChild, IHTMLDOMNode** node) {
  if (node) *node = nullptr;
  NodeId child = document()->NodeOf(oldChild);
  if (child == kNoNode || tree()[child].parent != id_) return E_INVALIDARG;
  tree().Detach(child);
  return node ? document()->Out(child, node) : S_OK;
}

HRESULT NodeObject::replaceChild(IHTMLDOMNode* newChild, IHTMLDOMNode* oldChild, IHTMLDOMNode** node) {
  if (node) *node = nullptr;
  Tree& t = tree();
  NodeId old = document()->NodeOf(oldChild);
  NodeId fresh = document()->NodeOf(newChild);
  if (old == kNoNode || fresh == kNoNode || t[old].parent != id_) return E_INVALIDARG;
  if (old == fresh) return node ? document()->Out(old, node) : S_OK;
  if (t.Contains(fresh, id_) || fresh == t.Root()) return E_INVALIDARG;
  document()->Insert(id_, fresh, old);
  t.Detach(old);
  return node ? document()->Out(old, node) : S_OK;
}

HRESULT NodeObject::cloneNode(VARIANT_BOOL fDeep, IHTMLDOMNode** clonedNode) {
  if (!clonedNode) return E_POINTER;
  *clonedNode = nullptr;
  Tree& t = tree();
  auto copyOne = [&](NodeId src) -> NodeId {
    if (!t.IsElement(src)) return t.NewText(std::u16string(t.Text(src)), t[src].kind);
    NodeId e = t.NewElement(t.Tag(src));
    struct Saved {
      std::u16string name;
      com::ComVariant value;
    };
    std::vector<Saved> attrs;
    t.ForEachAttr(src, [&](std::u16string_view name, const AttrValue& v) {
      Saved s{std::u16string(name), {}};
      if (v.variant)
        s.value = *v.variant;
      else
        s.value = com::ComVariant(v.text);
      attrs.push_back(std::move(s));
    });
    for (Saved& s : attrs) t.SetAttr(e, t.AttrIdFor(s.name), s.name, s.value);
    if (ElementState* st = t.FindState(src)) {
      const ElementExtras& x = st->ExtrasOrNone();
      if (x.value || x.checked >= 0 || x.selected >= 0) {
        ElementExtras& d = t.State(e).Extras();
        d.value = x.value ? std::make_unique<std::u16string>(*x.value) : nullptr;
        d.checked = x.checked;
        d.selected = x.selected;
      }
    }
    return e;
  };
  NodeId top = copyOne(id_);
  if (fDeep == VARIANT_TRUE) {
    std::vector<std::pair<NodeId, NodeId>> pending{{id_, top}};  // (source, its copy)
    // The copy is charged to the page's memory as it grows: a copy of a huge tree ends at the budget, not after
    // it has been made whole (what was copied stays detached, and goes with the page).
    constexpr size_t kChargeEvery = 1024;
    size_t copied = 0;
    while (!pending.empty()) {
      auto [src, dst] = pending.back();
      pending.pop_back();
      for (NodeId c = t[src].first; c != kNoNode; c = t[c].next) {
        NodeId copy = copyOne(c);
        t.Append(dst, copy);
        if (t[c].first != kNoNode) pending.push_back({c, copy});
        if (++copied % kChargeEvery == 0 && !document()->ChargeGrowth()) return E_OUTOFMEMORY;
      }
    }
  }
  return document()->Out(top, clonedNode);
}

HRESULT NodeObject::removeNode(VARIANT_BOOL fDeep, IHTMLDOMNode** removed) {
  if (removed) *removed = nullptr;
  Tree& t = tree();
  NodeId parent = t[id_].parent;
  if (parent != kNoNode) {
    if (fDeep != VARIANT_TRUE) {
      // The children stay where the node was.
      while (t[id_].first != kNoNode) document()->Insert(parent, t[id_].first, id_);
    }
    t.Detach(id_);
  }
  return removed ? document()->Out(id_, removed) : S_OK;
}

std::u16string_view NodeObject::Name(uint16_t* number) const {
  const Tree& t = tree();
  if (number) *number = NameNumber();
  switch (t[id_].kind) {
    case NodeKind::kText: return u"#text";
    case NodeKind::kComment: return u"#comment";
    default: return t.TagName(t.Tag(id_));
  }
}

uint16_t NodeObject::NameNumber() const {
  // 0 for text, 1 for comments, then the tags with fixed ids.
  static const uint16_t fixedTags = Names::TagCount();
  const Tree& t = tree();
  switch (t[id_].kind) {
    case NodeKind::kText: return 0;
    case NodeKind::kComment: return 1;
    default: {
      const uint16_t tag = t.Tag(id_);
      return tag < fixedTags && tag + 2 < kNodeNameNumbers ? static_cast<uint16_t>(tag + 2) : kNodeNameNumbers;
    }
  }
}

HRESULT NodeObject::get_nodeName(BSTR* p) { return OutBstr(Name(), p); }

HRESULT NodeObject::put_nodeValue(VARIANT v) {
  if (tree().IsElement(id_)) return S_OK;
  tree().SetText(id_, VariantText(v));
  return S_OK;
}

HRESULT NodeObject::get_nodeValue(VARIANT* p) {
  if (!p) return E_POINTER;
  VariantInit(p);
  if (tree().IsElement(id_)) {
    p->vt = VT_NULL;
    return S_OK;
  }
  return OutVariantText(tree().Text(id_), p);
}

HRESULT NodeObject::get_firstChild(IHTMLDOMNode** p) { return document()->Out(tree()[id_].first, p); }
HRESULT NodeObject::get_lastChild(IHTMLDOMNode** p) { return document()->Out(tree().LastChild(id_), p); }
HRESULT NodeObject::get_previousSibling(IHTMLDOMNode** p) { return document()->Out(tree().PrevSibling(id_), p); }
HRESULT NodeObject::get_nextSibling(IHTMLDOMNode** p) { return document()->Out(tree()[id_].next, p); }

}  // namespace zelora::html
