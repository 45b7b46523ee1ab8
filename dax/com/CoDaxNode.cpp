#include "dax/com/CoDaxNode.h"

#include <memory>

#include "dax/com/CoDaxPacketAttributes.h"
#include "dax/com/ErrorRule.h"
#include "dax/model/NodeOrdinal.h"
#include "html/events.h"

using zelora::com::BstrView;
using zelora::com::ComPtr;

namespace {
bool ValidKeys(DAXKEY_COMBO keys) { return keys == DAXKEY_NONE || keys == DAXKEY_CONTROL; }
bool ValidContext(DAXCTX context) { return context >= DAXCTX_DEFAULT && context <= DAXCTX_LINK; }
}  // namespace

template <class F>
HRESULT CoDaxNode::Forward(F&& operation) {
  if (!Reachable()) return E_FAIL;
  return RunUnderErrorRule(proxy_, [&]() -> HRESULT {
    operation();
    return S_OK;
  });
}

void CoDaxNode::FinalRelease() {
  if (proxy_) {
    proxy_->ForgetDispatch();
    proxy_->Release();
    proxy_ = nullptr;
  }
}

STDMETHODIMP CoDaxNode::put_Adaptee(IUnknown* adaptee) {
  if (proxy_) return E_FAIL;
  if (!adaptee) return E_POINTER;
  void* found = nullptr;
  HRESULT hr = adaptee->QueryInterface(IID_NodeProxyPrivate, &found);
  if (SUCCEEDED(hr) && found) {
    proxy_ = static_cast<CNodeProxy*>(static_cast<CNodeSelector*>(static_cast<IUnknown*>(found)));
    if (proxy_->GetDocument()) liveness_ = proxy_->GetDocument()->GetLiveness();
  }
  nodeOffset_ = 0;
  return hr;
}

STDMETHODIMP CoDaxNode::get_Adaptee(IUnknown** adaptee) {
  if (!adaptee) return E_POINTER;
  *adaptee = nullptr;
  if (!proxy_) return S_OK;
  if (!Reachable()) return E_FAIL;
  proxy_->AddRef();
  *adaptee = static_cast<CNodeSelector*>(proxy_);
  return S_OK;
}

STDMETHODIMP CoDaxNode::Activate(DAXKEY_COMBO keys) {
  if (!ValidKeys(keys)) return E_INVALIDARG;
  return Forward([&] { proxy_->Activate(keys); });
}

STDMETHODIMP CoDaxNode::get_Text(BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  return Forward([&] { *text = proxy_->GetText().AllocSysString(); });
}

STDMETHODIMP CoDaxNode::put_Text(BSTR text) {
  return Forward([&] { proxy_->PutText(CDaxString(BstrView(text))); });
}

STDMETHODIMP CoDaxNode::GetAttributes(IDispatch** attributes) {
  if (!attributes) return E_POINTER;
  *attributes = nullptr;
  return Forward([&] {
    *attributes = CoDaxPacketAttributes::FromRecord(proxy_->GetAttributes());
    if (!*attributes) DAX_THROW_HERE();
  });
}

HRESULT CoDaxNode::ReadAttributes(CNodeAttributes* record) {
  return Forward([&] { *record = proxy_->GetAttributes(); });
}

STDMETHODIMP CoDaxNode::GetRenderableCount(DAXCTX context, LONG* result) {
  if (!result) return E_POINTER;
  *result = 0;
  if (!ValidContext(context)) return E_INVALIDARG;
  return Forward([&] { *result = proxy_->GetRenderableCount(context); });
}

STDMETHODIMP CoDaxNode::Highlight(LONG offset) {
  if (!Reachable()) return E_FAIL;
  // A node the page's script took out after it was read (a clock that writes its time anew) has no place to
  // highlight; the reading whose speech moves the highlight goes on, so its failure raises no error.
  CNodeSelector probe(*proxy_);
  try {
    probe.BuildAncestorStack();
  } catch (const CDomException&) {
    return E_FAIL;
  }
  return Forward([&] { proxy_->Highlight(nodeOffset_ + offset); });
}

STDMETHODIMP CoDaxNode::IsActivateable(DAXKEY_COMBO keys, LONG* result) {
  if (!result) return E_POINTER;
  *result = 0;
  if (!ValidKeys(keys)) return E_INVALIDARG;
  return Forward([&] { *result = proxy_->IsActivateable(keys); });
}

STDMETHODIMP CoDaxNode::RenderPhrase(DAXCTX context, LONG phrase, BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  if (!ValidContext(context)) return E_INVALIDARG;
  return Forward([&] { *text = proxy_->RenderPhrase(context, phrase).AllocSysString(); });
}

STDMETHODIMP CoDaxNode::WhereAmI(LONG terse, BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  return Forward([&] { *text = proxy_->WhereAmI(terse == 1 ? 1 : 0).AllocSysString(); });
}

STDMETHODIMP CoDaxNode::IsEqual(IDispatch* other, LONG* result) {
  if (!result) return E_POINTER;
  *result = 0;
  return Forward([&] {
    ComPtr<IDaxNode> face;
    ComPtr<IUnknown> adaptee;
    if (!other || FAILED(other->QueryInterface(face.Out())) || FAILED(face->get_Adaptee(adaptee.Out())) || !adaptee)
      DAX_THROW_HERE();
    void* found = nullptr;
    if (FAILED(adaptee->QueryInterface(IID_NodeProxyPrivate, &found)) || !found) DAX_THROW_HERE();
    auto* otherProxy = static_cast<CNodeProxy*>(static_cast<CNodeSelector*>(static_cast<IUnknown*>(found)));
    ComPtr<CNodeSelector> keep;
    keep.Attach(otherProxy);
    ComPtr<IUnknown> a, b;
    if (!proxy_->GetNode() || !otherProxy->GetNode() ||
        FAILED(proxy_->GetNode()->QueryInterface(IID_IUnknown, a.OutVoid())) ||
        FAILED(otherProxy->GetNode()->QueryInterface(IID_IUnknown, b.OutVoid())))
      DAX_THROW_HERE();
    *result = a.Get() == b.Get() ? 1 : 0;
  });
}

STDMETHODIMP CoDaxNode::IsValid(LONG* result) {
  if (!result) return E_POINTER;
  *result = 0;
  return Forward([&] {
    proxy_->BuildAncestorStack();
    *result = 1;
  });
}

STDMETHODIMP CoDaxNode::get_NodeSelector(IDispatch** selector) {
  if (!selector) return E_POINTER;
  *selector = nullptr;
  if (!Reachable()) return E_FAIL;
  auto* position = new (std::nothrow) CNodeSelector(*proxy_);
  if (!position) return E_FAIL;
  *selector = position->GetDispatch();
  if (!*selector) {
    delete position;
    return E_FAIL;
  }
  return S_OK;
}

STDMETHODIMP CoDaxNode::IsRenderable(LONG* result) {
  if (!result) return E_POINTER;
  *result = 0;
  return Forward([&] { *result = proxy_->IsRenderable() ? 1 : 0; });
}

STDMETHODIMP CoDaxNode::Render(BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  return Forward([&] { *text = proxy_->Render().AllocSysString(); });
}

STDMETHODIMP CoDaxNode::CreateNodeOrdinal(IDispatch** ordinal) {
  if (!ordinal) return E_POINTER;
  *ordinal = nullptr;
  if (!Reachable()) return E_FAIL;
  CNodeSelector position(*proxy_);
  try {
    position.BuildAncestorStack();
  } catch (const CDomException&) {
    CZelDom* dom = proxy_->GetDocument();
    if (dom && dom->GetCollector()) dom->GetCollector()->FireError(DAXERR_DOMMutated);
    return E_FAIL;
  }
  return RunUnderErrorRule(proxy_, [&]() -> HRESULT {
    auto made = std::make_unique<CNodeOrdinal>(position);
    *ordinal = made->GetDispatch();
    if (!*ordinal) return E_FAIL;
    made.release();  // the face owns it now
    return S_OK;
  });
}

STDMETHODIMP CoDaxNode::CreateEventObj(IDispatch** eventObject) {
  if (!eventObject) return E_POINTER;
  *eventObject = nullptr;
  if (!Reachable()) return E_FAIL;
  return RunUnderErrorRule(proxy_, [&]() -> HRESULT {
    proxy_->CreateEventObj(eventObject);
    return *eventObject ? S_OK : E_FAIL;
  });
}

STDMETHODIMP CoDaxNode::FireEvent(LONG mask, IDispatch* eventObject) {
  if (!eventObject) return E_FAIL;
  ComPtr<IHTMLEventObj2> event;
  HRESULT hr = eventObject->QueryInterface(event.Out());
  if (FAILED(hr)) return hr;
  if (!event) return E_FAIL;
  if (!Reachable()) return E_FAIL;
  return RunUnderErrorRule(proxy_, [&]() -> HRESULT {
    proxy_->FireEvent(mask, event);
    return S_OK;
  });
}

STDMETHODIMP CoDaxNode::get_Label(BSTR* label) {
  if (!label) return E_POINTER;
  *label = nullptr;
  return Forward([&] { *label = proxy_->GetLabel().AllocSysString(); });
}

STDMETHODIMP CoDaxNode::get_NodeOffset(LONG* offset) {
  if (!offset) return E_POINTER;
  *offset = nodeOffset_;
  return S_OK;
}

STDMETHODIMP CoDaxNode::put_NodeOffset(LONG offset) {
  nodeOffset_ = offset;
  return S_OK;
}

STDMETHODIMP CoDaxNode::IsAllowShowChildren(LONG* result) {
  if (!result) return E_POINTER;
  *result = 0;
  return Forward([&] { *result = proxy_->IsAllowShowChildren() ? 1 : 0; });
}

STDMETHODIMP CoDaxNode::EnableShowChildren(LONG show) {
  if (proxy_ && !IsModelAlive(liveness_)) return E_FAIL;
  if (proxy_) RunUnderErrorRule(proxy_, [&]() -> HRESULT {
      proxy_->EnableShowChildren(show == 1);
      return S_OK;
    });
  return S_OK;
}

STDMETHODIMP CoDaxNode::IsDisabled(LONG* result) {
  if (!result) return E_POINTER;
  *result = 0;
  return Forward([&] { *result = proxy_->IsDisabled() ? 1 : 0; });
}

STDMETHODIMP CoDaxNode::IsReadOnly(LONG* result) {
  if (!result) return E_POINTER;
  *result = 0;
  return Forward([&] { *result = proxy_->IsReadOnly() ? 1 : 0; });
}
