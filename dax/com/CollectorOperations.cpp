// The operations on the current document that start work items: rendering jumps, collections of the page
// or of its links and access keys, playing and searching.
#include "dax/com/Collector.h"

#include <memory>
#include <utility>

#include "dax/document/CollectAccesskeysIterator.h"
#include "dax/document/CollectLinksIterator.h"
#include "dax/document/CollectRangeIterator.h"
#include "dax/document/LongRunBreaker.h"
#include "dax/document/PlayIterator.h"
#include "dax/document/SearchIterator.h"
#include "dax/document/ZelDom.h"

namespace {

// The positions a collection of the whole page breaks up at once (LongRunBreaker.h): its first chunks need
// no more, and the rest is broken up just ahead of the collection.
constexpr long kBreakAtOnce = 1024;

}  // namespace

long CCollector::RenderJump(IDispatch** collection, long direction, long unit) {
  return OnCurrentDocument([&](CZelDom* dom) {
    highlightStyle_ = unit == DAXUNIT_CHARACTER ? 1 : 0;
    *collection = dom->RenderJump(direction, unit);
    if (!*collection) DAX_THROW_HERE();
    return 0L;
  });
}

long CCollector::RenderATRJump(IDispatch** collection, long direction) {
  return OnCurrentDocument([&](CZelDom* dom) {
    highlightStyle_ = 0;
    *collection = dom->RenderATRJump(direction);
    if (!*collection) DAX_THROW_HERE();
    return 0L;
  });
}

long CCollector::MovePorToRenderable() {
  return OnCurrentDocument([](CZelDom* dom) {
    dom->MoveToRenderable();
    return 0L;
  });
}

long CCollector::MovePorToUndoJump() {
  return OnCurrentDocument([](CZelDom* dom) { return dom->UndoJump(); });
}

long CCollector::JumpSelectOption(long direction) {
  return OnCurrentDocument([&](CZelDom* dom) {
    dom->JumpSelectOption(direction);
    return 0L;
  });
}

long CCollector::SetTableReadingMode(bool on) {
  return OnCurrentDocument([&](CZelDom* dom) {
    if (dom->IsTableReading() != on) dom->SetATRMode(on);
    return 0L;
  });
}

long CCollector::SetTableReadingRoam(bool on) {
  return OnCurrentDocument([&](CZelDom* dom) {
    if (!dom->IsTableReading()) return static_cast<long>(DAXERR_NotInATRMode);
    dom->SetATRRoam(on);
    return 0L;
  });
}

long CCollector::ActivateLink(long keyCombination) {
  return OnCurrentDocument([&](CZelDom* dom) {
    INodeObject* node = dom->GetPORNode();
    const auto keys = static_cast<DAXKEY_COMBO>(keyCombination);
    if (!node->IsActivateable(keys)) throw CDomException(2);
    node->Activate(keys);
    return 0L;
  });
}

long CCollector::SetMark() {
  return OnCurrentDocument([&](CZelDom* dom) {
    markPosition_ = dom->GetPOR();
    markOffset_ = dom->GetPOROffset();
    markSet_ = true;
    return 0L;
  });
}

long CCollector::QueueOnCurrent(CWorkItem* (*make)(CZelDom*, long, CCollector*), long cookie) {
  return OnCurrentDocument([&](CZelDom* dom) {
    QueueWorkItem(make(dom, cookie, this));
    return 0L;
  });
}

long CCollector::CollectAllAsync(long cookie) {
  return QueueOnCurrent(
      [](CZelDom* dom, long c, CCollector* core) -> CWorkItem* {
        auto breaker = std::make_unique<CLongRunBreaker>(dom);
        breaker->Advance(kBreakAtOnce);
        CNodeSelector end = dom->GetBodyNode();
        end.SetAtEnd(/*atEnd=*/true);
        return new CCollectRangeIterator(dom, c, core, dom->GetBodyNode(), 0, end, -1, std::move(breaker));
      },
      cookie);
}

long CCollector::CollectLinksAsync(long cookie) {
  return QueueOnCurrent(
      [](CZelDom* dom, long c, CCollector* core) -> CWorkItem* { return new CCollectLinksIterator(dom, c, core); },
      cookie);
}

long CCollector::CollectAccesskeysAsync(long cookie) {
  return QueueOnCurrent(
      [](CZelDom* dom, long c, CCollector* core) -> CWorkItem* {
        return new CCollectAccesskeysIterator(dom, c, core);
      },
      cookie);
}

long CCollector::PlayBegin(long cookie, long fromWhere) {
  highlightStyle_ = 0;
  return OnCurrentDocument([&](CZelDom* dom) {
    if (dom->IsEmptyPage()) return static_cast<long>(DAXERR_EmptyPage);
    QueueWorkItem(new CPlayIterator(dom, cookie, this, fromWhere, dom->GetPOR(), dom->GetPOROffset()));
    return 0L;
  });
}

long CCollector::RenderSearchAsync(long cookie, const CDaxString& text, long direction, bool matchCase,
                                   bool firstSearch) {
  return OnCurrentDocument([&](CZelDom* dom) {
    if (dom->IsTableReading()) return static_cast<long>(DAXERR_InATRMode);
    QueueWorkItem(new CSearchIterator(cookie, dom, this, dom->GetPOR(), dom->GetPOROffset(), text, direction,
                                      matchCase, firstSearch));
    return 0L;
  });
}
