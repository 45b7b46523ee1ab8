#include "dax/document/LongRunBreaker.h"

#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/TextNode.h"
#include "html/view.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::ComVariant;

namespace {

// The positions a run may hold before it is broken.
constexpr long kLongRun = 49;
// The records a new stretch keeps from the last one on an unchanged page: the breaker stands two positions or
// more beyond the last reader, and the next reader begins just after it.
constexpr size_t kKeptAcross = 8;

// The line-break element of the component, put into the page just before the position (as the last child of
// an element whose end the position is).
void InsertBreakBefore(CZelDom* dom, const CNodeSelector& position) {
  const uint64_t generation = zelora::html::ReaderGeneration(dom->GetHTMLDocument());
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
  dom->AttributelessElementInserted(generation);
}

}  // namespace

CLongRunBreaker::CLongRunBreaker(CZelDom* dom) : dom_(dom), walker_(dom->GetBodyNode()), body_(walker_.GetNode()) {
  done_ = !walker_.MoveNext() || AtBodyEnd();
}

void CLongRunBreaker::BeginStretch() {
  if (fromGeneration_ != 0 && fromGeneration_ == PageGeneration()) {
    if (passed_.size() > kKeptAcross) {
      const size_t dropped = passed_.size() - kKeptAcross;
      passed_.erase(passed_.begin(), passed_.begin() + static_cast<std::ptrdiff_t>(dropped));
      hint_ = hint_ >= dropped ? hint_ - dropped : 0;
    }
    for (Passed& passed : passed_) passed.renderable = -1;
  } else {
    ForgetFound();
    lines_ = Lines();
  }
  reading_.emplace(dom_);
}

void CLongRunBreaker::Step(bool keep) {
  midStep_ = true;
  // The records run in walk order without a gap.
  if (!keep && !passed_.empty()) ForgetFound();
  signed char boundary = -1, renderable = -1;
  const long tag = walker_.GetTagEnum();
  if ((tag == DAX_PRE || tag == DAX_XMP) && !walker_.IsAtEnd()) {
    // The block's first text begins a line.
    lines_.known = lines_.ended = true;
    lines_.lastText = nullptr;
  }
  // Outside PRE and XMP a text begins no item: only an element is asked whether it is a block boundary.
  if (walker_.IsInsidePreformatted()) {
    // Preformatted text is parted by its own lines, and a break would cut a line of code whose highlighter
    // wraps every token in an element: no run is counted there.
    count_ = 0;
    boundary = FollowLines(tag, keep);
  } else if ((boundary = tag != DAX_TEXT && walker_.IsBlockBoundary() ? 1 : 0) == 1 &&
             (renderable = walker_.IsRenderable() ? 1 : 0) == 0) {
    count_ = 0;
  } else if (++count_ == kLongRun) {
    count_ = 0;
    if (keep) passed_.emplace_back(walker_, boundary, renderable);
    if (!walker_.MoveNext()) {
      done_ = true;
      midStep_ = false;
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
      // Nor what it learned of this position before the break went in.
      keep = false;
    }
    // Else the walk stands on the break element that follows the run, and asked nothing of it.
    boundary = renderable = -1;
  }
  if (keep) passed_.emplace_back(walker_, boundary, renderable);
  else from_ = walker_;
  fromKept_ = keep;
  done_ = !walker_.MoveNext() || AtBodyEnd();
  midStep_ = false;
  steppedInStretch_ = true;
}

signed char CLongRunBreaker::FollowLines(long tag, bool keep) {
  if (tag != DAX_TEXT) {
    if (tag == DAX_BR) {
      lines_.ended = true;
      lines_.lastText = nullptr;
    }
    return keep ? (walker_.IsBlockBoundary() ? 1 : 0) : -1;
  }
  if (walker_.GetOffset() > 0) return keep ? 1 : -1;  // a line after a line break in the text
  if (walker_.GetOffset() < 0) {
    lines_.known = false;  // a text the walk could not read
    return -1;
  }
  // The text's start begins a line when the text before it in the block ends one, or none came since the
  // block's start or a BR. An empty text before it leaves the question to the reader, which looks further back.
  signed char starts = -1;
  if (keep && lines_.known) {
    if (lines_.ended) {
      starts = 1;
    } else if (lines_.lastText) {
      const CDaxString before = CTextNode::ReadNodeText(lines_.lastText);
      if (!before.View().empty()) starts = before.View().back() == u'\r' || before.View().back() == u'\n' ? 1 : 0;
    }
  }
  lines_.ended = false;
  lines_.lastText = walker_.GetNode();
  return starts;
}

const CLongRunBreaker::Passed* CLongRunBreaker::Search(const CNodeSelector& position) const {
  const size_t count = passed_.size();
  for (size_t k = 0, i = hint_ < count ? hint_ : 0; k < count; ++k, i = i + 1 == count ? 0 : i + 1) {
    if (IsAtRecord(passed_[i].position, position)) {
      hint_ = i;
      return &passed_[i];
    }
  }
  return nullptr;
}

bool CLongRunBreaker::IsBlockBoundary(const CNodeSelector& position) const {
  const Passed* found = Find(position);
  return found && found->blockBoundary >= 0 ? found->blockBoundary == 1 : position.IsBlockBoundary();
}

int CLongRunBreaker::FoundRenderable(const CNodeSelector& position) const {
  const Passed* found = Find(position);
  return found ? found->renderable : -1;
}

bool CLongRunBreaker::MoveAlong(CZelTreeWalker& reader) const {
  const Passed* found = Find(reader);
  if (!found || found + 1 == passed_.data() + passed_.size()) return false;
  reader = found[1].position;
  hint_ = static_cast<size_t>(found + 1 - passed_.data());
  return true;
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
  if (steppedInStretch_ || (fromGeneration_ != 0 && fromGeneration_ == PageGeneration())) {
    // The page is as the last step left it, so the breaker stands just after the reader exactly when the
    // position it came from is the reader's: no need to walk a copy of the reader on to compare.
    Stretch stretch(this);
    while (!done_ && (walker_.IsAt(reader) || From().IsAt(reader))) Step(/*keep=*/true);
    return;
  }
  CZelTreeWalker next(reader);
  const bool hasNext = next.MoveNext();
  Stretch stretch(this);
  while (!done_ && (walker_.IsAt(reader) || (hasNext && walker_.IsAt(next)))) Step(/*keep=*/true);
}
