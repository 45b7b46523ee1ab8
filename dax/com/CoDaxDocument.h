// CoDaxDocument: the host's face of one document model (CZelDom). The model makes it at its construction and
// holds one reference; the face reaches the model through its private interface. It gives the model's HTML
// document, its two summaries (counted over the page, or the quick one the page preparation gathered) and
// reads and writes inline style properties of the BODY. The host may hold the face after the model is gone
// (every rebuild of the page deletes the models): then every member answers E_FAIL (and Error 17 while the
// browser core lives). Every out-parameter is set first (null when there is no answer).
#pragma once

#include <memory>

#include "com/object.h"
#include "dax/com/DaxModuleLock.h"
#include "dax/com/OrvDaxTypeLib.h"
#include "dax/document/DomLiveness.h"

class CZelDom;

class CoDaxDocument : public zelora::com::Implements<zelora::com::Dispatch<IDaxDocument, OrvDaxTypeLib>> {
 public:
  STDMETHODIMP get_Adaptee(IUnknown** adaptee) override;
  STDMETHODIMP put_Adaptee(IUnknown* adaptee) override;
  STDMETHODIMP get_DocumentSummary(IDispatch** summary) override;
  STDMETHODIMP get_QuickSummary(IDispatch** summary) override;
  STDMETHODIMP get_HTMLDocument2(IDispatch** document) override;
  STDMETHODIMP get_BodyStyleAttribute(BSTR name, BSTR* value) override;
  STDMETHODIMP put_BodyStyleAttribute(BSTR name, BSTR value) override;

  // The model; null before the adaptee is set and once the model is gone.
  CZelDom* GetDom() const { return liveness_ ? liveness_->GetDom() : dom_; }

 private:
  // There is a model and it still lives (else Error 17 while the core lives).
  bool Reachable() const { return dom_ && IsModelAlive(liveness_); }

  CDaxModuleLock moduleLock_;
  CZelDom* dom_ = nullptr;
  std::shared_ptr<CDomLiveness> liveness_;
};
