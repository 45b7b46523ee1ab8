#include "dax/com/CoDaxPacket.h"

#include <algorithm>
#include <new>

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
  made->KeepText(std::move(text));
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

namespace {

// A new BSTR holding the narrow characters widened; null when out of memory.
BSTR Widened(std::string_view narrow) {
  BSTR b = SysAllocStringLen(nullptr, static_cast<UINT>(narrow.size()));
  if (b) std::transform(narrow.begin(), narrow.end(), b, [](char c) { return static_cast<unsigned char>(c); });
  return b;
}

}  // namespace

void CoDaxPacket::KeepText(CDaxString text) {
  const std::u16string_view view = text.View();
  if (view.size() < kNarrowFrom || !std::all_of(view.begin(), view.end(), [](char16_t c) { return c < 0x100; })) {
    narrow_ = false;
    text_ = std::move(text);
    return;
  }
  zelora::com::ComBstr bytes;
  bytes.Attach(SysAllocStringByteLen(nullptr, static_cast<UINT>(view.size())));
  if (!bytes.Get()) throw std::bad_alloc();
  std::transform(view.begin(), view.end(), reinterpret_cast<char*>(bytes.Get()),
                 [](char16_t c) { return static_cast<char>(c); });
  CDaxString narrow(std::move(bytes));
  narrow.renderStart = text.renderStart;
  narrow.renderEnd = text.renderEnd;
  text_ = std::move(narrow);
  narrow_ = true;
}

CDaxString CoDaxPacket::TextPart(size_t from, size_t count) const {
  if (!narrow_) return CDaxString(text_.View().substr(from, count));
  zelora::com::ComBstr part;
  part.Attach(Widened(Narrow().substr(from, count)));
  if (!part.Get()) throw std::bad_alloc();
  return CDaxString(std::move(part));
}

CDaxString CoDaxPacket::TextValue() const {
  if (!narrow_) return text_;
  CDaxString text = TextPart(0, Narrow().size());
  text.renderStart = text_.renderStart;
  text.renderEnd = text_.renderEnd;
  return text;
}

CDaxString CoDaxPacket::TextLeft(long count) const {
  if (!narrow_) return text_.Left(count);
  const size_t length = Narrow().size();
  return TextPart(0, std::min(length, static_cast<size_t>(std::max(count, 0L))));
}

CDaxString CoDaxPacket::TextRight(long count) const {
  if (!narrow_) return text_.Right(count);
  const size_t length = Narrow().size();
  const size_t n = std::min(length, static_cast<size_t>(std::max(count, 0L)));
  return TextPart(length - n, n);
}

STDMETHODIMP CoDaxPacket::get_Text(BSTR* v) {
  if (!v) return E_POINTER;
  *v = narrow_ ? Widened(Narrow()) : zelora::com::AllocBstr(text_.View());
  return *v ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CoDaxPacket::put_Text(BSTR v) {
  KeepText(CDaxString(zelora::com::BstrView(v)));
  length_ = TextLength();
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
