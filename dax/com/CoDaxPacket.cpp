#include "dax/com/CoDaxPacket.h"

#include "dax/com/CoDaxNode.h"
#include "dax/model/DomException.h"

using zelora::com::ComPtr;

IDispatch* CoDaxPacket::Create(IDispatch* node, CDaxString text, long language) {
  ComPtr<IDaxNode> face;
  if (!node || FAILED(node->QueryInterface(face.Out())) || !face) return nullptr;
  ComPtr<CoDaxPacket> made;
  if (FAILED(zelora::com::MakeObject(&made))) return nullptr;
  made->node_ = node;
  made->length_ = text.GetLength();
  made->text_ = std::move(text);
  made->start_ = 0;
  made->language_ = language;
  // Every IDaxNode in the component is a CoDaxNode.
  CNodeAttributes record;
  if (FAILED(static_cast<CoDaxNode*>(face.Get())->ReadAttributes(&record))) return nullptr;
  made->ownAttributes_.Assign(std::move(record));
  return static_cast<IDaxPacket*>(made.Detach());
}

namespace {

ComPtr<IDaxPacketAttributes> PacketAttributesOf(IDispatch* packet) {
  ComPtr<IDaxPacket> p;
  ComPtr<IDispatch> attributes;
  ComPtr<IDaxPacketAttributes> a;
  if (!packet || FAILED(packet->QueryInterface(p.Out())) || FAILED(p->get_Attributes(attributes.Out())) ||
      !attributes || FAILED(attributes->QueryInterface(a.Out())) || !a)
    DAX_THROW_HERE();
  return a;
}

}  // namespace

void CoDaxPacket::MarkItem(IDispatch* packet) {
  if (FAILED(PacketAttributesOf(packet)->put_Item(1))) DAX_THROW_HERE();
}

void CoDaxPacket::MarkBlankBefore(IDispatch* packet) {
  if (FAILED(PacketAttributesOf(packet)->put_BlankBefore(1))) DAX_THROW_HERE();
}

CNodeProxy* CoDaxPacket::NodeProxy() const {
  ComPtr<IDaxNode> face;
  if (!node_ || FAILED(node_->QueryInterface(face.Out())) || !face) return nullptr;
  return static_cast<CoDaxNode*>(face.Get())->GetProxy();
}

STDMETHODIMP CoDaxPacket::get_Lang(LONG* v) {
  if (!v) return E_POINTER;
  *v = language_;
  return S_OK;
}
STDMETHODIMP CoDaxPacket::put_Lang(LONG v) {
  language_ = v;
  return S_OK;
}
STDMETHODIMP CoDaxPacket::get_Start(LONG* v) {
  if (!v) return E_POINTER;
  *v = start_;
  return S_OK;
}
STDMETHODIMP CoDaxPacket::put_Start(LONG v) {
  start_ = v;
  return S_OK;
}
STDMETHODIMP CoDaxPacket::get_Length(LONG* v) {
  if (!v) return E_POINTER;
  *v = length_;
  return S_OK;
}
STDMETHODIMP CoDaxPacket::put_Length(LONG v) {
  length_ = v;
  return S_OK;
}

STDMETHODIMP CoDaxPacket::get_Text(BSTR* v) {
  if (!v) return E_POINTER;
  *v = zelora::com::AllocBstr(text_.View());
  return *v ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CoDaxPacket::put_Text(BSTR v) {
  text_ = CDaxString(zelora::com::BstrView(v));
  length_ = text_.GetLength();
  start_ = 0;
  return S_OK;
}

STDMETHODIMP CoDaxPacket::get_Attributes(IDispatch** v) {
  if (!v) return E_POINTER;
  if (!answersOwnAttributes_) return attributes_.CopyTo(v);
  *v = ownAttributes_.AsDispatch();
  (*v)->AddRef();
  return S_OK;
}
STDMETHODIMP CoDaxPacket::put_Attributes(IDispatch* v) {
  // Holding the packet's own attributes would hold the packet itself.
  answersOwnAttributes_ = v == ownAttributes_.AsDispatch();
  attributes_ = answersOwnAttributes_ ? nullptr : v;
  return S_OK;
}
STDMETHODIMP CoDaxPacket::get_Node(IDispatch** v) { return v ? node_.CopyTo(v) : E_POINTER; }
STDMETHODIMP CoDaxPacket::put_Node(IDispatch* v) {
  node_ = v;
  return S_OK;
}

STDMETHODIMP CoDaxPacket::GetNodeProxy(IUnknown** proxy) {
  if (!proxy) return E_POINTER;
  *proxy = nullptr;
  ComPtr<IDaxNode> face;
  if (!node_ || FAILED(node_->QueryInterface(face.Out())) || !face) return E_FAIL;
  if (FAILED(face->get_Adaptee(proxy)) || !*proxy) return E_FAIL;
  return S_OK;
}

STDMETHODIMP CoDaxPacket::get_StartRenderableTxt(LONG* v) {
  if (!v) return E_POINTER;
  *v = text_.renderStart;
  return S_OK;
}
STDMETHODIMP CoDaxPacket::put_StartRenderableTxt(LONG v) {
  text_.renderStart = static_cast<USHORT>(v & 0xFFFF);
  return S_OK;
}
STDMETHODIMP CoDaxPacket::get_EndRenderableTxt(LONG* v) {
  if (!v) return E_POINTER;
  *v = text_.renderEnd;
  return S_OK;
}
STDMETHODIMP CoDaxPacket::put_EndRenderableTxt(LONG v) {
  text_.renderEnd = static_cast<USHORT>(v & 0xFFFF);
  return S_OK;
}
