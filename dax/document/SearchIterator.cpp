#include "dax/document/SearchIterator.h"

#include <algorithm>
#include <string>

#include "dax/com/CoDaxPacket.h"
#include "dax/com/CoDaxPacketCollection.h"
#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/NodeProxy.h"
#include "dax/model/ZelTreeJumper.h"

using zelora::com::ComPtr;

namespace {

std::u16string RenderOf(const CNodeSelector& position) {
  CNodeProxy proxy(position);
  return std::u16string(proxy.Render().View());
}

void FoldCase(std::u16string& text) {
  for (char16_t& c : text)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
}

// Moves on to the next (or previous) renderable position; false at the end (top) of the page. A failure that
// is not the end of the page is passed on.
bool MoveOn(CZelTreeJumper& cursor, bool backward) {
  try {
    if (backward) {
      if (!cursor.MovePrev()) return false;
      cursor.BackToRenderable();
    } else {
      if (!cursor.MoveNext()) return false;
      cursor.ForwardToRenderable();
    }
  } catch (const CDomException& e) {
    if (e.GetKind() != CDomException::kCode) throw;
    return false;
  }
  return true;
}

}  // namespace

CSearchIterator::CSearchIterator(long cookie, CZelDom* dom, ICollectorServices* collector,
                                 const CNodeSelector& position, long porOffset, const CDaxString& text,
                                 long direction, bool matchCase, bool firstSearch)
    : cookie_(cookie),
      dom_(dom),
      collector_(collector),
      porOffset_(porOffset),
      text_(text.View()),
      direction_(direction),
      matchCase_(matchCase),
      position_(position) {
  if (!firstSearch) {
    if (direction_ == DAXNAV_NEXT) ++porOffset_;
    if (direction_ == DAXNAV_PREVIOUS) --porOffset_;
  }
}

long CSearchIterator::Step() {
  long offset = 0;
  ComPtr<IDispatch> found;
  const bool searchable = (direction_ == DAXNAV_NEXT || direction_ == DAXNAV_PREVIOUS ||
                           direction_ == DAXNAV_CURRENT) && text_.GetLength() > 0;
  if (state_ == kBeforeFirst && searchable) {
    offset = porOffset_;
    state_ = kSearching;
  } else if (state_ == kSearching) {
    offset = handOverOffset_;
  } else {
    state_ = kDone;
  }
  if (state_ == kSearching) state_ = SearchChunk(offset, found.Out());
  if (state_ == kSearching) return kSearching;
  if (!found) {
    found.Attach(static_cast<IDaxPacketCollection*>(CoDaxPacketCollection::CreateEmpty()));
    if (!found) DAX_THROW_HERE();
  }
  if (collector_) collector_->FirePacketsReady(cookie_, found, 3);
  return kDone;
}

long CSearchIterator::SearchChunk(long offset, IDispatch** collection) {
  *collection = nullptr;
  const bool backward = direction_ == DAXNAV_PREVIOUS;
  const bool current = direction_ == DAXNAV_CURRENT;
  CZelTreeJumper cursor(position_);
  const long len0 = cursor.IsRenderable() ? static_cast<long>(RenderOf(cursor).size()) : 0;
  try {
    if (!current && !backward && (len0 == 0 || offset >= len0)) {
      if (!cursor.MoveNext()) return kDone;
      cursor.ForwardToRenderable();
      offset = 0;
    } else if (backward && (len0 == 0 || offset < 0)) {
      if (!cursor.MovePrev()) return kDone;
      cursor.BackToRenderable();
      offset = -1;
    }
  } catch (const CDomException&) {
    return kDone;
  }

  std::u16string needle(text_.View());
  const long needleLength = static_cast<long>(needle.size());
  std::u16string chunk;
  std::vector<CNodeSelector> positions;
  std::vector<long> ends;
  bool exhausted = false;
  while (!(positions.size() >= kChunkPositions &&
           static_cast<long>(chunk.size()) - ends.front() >= needleLength)) {
    std::u16string text = RenderOf(cursor);
    if (backward) {
      std::reverse(text.begin(), text.end());
      if (positions.empty() && offset >= 0) offset = static_cast<long>(text.size()) - offset - 1;
    }
    chunk += text;
    positions.emplace_back(cursor);
    ends.push_back(static_cast<long>(chunk.size()));
    if (!MoveOn(cursor, backward)) {
      exhausted = true;
      break;
    }
  }
  if (!matchCase_) {
    FoldCase(needle);
    FoldCase(chunk);
  }

  size_t idx = std::u16string::npos;
  if (!needle.empty() && !chunk.empty()) {
    if (backward) {
      std::reverse(needle.begin(), needle.end());
      idx = chunk.find(needle, static_cast<size_t>(std::max(offset, 0L)));
    } else if (current) {
      idx = chunk.find(needle, static_cast<size_t>(std::max(offset - 1, 0L)));
      if (idx != static_cast<size_t>(offset)) idx = std::u16string::npos;
    } else if (offset >= 0) {
      idx = chunk.find(needle, static_cast<size_t>(offset));
    }
  }

  if (idx == std::u16string::npos) {
    if (exhausted || current) return kDone;
    const long tail = static_cast<long>(chunk.size()) - needleLength;
    size_t k = 0;
    while (k + 1 < ends.size() && ends[k] <= tail) ++k;
    position_ = positions[k];
    // Going backward the next chunk takes the handed-over position again, from its last character.
    const long begin = k == 0 ? 0 : ends[k - 1];
    handOverOffset_ = backward ? ends[k] - begin - 1 : 0;
    return kSearching;
  }

  const long first = static_cast<long>(idx);
  const long last = first + needleLength - 1;
  auto holder = [&](long at) {
    size_t k = 0;
    while (k + 1 < ends.size() && ends[k] <= at) ++k;
    return k;
  };
  auto begin = [&](size_t k) { return k == 0 ? 0L : ends[k - 1]; };
  const size_t j = holder(first), i = holder(last);
  CNodeSelector start, end;
  long startOffset, endOffset;
  if (backward) {
    start = positions[i];
    startOffset = ends[i] - last - 1;
    end = positions[j];
    endOffset = ends[j] - first - 1;
  } else {
    start = positions[j];
    startOffset = first - begin(j);
    end = positions[i];
    endOffset = last - begin(i);
  }
  dom_->SetPOR(start);
  dom_->SetPOROffset(startOffset);
  dom_->ScrollIntoView(start, 0);
  ComPtr<IDispatch> packets;
  packets.Attach(MatchPackets(start, startOffset, end, endOffset));
  if (!packets || CoDaxPacketCollection::From(packets)->Size() == 0) DAX_THROW_HERE();
  *collection = packets.Detach();
  return kDone;
}

IDispatch* CSearchIterator::MatchPackets(const CNodeSelector& start, long startOffset, const CNodeSelector& end,
                                         long endOffset) {
  ComPtr<CoDaxPacketCollection> collection;
  collection.Attach(CoDaxPacketCollection::CreateEmpty());
  if (!collection) DAX_THROW_HERE();
  CZelTreeJumper itemStart(start);
  itemStart.JumpCurrentItem();
  CZelTreeWalker itemEnd(end);
  if (!itemEnd.IsBlockBoundary()) {
    bool moved = false;
    while ((moved = itemEnd.MoveNext()) && !itemEnd.IsBlockBoundary()) {
    }
    if (moved) itemEnd.MovePrev();
  }

  auto add = [&](const CNodeSelector& at, const CDaxString& text, bool result, long nodeOffset) {
    ComPtr<IDispatch> packet, node;
    packet.Attach(dom_->MakeTextPacket(at, text));
    if (result) {
      ComPtr<IDaxPacket> face;
      ComPtr<IDispatch> attributes;
      ComPtr<IDaxPacketAttributes> record;
      if (FAILED(packet->QueryInterface(face.Out())) || FAILED(face->get_Attributes(attributes.Out())) ||
          !attributes || FAILED(attributes->QueryInterface(record.Out())) || FAILED(record->put_SearchResult(1)))
        DAX_THROW_HERE();
    }
    if (nodeOffset >= 0) {
      ComPtr<IDaxNode> nodeFace;
      ComPtr<IDaxPacket> face;
      if (FAILED(packet->QueryInterface(face.Out())) || FAILED(face->get_Node(node.Out())) || !node ||
          FAILED(node->QueryInterface(nodeFace.Out())) || FAILED(nodeFace->put_NodeOffset(nodeOffset)))
        DAX_THROW_HERE();
    }
    if (FAILED(collection->Add(packet))) DAX_THROW_HERE();
  };

  const bool single = start.IsEqual(end);
  bool inMatch = false;
  CZelTreeWalker walker(itemStart);
  for (;;) {
    const bool isStart = walker.IsEqual(start), isEnd = walker.IsEqual(end);
    if (!walker.IsRenderable()) {
      if (isStart || isEnd) DAX_THROW_HERE();
    } else {
      CNodeProxy proxy(walker);
      const CDaxString text(proxy.Render().View());
      const long length = text.GetLength();
      if (isStart) {
        inMatch = true;
        if (startOffset > 0) add(walker, text.Left(startOffset), /*result=*/false, -1);
        const long n = single ? endOffset - startOffset + 1 : length - startOffset;
        add(walker, text.Mid(startOffset, n), /*result=*/true, startOffset);
      }
      if (isEnd) {
        if (!single) add(walker, text.Left(endOffset + 1), /*result=*/true, -1);
        if (length > endOffset + 1) add(walker, text.Right(length - endOffset - 1), /*result=*/false, endOffset + 1);
        inMatch = false;
      }
      if (!isStart && !isEnd) add(walker, text, inMatch, -1);
    }
    if (walker.IsEqual(itemEnd)) break;
    if (!walker.MoveNext()) DAX_THROW_HERE();
  }
  if (collection->Size() == 0) DAX_THROW_HERE();
  return static_cast<IDaxPacketCollection*>(collection.Detach());
}
