#include "ElementCollection.h"

#include "NodeObject.h"
#include "Out.h"

namespace zelora::html {

int TagFilterFor(Tree& tree, std::u16string_view name) {
  if (name == u"*") return -1;
  int id = tree.FindTagId(name);
  return id >= 0 ? id : -2;
}

ElementCollection::ElementCollection(Document* document, const Query& query)
    : keep_(static_cast<IHTMLDocument2*>(document)), doc_(document), query_(query) {}

void ElementCollection::Collect(Document* doc, const Query& q, std::vector<NodeId>* out) {
  Tree& t = doc->tree();
  out->clear();
  if (q.tag == -2) return;
  auto accept = [&](NodeId e) {
    if (!t.IsElement(e)) return false;
    if (q.tag >= 0 && t.Tag(e) != q.tag) return false;
    if (q.name && t.AttrView(e, kAttrId) != *q.name && t.AttrView(e, kAttrName) != *q.name) return false;
    return true;
  };
  auto push = [&](NodeId e) {
    if (accept(e)) out->push_back(e);
  };
  NodeId root = q.root;
  switch (q.kind) {
    case Kind::kDocument:
      if (q.tag >= 0 && !q.name) {
        const std::vector<NodeId>& tagged = t.ElementsWithTag(static_cast<uint16_t>(q.tag));
        out->assign(tagged.begin(), tagged.end());
        break;
      }
      for (NodeId e : t.AllElements()) push(e);
      break;
    case Kind::kDescendants:
      for (NodeId x = t[root].first; x != kNoNode; x = t.Next(x, root)) push(x);
      break;
    case Kind::kChildren:
      for (NodeId c = t[root].first; c != kNoNode; c = t[c].next) push(c);
      break;
    case Kind::kRows:
      for (NodeId c = t[root].first; c != kNoNode; c = t[c].next) {
        if (!t.IsElement(c)) continue;
        uint16_t tag = t.Tag(c);
        if (tag == kTagTR) {
          push(c);
        } else if (tag == kTagTHEAD || tag == kTagTBODY || tag == kTagTFOOT) {
          for (NodeId r = t[c].first; r != kNoNode; r = t[r].next)
            if (t.IsElement(r) && t.Tag(r) == kTagTR) push(r);
        }
      }
      break;
    case Kind::kBodies:
      for (NodeId c = t[root].first; c != kNoNode; c = t[c].next)
        if (t.IsElement(c) && t.Tag(c) == kTagTBODY) push(c);
      break;
    case Kind::kCells:
      for (NodeId c = t[root].first; c != kNoNode; c = t[c].next)
        if (t.IsElement(c) && (t.Tag(c) == kTagTD || t.Tag(c) == kTagTH)) push(c);
      break;
    case Kind::kOptions:
      for (NodeId c = t[root].first; c != kNoNode; c = t[c].next) {
        if (!t.IsElement(c)) continue;
        if (t.Tag(c) == kTagOPTION) {
          push(c);
        } else if (t.Tag(c) == kTagOPTGROUP) {
          for (NodeId o = t[c].first; o != kNoNode; o = t[o].next)
            if (t.IsElement(o) && t.Tag(o) == kTagOPTION) push(o);
        }
      }
      break;
    case Kind::kFormControls:
      for (NodeId e : t.AllElements()) {
        uint16_t tag = t.Tag(e);
        if (tag != kTagBUTTON && tag != kTagFIELDSET && tag != kTagINPUT && tag != kTagOBJECT &&
            tag != kTagSELECT && tag != kTagTEXTAREA)
          continue;
        if (doc->FormOwnerOf(e) == root) push(e);
      }
      break;
    case Kind::kAreas:
      for (NodeId x = t[root].first; x != kNoNode; x = t.Next(x, root))
        if (t.IsElement(x) && t.Tag(x) == kTagAREA) push(x);
      break;
  }
}

const std::vector<NodeId>& ElementCollection::Items() {
  Tree& t = doc_->tree();
  bool byAttributes = query_.name.has_value() || query_.kind == Kind::kFormControls;
  uint64_t v = byAttributes ? t.Version() : t.StructureVersion();
  if (version_ != v) {
    Collect(doc_, query_, &items_);
    version_ = v;
  }
  return items_;
}

HRESULT ElementCollection::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids) return E_POINTER;
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  if (count == 0 || !names[0]) return DISP_E_UNKNOWNNAME;
  std::u16string_view n(names[0]);
  if (n == u"length") ids[0] = 1;
  else if (n == u"item") ids[0] = DISPID_VALUE;
  else if (n == u"tags") ids[0] = 2;
  else return DISP_E_UNKNOWNNAME;
  return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}
HRESULT ElementCollection::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                  EXCEPINFO*, UINT*) {
  if (result) VariantInit(result);
  UINT argc = params ? params->cArgs : 0;
  auto arg = [&](UINT i) -> VARIANT {  // the i-th argument, first = 0
    VARIANT v;
    VariantInit(&v);
    if (i < argc) v = params->rgvarg[argc - 1 - i];
    return v;
  };
  com::ComPtr<IDispatch> d;
  HRESULT hr;
  if (id == 1 && (flags & DISPATCH_PROPERTYGET)) {
    if (!result) return S_OK;
    result->vt = VT_I4;
    return get_length(&result->lVal);
  }
  if (id == DISPID_VALUE && argc >= 1) {
    hr = item(arg(0), arg(1), d.Out());
  } else if (id == 2 && argc == 1) {
    hr = tags(arg(0), d.Out());
  } else {
    return DISP_E_MEMBERNOTFOUND;
  }
  if (SUCCEEDED(hr) && result) {
    result->vt = d ? VT_DISPATCH : VT_NULL;
    result->pdispVal = d.Detach();
  }
  return hr;
}

HRESULT ElementCollection::get_length(LONG* p) { return OutLong(static_cast<LONG>(Items().size()), p); }

HRESULT ElementCollection::get__newEnum(IUnknown** p) { return NewNodeEnum(doc_, Items(), p); }

namespace {

const VARIANT* Deref(const VARIANT* v) {
  while (v && v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) v = v->pvarVal;
  return v;
}

bool Missing(const VARIANT* v) { return !v || v->vt == VT_EMPTY || v->vt == VT_ERROR || v->vt == VT_NULL; }

// The index a VARIANT gives, when it is a number or numeric text.
std::optional<LONG> IndexOf(const VARIANT* v) {
  if (v->vt == VT_BSTR) {
    std::u16string_view s = com::BstrView(v->bstrVal);
    if (s.empty()) return std::nullopt;
    LONG n = 0;
    for (char16_t c : s) {
      if (c < u'0' || c > u'9') return std::nullopt;
      n = n < 100000000 ? n * 10 + (c - u'0') : n;
    }
    return n;
  }
  com::ComVariant i;
  if (FAILED(VariantChangeType(&i, v, 0, VT_I4))) return std::nullopt;
  return i.lVal;
}

}  // namespace

HRESULT ElementCollection::item(VARIANT name, VARIANT index, IDispatch** pdisp) {
  if (!pdisp) return E_POINTER;
  *pdisp = nullptr;
  const VARIANT* n = Deref(&name);
  const VARIANT* k = Deref(&index);
  if (Missing(n)) return S_OK;
  const auto& items = Items();
  if (n->vt != VT_BSTR || IndexOf(n)) {
    auto i = IndexOf(n);
    if (!i) return E_INVALIDARG;
    if (*i < 0 || static_cast<size_t>(*i) >= items.size()) return S_OK;
    return doc_->Out(items[static_cast<size_t>(*i)], pdisp);
  }
  std::u16string_view wanted = com::BstrView(n->bstrVal);
  Tree& t = doc_->tree();
  std::vector<NodeId> matches;
  for (NodeId e : items)
    if (t.AttrView(e, kAttrId) == wanted || t.AttrView(e, kAttrName) == wanted) matches.push_back(e);
  if (!Missing(k)) {
    auto i = IndexOf(k);
    if (!i) return E_INVALIDARG;
    if (*i < 0 || static_cast<size_t>(*i) >= matches.size()) return S_OK;
    return doc_->Out(matches[static_cast<size_t>(*i)], pdisp);
  }
  if (matches.empty()) return S_OK;
  if (matches.size() == 1) return doc_->Out(matches[0], pdisp);
  Query q = query_;
  q.name = std::u16string(wanted);
  return Create(doc_, q, pdisp);
}

HRESULT ElementCollection::tags(VARIANT tagName, IDispatch** pdisp) {
  if (!pdisp) return E_POINTER;
  *pdisp = nullptr;
  const VARIANT* n = Deref(&tagName);
  if (n->vt != VT_BSTR) return E_INVALIDARG;
  Query q = query_;
  int filter = TagFilterFor(doc_->tree(), com::BstrView(n->bstrVal));
  if (filter != -1) q.tag = (q.tag >= 0 && q.tag != filter) ? -2 : filter;
  return Create(doc_, q, pdisp);
}

}  // namespace zelora::html
