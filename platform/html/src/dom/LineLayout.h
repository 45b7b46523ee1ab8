// A deterministic line model of a page, for as long as no drawing gives the real geometry: the BODY's
// rendered text in cells of 8×16 pixels (scaled by the zoom), in a viewport of the page window's client size
// (else 800×600). A line break of the text starts a line (so blocks start lines), a word that does not fit
// the rest of a line goes to the next one, and an object unit takes its element's width and height attributes
// (else one cell). A block element's box spans the viewport's width.
#pragma once

#include <vector>

#include "PageLayout.h"

namespace zelora::html {

class Document;

class LineLayout final : public PageLayout {
 public:
  explicit LineLayout(Document* document) : doc_(document) {}

  bool Box(NodeId node, LayoutRect* box) override;
  bool PositionAtPoint(LONG x, LONG y, uint32_t* pos) override;
  NodeId ElementAtPoint(LONG x, LONG y) override;
  void Viewport(LONG* width, LONG* height) override;
  void ContentSize(LONG* width, LONG* height) override;
  void ScrollPosition(LONG* x, LONG* y) override;
  void ScrollTo(LONG x, LONG y) override;

 private:
  struct Line {
    uint32_t pos;  // first unit
    LONG top;
    LONG height;
  };
  void Update();
  void Clamp();
  size_t LineOf(uint32_t pos) const;
  // The unit under a point of the page (not scrolled); false when the page has no text.
  bool UnitAt(LONG px, LONG py, uint32_t* pos, bool* inside);

  Document* doc_;
  uint64_t version_ = 0;
  LONG width_ = 0, height_ = 0, zoom_ = 0;
  LONG cellWidth_ = 8, cellHeight_ = 16;
  std::vector<Line> lines_;
  std::vector<LONG> x_;  // left edge of each unit, and the end of the last
  std::vector<LONG> unitWidth_;  // width of each unit (object units may be wider)
  LONG contentHeight_ = 0;
  LONG scrollX_ = 0, scrollY_ = 0;
};

}  // namespace zelora::html
