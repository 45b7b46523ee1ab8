#include "dax/model/NodeProxy.h"

#include "com/object.h"
#include "dax/com/CoDaxNode.h"

using zelora::com::ComPtr;

CNodeProxy::CNodeProxy(const CNodeSelector& position) : CNodeSelector(position) { Bind(); }

CNodeProxy::~CNodeProxy() { Unbind(); }

HRESULT CNodeProxy::InternalQueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (iid == IID_IUnknown || iid == IID_NodeProxyPrivate) {
    *ppv = static_cast<IUnknown*>(static_cast<CNodeSelector*>(this));
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

IDispatch* CNodeProxy::GetDispatch() {
  if (!dispatch_) {
    ComPtr<CoDaxNode> face;
    if (FAILED(zelora::com::MakeObject(&face)) || FAILED(face->put_Adaptee(static_cast<CNodeSelector*>(this))))
      return nullptr;
    dispatch_ = static_cast<IDaxNode*>(face.Detach());  // the making reference is the caller's
    return dispatch_;
  }
  dispatch_->AddRef();
  return dispatch_;
}

void CNodeProxy::Bind() {
  Unbind();
  bound_ = CNodeObject::CreateNode(this);
}

void CNodeProxy::Unbind() { bound_.reset(); }

void CNodeProxy::MoveTo(const CNodeSelector& position) {
  Unbind();
  CNodeSelector::operator=(position);
  Bind();
}

void CNodeProxy::Activate(DAXKEY_COMBO keys) {
  if (bound_) bound_->Activate(keys);
}
CNodeAttributes CNodeProxy::GetPhraseAttributes(DAXCTX context, long phrase) {
  return bound_ ? bound_->GetPhraseAttributes(context, phrase) : CNodeAttributes();
}
CNodeAttributes CNodeProxy::GetAttributes() { return bound_ ? bound_->GetAttributes() : CNodeAttributes(); }
long CNodeProxy::GetRenderableCount(DAXCTX context) { return bound_ ? bound_->GetRenderableCount(context) : 0; }
void CNodeProxy::Highlight(long offset) {
  if (bound_) bound_->Highlight(offset);
}
long CNodeProxy::IsActivateable(DAXKEY_COMBO keys) { return bound_ ? bound_->IsActivateable(keys) : 0; }
bool CNodeProxy::IsRenderable() { return bound_ && bound_->IsRenderable(); }
CDaxString CNodeProxy::RenderPhrase(DAXCTX context, long phrase) {
  return bound_ ? bound_->RenderPhrase(context, phrase) : CDaxString();
}
CDaxString CNodeProxy::Render() { return bound_ ? bound_->Render() : CDaxString(); }
bool CNodeProxy::IsDisabled() { return bound_ && bound_->IsDisabled(); }
bool CNodeProxy::IsReadOnly() { return bound_ && bound_->IsReadOnly(); }
bool CNodeProxy::IsAllowShowChildren() { return bound_ && bound_->IsAllowShowChildren(); }
void CNodeProxy::EnableShowChildren(bool show) {
  if (bound_) bound_->EnableShowChildren(show);
}
long CNodeProxy::PutString(CDaxString text) { return bound_ ? bound_->PutString(text) : -1; }
CDaxString CNodeProxy::WhereAmI(long terse) {
  return bound_ ? bound_->WhereAmI(terse) : CDaxString(u"CNodeProxy : WhereAmI on unbound CNodeProxy object");
}
CDaxString CNodeProxy::GetText() { return bound_ ? bound_->GetText() : CDaxString(); }
void CNodeProxy::PutText(CDaxString text) {
  if (bound_) bound_->PutText(text);
}
CDaxString CNodeProxy::GetLabel() { return bound_ ? bound_->GetLabel() : CDaxString(); }
CDaxString CNodeProxy::WhereAmIPart(long terse, long first) {
  return bound_ ? bound_->WhereAmIPart(terse, first) : CDaxString();
}
void CNodeProxy::FireEvent(long mask, IDispatch* eventObject) {
  if (bound_) bound_->FireEvent(mask, eventObject);
}
void CNodeProxy::CreateEventObj(IDispatch** eventObject) {
  if (!eventObject) return;
  *eventObject = nullptr;
  if (bound_) bound_->CreateEventObj(eventObject);
}
bool CNodeProxy::HasEventHandlers() { return bound_ && bound_->HasEventHandlers(); }
std::unique_ptr<INodeObject> CNodeProxy::GetActivateableNode() {
  return bound_ ? bound_->GetActivateableNode() : nullptr;
}
