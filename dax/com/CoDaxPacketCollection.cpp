#include "dax/com/CoDaxPacketCollection.h"

#include "com/enum.h"
#include "com/variant.h"
#include "dax/com/CoDaxPacket.h"
#include "dax/model/DomException.h"

using zelora::com::ComPtr;
using zelora::com::ComVariant;

CoDaxPacketCollection* CoDaxPacketCollection::CreateEmpty() {
  ComPtr<CoDaxPacketCollection> made;
  if (FAILED(zelora::com::MakeObject(&made))) return nullptr;
  return made.Detach();
}

CoDaxPacketCollection* CoDaxPacketCollection::From(IDispatch* collection) {
  ComPtr<IDaxPacketCollection> c;
  if (!collection || FAILED(collection->QueryInterface(c.Out())) || !c) DAX_THROW_HERE();
  // Every collection in the component is a CoDaxPacketCollection.
  return static_cast<CoDaxPacketCollection*>(c.Get());
}

void CoDaxPacketCollection::FinalRelease() { RemoveAll(); }

CoDaxPacket* CoDaxPacketCollection::PacketAt(long index) const {
  if (index < 0 || index >= Size()) return nullptr;
  ComPtr<IDaxPacket> packet;
  IDispatch* entry = entries_[static_cast<size_t>(index)];
  if (!entry || FAILED(entry->QueryInterface(packet.Out())) || !packet) return nullptr;
  // Every IDaxPacket in the component is a CoDaxPacket.
  return static_cast<CoDaxPacket*>(packet.Get());
}

STDMETHODIMP CoDaxPacketCollection::Item(VARIANT index, VARIANT* item) {
  if (!item) return E_POINTER;
  item->vt = VT_EMPTY;
  long i = 0;
  if (index.vt == VT_I4)
    i = index.lVal;
  else if (index.vt == VT_I2)
    i = index.iVal;
  else
    return E_INVALIDARG;
  if (i < 0 || i >= Size()) return E_INVALIDARG;
  IDispatch* entry = entries_[static_cast<size_t>(i)];
  item->vt = VT_DISPATCH;
  item->pdispVal = entry;
  if (entry) entry->AddRef();
  return S_OK;
}

STDMETHODIMP CoDaxPacketCollection::get_Count(LONG* count) {
  if (!count) return E_POINTER;
  *count = Size();
  return S_OK;
}

STDMETHODIMP CoDaxPacketCollection::Add(IDispatch* packet) {
  // A null entry is refused: every reader of a collection expects a packet at each index.
  if (!packet) return E_INVALIDARG;
  packet->AddRef();
  entries_.push_back(packet);
  return S_OK;
}

STDMETHODIMP CoDaxPacketCollection::Remove(LONG index) {
  if (index < 0 || index >= Size()) return E_FAIL;
  IDispatch* entry = entries_[static_cast<size_t>(index)];
  entries_.erase(entries_.begin() + index);
  if (entry) entry->Release();
  return S_OK;
}

STDMETHODIMP CoDaxPacketCollection::RemoveAll() {
  while (!entries_.empty()) Remove(Size() - 1);
  return S_OK;
}

STDMETHODIMP CoDaxPacketCollection::GetPacket(LONG index, IDaxPacket** packet) {
  if (!packet) return E_POINTER;
  *packet = nullptr;
  if (index < 0 || index >= Size()) return E_FAIL;
  IDispatch* entry = entries_[static_cast<size_t>(index)];
  if (!entry || FAILED(entry->QueryInterface(packet)) || !*packet) return E_FAIL;
  return S_OK;
}

STDMETHODIMP CoDaxPacketCollection::FindNode(IDispatch* node, LONG beginIndex, LONG* index) {
  if (!index) return E_POINTER;
  *index = -1;
  if (beginIndex < 0 || beginIndex >= Size()) return E_INVALIDARG;
  ComPtr<IDaxNodeSelector> selector;
  if (!node) return E_INVALIDARG;
  if (FAILED(node->QueryInterface(selector.Out())) || !selector) {
    ComPtr<IDaxNode> face;
    ComPtr<IDispatch> faceSelector;
    if (FAILED(node->QueryInterface(face.Out())) || !face) return E_INVALIDARG;
    if (FAILED(face->get_NodeSelector(faceSelector.Out())) || !faceSelector ||
        FAILED(faceSelector->QueryInterface(selector.Out())) || !selector)
      return E_FAIL;
  }
  for (long i = beginIndex; i < Size(); ++i) {
    ComPtr<IDaxPacket> packet;
    ComPtr<IDispatch> packetNode, packetSelector;
    ComPtr<IDaxNode> packetFace;
    if (FAILED(GetPacket(i, packet.Out())) || FAILED(packet->get_Node(packetNode.Out())) || !packetNode ||
        FAILED(packetNode->QueryInterface(packetFace.Out())) || !packetFace ||
        FAILED(packetFace->get_NodeSelector(packetSelector.Out())) || !packetSelector)
      return E_FAIL;
    LONG equal = 0;
    if (FAILED(selector->IsEqual(packetSelector, &equal))) return E_FAIL;
    if (equal == 1) {
      *index = i;
      return S_OK;
    }
  }
  *index = -1;
  return S_OK;
}

STDMETHODIMP CoDaxPacketCollection::Join(IDispatch* other) {
  ComPtr<IDaxPacketCollection> collection;
  LONG count = 0;
  if (!other || FAILED(other->QueryInterface(collection.Out())) || !collection ||
      FAILED(collection->get_Count(&count)))
    return E_FAIL;
  std::vector<IDispatch*> taken;
  taken.reserve(static_cast<size_t>(count));
  for (LONG i = 0; i < count; ++i) {
    ComVariant item;
    VARIANT index;
    index.vt = VT_I4;
    index.lVal = i;
    if (FAILED(collection->Item(index, &item)) || item.vt != VT_DISPATCH || !item.pdispVal) {
      for (IDispatch* p : taken) p->Release();
      return E_FAIL;
    }
    taken.push_back(item.pdispVal);
    taken.back()->AddRef();
  }
  // The argument keeps its own packets and the caller its reference to it.
  entries_.insert(entries_.end(), taken.begin(), taken.end());
  return S_OK;
}

STDMETHODIMP CoDaxPacketCollection::get__NewEnum(IUnknown** enumerator) {
  if (!enumerator) return E_POINTER;
  *enumerator = nullptr;
  std::vector<ComVariant> items;
  items.reserve(entries_.size());
  for (IDispatch* entry : entries_) items.emplace_back(ComVariant(entry));
  ComPtr<IEnumVARIANT> made;
  HRESULT hr = zelora::com::CreateVariantEnumerator(std::move(items), made.Out());
  if (FAILED(hr)) return hr;
  *enumerator = made.Detach();
  return S_OK;
}
