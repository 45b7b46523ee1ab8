// CoDaxNodeSelector: the hidden dispatch face of a node selector. It holds one reference on its selector (set
// once through Adaptee) until its final release; the selector keeps a plain pointer to its face. Every
// out-parameter is set first (null or 0 when there is no answer); a selector whose document model is gone
// answers E_FAIL (and Error 17 while the core lives).
#pragma once

#include <memory>

#include "com/object.h"
#include "dax/com/DaxModuleLock.h"
#include "dax/com/OrvDaxTypeLib.h"
#include "dax/document/DomLiveness.h"
#include "dax/model/NodeSelector.h"

class CoDaxNodeSelector : public zelora::com::Implements<zelora::com::Dispatch<IDaxNodeSelector, OrvDaxTypeLib>> {
 public:
  STDMETHODIMP GetAttributeString(BSTR name, BSTR* value) override;
  STDMETHODIMP GetIHTMLDOMNode(IDispatch** node) override;
  STDMETHODIMP GetDaxDocument(IDispatch** document) override;
  STDMETHODIMP GetIHTMLElement(IDispatch** element) override;
  STDMETHODIMP get_Language(LONG* language) override;
  STDMETHODIMP get_TagEnum(TAG_ENUM* tag) override;
  STDMETHODIMP get_TagName(BSTR* name) override;
  STDMETHODIMP IsRenderable(LONG* result) override;
  STDMETHODIMP IsVisible(LONG* result) override;
  STDMETHODIMP IsEqual(IDispatch* other, LONG* result) override;
  STDMETHODIMP IsAncestorTag(TAG_ENUM tag, LONG* result) override;
  STDMETHODIMP get_Adaptee(IUnknown** adaptee) override;
  STDMETHODIMP put_Adaptee(IUnknown* adaptee) override;
  STDMETHODIMP get_StyleAttribute(BSTR name, BSTR* value) override;
  STDMETHODIMP put_StyleAttribute(BSTR name, BSTR value) override;
  STDMETHODIMP GetAttributeLong(BSTR name, LONG* value) override;

  CNodeSelector* GetSelector() const { return selector_; }

 protected:
  void FinalRelease() override;

 private:
  CDaxModuleLock moduleLock_;
  // There is a selector and its document model still lives (else Error 17 while the core lives).
  bool Reachable() const { return selector_ && IsModelAlive(liveness_); }

  CNodeSelector* selector_ = nullptr;
  std::shared_ptr<CDomLiveness> liveness_;
};
