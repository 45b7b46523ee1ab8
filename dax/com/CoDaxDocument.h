// CoDaxDocument: the host's face of one document model (CZelDom). The model makes it at its construction and
// holds one reference; the face reaches the model through its private interface. It gives the model's HTML
// document and reads and writes inline style properties of the BODY. The two summaries are made by the
// summary coclass, which comes with the COM server; until then they answer E_NOTIMPL.
#pragma once

#include "com/object.h"
#include "dax/com/DaxModuleLock.h"
#include "dax/com/OrvDaxTypeLib.h"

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

  CZelDom* GetDom() const { return dom_; }

 private:
  CDaxModuleLock moduleLock_;
  CZelDom* dom_ = nullptr;
};
