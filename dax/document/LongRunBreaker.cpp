#include "dax/document/LongRunBreaker.h"

#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/TagQuestions.h"
#include "html/view.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::ComVariant;

namespace {

// The positions a run may hold before it is broken.
constexpr long kLongRun = 49;

// The line-break element of the component, put into the page just before the position (as the last child of
// an element whose end the position is).
void InsertBreakBefore(CZelDom* dom, const CNodeSelector& position) {
  ComPtr<IHTMLElement> created;
  ComPtr<IHTMLDOMNode> made, inserted;
  if (FAILED(dom->GetHTMLDocument()->createElement(ComBstr(CNodeSelector::TagNameOf(DAX_ORVZELBR)), created.Out())) ||
      !created || FAILED(created->QueryInterface(made.Out())) || !made)
    DAX_THROW_HERE();
  IHTMLDOMNode* node = position.GetNode();
  ComPtr<IHTMLDOMNode> parent;
  ComVariant before;
  if (position.IsAtEnd()) {
    parent = node;
  } else {
    if (FAILED(node->get_parentNode(parent.Out())) || !parent) DAX_THROW_HERE();
    before = ComVariant(static_cast<IDispatch*>(node));
  }
  if (FAILED(parent->insertBefore(made, before, inserted.Out())) || !inserted) DAX_THROW_HERE();
  dom->ElementInserted(inserted);
}

}  // namespace

CLongRunBreaker::CLongRunBreaker(CZelDom* dom) : dom_(dom), walker_(dom->GetBodyNode()), body_(walker_.GetNode()) {
  done_ = !walker_.MoveNext() || AtBodyEnd();
}

void CLongRunBreaker::Step() {
  if (walker_.IsInsidePreformatted()) {
    // Preformatted text is parted by its own lines, and a break would cut a line of code whose highlighter
    // wraps every token in an element: no run is counted there.
    count_ = 0;
  } else if (walker_.IsBlockBoundary() && !walker_.IsRenderable()) {
    count_ = 0;
    if (!walker_.IsAtEnd() && walker_.GetOffset() == -1 && AskedOfNodeObject(walker_.GetTagEnum()) &&
        nothingToRender_.insert(walker_.GetNode()).second)
      kept_.emplace_back(walker_.GetNode());
  } else if (++count_ == kLongRun) {
    count_ = 0;
    if (!walker_.MoveNext()) {
      done_ = true;
      return;
    }
    if (walker_.GetTagEnum() != DAX_ORVZELBR) {
      walker_.MovePrev();
      // What the stretch learned of the page so far may not hold once it changes.
      const bool reading = reading_.has_value();
      reading_.reset();
      ForgetFound();
      InsertBreakBefore(dom_, walker_);
      if (reading) reading_.emplace(dom_);
    }
  }
  from_ = walker_;
  done_ = !walker_.MoveNext() || AtBodyEnd();
  fromGeneration_ = PageGeneration();
}

bool CLongRunBreaker::FoundNothingToRender(const CNodeSelector& position) const {
  return !position.IsAtEnd() && position.GetOffset() == -1 && nothingToRender_.count(position.GetNode()) != 0;
}

uint64_t CLongRunBreaker::PageGeneration() const {
  IHTMLDocument2* page = dom_->GetHTMLDocument();
  return page ? zelora::html::ReaderGeneration(page) : 0;
}

void CLongRunBreaker::Advance(long positions) {
  Stretch stretch(this);
  for (long taken = 0; !done_ && (positions < 0 || taken < positions); ++taken) Step();
}

void CLongRunBreaker::KeepAhead(const CZelTreeWalker& reader) {
  if (done_) return;
  if (fromGeneration_ != 0 && fromGeneration_ == PageGeneration()) {
    // The page is as the last step left it, so the breaker stands just after the reader exactly when the
    // position it came from is the reader's: no need to walk a copy of the reader on to compare.
    Stretch stretch(this);
    while (!done_ && (walker_.IsEqual(reader) || from_.IsEqual(reader))) Step();
    return;
  }
  CZelTreeWalker next(reader);
  const bool hasNext = next.MoveNext();
  Stretch stretch(this);
  while (!done_ && (walker_.IsEqual(reader) || (hasNext && walker_.IsEqual(next)))) Step();
}
