// CLongRunBreaker: breaks every run of more than 48 positions of a document's BODY without a block boundary
// with the component's line-break element (DAX_ORVZELBR), so that the packets collected from the page stay
// short. A block boundary that is not renderable starts the count afresh; a run already followed by a break
// element gains no other, so a page is broken up once however often it is collected. Nothing inside PRE or
// XMP is broken: their text is read a line at a time already, and each line stays whole.
//
// The walk can go in stretches: a collection breaks the page's beginning at once and the rest just ahead of
// the positions it reads (KeepAhead), so the first packets need not wait for the whole body. A break goes in
// just before the position the breaker stands on, so the page is final up to the position before it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "dax/model/WalkCache.h"
#include "dax/model/ZelTreeWalker.h"

class CZelDom;

class CLongRunBreaker {
 public:
  // Stands on the first position of the document's BODY.
  explicit CLongRunBreaker(CZelDom* dom);

  // Walks on over at most `positions` positions (all of the rest when negative). Throws CDomException when a
  // break element cannot be inserted.
  void Advance(long positions);
  // Walks on until the page is final up to the position after `reader` (the breaker stands two positions or
  // more beyond it), as long as the breaker is not already further back: a reader about to move on from
  // `reader` then meets the page as the whole walk leaves it.
  void KeepAhead(const CZelTreeWalker& reader);

  // What the breaker learned of the positions it passed while it kept ahead of a reader, for a walk that reads
  // the same positions behind it or just after the stretch, with the page as the breaker left it: it need not
  // ask again. What it learned is forgotten when it inserts a break, and when a new stretch begins on a page
  // that changed meanwhile; else the new stretch keeps the last few positions (where the next reader begins),
  // but not whether they render (the host may have changed the settings in between).
  //
  // Whether the position is a block boundary; asks the position itself when the breaker did not.
  bool IsBlockBoundary(const CNodeSelector& position) const;
  // Whether the position renders (IsRenderable), as the breaker found it at a block boundary: -1 when it did
  // not ask.
  int FoundRenderable(const CNodeSelector& position) const;
  // Moves the reader on to the position the breaker passed just after the reader's (the reader's MoveNext,
  // without walking the page again): false, with the reader left as it was, when the breaker did not pass both.
  bool MoveAlong(CZelTreeWalker& reader) const;

  // While a stretch lives, the breaker's walks read the page through one walk cache (their positions share
  // their ancestors), made afresh after each break it inserts. Nothing else may change the page meanwhile,
  // nor read it through a walk cache of its own. A stretch inside another is the outer one's.
  class Stretch {
   public:
    explicit Stretch(CLongRunBreaker* breaker) : breaker_(breaker), owns_(breaker && !breaker->reading_) {
      if (owns_) breaker_->BeginStretch();
    }
    ~Stretch() {
      if (owns_) breaker_->EndStretch();
    }
    Stretch(const Stretch&) = delete;
    Stretch& operator=(const Stretch&) = delete;

   private:
    CLongRunBreaker* breaker_;
    bool owns_;
  };

 private:
  // Takes one position of the walk; keeps what it learns of it when `keep` (a reader follows).
  void Step(bool keep = false);
  // Follows the lines of preformatted text at a position inside PRE or XMP (of that tag): whether the position
  // is a block boundary, when a reader follows and the walk knows (else -1).
  signed char FollowLines(long tag, bool keep);
  bool AtBodyEnd() const { return walker_.IsAtEnd() && walker_.GetNode() == body_; }
  // The page's reader generation: it moves on with every change of the page's tree and text.
  uint64_t PageGeneration() const;
  void BeginStretch();
  // Only the breaker's steps change the page while a stretch lives, so the generation after its last step is
  // read once, when the stretch ends (none when a step did not finish).
  void EndStretch() {
    reading_.reset();
    if (midStep_) fromGeneration_ = 0;
    else if (steppedInStretch_) fromGeneration_ = PageGeneration();
    midStep_ = steppedInStretch_ = false;
  }
  void ForgetFound() {
    if (fromKept_) {
      from_ = passed_.back().position;
      fromKept_ = false;
    }
    passed_.clear();
    hint_ = 0;
  }
  // The position the last step came from.
  const CZelTreeWalker& From() const { return fromKept_ ? passed_.back().position : from_; }
  // What the breaker learned of one position, as the walk stood there (its tag read).
  struct Passed {
    Passed(const CZelTreeWalker& at, signed char boundary, signed char rendered)
        : position(at), blockBoundary(boundary), renderable(rendered) {}
    CZelTreeWalker position;
    signed char blockBoundary;  // -1 where it did not ask
    signed char renderable;
  };
  // The record of the position, null when the breaker did not keep one. Readers follow the walk in its order
  // and ask of each position more than once: the record the last search found, or the one after it that a
  // reader moved along to, is mostly the one asked for, and is looked at first.
  const Passed* Find(const CNodeSelector& position) const {
    if (hint_ < passed_.size() && IsAtRecord(passed_[hint_].position, position)) return &passed_[hint_];
    return Search(position);
  }
  // The search of every record, beginning where the last one ended.
  const Passed* Search(const CNodeSelector& position) const;
  static bool IsAtRecord(const CZelTreeWalker& at, const CNodeSelector& position) {
    return at.GetNode() == position.GetNode() && at.IsAtEnd() == position.IsAtEnd() &&
           at.GetOffset() == position.GetOffset() && at.GetDocument() == position.GetDocument();
  }

  CZelDom* dom_;
  CZelTreeWalker walker_;
  IHTMLDOMNode* body_;  // the BODY's node, which the walker's start position holds
  std::optional<CWalkCache::Scope> reading_;
  long count_ = 0;
  bool done_ = false;
  // The position the last step came from (the last record when the step kept one, so that a step need not
  // copy its position twice), and the page's generation after it (0 before the first step, and while not
  // known).
  CZelTreeWalker from_;
  bool fromKept_ = false;
  uint64_t fromGeneration_ = 0;
  bool steppedInStretch_ = false;  // a step finished in the stretch that lives
  bool midStep_ = false;           // a step began and has not finished
  // The positions passed in walk order since the last break or the last stretch that began on a changed page
  // (each record's position is the one its predecessor's MoveNext reaches), and where the last search found
  // one.
  std::vector<Passed> passed_;
  mutable size_t hint_ = 0;
  // Where the walk stands in preformatted text: whether it knows (it passed the start of the block it is in on
  // the page as it stands), whether a line ended since the last text (the block's start or a BR), and that
  // text.
  struct Lines {
    bool known = false;
    bool ended = false;
    zelora::com::ComPtr<IHTMLDOMNode> lastText;
  };
  Lines lines_;
};
