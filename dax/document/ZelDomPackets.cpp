// Packet building: the packets of a stretch of the page, of the current item and of one node's phrases, and
// the cut of a collection to a character range.
#include <algorithm>
#include <optional>

#include "dax/com/CoDaxPacket.h"
#include "dax/com/CoDaxPacketCollection.h"
#include "dax/document/LongRunBreaker.h"
#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/TagQuestions.h"
#include "dax/model/TextNode.h"
#include "dax/model/WalkCache.h"
#include "dax/model/ZelTreeWalker.h"

using zelora::com::ComPtr;

namespace {

// At most this many packets come from one walk, so that a long page is delivered in batches.
constexpr long kMaxPackets = 50;

}  // namespace

void MoveToItemEnd(CZelTreeWalker& walker) {
  if (walker.IsBlockBoundary()) walker.MoveNext();
  while (!walker.IsBlockBoundary())
    if (!walker.MoveNext()) return;
  walker.MovePrev();
}

CoDaxPacketCollection* CZelDom::NewCollection() {
  CoDaxPacketCollection* made = CoDaxPacketCollection::CreateEmpty();
  if (!made) DAX_THROW_HERE();
  return made;
}

IDispatch* CZelDom::MakePacket(const CNodeSelector& position, DAXCTX context, long phrase) {
  return MakePacket(position, context, phrase, /*onlyRendered=*/false);
}

IDispatch* CZelDom::MakePacket(const CNodeSelector& position, DAXCTX context, long phrase, bool onlyRendered) {
  auto* proxy = new CNodeProxy(position);
  // Only the kinds that the selector may take as renderable by their visibility alone can disagree with
  // their node object.
  const int renderClass = RenderClassOf(position.GetTagEnum());
  if (onlyRendered && (renderClass == 1 || renderClass == 2) && !proxy->IsRenderable()) {
    // The position's kind renders no text of its own yet: it gives no packet rather than failing the request.
    delete proxy;
    return nullptr;
  }
  return PacketFor(proxy, context, phrase);
}

IDispatch* CZelDom::PacketFor(CNodeProxy* proxy, DAXCTX context, long phrase) {
  ComPtr<IDispatch> node;
  node.Attach(proxy->GetDispatch());
  if (!node) {
    delete proxy;
    DAX_THROW_HERE();
  }
  const long language = LanguageFor(*proxy);
  IDispatch* packet = CoDaxPacket::Create(node, proxy->RenderPhrase(context, phrase), language);
  if (!packet) DAX_THROW_HERE();
  return packet;
}

IDispatch* CZelDom::MakePacketIfRenderable(CNodeSelector& position, DAXCTX context, bool knownRenderable) {
  if (AskedOfNodeObject(position.GetTagEnum())) {
    // The selector's test is the node object's own: one node object answers both.
    auto* proxy = new CNodeProxy(position);
    if (!knownRenderable && !position.IsRenderableBy(*proxy)) {
      delete proxy;
      return nullptr;
    }
    return PacketFor(proxy, context, 0);
  }
  if (!knownRenderable && !position.IsRenderable(1)) return nullptr;
  return MakePacket(position, context, 0, /*onlyRendered=*/true);
}

IDispatch* CZelDom::CollectRange(const CNodeSelector& start, const CNodeSelector& end, DAXCTX context, long maxItems,
                                 const CLongRunBreaker* passed) {
  // The walk only reads the page until its end, so what it learns of each element serves every position
  // below it.
  std::optional<CWalkCache::Scope> reading(std::in_place, this);
  ComPtr<CoDaxPacketCollection> collection;
  collection.Attach(NewCollection());
  CZelTreeWalker walker(start);
  long packets = 0, items = 0;
  bool newItem = true;
  // Blank page text without a packet of its own was passed inside the item since the last packet (the first
  // packet of an item is parted from the one before it all the same).
  bool blankBefore = false;
  auto add = [&](IDispatch* made) {
    ComPtr<IDispatch> packet;
    packet.Attach(made);
    if (!packet) {
      if (!newItem && CTextNode::IsShownBlank(walker)) blankBefore = true;
      return;
    }
    if (newItem) {
      ++items;
      CoDaxPacket::MarkItem(packet);
      newItem = false;
    } else if (blankBefore) {
      CoDaxPacket::MarkBlankBefore(packet);
    }
    blankBefore = false;
    if (FAILED(collection->Add(packet))) DAX_THROW_HERE();
    ++packets;
  };
  auto packetHere = [&]() -> IDispatch* {
    const int found = passed ? passed->FoundRenderable(walker) : -1;
    if (found == 0) return nullptr;
    return MakePacketIfRenderable(walker, context, found == 1);
  };
  add(packetHere());
  while (!walker.IsEqual(end) && packets < kMaxPackets) {
    if (!(passed && passed->MoveAlong(walker)) && !walker.MoveNext()) break;
    if (passed ? passed->IsBlockBoundary(walker) : walker.IsBlockBoundary()) newItem = true;
    // The first position that would begin one item too many ends the walk.
    if (newItem && maxItems != -1 && items >= maxItems) {
      if (walker.IsRenderable(1)) break;
      continue;
    }
    add(packetHere());
  }
  reading.reset();
  if (packets == kMaxPackets && items == 1) {
    // One item too long for one batch: a break element here starts a new item for the next walk.
    CZelTreeWalker ahead(walker);
    if (!ahead.MoveNext() || ahead.GetTagEnum() != DAX_ORVZELBR) walker.InsertElement(DAX_ORVZELBR);
  }
  return static_cast<IDaxPacketCollection*>(collection.Detach());
}

IDispatch* CZelDom::RenderCurrentItem(const CNodeSelector* listEnd) {
  const CNodeSelector por = GetPOR();
  CZelTreeWalker start(por);
  while (!start.IsBlockBoundary())
    if (!start.MovePrev()) DAX_THROW_HERE();
  // An item that begins where a list box that showed its options ended (the item after the list's end) is what
  // follows that end.
  if (listEnd && start.IsEqual(*listEnd) && !start.IsEqual(por)) start.MoveNext();
  CZelTreeWalker end(por);
  if (end.GetTagEnum() != DAX_SELECT) MoveToItemEnd(end);
  if (start.GetTagEnum() == DAX_LABEL && start.IsRenderable(0)) {
    end = start;
    end.SetAtEnd(start.HasChildren());
  }
  return CollectRange(start, end, DAXCTX_DEFAULT, -1);
}

IDispatch* CZelDom::MakeTextPacket(const CNodeSelector& position, const CDaxString& text) {
  auto* proxy = new CNodeProxy(position);
  ComPtr<IDispatch> node;
  node.Attach(proxy->GetDispatch());
  if (!node) {
    delete proxy;
    DAX_THROW_HERE();
  }
  IDispatch* packet = CoDaxPacket::Create(node, text, LanguageFor(*proxy));
  if (!packet) DAX_THROW_HERE();
  return packet;
}

bool CZelDom::HasRenderable(const CNodeSelector& position, DAXCTX context) {
  CNodeProxy proxy(position);
  return proxy.GetRenderableCount(context) > 0;
}

IDispatch* CZelDom::RenderAllPhrases(const CNodeSelector& position, DAXCTX context) {
  ComPtr<CoDaxPacketCollection> collection;
  collection.Attach(NewCollection());
  long count = 0;
  {
    CNodeProxy counter(position);
    count = counter.GetRenderableCount(context);
  }
  for (long phrase = 0; phrase < count; ++phrase) {
    ComPtr<IDispatch> packet;
    packet.Attach(MakePacket(position, context, phrase));
    if (FAILED(collection->Add(packet))) DAX_THROW_HERE();
  }
  return static_cast<IDaxPacketCollection*>(collection.Detach());
}

void TrimPacketRange(IDispatch* collection, const CNodeSelector& start, long startOffset, const CNodeSelector& end,
                     long endOffset) {
  CoDaxPacketCollection* packets = CoDaxPacketCollection::From(collection);
  const long count = packets->Size();
  long startIndex = -1, endIndex = -1;
  for (long i = 0; i < count; ++i) {
    CoDaxPacket* packet = packets->PacketAt(i);
    CNodeProxy* proxy = packet ? packet->NodeProxy() : nullptr;
    if (!proxy) DAX_THROW_HERE();
    if (proxy->IsEqual(start)) startIndex = i;
    if (proxy->IsEqual(end)) endIndex = i;
  }
  if (count == 1) endIndex = 0;
  if (startIndex < 0) DAX_THROW_HERE();
  if (endIndex < 0) {
    // No packet at the end position: the cut runs to the collection's end.
    endIndex = count - 1;
    endOffset = -1;
  }
  enum { kBefore, kInside, kAfter } state = kBefore;
  for (long i = 0; i < count; ++i) {
    CoDaxPacket* packet = packets->PacketAt(i);
    LONG length = 0, first = 0;
    packet->get_Length(&length);
    packet->get_Start(&first);
    if (state == kBefore && i < startIndex) {
      packet->put_Length(0);
      continue;
    }
    if (i == startIndex) {
      // Offsets past the text are held to it, so that a cut never gives a negative length.
      const long cut = std::clamp(startOffset, 0L, static_cast<long>(std::max<LONG>(length, 0)));
      first = cut;
      length -= cut;
      packet->put_Start(first);
      packet->put_Length(length);
      state = kInside;
    }
    if (state == kInside && i == endIndex) {
      const long last = first + length - 1;
      long e = endOffset == -1 ? last : std::min(endOffset, packet->TextLength() - 1);
      packet->put_Length(std::max(0L, e - first + 1));
      state = kAfter;
      continue;
    }
    if (state == kAfter) packet->put_Length(0);
  }
}
