#include "dax/document/CollectLinksIterator.h"

#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/ZelTreeJumper.h"

using zelora::com::ComPtr;

CCollectLinksIterator::CCollectLinksIterator(CZelDom* dom, long cookie, ICollectorServices* collector)
    : dom_(dom), cookie_(cookie), collector_(collector), position_(dom->BodyPosition()) {}

CCollectLinksIterator::~CCollectLinksIterator() {
  if (state_ == kSending && collector_) collector_->FirePacketsReady(cookie_, nullptr, 5);
}

long CCollectLinksIterator::Step() {
  for (int pass = 0; pass < kLinksPerStep && state_ != kDone; ++pass) {
    ComPtr<IDispatch> link;
    bool finished = false;
    try {
      link.Attach(CollectNextLink());
    } catch (const CDomException&) {
      finished = true;
    }
    long flags = 0;
    if (state_ == kBeforeFirst) {
      flags = 2;
      state_ = kSending;
    }
    if (finished) {
      state_ = kDone;
      flags |= 1;
    }
    if (collector_) collector_->FirePacketsReady(cookie_, link, flags);
  }
  return state_;
}

IDispatch* CCollectLinksIterator::CollectNextLink() {
  CZelTreeJumper jumper(position_);
  if (state_ == kBeforeFirst)
    jumper.JumpFirstLink();
  else
    jumper.JumpNextLink();
  position_ = jumper;
  CZelTreeWalker end(jumper.FindAncestor(&CNodeSelector::IsInteractiveTag));
  end.SetAtEnd(/*atEnd=*/false);
  if (end.HasChildren()) end.SetAtEnd(/*atEnd=*/true);
  const long tag = position_.GetTagEnum();
  if (tag == DAX_SELECT || tag == DAX_FORM) end = CZelTreeWalker(position_);
  return dom_->CollectRange(position_, end, DAXCTX_LINK, -1);
}
