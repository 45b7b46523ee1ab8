#include "dax/document/CollectRangeIterator.h"

#include "dax/com/CoDaxPacket.h"
#include "dax/com/CoDaxPacketCollection.h"
#include "dax/document/LongRunBreaker.h"
#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/NodeProxy.h"
#include "dax/model/ZelTreeWalker.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;

namespace {
// Positions every chunk takes before it looks for a block boundary.
constexpr int kFirstStretch = 19;
// The most packets one walk of the document model delivers.
constexpr long kWalkLimit = 50;
}  // namespace

CCollectRangeIterator::CCollectRangeIterator(CZelDom* dom, long cookie, ICollectorServices* collector,
                                             const CNodeSelector& start, long startOffset, const CNodeSelector& end,
                                             long endOffset, std::unique_ptr<CLongRunBreaker> breaker)
    : dom_(dom),
      cookie_(cookie),
      collector_(collector),
      start_(start),
      end_(end),
      startOffset_(startOffset),
      endOffset_(endOffset),
      breaker_(std::move(breaker)) {}

CCollectRangeIterator::~CCollectRangeIterator() = default;

long CCollectRangeIterator::Step() {
  const bool first = state_ == kBeforeFirst;
  ComPtr<IDispatch> chunk;
  state_ = NextChunk(chunk.Out());
  if (!chunk) {
    chunk.Attach(static_cast<IDaxPacketCollection*>(CoDaxPacketCollection::CreateEmpty()));
    if (!chunk) DAX_THROW_HERE();
  }
  CoDaxPacketCollection* packets = CoDaxPacketCollection::From(chunk);
  const long count = packets->Size();
  if (state_ == kDone && count > 0 && endOffset_ >= 0) {
    CoDaxPacket* last = packets->PacketAt(count - 1);
    if (!last) DAX_THROW_HERE();
    const CDaxString cut = last->TextLeft(endOffset_ + 1);
    if (FAILED(last->put_Text(cut.GetBSTR())) || FAILED(last->put_Length(endOffset_ + 1))) DAX_THROW_HERE();
  }
  if (first && count > 0) {
    CoDaxPacket* head = packets->PacketAt(0);
    LONG length = 0;
    if (!head || FAILED(head->get_Length(&length))) DAX_THROW_HERE();
    if (cookie_ & kKeepFirstText) {
      if (FAILED(head->put_Start(startOffset_)) || FAILED(head->put_Length(length - startOffset_))) DAX_THROW_HERE();
    } else {
      const CDaxString cut = head->TextRight(length - startOffset_);
      if (FAILED(head->put_Text(cut.GetBSTR())) || FAILED(head->put_Length(length - startOffset_))) DAX_THROW_HERE();
    }
  }
  if (collector_) collector_->FirePacketsReady(cookie_, chunk, (first ? 2 : 0) + (state_ == kDone ? 1 : 0));
  return state_;
}

long CCollectRangeIterator::NextChunk(IDispatch** collection) {
  *collection = nullptr;
  if (start_.GetTagEnum() != DAX_BODY && !start_.IsAncestorTag(DAX_BODY)) return kDone;
  CZelTreeWalker walker(start_);
  // Until the collection below, only the breaker changes the page: its walks share what they learn of it.
  std::optional<CLongRunBreaker::Stretch> breaking;
  if (breaker_) breaking.emplace(breaker_.get());
  // Every move on first lets the breaker make the page final beyond the next position; then the reader takes
  // the position the breaker passed next, when it kept it.
  auto moveNext = [&](CZelTreeWalker& reader) {
    if (!breaker_) return reader.MoveNext();
    breaker_->KeepAhead(reader);
    return breaker_->MoveAlong(reader) || reader.MoveNext();
  };
  if (walker.GetTagEnum() == DAX_BODY && !walker.IsAtEnd() && !moveNext(walker)) return kDone;
  bool reached = false;
  for (int taken = 0; !reached; ++taken) {
    if (taken >= kFirstStretch && (breaker_ ? breaker_->IsBlockBoundary(walker) : walker.IsBlockBoundary())) {
      walker.MovePrev();
      break;
    }
    if (walker.IsEqual(end_)) {
      reached = true;
    } else if (!moveNext(walker)) {
      if (taken >= kFirstStretch) walker.MovePrev();
      return kDone;
    }
  }
  if (breaker_) {
    // The walks below may look a position past the chunk's end.
    CZelTreeWalker after(walker);
    moveNext(after);
    breaker_->KeepAhead(after);
  }
  breaking.reset();
  ComPtr<IDispatch> chunk;
  // The breaker has just walked the chunk with the page as it stands: the walk takes its positions and what it
  // found there instead of asking again.
  chunk.Attach(dom_->CollectRange(start_, walker, DAXCTX_DEFAULT, -1, breaker_.get()));
  // A walk stops at its packet limit: the rest of the chunk is collected from the position after the last
  // packet, so nothing of the range is left out.
  CoDaxPacketCollection* all = CoDaxPacketCollection::From(chunk);
  ComPtr<IDispatch> lastWalk = chunk;
  for (;;) {
    CoDaxPacketCollection* walked = CoDaxPacketCollection::From(lastWalk);
    const long count = walked->Size();
    if (count < kWalkLimit) break;
    CoDaxPacket* last = walked->PacketAt(count - 1);
    CNodeProxy* proxy = last ? last->NodeProxy() : nullptr;
    if (!proxy || proxy->IsEqual(walker)) break;
    CZelTreeWalker next(*proxy);
    if (!next.MoveNext()) break;
    ComPtr<IDispatch> part;
    part.Attach(dom_->CollectRange(next, walker, DAXCTX_DEFAULT, -1));
    if (CoDaxPacketCollection::From(part)->Size() == 0) break;
    if (FAILED(all->Join(part))) DAX_THROW_HERE();
    lastWalk = part;
  }
  if (!reached) walker.MoveNext();
  start_ = walker;
  *collection = chunk.Detach();
  return reached ? kDone : kSending;
}
