// CoDaxPacketCollection: the ordered packets of one answer to the host. Join appends another collection's
// packets (the other keeps its own); the caller keeps and releases its reference to the argument.
#pragma once

#include <vector>

#include "com/object.h"
#include "dax/com/DaxModuleLock.h"
#include "dax/com/OrvDaxTypeLib.h"

class CoDaxPacket;

class CoDaxPacketCollection
    : public zelora::com::Implements<zelora::com::Dispatch<IDaxPacketCollection, OrvDaxTypeLib>> {
 public:
  // A new empty collection (one reference for the caller); null when it cannot be made.
  static CoDaxPacketCollection* CreateEmpty();
  // The component's collection behind a dispatch pointer (borrowed); throws CDomException (file and line)
  // when it is none.
  static CoDaxPacketCollection* From(IDispatch* collection);

  STDMETHODIMP Item(VARIANT index, VARIANT* item) override;
  STDMETHODIMP get_Count(LONG* count) override;
  STDMETHODIMP Add(IDispatch* packet) override;
  STDMETHODIMP Remove(LONG index) override;
  STDMETHODIMP FindNode(IDispatch* node, LONG beginIndex, LONG* index) override;
  STDMETHODIMP Join(IDispatch* other) override;
  STDMETHODIMP RemoveAll() override;
  STDMETHODIMP GetPacket(LONG index, IDaxPacket** packet) override;
  STDMETHODIMP get__NewEnum(IUnknown** enumerator) override;

  // In-process access for the component: the number of entries and the packet at an index (borrowed; null
  // when the entry is no packet of the component).
  long Size() const { return static_cast<long>(entries_.size()); }
  CoDaxPacket* PacketAt(long index) const;

 protected:
  void FinalRelease() override;

 private:
  CDaxModuleLock moduleLock_;
  std::vector<IDispatch*> entries_;
};
