// CNodeProxy: a position (a node selector) that carries the element node object made for it and forwards the
// node interface to it. Every move makes a new node object, since a node object belongs to one position.
// Its COM identity answers the proxy's private identifier; its dispatch face is a CoDaxNode, which owns a
// reference on the proxy.
#pragma once

#include <memory>

#include "dax/model/NodeObject.h"
#include "dax/model/NodeSelector.h"

class CNodeProxy : public CNodeSelector, public INodeObject {
 public:
  CNodeProxy() = default;
  explicit CNodeProxy(const CNodeSelector& position);
  CNodeProxy(const CNodeProxy& other) : CNodeProxy(static_cast<const CNodeSelector&>(other)) {}
  CNodeProxy& operator=(const CNodeProxy&) = delete;
  ~CNodeProxy() override;

  HRESULT InternalQueryInterface(REFIID iid, void** ppv) override;
  IDispatch* GetDispatch() override;

  void Bind();
  void Unbind();
  void MoveTo(const CNodeSelector& position);
  bool IsBound() const { return bound_ != nullptr; }

  void Activate(DAXKEY_COMBO keys) override;
  CNodeAttributes GetPhraseAttributes(DAXCTX context, long phrase) override;
  CNodeAttributes GetAttributes() override;
  CNodeSelector* GetNodeSelector() override { return this; }
  long GetRenderableCount(DAXCTX context) override;
  void Highlight(long offset) override;
  long IsActivateable(DAXKEY_COMBO keys) override;
  bool IsRenderable() override;
  CDaxString RenderPhrase(DAXCTX context, long phrase) override;
  CDaxString Render() override;
  bool IsDisabled() override;
  bool IsReadOnly() override;
  bool IsAllowShowChildren() override;
  void EnableShowChildren(bool show) override;
  long PutString(CDaxString text) override;
  CDaxString WhereAmI(long terse) override;
  CDaxString GetText() override;
  void PutText(CDaxString text) override;
  CDaxString GetLabel() override;
  CDaxString WhereAmIPart(long terse, long first) override;
  void FireEvent(long mask, IDispatch* eventObject) override;
  void CreateEventObj(IDispatch** eventObject) override;
  bool HasEventHandlers() override;
  std::unique_ptr<INodeObject> GetActivateableNode() override;

 private:
  std::unique_ptr<INodeObject> bound_;
};
