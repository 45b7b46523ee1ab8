#include "dax/document/CollectAccesskeysIterator.h"

#include "dax/com/CoDaxPacketCollection.h"
#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/nodes/NodeINPUT.h"
#include "dax/model/ZelTreeWalker.h"

using zelora::com::ComPtr;

CCollectAccesskeysIterator::CCollectAccesskeysIterator(CZelDom* dom, long cookie, ICollectorServices* collector)
    : dom_(dom), cookie_(cookie), collector_(collector), position_(dom->BodyPosition()) {}

long CCollectAccesskeysIterator::Step() {
  const CDaxString keys(dom_->AccesskeyList().View());
  dom_->ResetAccesskeyCycle();
  for (char16_t c : keys.View()) {
    key_ = CDaxString(std::u16string_view(&c, 1));
    if (!dom_->GetAccesskeyPosition(key_, position_)) continue;
    ComPtr<IDispatch> collection;
    try {
      collection.Attach(Walk());
    } catch (const CDomException&) {
      collection = nullptr;
    }
    long flags = 0;
    if (state_ == kBeforeFirst) {
      flags = 2;
      state_ = kSending;
    }
    if (collector_) collector_->FirePacketsReady(cookie_, collection, flags);
  }
  if (collector_) collector_->FirePacketsReady(cookie_, nullptr, 1);
  state_ = kDone;
  return kDone;
}

IDispatch* CCollectAccesskeysIterator::Walk() {
  ComPtr<CoDaxPacketCollection> collection;
  collection.Attach(CoDaxPacketCollection::CreateEmpty());
  if (!collection) DAX_THROW_HERE();
  const long tag = position_.GetTagEnum();
  const bool special = tag == DAX_A || tag == DAX_LABEL || tag == DAX_LEGEND;
  if (!special && !position_.IsRenderable())
    return static_cast<IDaxPacketCollection*>(collection.Detach());
  CNodeProxy proxy(position_);
  CDaxString text;
  text += key_;
  text += CDaxString(u" ");
  if (tag == DAX_BUTTON) text += CNodeINPUT::ControlCaption(position_, /*first=*/true);
  if (!special) text += proxy.RenderPhrase(DAXCTX_LINK, 0);
  if (tag == DAX_A) {
    CZelTreeWalker start(position_);
    start.SetAtEnd(/*atEnd=*/false);
    CZelTreeWalker end(start);
    if (start.HasChildren()) end.SetAtEnd(/*atEnd=*/true);
    text += dom_->RenderTextRange(start, end);
    text += proxy.RenderPhrase(DAXCTX_LINK, 0);
  } else if (tag == DAX_LABEL || tag == DAX_LEGEND) {
    text += proxy.WhereAmIPart(1, 1);
  }
  ComPtr<IDispatch> packet;
  packet.Attach(dom_->MakeTextPacket(position_, text));
  ComPtr<IDaxPacket> face;
  LONG length = 0;
  if (!packet || FAILED(packet->QueryInterface(face.Out())) || FAILED(face->get_Length(&length)) ||
      FAILED(collection->Add(packet)))
    DAX_THROW_HERE();
  return static_cast<IDaxPacketCollection*>(collection.Detach());
}
