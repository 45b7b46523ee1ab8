// Unit, character and word navigation: each jump moves a tree jumper from the point of regard, makes the new
// position the point of regard and returns the packets to read there.
#include "dax/com/CoDaxPacket.h"
#include "dax/com/CoDaxPacketCollection.h"
#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/TagQuestions.h"
#include "dax/model/nodes/NodeOPTION.h"
#include "dax/model/NodeOrdinal.h"
#include "dax/model/ZelTableJumper.h"
#include "dax/model/ZelTreeJumper.h"

using zelora::com::ComPtr;

namespace {

CoDaxPacketCollection* PacketsOf(IDispatch* collection) { return CoDaxPacketCollection::From(collection); }

// The position of a packet of the collection.
CNodeSelector PacketPosition(IDispatch* collection, long index) {
  CoDaxPacket* packet = PacketsOf(collection)->PacketAt(index);
  CNodeProxy* proxy = packet ? packet->NodeProxy() : nullptr;
  if (!proxy) DAX_THROW_HERE();
  return CNodeSelector(*proxy);
}

long PacketCount(IDispatch* collection) { return PacketsOf(collection)->Size(); }

// Where the packets of a collection that speak `position` begin: the position itself when a packet stands
// there, else the first packet after it (a button whose plain text is read before its announcement speaks
// nothing at its start); the position when no packet follows it.
CNodeSelector FirstPacketFrom(IDispatch* collection, const CNodeSelector& position) {
  const long count = PacketCount(collection);
  for (long i = 0; i < count; ++i)
    if (PacketPosition(collection, i).IsEqual(position)) return position;
  const CNodeOrdinal from(position);
  for (long i = 0; i < count; ++i) {
    const CNodeSelector at = PacketPosition(collection, i);
    if (CNodeOrdinal(at).Compare(from) >= 0) return at;
  }
  return position;
}

// The element's end when it has children, else the element itself.
CNodeSelector EndOf(const CNodeSelector& element) {
  CZelTreeWalker w(element);
  w.SetAtEnd(w.HasChildren());
  return w;
}

bool IsBlankText(const CDaxString& text) { return !text.HasText(); }

// The first collection with the second's packets after its own, or whichever of the two there is; throws
// when there is neither.
IDispatch* JoinOrEither(ComPtr<IDispatch>& first, ComPtr<IDispatch>& second) {
  if (first && second) {
    if (FAILED(CoDaxPacketCollection::From(first)->Join(second))) DAX_THROW_HERE();
    return first.Detach();
  }
  if (first) return first.Detach();
  if (second) return second.Detach();
  DAX_THROW_HERE();
}

}  // namespace

void CZelDom::JumpByTable(long unit, long direction, CNodeSelector& landed) {
  CZelTreeJumper::Jump jump = CZelTreeJumper::EntryFor(unit, direction);
  if (!jump) DAX_THROW_HERE();
  CZelTreeJumper jumper(GetPOR());
  (jumper.*jump)();
  SetPOR(jumper);
  landed = jumper;
}

IDispatch* CZelDom::RenderJump(long direction, long unit) {
  // A pair without a move is refused before anything moves.
  const bool characters = unit == DAXUNIT_CHARACTER || unit == DAXUNIT_WORD;
  if (direction < DAXNAV_FIRST || direction > DAXNAV_LAST) DAX_THROW_HERE();
  if (unit == DAXUNIT_BLOCK && direction != DAXNAV_NEXT && direction != DAXNAV_PREVIOUS) DAX_THROW_HERE();
  if (!characters && unit != DAXUNIT_BLOCK && !CZelTreeJumper::EntryFor(unit, direction)) DAX_THROW_HERE();
  if (characters && unit == DAXUNIT_CHARACTER && (direction == DAXNAV_PREV10 || direction == DAXNAV_NEXT10))
    DAX_THROW_HERE();
  if (direction != DAXNAV_CURRENT && !characters) PushJumpHistory();
  ComPtr<IDispatch> result;
  switch (unit) {
    case DAXUNIT_BLOCK: result.Attach(JumpBlock(direction)); break;
    case DAXUNIT_HEADING: result.Attach(JumpHeading(direction, unit)); break;
    case DAXUNIT_ITEM: result.Attach(JumpItem(direction)); break;
    case DAXUNIT_LINK: result.Attach(JumpLink(direction)); break;
    case DAXUNIT_STRUCTURE: result.Attach(JumpStructure(direction)); break;
    case DAXUNIT_TABLE: result.Attach(JumpTable(direction)); break;
    case DAXUNIT_FORMCONTROL: result.Attach(JumpFormControl(direction)); break;
    case DAXUNIT_CHARACTER:
    case DAXUNIT_WORD: result.Attach(JumpCharacterOrWord(direction, unit)); break;
    default: DAX_THROW_HERE();
  }
  if (PacketCount(result) >= 1) ScrollIntoView(PacketPosition(result, 0), 0);
  return result.Detach();
}

IDispatch* CZelDom::JumpItem(long direction) {
  // From the end of a list box that shows its options on to the words after it: they are read without the end.
  const CNodeSelector from = GetPOR();
  bool fromOpenList = false;
  if (direction == DAXNAV_NEXT && from.IsAtEnd() && from.GetTagEnum() == DAX_SELECT) {
    CNodeSelector list(from);
    list.SetAtEnd(false);
    CNodeProxy proxy(list);
    fromOpenList = proxy.IsAllowShowChildren();
  }
  CNodeSelector landed;
  JumpByTable(DAXUNIT_ITEM, direction, landed);
  return RenderCurrentItem(fromOpenList ? &from : nullptr);
}

IDispatch* CZelDom::JumpBlock(long direction) {
  const long threshold = settings_ ? settings_->GetInt(BLOCK_NAV_THRESHOLD) : 10;
  CZelTreeJumper jumper(GetPOR());
  if (direction == DAXNAV_NEXT)
    jumper.JumpNextBlock(threshold);
  else if (direction == DAXNAV_PREVIOUS)
    jumper.JumpPrevBlock(threshold);
  else
    DAX_THROW_HERE();
  SetPOR(jumper);
  CZelTreeWalker end(jumper);
  MoveToItemEnd(end);
  while (!end.IsRenderable(1) && end.MovePrev()) {
  }
  ComPtr<IDispatch> collection;
  collection.Attach(CollectRange(jumper, end, DAXCTX_DEFAULT, -1));
  if (PacketCount(collection) == 0) DAX_THROW_HERE();
  TrimPacketRange(collection, jumper, 0, end, -1);
  return collection.Detach();
}

IDispatch* CZelDom::JumpHeading(long direction, long unit) {
  const DAXCTX context =
      (direction == DAXNAV_NEXT || direction == DAXNAV_NEXT10 || direction == DAXNAV_LAST) ? DAXCTX_JUMPF : DAXCTX_JUMPB;
  CNodeSelector landed;
  JumpByTable(unit, direction, landed);
  const CZelTreeJumper jumper(landed);
  const CNodeSelector heading = jumper.FindBackward(&CZelTreeJumper::IsHeading);
  const long tag = heading.GetTagEnum();
  const bool listEnd = heading.IsAtEnd() && (tag == DAX_DL || tag == DAX_OL || tag == DAX_UL);
  bool readItem = !HasRenderable(heading, DAXCTX_DEFAULT) && !(listEnd && context == DAXCTX_JUMPB);
  if (IsHeadingTagEnum(tag) && settings_ && settings_->GetString(HEADING_TEXT_BEFORE).GetLength() > 0)
    readItem = true;
  ComPtr<IDispatch> own, item;
  if (HasRenderable(heading, context)) own.Attach(RenderAllPhrases(heading, context));
  if (readItem) item.Attach(RenderCurrentItem());
  return JoinOrEither(own, item);
}

IDispatch* CZelDom::JumpTable(long direction) {
  CNodeSelector landed;
  JumpByTable(DAXUNIT_TABLE, direction, landed);
  const CZelTreeJumper jumper(landed);
  const CNodeSelector table = jumper.FindAncestor(&CZelTreeJumper::IsTableStart);
  ComPtr<IDispatch> summary, rows;
  if (HasRenderable(table, DAXCTX_JUMPTABLE)) summary.Attach(RenderAllPhrases(table, DAXCTX_JUMPTABLE));
  CZelTreeWalker walker(jumper);
  bool haveRow = true;
  if (walker.IsEqual(table)) {
    haveRow = false;
    while (walker.MoveNext()) {
      if (walker.IsRenderable(1)) {
        haveRow = true;
        break;
      }
    }
  }
  if (haveRow) {
    haveRow = false;
    for (;;) {
      const long tag = walker.GetTagEnum();
      if ((tag == DAX_TR || tag == DAX_CAPTION) && !walker.IsAtEnd()) {
        haveRow = true;
        break;
      }
      if (walker.IsEqual(table) || !walker.MovePrev()) break;
    }
  }
  if (haveRow) rows.Attach(CollectRange(walker, EndOf(walker), DAXCTX_DEFAULT, 12));
  return JoinOrEither(summary, rows);
}

IDispatch* CZelDom::JumpFormControl(long direction) {
  CNodeSelector landed;
  JumpByTable(DAXUNIT_FORMCONTROL, direction, landed);
  CZelTreeWalker control(landed);
  control.SetAtEnd(/*atEnd=*/false);
  switch (control.GetTagEnum()) {
    case DAX_FORM: return CollectRange(control, control, DAXCTX_DEFAULT, -1);
    case DAX_SELECT: return CollectRange(control, control, DAXCTX_LINK, -1);
    default: return CollectRange(control, EndOf(control), DAXCTX_LINK, -1);
  }
}

IDispatch* CZelDom::JumpStructure(long direction) {
  CNodeSelector landed;
  JumpByTable(DAXUNIT_STRUCTURE, direction, landed);
  CZelTreeWalker start(landed);
  start.SetAtEnd(/*atEnd=*/false);
  CNodeSelector end = EndOf(start);
  if (start.GetTagEnum() == DAX_SELECT && start.HasChildren()) {
    CZelTreeWalker walker(start);
    walker.MoveFirstChild(/*atEnd=*/false);
    do {
      if (walker.GetTagEnum() == DAX_OPTION && walker.IsAtEnd()) {
        end = walker;
        break;
      }
    } while (!walker.IsEqual(end) && walker.MoveNext());
  }
  return CollectRange(start, end, DAXCTX_LINK, -1);
}

IDispatch* CZelDom::JumpLink(long direction) {
  CNodeSelector link;
  if (tableJumper_ && direction != DAXNAV_CURRENT) {
    // Table reading: cell by cell to the next (previous) cell that holds a link or control.
    tableJumper_->PlaceAt(GetPOR());
    if (direction == DAXNAV_NEXT)
      tableJumper_->NextInTable(&CNodeSelector::IsInteractiveTag);
    else
      tableJumper_->PrevInTable(&CNodeSelector::IsInteractiveTag);
    link = *tableJumper_;
    SetPOR(link);
  } else {
    JumpByTable(DAXUNIT_LINK, direction, link);
  }
  const CZelTreeJumper at(link);
  const CNodeSelector element = at.FindAncestor(&CZelTreeJumper::IsInteractiveTag);
  CZelTreeWalker linkEnd(EndOf(element));
  while (!linkEnd.IsRenderable(1) && !linkEnd.IsEqual(element) && linkEnd.MovePrev()) {
  }
  CNodeSelector rangeStart = link;
  CNodeSelector rangeEnd = linkEnd;
  if (tableJumper_) {
    // The jumper keeps its cell and stands on the link.
    tableJumper_->MoveTo(tableJumper_->CurrentRow(), tableJumper_->CurrentColumn());
    tableJumper_->SetNode(link.GetNode());
    tableJumper_->SetAtEnd(link.IsAtEnd());
    tableJumper_->SetOffset(link.GetOffset());
    tableJumper_->BuildAncestorStack();
  } else if (linkEnd.IsEqual(link)) {
    // Nothing renderable inside: the range runs on to the end of the block, and is cut after the link.
    CZelTreeWalker extended(linkEnd);
    MoveToItemEnd(extended);
    while (!extended.IsRenderable(1) && extended.MovePrev()) {
    }
    rangeEnd = extended;
    CZelTreeJumper current(link);
    current.JumpCurrentLink();
    rangeStart = current;
  }
  ComPtr<IDispatch> collection;
  const long tag = link.GetTagEnum();
  if (tag == DAX_SELECT || tag == DAX_FORM)
    collection.Attach(CollectRange(link, link, DAXCTX_LINK, -1));
  else
    collection.Attach(CollectRange(rangeStart, rangeEnd, DAXCTX_LINK, 7));
  const long count = PacketCount(collection);
  if (count == 0) DAX_THROW_HERE();
  const CNodeSelector last = PacketPosition(collection, count - 1);
  const CNodeSelector cut = CNodeOrdinal(last).Compare(CNodeOrdinal(linkEnd)) < 0 ? last : CNodeSelector(linkEnd);
  TrimPacketRange(collection, FirstPacketFrom(collection, link), 0, cut, -1);
  return collection.Detach();
}

void CZelDom::JumpSelectOption(long direction) {
  if (direction != DAXNAV_NEXT && direction != DAXNAV_PREVIOUS) DAX_THROW_HERE();
  const CNodeSelector por = GetPOR();
  if (por.GetTagEnum() != DAX_SELECT && !por.IsAncestorTag(DAX_SELECT)) DAX_THROW_HERE();
  const bool next = direction == DAXNAV_NEXT;
  CZelTreeJumper jumper(por);
  long tag = jumper.GetTagEnum();
  if (tag == DAX_SELECT && jumper.HasChildren()) {
    if (!jumper.IsAtEnd() && next) {
      while (jumper.MoveNext() && !(jumper.GetTagEnum() == DAX_OPTION && !jumper.IsAtEnd()) &&
             !(jumper.GetTagEnum() == DAX_SELECT && jumper.IsAtEnd())) {
      }
    }
    if (jumper.GetTagEnum() == DAX_SELECT) throw CDomException(next ? DAXERR_NAV_NoNext : DAXERR_NAV_NoPrev);
  } else {
    if (tag == DAX_TEXT && jumper.IsAncestorTag(DAX_OPTION)) {
      while (jumper.GetTagEnum() != DAX_OPTION && jumper.MoveParent(/*atEnd=*/true)) {
      }
    }
    if (jumper.GetTagEnum() == DAX_OPTION) {
      if (next) {
        if (!jumper.MoveNextSibling(/*atEnd=*/false)) jumper.MoveParent(/*atEnd=*/true);
      } else {
        if (!jumper.MovePrevSibling(/*atEnd=*/false)) jumper.MoveParent(/*atEnd=*/false);
      }
    }
  }
  tag = jumper.GetTagEnum();
  if (tag != DAX_OPTION && !(tag == DAX_TEXT && jumper.IsAncestorTag(DAX_SELECT))) {
    // From the last (first) option the move ends on the list's end (start).
    if (tag == DAX_SELECT && por.GetTagEnum() != DAX_SELECT) SetPOR(jumper);
    return;
  }
  if (next) {
    for (;;) {
      tag = jumper.GetTagEnum();
      const bool pass = tag == DAX_OPTGROUP || tag == DAX_TEXT ||
                        (tag == DAX_OPTION && (jumper.IsAtEnd() || !CNodeOPTION::IsSelected(jumper)));
      if (!pass) break;
      if (!jumper.MoveNext()) {
        jumper.MoveParent(/*atEnd=*/true);
        break;
      }
    }
    if (jumper.GetTagEnum() == DAX_OPTION && !jumper.IsAtEnd()) {
      SetPOR(jumper);
      return;
    }
    SetPOR(jumper);
    return;
  }
  for (;;) {
    tag = jumper.GetTagEnum();
    const bool pass = tag == DAX_TEXT || (tag == DAX_OPTION && !CNodeOPTION::IsSelected(jumper));
    if (!pass) break;
    if (!jumper.MovePrevSibling(/*atEnd=*/false)) {
      jumper.MoveParent(/*atEnd=*/false);
      SetPOR(jumper);
      return;
    }
  }
  if (jumper.GetTagEnum() != DAX_OPTION) DAX_THROW_HERE();
  SetPOR(jumper);
}

// ---- Characters and words --------------------------------------------------------------------------------------

bool CZelDom::IsWordDelimiter(const CDaxString& text, long index) {
  if (index < 0 || index >= text.GetLength() || !settings_) return false;
  const CDaxString delimiters = settings_->GetString(WORD_DELIMITER_CHARS);
  return delimiters.View().find(text.View()[static_cast<size_t>(index)]) != std::u16string_view::npos;
}

long CZelDom::FindWord(const CDaxString& text, long from, long direction, long& start, long& end) {
  const CDaxString delimiters = settings_ ? settings_->GetString(WORD_DELIMITER_CHARS) : CDaxString();
  std::u16string_view t = text.View();
  if (from < 0 || from >= static_cast<long>(t.size())) {
    t = u" ";
    from = 0;
  }
  const long length = static_cast<long>(t.size());
  auto delim = [&](long i) { return delimiters.View().find(t[static_cast<size_t>(i)]) != std::u16string_view::npos; };
  auto none = [&]() {
    start = end = -1;
    return -1L;
  };
  auto rangeEnd = [&](long c) {
    long i = c;
    while (i < length && !delim(i)) ++i;
    while (i < length && delim(i)) ++i;
    return i - 1;
  };
  auto forward = [&](long c) {
    while (c < length && delim(c)) ++c;
    if (c >= length) return none();
    start = c;
    end = rangeEnd(c);
    return start;
  };
  auto nextWord = [&](long c) {
    while (c < length && !delim(c)) ++c;
    while (c < length && delim(c)) ++c;
    if (c >= length) return none();
    start = c;
    end = rangeEnd(c);
    return start;
  };
  auto backward = [&](long c) {
    while (c >= 0 && !delim(c)) --c;
    if (c < 0) return none();
    const long e = c;
    while (c >= 0 && delim(c)) --c;
    if (c < 0) return none();
    while (c >= 0 && !delim(c)) --c;
    start = c + 1;
    end = e;
    return start;
  };
  auto backToDelimiter = [&](long c) {
    while (c > 0 && !delim(c)) --c;
    return c;
  };
  switch (direction) {
    case DAXNAV_CURRENT:
      return delim(from) ? backward(from) : forward(backToDelimiter(from));
    case DAXNAV_FIRST:
      return delim(0) ? nextWord(0) : forward(0);
    case DAXNAV_LAST:
      return delim(length - 1) ? backward(length - 1) : forward(backToDelimiter(length - 1));
    case DAXNAV_NEXT:
    case DAXNAV_NEXT10:  // ten words forward read as the next word, not backward
      return nextWord(from);
    default:
      return backward(from);
  }
}

long CZelDom::FindChar(const CDaxString& text, long from, long direction, long& start, long& end) {
  start = end = -1;
  const long length = text.GetLength();
  if (from < 0 || from >= length) return -1;
  long s = -1, e = -1;
  switch (direction) {
    case DAXNAV_FIRST:
      start = FindWord(text, from, DAXNAV_CURRENT, s, e) == -1 ? from : s;
      break;
    case DAXNAV_PREVIOUS:
      start = from == 0 ? -1 : from - 1;
      break;
    case DAXNAV_CURRENT:
      start = from;
      break;
    case DAXNAV_NEXT:
      start = from + 1 >= length ? -1 : from + 1;
      break;
    case DAXNAV_LAST:
      start = FindWord(text, from, DAXNAV_CURRENT, s, e) == -1 ? from : e;
      break;
    default:
      DAX_THROW_HERE();
  }
  end = start;
  return start;
}

void MoveToAdjacentRenderable(CNodeSelector& position, long direction) {
  CZelTreeJumper jumper(position);
  if (direction == DAXNAV_FIRST || direction == DAXNAV_PREV10 || direction == DAXNAV_PREVIOUS) {
    if (!jumper.MovePrev()) throw CDomException(DAXERR_NAV_TopOfPage);
    jumper.BackToRenderable();
  } else {
    if (!jumper.MoveNext()) throw CDomException(DAXERR_NAV_EndOfPage);
    jumper.ForwardToRenderable();
  }
  position = jumper;
}

IDispatch* CZelDom::JumpCharacterOrWord(long direction, long unit) {
  const bool words = unit == DAXUNIT_WORD;
  if (!words && (direction == DAXNAV_PREV10 || direction == DAXNAV_NEXT10)) DAX_THROW_HERE();
  CNodeSelector position = GetPOR();
  long offset = porOffset_;
  if (words && (direction == DAXNAV_FIRST || direction == DAXNAV_LAST)) {
    const CNodeSelector por = GetPOR();
    const long porOffset = porOffset_;
    ComPtr<IDispatch> item;
    item.Attach(JumpItem(DAXNAV_CURRENT));
    const long count = PacketCount(item);
    if (count == 0) DAX_THROW_HERE();
    position = PacketPosition(item, direction == DAXNAV_FIRST ? 0 : count - 1);
    offset = 0;
    SetPOR(por);
    porOffset_ = porOffset;
  }
  auto search = [&](const CDaxString& text, long from, long how, long& s, long& e) {
    return words ? FindWord(text, from, how, s, e) : FindChar(text, from, how, s, e);
  };
  CDaxString text;
  {
    CNodeProxy proxy(position);
    text = proxy.Render();
  }
  if (offset == text.GetLength()) --offset;
  long start = -1, end = -1;
  search(text, offset, direction, start, end);
  while (start == -1) {
    // On to the neighbouring renderable elements that hold more than blanks.
    do {
      MoveToAdjacentRenderable(position, direction);
      CNodeProxy proxy(position);
      text = proxy.Render();
    } while (IsBlankText(text));
    const bool back = direction == DAXNAV_FIRST || direction == DAXNAV_PREV10 || direction == DAXNAV_PREVIOUS;
    const long from = back ? text.GetLength() - 1 : 0;
    if (!words)
      search(text, from, direction == DAXNAV_FIRST ? DAXNAV_FIRST : DAXNAV_CURRENT, start, end);
    else if (from != 0)
      search(text, from, DAXNAV_CURRENT, start, end);
    else
      search(text, 0, IsWordDelimiter(text, 0) ? DAXNAV_NEXT : DAXNAV_CURRENT, start, end);
  }
  SetPOR(position);
  porOffset_ = start;
  ComPtr<IDispatch> collection;
  collection.Attach(JumpItem(DAXNAV_CURRENT));
  // The point of regard stays on the character or word found, so that the next jump goes on from there.
  SetPOR(position);
  porOffset_ = start;
  TrimPacketRange(collection, position, start, position, end);
  return collection.Detach();
}
