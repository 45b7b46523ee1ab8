// CoDaxFormSubmission: the host's face of a form submission (CFormSubmission): the captured form as one
// definition string, and its title. The face makes its own submission when it is made and releases it at its
// final release; Adaptee gives it, and cannot replace it.
#pragma once

#include "com/object.h"
#include "dax/com/DaxModuleLock.h"
#include "dax/com/OrvDaxTypeLib.h"

class CFormSubmission;

class CoDaxFormSubmission
    : public zelora::com::Implements<zelora::com::Dispatch<IDaxFormSubmission, OrvDaxTypeLib>> {
 public:
  HRESULT FinalConstruct() override;

  STDMETHODIMP get_StringRepresentation(BSTR* v) override;
  STDMETHODIMP put_StringRepresentation(BSTR v) override;
  STDMETHODIMP get_Title(BSTR* v) override;
  STDMETHODIMP get_Adaptee(IUnknown** v) override;
  STDMETHODIMP put_Adaptee(IUnknown* v) override;

  // The submission (borrowed; never null once made).
  CFormSubmission* GetSubmission() const { return submission_; }

 protected:
  void FinalRelease() override;

 private:
  CDaxModuleLock moduleLock_;
  CFormSubmission* submission_ = nullptr;
};
