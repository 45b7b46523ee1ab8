// CoDaxNode: the dispatch face of a node proxy (a position with the element node object made for it). It owns
// one reference on its proxy, set once through Adaptee, and gives it back at its final release. Members check
// their arguments, forward to the proxy's node operations and report the model's exceptions through the
// position's browser core (Error, then E_FAIL). Every out-parameter is set first (null or 0 when there is no
// answer). A node whose document model is gone answers E_FAIL (and Error 17 while the core lives).
#pragma once

#include <memory>

#include "com/object.h"
#include "dax/com/DaxModuleLock.h"
#include "dax/com/OrvDaxTypeLib.h"
#include "dax/document/DomLiveness.h"
#include "dax/model/NodeProxy.h"

class CoDaxNode : public zelora::com::Implements<zelora::com::Dispatch<IDaxNode, OrvDaxTypeLib>> {
 public:
  STDMETHODIMP Activate(DAXKEY_COMBO keys) override;
  STDMETHODIMP get_Text(BSTR* text) override;
  STDMETHODIMP put_Text(BSTR text) override;
  STDMETHODIMP GetAttributes(IDispatch** attributes) override;
  STDMETHODIMP GetRenderableCount(DAXCTX context, LONG* result) override;
  STDMETHODIMP Highlight(LONG offset) override;
  STDMETHODIMP IsActivateable(DAXKEY_COMBO keys, LONG* result) override;
  STDMETHODIMP RenderPhrase(DAXCTX context, LONG phrase, BSTR* text) override;
  STDMETHODIMP WhereAmI(LONG terse, BSTR* text) override;
  STDMETHODIMP IsEqual(IDispatch* other, LONG* result) override;
  STDMETHODIMP IsValid(LONG* result) override;
  STDMETHODIMP get_NodeSelector(IDispatch** selector) override;
  STDMETHODIMP IsRenderable(LONG* result) override;
  STDMETHODIMP get_Adaptee(IUnknown** adaptee) override;
  STDMETHODIMP put_Adaptee(IUnknown* adaptee) override;
  STDMETHODIMP Render(BSTR* text) override;
  STDMETHODIMP CreateNodeOrdinal(IDispatch** ordinal) override;
  STDMETHODIMP CreateEventObj(IDispatch** eventObject) override;
  STDMETHODIMP FireEvent(LONG mask, IDispatch* eventObject) override;
  STDMETHODIMP get_Label(BSTR* label) override;
  STDMETHODIMP get_NodeOffset(LONG* offset) override;
  STDMETHODIMP put_NodeOffset(LONG offset) override;
  STDMETHODIMP IsAllowShowChildren(LONG* result) override;
  STDMETHODIMP EnableShowChildren(LONG show) override;
  STDMETHODIMP IsDisabled(LONG* result) override;
  STDMETHODIMP IsReadOnly(LONG* result) override;

  CNodeProxy* GetProxy() const { return proxy_; }
  // In-process form of GetAttributes: fills the record under the same rule (E_FAIL when the node is
  // unreachable or the model throws).
  HRESULT ReadAttributes(CNodeAttributes* record);

 protected:
  void FinalRelease() override;

 private:
  CDaxModuleLock moduleLock_;
  template <class F>
  HRESULT Forward(F&& operation);
  // There is a proxy and its document model still lives (else Error 17 while the core lives).
  bool Reachable() const { return proxy_ && IsModelAlive(liveness_); }

  CNodeProxy* proxy_ = nullptr;
  std::shared_ptr<CDomLiveness> liveness_;
  LONG nodeOffset_ = 0;
};
