// The reading position and what hangs on it: node handles, setting and resetting the position, where am I,
// the mark and the selection.
#include "dax/com/Collector.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "dax/document/CollectRangeIterator.h"
#include "dax/document/ZelDom.h"
#include "dax/model/NodeOrdinal.h"
#include "dax/model/NodeProxy.h"
#include "dax/model/ZelTreeJumper.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;

namespace {

// A new node handle on a proxy at the position; throws when the handle cannot be made.
IDispatch* HandleAt(const CNodeSelector& position) {
  auto* proxy = new CNodeProxy(position);
  IDispatch* handle = proxy->GetDispatch();
  if (!handle) {
    delete proxy;
    DAX_THROW_HERE();
  }
  return handle;
}

}  // namespace

bool CCollector::GetNodeSelectorFromHandle(IDispatch* handle, CNodeSelector& position) {
  ComPtr<IDaxNode> node;
  ComPtr<IDispatch> selectorFace;
  ComPtr<IDaxNodeSelector> selector;
  ComPtr<IUnknown> adaptee;
  if (!handle || FAILED(handle->QueryInterface(node.Out())) || !node ||
      FAILED(node->get_NodeSelector(selectorFace.Out())) || !selectorFace ||
      FAILED(selectorFace->QueryInterface(selector.Out())) || !selector ||
      FAILED(selector->get_Adaptee(adaptee.Out())) || !adaptee)
    return false;
  CNodeSelector* found = zelora::com::ImplementationOf<CNodeSelector>(adaptee, IID_NodeSelectorPrivate);
  if (!found) return false;
  position = *found;
  return true;
}

long CCollector::GetPOR(IDispatch** node, long* offset) {
  return OnCurrentDocument([&](CZelDom* dom) {
    *node = HandleAt(dom->GetPOR());
    *offset = dom->GetPOROffset();
    return 0L;
  });
}

long CCollector::SetPOR(IDispatch* node, long offset) {
  return OnCurrentDocument([&](CZelDom* dom) {
    CNodeSelector position;
    if (!GetNodeSelectorFromHandle(node, position)) return static_cast<long>(DAXERR_Internal_Fail);
    ComPtr<IDaxNode> handle;
    ComBstr rendering;
    if (position.GetDocument() != dom || FAILED(node->QueryInterface(handle.Out())) ||
        FAILED(handle->Render(rendering.Out())) || !rendering.Get())
      return static_cast<long>(DAXERR_BadNode);
    if (offset < 0) return static_cast<long>(DAXERR_BadOffset);
    const long last = static_cast<long>(rendering.View().size()) - 1;
    dom->SetPOR(position);
    dom->SetPOROffset(std::max(0L, std::min(offset, last)));
    return 0L;
  });
}

long CCollector::ResetPOR(long direction) {
  return OnCurrentDocument([&](CZelDom* dom) {
    const CZelTreeJumper start(dom->RootPosition());
    try {
      CZelTreeJumper q(start);
      if (direction == DAXNAV_PREVIOUS) {
        q.MovePrev();
      } else if (direction == DAXNAV_NEXT) {
        q.MoveNext();
      } else if (direction == DAXNAV_LAST) {
        CZelTreeWalker last(dom->GetBodyNode());
        while (last.MoveLastChild(/*atEnd=*/false))
          while (CNodeSelector::IsTextNode(last.GetNode()) && last.MovePrevSibling(/*atEnd=*/false)) {
          }
        q = CZelTreeJumper(last);
      }
      if (direction == DAXNAV_FIRST || direction == DAXNAV_NEXT)
        q.ForwardToRenderable();
      else
        q.BackToRenderable();
      dom->SetPOR(q);
    } catch (const CDomException&) {
      dom->SetPOR(start);
    }
    return 0L;
  });
}

long CCollector::SetPORFromOrdinal(const CNodeOrdinal& ordinal, bool& found) {
  found = false;
  return OnCurrentDocument([&](CZelDom* dom) {
    found = dom->SetPORFromOrdinal(ordinal);
    return 0L;
  });
}

long CCollector::MovePorToSelection() {
  const long code = OnCurrentDocument([&](CZelDom* dom) {
    CNodeSelector start = dom->GetMouseDownPosition(), end = dom->GetMouseUpPosition();
    long startOffset = dom->GetMouseDownOffset(), endOffset = dom->GetMouseUpOffset();
    if (!start.IsPlaced()) DAX_THROW_HERE();
    if (end.IsPlaced()) OrderPositions(start, startOffset, end, endOffset);
    dom->SetPOR(start);
    dom->SetPOROffset(startOffset);
    return 0L;
  });
  if (code == 0) FireNewPOR();
  return code;
}

long CCollector::GetActivateableNode(IDispatch** node) {
  return OnCurrentDocument([&](CZelDom* dom) {
    std::unique_ptr<INodeObject> found = dom->GetPORNode()->GetActivateableNode();
    if (!found) return 0L;  // nothing activatable: no handle
    IDispatch* handle = found->GetNodeSelector()->GetDispatch();
    if (!handle) DAX_THROW_HERE();
    found.release();  // the handle holds the proxy now
    *node = handle;
    return 0L;
  });
}

long CCollector::RenderWhereAmI(CDaxString& text) {
  return OnCurrentDocument([&](CZelDom* dom) {
    INodeObject* node = dom->GetPORNode();
    const CNodeSelector por = dom->GetPOR();
    const bool same = lastWhereAmI_.IsPlaced() && por.IsEqual(lastWhereAmI_);
    terse_ = same ? !terse_ : true;
    text = node->WhereAmI(terse_ ? 1 : 0);
    if (frameSet_ && settings_) {
      CDaxString message;
      if (terse_)
        message.FormatMessage(settings_->GetMessage(DAXMSG_WAIFRAME).CStr(), currentFrame_ + 1);
      else
        message.FormatMessage(settings_->GetMessage(DAXMSG_FRAME_ANNOUNCE).CStr(), currentFrame_ + 1,
                              GetNumberOfDocuments());
      text += CDaxString(u"\n") + message;
    }
    lastWhereAmI_ = por;
    return 0L;
  });
}

long CCollector::CoveringTitle(IDispatch* node, CDaxString& title) {
  return OnCurrentDocument([&](CZelDom*) {
    CNodeSelector position;
    if (!GetNodeSelectorFromHandle(node, position)) return static_cast<long>(DAXERR_Internal_Fail);
    title = CDaxString();
    CZelTreeWalker walker(position);
    if (!CNodeSelector::IsTextNode(position.GetNode())) {
      do {
        CDaxString value;
        if (walker.GetAttributeString(CDaxString(u"title"), value) && !value.View().empty()) {
          title = value;
          return 0L;
        }
      } while (walker.MoveParent(/*atEnd=*/false));
      return 0L;
    }
    long covering = 0;
    if (position.IsAncestorTag(DAX_A))
      covering = DAX_A;
    else if (position.IsAncestorTag(DAX_ACRONYM))
      covering = DAX_ACRONYM;
    else if (position.IsInsideAbbr())
      covering = DAX_ABBR;
    if (!covering) return 0L;
    while (walker.GetTagEnum() != covering)
      if (!walker.MoveParent(/*atEnd=*/false)) return 0L;
    walker.SetAtEnd(/*atEnd=*/false);
    CNodeProxy element(walker);
    title = element.Render();
    return 0L;
  });
}

void CCollector::OrderPositions(CNodeSelector& first, long& firstOffset, CNodeSelector& second, long& secondOffset) {
  const CNodeOrdinal a(first), b(second);
  const int order = a.Compare(b);
  if (order > 0 || (order == 0 && firstOffset > secondOffset)) {
    std::swap(first, second);
    std::swap(firstOffset, secondOffset);
  }
}

long CCollector::CollectMarkAsync(long cookie) {
  return OnCurrentDocument([&](CZelDom* dom) {
    if (!markSet_) return static_cast<long>(DAXERR_NoMark);
    CNodeSelector start = markPosition_, end = dom->GetPOR();
    long startOffset = markOffset_, endOffset = dom->GetPOROffset();
    OrderPositions(start, startOffset, end, endOffset);
    ComPtr<IHTMLTxtRange> range;
    range.Attach(dom->SetSelection(start, std::max(0L, startOffset), end, std::max(0L, endOffset)));
    if (range) range->select();
    QueueWorkItem(new CCollectRangeIterator(dom, cookie, this, start, startOffset, end, endOffset));
    return 0L;
  });
}

long CCollector::CollectSelectionAsync(long cookie) {
  return OnCurrentDocument([&](CZelDom* dom) {
    CNodeSelector start = dom->GetMouseDownPosition(), end = dom->GetMouseUpPosition();
    long startOffset = dom->GetMouseDownOffset(), endOffset = dom->GetMouseUpOffset();
    if (!start.IsPlaced() || !end.IsPlaced()) DAX_THROW_HERE();
    OrderPositions(start, startOffset, end, endOffset);
    QueueWorkItem(new CCollectRangeIterator(dom, cookie, this, start, startOffset, end, endOffset));
    return 0L;
  });
}

bool CCollector::SetSelection(IDispatch* begin, long beginOffset, IDispatch* end, long endOffset) {
  CNodeSelector first, second;
  if (!GetNodeSelectorFromHandle(begin, first) || !GetNodeSelectorFromHandle(end, second)) return false;
  return OnCurrentDocument([&](CZelDom* dom) {
    ComPtr<IHTMLTxtRange> range;
    range.Attach(dom->SetSelection(first, beginOffset, second, endOffset));
    if (!range || FAILED(range->select())) DAX_THROW_HERE();
    return 0L;
  }) == 0;
}
