#include "dax/document/PlayIterator.h"

#include <cmath>
#include <limits>
#include <utility>

#include "dax/com/CoDaxPacket.h"
#include "dax/com/CoDaxPacketCollection.h"
#include "dax/com/CollectorServices.h"
#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/TextNode.h"
#include "dax/model/nodes/NodeOPTION.h"
#include "dax/model/ZelTableJumper.h"
#include "dax/model/ZelTreeJumper.h"

using zelora::com::ComPtr;

namespace {

constexpr long kDefaultRate = 2700;

CoDaxPacketCollection* Packets(IDispatch* batch) { return CoDaxPacketCollection::From(batch); }

bool CountsForPlay(long tag) { return tag == DAX_AREA || tag == DAX_OPTGROUP || tag == DAX_OPTION || tag == DAX_TEXT; }

}  // namespace

CPlayIterator::CPlayIterator(CZelDom* dom, long cookie, ICollectorServices* collector, long fromWhere,
                             const CNodeSelector& position, long porOffset)
    : dom_(dom), cookie_(cookie), collector_(collector), fromWhere_(fromWhere), position_(position),
      porOffset_(porOffset) {}

CPlayIterator::~CPlayIterator() = default;

CDaxString CPlayIterator::CellHeaders(const CNodeSelector& cursor, long columnThreshold, long rowThreshold) {
  try {
    // The jumper of the last cell serves while reading stays in its table.
    long row = -1, column = -1;
    if (!tableJumper_ || !tableJumper_->FindCellPosition(cursor, row, column)) {
      tableJumper_.reset();
      // A table without header cells has no header for any cell: a long one is read without its grid.
      const ComPtr<IUnknown> table = CZelTableJumper::TableOf(cursor);
      if (!table || table == headerlessTable_) return CDaxString();
      if (!CZelTableJumper::HasHeaderMarkup(table.Get())) {
        headerlessTable_ = table;
        return CDaxString();
      }
      tableJumper_ = std::make_unique<CZelTableJumper>(cursor);
    }
    tableJumper_->MoveToCellOf(cursor);
  } catch (const CDomException&) {
    tableJumper_.reset();
    return CDaxString();
  }
  return tableJumper_->GetHeaderText(DAXNAV_ATR_CURRENT, /*newCell=*/false, columnThreshold, rowThreshold);
}

long CPlayIterator::LimitFor(long rate) {
  if (rate < 1) rate = kDefaultRate;
  return static_cast<long>(std::ceil(static_cast<double>(rate) * 0.016666666666666666));
}

long CPlayIterator::SpeakingTime(long characters, long rate) {
  if (rate < 1) rate = kDefaultRate;
  const double ms = std::trunc(static_cast<double>(characters) * 60000.0 / static_cast<double>(rate));
  if (ms >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (ms <= 0) return 0;
  return static_cast<long>(ms);
}

long CPlayIterator::TotalLength(IDispatch* batch) {
  CoDaxPacketCollection* packets = Packets(batch);
  long total = 0;
  for (long i = 0; i < packets->Size(); ++i) {
    CoDaxPacket* packet = packets->PacketAt(i);
    LONG length = 0;
    if (!packet || FAILED(packet->get_Length(&length))) DAX_THROW_HERE();
    total += length;
  }
  return total;
}

long CPlayIterator::Step() {
  CDaxSettings* settings = dom_ ? dom_->GetSettings() : nullptr;
  long rate = settings ? settings->GetInt(PLAY_RATE) : kDefaultRate;
  if (rate < 1) rate = kDefaultRate;  // a stored rate of 0 or below would stop reading or divide by zero
  const long limit = LimitFor(rate);
  const bool first = state_ == kBeforeFirst;
  ComPtr<IDispatch> batch;
  long flags = 0;
  try {
    if (state_ == kBeforeFirst) {
      batch.Attach(FirstBatch(limit));
      flags = 2;
      delay_ = 0;
      state_ = kReading;
    } else if (state_ == kReading) {
      if (!InPage(position_)) PlaceAfterChange();
      batch.Attach(RenderBatch(position_, Mode::kNextItem, limit));
      delay_ = SpeakingTime(TotalLength(batch), rate);
      flags = 0;
    } else {
      state_ = kDone;
      delay_ = -1;
    }
  } catch (const CDomException& e) {
    state_ = kDone;
    delay_ = -1;
    if (first || e.GetKind() != CDomException::kCode || e.GetCode() != DAXERR_NAV_EndOfPage) throw;
  }
  if (state_ == kReading) lastBatch_ = batch;
  if (state_ == kReading && collector_)
    collector_->FirePacketsReady(cookie_, batch, flags);
  else if (state_ == kDone && collector_)
    collector_->FireError(DAXERR_NAV_EndOfPage);
  return state_;
}

bool CPlayIterator::InPage(const CNodeSelector& position) {
  CNodeSelector probe(position);
  try {
    probe.BuildAncestorStack();
  } catch (const CDomException&) {
    return false;
  }
  return true;
}

void CPlayIterator::PlaceAfterChange() {
  CoDaxPacketCollection* packets = lastBatch_ ? Packets(lastBatch_.Get()) : nullptr;
  for (long i = packets ? packets->Size() - 1 : -1; i >= 0; --i) {
    CoDaxPacket* packet = packets->PacketAt(i);
    CNodeProxy* proxy = packet ? packet->NodeProxy() : nullptr;
    if (!proxy) continue;
    const CNodeSelector at(*proxy);
    if (!InPage(at)) continue;
    position_ = at;
    return;
  }
}

IDispatch* CPlayIterator::FirstBatch(long limit) {
  if (fromWhere_ == PLAY_FROM_CURSOR) return RenderBatch(position_, Mode::kCurrentItem, limit);
  if (fromWhere_ == PLAY_FROM_NEXTITEM) return RenderBatch(position_, Mode::kNextItem, limit);
  const CNodeSelector por(position_);
  ComPtr<IDispatch> batch;
  batch.Attach(RenderBatch(position_, Mode::kCurrentItem, limit));
  CoDaxPacketCollection* packets = Packets(batch);
  const long count = packets->Size();
  if (count <= 0) DAX_THROW_HERE();
  CoDaxPacket* last = packets->PacketAt(count - 1);
  CNodeProxy* lastProxy = last ? last->NodeProxy() : nullptr;
  LONG lastLength = 0;
  if (!lastProxy || FAILED(last->get_Length(&lastLength))) DAX_THROW_HERE();
  const CNodeSelector lastPosition(*lastProxy);
  bool holdsPor = false;
  for (long i = 0; i < count && !holdsPor; ++i) {
    CoDaxPacket* packet = packets->PacketAt(i);
    CNodeProxy* proxy = packet ? packet->NodeProxy() : nullptr;
    if (!proxy) DAX_THROW_HERE();
    holdsPor = proxy->IsEqual(por);
  }
  if (holdsPor) TrimPacketRange(batch, por, porOffset_, lastPosition, lastLength - 1);
  const long total = TotalLength(batch);
  if (total <= 2) return RenderBatch(position_, Mode::kNextItem, limit);
  if (total + 1 < limit) {
    try {
      ComPtr<IDispatch> further;
      further.Attach(RenderBatch(position_, Mode::kNextItem, limit));
      if (FAILED(packets->Join(further))) DAX_THROW_HERE();
    } catch (const CDomException&) {
      // The remainder of the current item is delivered alone.
    }
  }
  return batch.Detach();
}

IDispatch* CPlayIterator::RenderBatch(CNodeSelector& position, Mode mode, long limit) {
  CZelTreeJumper cursor(position);
  ComPtr<CoDaxPacketCollection> collection;
  collection.Attach(CoDaxPacketCollection::CreateEmpty());
  if (!collection) DAX_THROW_HERE();
  bool beganAtStart = false;
  try {
    if (mode == Mode::kCurrentItem) {
      if (cursor.IsEqual(dom_->RootPosition())) {
        mode = Mode::kNextItem;
        beganAtStart = true;
      } else {
        cursor.JumpCurrentItem();
      }
    }
    if (mode == Mode::kNextItem) cursor.JumpNextItem();
  } catch (const CDomException& e) {
    if (e.GetKind() != CDomException::kCode) throw;
    throw CDomException(beganAtStart ? 18 : DAXERR_NAV_EndOfPage);
  }
  CDaxSettings* settings = dom_->GetSettings();
  const long rowThreshold =
      settings && settings->GetBool(READ_ROW_HEADERS) ? settings->GetInt(TABLE_ROWS_THRESHOLD) : -1;
  const long columnThreshold =
      settings && settings->GetBool(READ_COLUMN_HEADERS) ? settings->GetInt(TABLE_COLUMNS_THRESHOLD) : -1;
  const bool cellInfoAfter = settings && settings->GetBool(CELL_INFO_AFTER);
  long gathered = 0;
  bool newItem = true;
  bool blankBefore = false;  // blank page text without a packet of its own was passed inside the item
  bool stoppedAtLimit = false;
  const CNodeSelector batchStart(cursor);
  for (;;) {
    if (cursor.IsBlockBoundary()) {
      newItem = true;
      if (gathered >= limit) {
        stoppedAtLimit = true;
        break;
      }
    }
    const CAncestorStack& ancestors = cursor.GetAncestors();
    if (!ancestors.Empty() && ancestors.Back().tag == DAX_SELECT) {
      // A SELECT is read as its selected option: its other options and the text between them are passed.
      for (;;) {
        const long tag = cursor.GetTagEnum();
        const bool pass =
            tag == DAX_TEXT || (tag == DAX_OPTION && !cursor.IsAtEnd() && !CNodeOPTION::IsSelected(cursor));
        if (!pass) break;
        if (!cursor.MoveNextSibling(/*atEnd=*/false)) {
          cursor.MoveParent(/*atEnd=*/true);
          break;
        }
      }
    }
    CNodeProxy* proxy = nullptr;
    if (CountsForPlay(cursor.GetTagEnum())) {
      proxy = new CNodeProxy(cursor);
      if (proxy->GetRenderableCount(DAXCTX_PLAY) <= 0) {
        delete proxy;
        proxy = nullptr;
      }
    } else if (cursor.IsRenderable()) {
      proxy = new CNodeProxy(cursor);
      if (!proxy->IsRenderable()) {
        // A kind that renders no text of its own yet gives no packet rather than stopping the reading.
        delete proxy;
        proxy = nullptr;
      }
    }
    const bool counts = proxy != nullptr;
    ComPtr<IDispatch> node;
    if (counts) {
      node.Attach(proxy->GetDispatch());
      if (!node) {
        delete proxy;
        DAX_THROW_HERE();
      }
    }
    if (counts) {
      CDaxString text = proxy->RenderPhrase(DAXCTX_PLAY, 0);
      bool atNextItem = false;
      if (cellInfoAfter) {
        CZelTreeWalker next(cursor);
        atNextItem = next.MoveNext() && next.IsBlockBoundary();
      }
      if ((cellInfoAfter ? atNextItem : newItem) && cursor.IsInsideTR()) {
        const CDaxString header = CellHeaders(cursor, columnThreshold, rowThreshold);
        if (header.HasText()) text = cellInfoAfter ? text + u" " + header : header + u" " + text;
      }
      // The packet takes the text over: a long run of text is not held twice while the batch is made.
      gathered += text.GetLength();
      ComPtr<IDispatch> packet;
      packet.Attach(CoDaxPacket::Create(node, std::move(text), dom_->LanguageFor(cursor)));
      if (!packet) DAX_THROW_HERE();
      if (newItem) {
        CoDaxPacket::MarkItem(packet);
        newItem = false;
      } else if (blankBefore) {
        CoDaxPacket::MarkBlankBefore(packet);
      }
      blankBefore = false;
      if (FAILED(collection->Add(packet))) DAX_THROW_HERE();
    } else if (!newItem && CTextNode::IsShownBlank(cursor)) {
      blankBefore = true;
    }
    if (!cursor.MoveNext()) break;
  }
  if (collection->Size() == 0) throw CDomException(DAXERR_NAV_EndOfPage);
  if (stoppedAtLimit && !cursor.IsEqual(batchStart)) cursor.MovePrev();
  position = cursor;
  return static_cast<IDaxPacketCollection*>(collection.Detach());
}
