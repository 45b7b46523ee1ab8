#include "dax/model/ZelTxtRange.h"

#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/ZelTreeWalker.h"
#include "html/elements.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;

namespace {

// A new range of the element at the position, made by its own createTextRange (BODY, BUTTON, INPUT).
template <class Element>
ComPtr<IHTMLTxtRange> ElementRange(const CNodeSelector& at) {
  ComPtr<IHTMLElement> element;
  ComPtr<Element> owner;
  ComPtr<IHTMLTxtRange> range;
  if (FAILED(at.GetElement(element.Out())) || !element || FAILED(element->QueryInterface(owner.Out())) || !owner ||
      FAILED(owner->createTextRange(range.Out())) || !range)
    DAX_THROW_HERE();
  return range;
}

// The range over the content of the BUTTON around the position: the position is a text inside the button, so the
// button is found among its ancestors.
ComPtr<IHTMLTxtRange> ButtonRange(const CNodeSelector& position) {
  CZelTreeWalker walker(position);
  while (walker.GetTagEnum() != DAX_BUTTON)
    if (!walker.MoveParent(/*atEnd=*/false)) DAX_THROW_HERE();
  return ElementRange<IHTMLButtonElement>(walker);
}

ComPtr<IHTMLTxtRange> BodyRange(const CNodeSelector& position) {
  if (!position.GetDocument()) DAX_THROW_HERE();
  return ElementRange<IHTMLBodyElement>(position.GetDocument()->BodyPosition());
}

// Puts the range over the text of the walker's node. An element is the usual neighbour; a text or comment
// neighbour is taken as it stands (the browser places a range on any node of its container), so that a text
// node after a comment or after another text node is still placed exactly. False when the browser refuses.
bool MoveToNodeText(IHTMLTxtRange* range, const CNodeSelector& at) {
  ComPtr<IHTMLElement> element;
  if (SUCCEEDED(at.GetElement(element.Out())) && element) return SUCCEEDED(range->moveToElementText(element));
  // The browser takes the node itself in place of an element here.
  return SUCCEEDED(range->moveToElementText(reinterpret_cast<IHTMLElement*>(at.GetNode())));
}

}  // namespace

CZelTxtRange::CZelTxtRange(const CNodeSelector& position) {
  switch (position.GetTagEnum()) {
    case DAX_TEXT:
      range_ = position.IsAncestorTag(DAX_BUTTON) ? ButtonRange(position) : BodyRange(position);
      break;
    case DAX_INPUT:
      range_ = ElementRange<IHTMLInputElement>(position);
      break;
    default:
      DAX_THROW_HERE();
  }
  Select(position);
  if (FAILED(range_->duplicate(saved_.Out()))) saved_ = nullptr;
}

CZelTxtRange::~CZelTxtRange() = default;

void CZelTxtRange::Select(const CNodeSelector& position) {
  if (!range_) DAX_THROW_HERE();
  if (position.GetTagEnum() == DAX_INPUT) {
    VARIANT_BOOL success = VARIANT_FALSE;
    if (FAILED(range_->expand(ComBstr(u"textedit"), &success)) || success != VARIANT_TRUE) DAX_THROW_HERE();
    return;
  }
  ComPtr<IHTMLTxtRange> t;
  if (FAILED(range_->duplicate(t.Out())) || !t) DAX_THROW_HERE();

  CZelTreeWalker walker(position);
  bool skipOne = false;
  const char16_t* mode = u"StartToEnd";
  if (walker.MovePrevSibling(/*atEnd=*/false)) {
    skipOne = walker.GetTagEnum() == DAX_TEXTAREA;
  } else {
    mode = u"StartToStart";
    if (!walker.MoveParent(/*atEnd=*/false)) return;
  }
  if (!MoveToNodeText(t, walker)) return;
  if (FAILED(range_->setEndPoint(ComBstr(mode), t))) DAX_THROW_HERE();
  LONG moved = 0;
  if (skipOne && FAILED(range_->moveStart(ComBstr(u"character"), 1, &moved))) DAX_THROW_HERE();

  walker = CZelTreeWalker(position);
  mode = u"EndToStart";
  if (!walker.MoveNextSibling(/*atEnd=*/false)) {
    mode = u"EndToEnd";
    if (!walker.MoveParent(/*atEnd=*/false)) DAX_THROW_HERE();
  }
  if (!MoveToNodeText(t, walker) || FAILED(range_->setEndPoint(ComBstr(mode), t))) DAX_THROW_HERE();
}

bool CZelTxtRange::Reset() {
  if (!saved_) return false;
  ComPtr<IHTMLTxtRange> fresh;
  if (FAILED(saved_->duplicate(fresh.Out())) || !fresh) return false;
  range_ = fresh;
  return true;
}
