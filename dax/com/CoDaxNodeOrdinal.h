// CoDaxNodeOrdinal: the dispatch face of a node ordinal. It holds one reference on its ordinal (set through
// Adaptee) and releases it at its final release, never deleting it itself; index(1) is the element index,
// index(2) the step count, and Compare orders two ordinals by index, then count.
#pragma once

#include "com/object.h"
#include "dax/com/DaxModuleLock.h"
#include "dax/com/OrvDaxTypeLib.h"
#include "dax/model/NodeOrdinal.h"

class CoDaxNodeOrdinal : public zelora::com::Implements<zelora::com::Dispatch<IDaxNodeOrdinal, OrvDaxTypeLib>> {
 public:
  STDMETHODIMP get_index(LONG option, LONG* value) override;
  STDMETHODIMP Compare(IDispatch* other, LONG* result) override;
  STDMETHODIMP get_Adaptee(IUnknown** adaptee) override;
  STDMETHODIMP put_Adaptee(IUnknown* adaptee) override;

  CNodeOrdinal* GetOrdinal() const { return ordinal_; }

 protected:
  void FinalRelease() override;

 private:
  CDaxModuleLock moduleLock_;
  void Drop();

  zelora::com::ComPtr<IUnknown> adaptee_;
  CNodeOrdinal* ordinal_ = nullptr;
};
