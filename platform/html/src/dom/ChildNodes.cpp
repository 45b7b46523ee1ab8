#include "ChildNodes.h"

#include "NodeObject.h"
#include "Out.h"

namespace zelora::html {

ChildNodes::ChildNodes(Document* document, NodeId parent)
    : keep_(static_cast<IHTMLDocument2*>(document)), doc_(document), parent_(parent) {}

HRESULT ChildNodes::Create(Document* document, NodeId parent, REFIID iid, void** out) {
  return com::CreateInstanceOf<ChildNodes>(nullptr, iid, out, document, parent);
}

const std::vector<NodeId>& ChildNodes::Items() {
  Tree& t = doc_->tree();
  if (version_ != t.StructureVersion()) {
    items_.clear();
    for (NodeId c = t[parent_].first; c != kNoNode; c = t[c].next) items_.push_back(c);
    version_ = t.StructureVersion();
  }
  return items_;
}

HRESULT ChildNodes::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids) return E_POINTER;
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  if (count == 0 || !names[0]) return DISP_E_UNKNOWNNAME;
  std::u16string_view n(names[0]);
  if (n == u"length") ids[0] = 1;
  else if (n == u"item") ids[0] = DISPID_VALUE;
  else return DISP_E_UNKNOWNNAME;
  return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}
HRESULT ChildNodes::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                           UINT*) {
  if (result) VariantInit(result);
  if (id == 1 && (flags & DISPATCH_PROPERTYGET)) {
    if (!result) return S_OK;
    result->vt = VT_I4;
    return get_length(&result->lVal);
  }
  if (id == DISPID_VALUE && params && params->cArgs == 1) {
    com::ComVariant index;
    if (FAILED(VariantChangeType(&index, &params->rgvarg[0], 0, VT_I4))) return DISP_E_TYPEMISMATCH;
    com::ComPtr<IDispatch> d;
    HRESULT hr = item(index.lVal, d.Out());
    if (SUCCEEDED(hr) && result && d) {
      result->vt = VT_DISPATCH;
      result->pdispVal = d.Detach();
    }
    return hr;
  }
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT ChildNodes::get_length(LONG* p) { return OutLong(static_cast<LONG>(Items().size()), p); }

HRESULT ChildNodes::get__newEnum(IUnknown** p) { return NewNodeEnum(doc_, Items(), p); }

HRESULT ChildNodes::item(LONG index, IDispatch** ppItem) {
  if (!ppItem) return E_POINTER;
  *ppItem = nullptr;
  const auto& items = Items();
  if (index < 0 || static_cast<size_t>(index) >= items.size()) return E_INVALIDARG;
  return doc_->Out(items[static_cast<size_t>(index)], ppItem);
}

}  // namespace zelora::html
