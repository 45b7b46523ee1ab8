// The form at the reading position as the component hands it over: a title and the definition the component
// writes for it, set by the test. The rest of the form's interface is not used by the browser and answers
// E_NOTIMPL.
#pragma once

#include <string>

#include "com/bstr.h"
#include "com/object.h"
#include "dax/com/OrvDaxLib.h"
#include "testsupport/TestInterfaces.h"

namespace zelora::test {

class FakeFormSubmission : public zelora::com::Implements<NoDispatch<IDaxFormSubmission>> {
 public:
  std::u16string title, definition;
  STDMETHODIMP get_StringRepresentation(BSTR* v) override {
    *v = SysAllocStringLen(definition.data(), static_cast<UINT>(definition.size()));
    return S_OK;
  }
  STDMETHODIMP put_StringRepresentation(BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP get_Title(BSTR* v) override {
    *v = SysAllocStringLen(title.data(), static_cast<UINT>(title.size()));
    return S_OK;
  }
  STDMETHODIMP get_Adaptee(IUnknown**) override { return E_NOTIMPL; }
  STDMETHODIMP put_Adaptee(IUnknown*) override { return E_NOTIMPL; }
};

}  // namespace zelora::test
