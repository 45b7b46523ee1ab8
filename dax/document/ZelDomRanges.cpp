// Selection, scrolling and text ranges: positions and offsets against what the browser control shows.
#include <cmath>

#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/ZelTreeWalker.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::ComVariant;

namespace {

const ComBstr& Character() {
  static const ComBstr unit(u"Character");
  return unit;
}

// The element of a position: a text node's parent element, else the node itself; null when there is none.
ComPtr<IHTMLElement> RangeElementOf(const CNodeSelector& position) {
  ComPtr<IHTMLElement> element;
  IHTMLDOMNode* node = position.GetNode();
  if (!node) return element;
  if (CNodeSelector::IsTextNode(node)) {
    ComPtr<IHTMLDOMNode> parent;
    if (FAILED(node->get_parentNode(parent.Out())) || !parent) return element;
    parent->QueryInterface(element.Out());
  } else {
    node->QueryInterface(element.Out());
  }
  return element;
}

bool ClientHeight(IHTMLElement* element, long& height) {
  ComPtr<IHTMLElement2> e2;
  LONG h = 0;
  if (!element || FAILED(element->QueryInterface(e2.Out())) || FAILED(e2->get_clientHeight(&h))) return false;
  height = h;
  return true;
}

}  // namespace

void CZelDom::ScrollIntoView(const CNodeSelector& position, float fraction) {
  if (position.GetOffset() != -1) return;
  CZelTreeWalker target(position);
  if (target.GetTagEnum() == DAX_OPTION && target.IsAncestorTag(DAX_SELECT)) {
    while (target.GetTagEnum() != DAX_SELECT && target.MoveParent(/*atEnd=*/false)) {
    }
  }
  // The viewport height: the smaller of the BODY's and the HTML element's, the larger when one is below 1.
  ComPtr<IHTMLElement> body, html;
  long bodyHeight = 0, htmlHeight = 0;
  bodyPosition_.GetElement(body.Out());
  if (body) body->get_parentElement(html.Out());
  const bool bodyKnown = ClientHeight(body, bodyHeight);
  const bool htmlKnown = ClientHeight(html, htmlHeight);
  const bool heightKnown = bodyKnown || htmlKnown;
  long height = 0;
  if (bodyKnown && htmlKnown)
    height = (bodyHeight < 1 || htmlHeight < 1) ? std::max(bodyHeight, htmlHeight) : std::min(bodyHeight, htmlHeight);
  else
    height = bodyKnown ? bodyHeight : htmlHeight;

  ComPtr<IHTMLElement> element = RangeElementOf(target);
  if (!element) return;
  ComPtr<IHTMLElement2> e2;
  ComPtr<IHTMLRect> rect;
  LONG top = 0, bottom = 0;
  bool rectKnown = false;
  if (SUCCEEDED(element->QueryInterface(e2.Out())) && SUCCEEDED(e2->getBoundingClientRect(rect.Out())) && rect &&
      SUCCEEDED(rect->get_top(&top))) {
    rectKnown = true;
    rect->get_bottom(&bottom);
  }
  ComPtr<IHTMLWindow2> window;
  if (heightKnown && rectKnown && SUCCEEDED(document_->get_parentWindow(window.Out())) && window) {
    const long y = static_cast<long>(top + (bottom - top) * static_cast<double>(fraction));
    const double edge = 0.1 * height;
    const long half = static_cast<long>(std::floor(0.5 * height));
    if (y < edge)
      window->scrollBy(0, y - half);
    else if (y > height - edge)
      window->scrollBy(0, y - height + half);
    return;
  }
  element->scrollIntoView(ComVariant(true));
}

IHTMLTxtRange* CZelDom::GetSelectionText(CDaxString& text) {
  ComPtr<IHTMLSelectionObject> selection;
  ComBstr type;
  if (FAILED(document_->get_selection(selection.Out())) || !selection || FAILED(selection->get_type(type.Out())))
    return nullptr;
  std::u16string kind(type.View());
  for (auto& c : kind)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  if (kind != u"text") return nullptr;
  ComPtr<IDispatch> made;
  ComPtr<IHTMLTxtRange> range;
  ComBstr value;
  if (FAILED(selection->createRange(made.Out())) || !made || FAILED(made->QueryInterface(range.Out())) || !range ||
      FAILED(range->get_text(value.Out())))
    return nullptr;
  text = CDaxString(value.View());
  return range.Detach();
}

IHTMLTxtRange* CZelDom::SetSelection(const CNodeSelector& start, long startOffset, const CNodeSelector& end,
                                     long endOffset) {
  ComPtr<IHTMLElement> bodyElement;
  ComPtr<IHTMLBodyElement> body;
  ComPtr<IHTMLTxtRange> a, b;
  if (FAILED(bodyPosition_.GetElement(bodyElement.Out())) || !bodyElement ||
      FAILED(bodyElement->QueryInterface(body.Out())) || FAILED(body->createTextRange(a.Out())) || !a ||
      FAILED(a->duplicate(b.Out())) || !b)
    DAX_THROW_HERE();
  PlaceRangeAt(a, start, startOffset, 5);
  PlaceRangeAt(b, end, endOffset, 5);
  if (FAILED(a->setEndPoint(ComBstr(u"EndToStart"), b))) DAX_THROW_HERE();
  return a.Detach();
}

void PlaceRangeAt(IHTMLTxtRange* range, const CNodeSelector& position, long offset, long mode) {
  ComPtr<IHTMLElement> element = RangeElementOf(position);
  if (!range || !element || FAILED(range->moveToElementText(element))) DAX_THROW_HERE();
  LONG moved = 0;
  if (mode == 5) {
    if (FAILED(range->moveEnd(Character(), 0x7FFFFFFF, &moved)) || FAILED(range->moveStart(Character(), offset, &moved)))
      DAX_THROW_HERE();
  } else if (mode == 3) {
    CNodeProxy proxy(position);
    const long n = proxy.Render().GetLength();
    if (FAILED(range->moveStart(Character(), -0x7FFFFFFF, &moved)) ||
        FAILED(range->moveEnd(Character(), offset - n, &moved)))
      DAX_THROW_HERE();
  }
}

void CZelDom::SetHighlightRange(IHTMLTxtRange* range) {
  if (highlightRange_) {
    highlightRange_->collapse(VARIANT_TRUE);
    highlightRange_->select();
    highlightRange_->Release();
    highlightRange_ = nullptr;
  }
  if (range && FAILED(range->duplicate(&highlightRange_))) highlightRange_ = nullptr;
}

void OffsetFromRange(IHTMLTxtRange* range, CNodeSelector& position, long& offset) {
  try {
    ComPtr<IHTMLTxtRange> r;
    IHTMLDOMNode* node = position.GetNode();
    if (!range || !node || FAILED(range->duplicate(r.Out())) || !r) DAX_THROW_HERE();
    ComPtr<IHTMLDOMNode> sibling, parent;
    ComPtr<IHTMLElement> element;
    if (SUCCEEDED(node->get_previousSibling(sibling.Out())) && sibling) {
      if (FAILED(sibling->QueryInterface(element.Out())) || FAILED(r->moveToElementText(element)) ||
          FAILED(range->setEndPoint(ComBstr(u"StartToEnd"), r)))
        DAX_THROW_HERE();
    } else {
      if (FAILED(node->get_parentNode(parent.Out())) || !parent || FAILED(parent->QueryInterface(element.Out())) ||
          FAILED(r->moveToElementText(element)) || FAILED(range->setEndPoint(ComBstr(u"StartToStart"), r)))
        DAX_THROW_HERE();
    }
    ComBstr text;
    if (FAILED(range->get_text(text.Out()))) DAX_THROW_HERE();
    const std::u16string_view t = text.View();
    long found = static_cast<long>(t.size());
    if (position.IsInsidePreformatted()) {
      // Inside PRE and XMP a position is one line of its text node. This DOM keeps each line break of such
      // text as CR LF, as the range's text shows it, and a line starts after its CR; so the range's text
      // length is the offset in the node's text, and the position becomes the line holding it.
      long lineStart = 0;
      for (long i = 0; i < found; ++i)
        if (t[static_cast<size_t>(i)] == u'\r') lineStart = i + 1;
      position.SetOffset(lineStart);
      found -= lineStart;
    }
    offset = found;
  } catch (const CDomException&) {
    // The outputs stay as they were.
  }
}

void LocateRangeEnd(IHTMLTxtRange* range, CNodeSelector& position, long& offset) {
  try {
    ComPtr<IHTMLTxtRange> r;
    if (!range || FAILED(range->duplicate(r.Out())) || !r) DAX_THROW_HERE();
    CZelTreeWalker walker(position);
    for (;;) {
      if (walker.GetTagEnum() != DAX_TEXT) {
        ComPtr<IHTMLElement> element;
        LONG endOrder = 0, startOrder = 0;
        if (SUCCEEDED(walker.GetElement(element.Out())) && element && SUCCEEDED(r->moveToElementText(element)) &&
            SUCCEEDED(r->compareEndPoints(ComBstr(u"EndToEnd"), range, &endOrder)) && endOrder > 0) {
          if (SUCCEEDED(r->compareEndPoints(ComBstr(u"StartToEnd"), range, &startOrder)) && startOrder >= 0) {
            while (walker.GetTagEnum() != DAX_TEXT && walker.MovePrevSibling(/*atEnd=*/false)) {
            }
          }
          break;
        }
      }
      if (!walker.MoveNextSibling(/*atEnd=*/false)) break;
    }
    if (walker.GetTagEnum() == DAX_TEXT) {
      CNodeSelector found(walker);
      OffsetFromRange(range, found, offset);
      position = found;
    } else if (walker.HasChildren()) {
      CNodeSelector elementEnd(walker);
      elementEnd.SetAtEnd(/*atEnd=*/true);
      while (walker.MoveNext() && !walker.IsEqual(elementEnd)) {
        if (walker.GetTagEnum() == DAX_TEXT) {
          CNodeSelector found(walker);
          OffsetFromRange(range, found, offset);
          position = found;
          break;
        }
      }
    }
  } catch (const CDomException&) {
    // The outputs stay as they were.
  }
}

CDaxString CZelDom::RenderText(const CNodeSelector& start, const CNodeSelector& end) {
  CZelTreeWalker walker(start);
  CDaxString result;
  bool first = true;
  auto append = [&](CZelTreeWalker& at) {
    CNodeProxy proxy(at);
    CDaxString piece = proxy.Render();
    if (first) {
      result = piece;
      first = false;
      return;
    }
    result += CDaxString(u" ");
    result += piece;
  };
  if (walker.IsRenderable(1)) append(walker);
  while (!walker.IsEqual(end) && walker.MoveNext())
    if (walker.IsRenderable(1)) append(walker);
  return result;
}

CDaxString CZelDom::RenderTextRange(const CNodeSelector& start, const CNodeSelector& end) {
  CZelTreeWalker walker(start);
  std::u16string text;
  auto isText = [](const CZelTreeWalker& w) { return w.GetTagEnum() == DAX_TEXT; };
  auto take = [&](CZelTreeWalker& at) {
    CNodeProxy proxy(at);
    text.append(proxy.GetText().View());
  };
  if (isText(walker)) take(walker);
  while (!walker.IsEqual(end)) {
    if (walker.GetTagEnum() == DAX_SELECT && !walker.IsAtEnd()) {
      // Skip the options: on to the SELECT's end.
      while (!walker.IsEqual(end) && walker.MoveNext() && walker.GetTagEnum() != DAX_SELECT) {
      }
      if (walker.IsEqual(end)) break;
    }
    if (!walker.MoveNext()) break;
    if (isText(walker)) take(walker);
  }
  return CDaxString(text);
}
